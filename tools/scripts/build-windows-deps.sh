#!/usr/bin/env bash
# Cross-builds, for x86_64-w64-mingw32 (POSIX threads), every library the Windows product links:
# OpenSSL, libargon2, GoogleTest, nlohmann_json, Qt (qtbase, qtsvg, qtwebsockets) and QCoro.
#
# The sources are the Debian source packages of exactly the versions this machine installs, fetched
# with a sources list and apt state of this script's own, so the system's apt set-up stays as it is.
# qtsvg, qtwebsockets, QCoro and Argon2 come from the upstream release tarballs in the third-party
# folder beside the clone (../shared/third-party), checked against its SHA256SUMS before unpacking;
# the package mirror serves them only where a tarball is missing there.
# Everything lands in one prefix per machine, named after a hash of this script, the sources
# actually built and the cross compiler; a prefix whose hash matches is reused, so a second run
# does nothing.
#
#   build-windows-deps.sh                 build what is missing (prints each step and its progress)
#   build-windows-deps.sh --print-prefix  print the prefix for this machine, build nothing
#   build-windows-deps.sh --check         exit 0 when that prefix is complete, 1 otherwise
#   build-windows-deps.sh --fetch         only download and unpack the sources
#
# QUILLON_WINDOWS_DEPS_ROOT moves the folder holding the prefixes (default /var/cache/quillon/windows-deps);
# QUILLON_THIRD_PARTY_SOURCES moves the folder of upstream tarballs;
# JOBS sets the parallel jobs (default: all cores). Run it under `nice` on a shared machine.
set -euo pipefail

self=$(readlink -f "${BASH_SOURCE[0]}")
root=${QUILLON_WINDOWS_DEPS_ROOT:-/var/cache/quillon/windows-deps}
jobs=${JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
cxx=$triple-g++-posix

# Source package, the installed binary package whose version it must match, the step that builds it.
libraries=(
  "openssl:libssl-dev:build_openssl"
  "googletest:libgtest-dev:build_googletest"
  "nlohmann-json3:nlohmann-json3-dev:build_nlohmann_json"
  "qt6-base:qt6-base-dev:build_qtbase"
  "qt6-svg:qt6-svg-dev:build_qtsvg"
  "qt6-websockets:qt6-websockets-dev:build_qtwebsockets"
  "qcoro:qcoro-qt6-dev:build_qcoro"
  "argon2:libargon2-dev:build_argon2"
)
# The upstream tarball of a source package, as the third-party folder names it (@ stands for the
# upstream version of the installed package).
declare -A tarball=(
  [qt6-svg]=qtsvg-everywhere-src-@.tar.xz
  [qt6-websockets]=qtwebsockets-everywhere-src-@.tar.xz
  [qcoro]=qcoro-@.tar.gz
  [argon2]=phc-winner-argon2-@.tar.gz
)

die() { echo "build-windows-deps: $*" >&2; exit 1; }
say() { echo "build-windows-deps: $*"; }

installed_version() {
  local v
  v=$(dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null | sed -n 's/^install ok installed //p')
  [[ -n $v ]] || die "$1 is not installed; run tools/scripts/install-deps.sh first"
  echo "$v"
}

command -v "$cxx" >/dev/null || die "$cxx is missing; run tools/scripts/install-deps.sh first"

# The folder of upstream tarballs: beside the clone, or beside the main clone of a git worktree.
third_party=${QUILLON_THIRD_PARTY_SOURCES:-}
if [[ -z $third_party ]]; then
  repo=$(dirname "$self")/../..
  third_party=$(readlink -f "$repo/..")/shared/third-party
  if [[ ! -d $third_party ]] && common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
    third_party=$(dirname "$(dirname "$common")")/shared/third-party
  fi
fi

declare -A version
for entry in "${libraries[@]}"; do
  IFS=: read -r src bin _ <<<"$entry"
  version[$src]=$(installed_version "$bin")
done
# Unpacked sources depend on nothing but their version, so they outlive a change of this script.
sources=$root/sources
apt_dir=$sources/apt

# --- sources ------------------------------------------------------------------------------------

apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State="$apt_dir/state"
  -o Dir::State::Lists="$apt_dir/state/lists"
  -o Dir::State::status="$apt_dir/state/status"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Sandbox::User=root
  -o Debug::NoLocking=1
)

prepare_apt() {
  [[ -f $apt_dir/.updated ]] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/state/status"
  : >"$apt_dir/sources.list"
  # The same mirrors the machine uses for binaries, asked for sources instead.
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  say "fetching the source package lists" >&2
  apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1 \
    || { tail -20 "$apt_dir/update.log" >&2; die "apt-get update of the source lists failed"; }
  touch "$apt_dir/.updated"
}

# The source versions to try for package $1: the installed one while the mirror still offers it,
# else (a security update since superseded) those of the same upstream series, newest first.
source_versions() {
  local src=$1 want=${version[$1]} offered
  offered=$(apt-cache "${apt_opts[@]}" showsrc "$src" 2>/dev/null | sed -n 's/^Version: //p' | sort -urV)
  if grep -qxF "$want" <<<"$offered"; then echo "$want"; return; fi
  local series=${want%%-*}; series=${series%.*}
  grep "^${series//./\\.}[.-]" <<<"$offered" \
    || die "the mirror offers no source of $src $want (offered: ${offered//$'\n'/ })"
}

# The third-party tarball of package $1, or nothing when it has none.
tarball_name() {
  local name=${tarball[$1]:-} upstream=${version[$1]#*:}
  upstream=${upstream%-*}
  upstream=${upstream#0~}
  [[ -n $name ]] && echo "${name/@/$upstream}"
}

# Unpacks the tarball $2 of package $1 into folder $3 once its checksum matches SHA256SUMS.
unpack_tarball() {
  local src=$1 name=$2 dest=$3 want got
  want=$(awk -v f="$name" '$2 == f || $2 == "*" f { print $1 }' "$third_party/SHA256SUMS" 2>/dev/null)
  [[ -n $want ]] || die "$third_party/SHA256SUMS has no line for $name"
  got=$(sha256sum "$third_party/$name" | cut -d' ' -f1)
  [[ $got == "$want" ]] || die "$third_party/$name does not match SHA256SUMS (sha256 $got, expected $want)"
  say "unpacking $name for $src" >&2
  rm -rf "$dest" && mkdir -p "$dest"
  tar -xf "$third_party/$name" -C "$dest" || die "could not unpack $third_party/$name"
  echo "$name sha256:$got" >"$dest/.unpacked"
}

# Prints the unpacked source folder of package $1. Its .unpacked file names what was unpacked (the
# source version, or the tarball and its checksum), which is what the prefix is keyed on.
fetch_source() {
  local src=$1 dest=$sources/$1_${version[$1]} v name
  name=$(tarball_name "$src") || true
  if [[ -n $name && -f $third_party/$name ]]; then
    dest=$sources/${name%.tar.*}
    [[ -f $dest/.unpacked ]] || unpack_tarball "$src" "$name" "$dest"
  elif [[ ! -f $dest/.unpacked ]]; then
    prepare_apt
    mkdir -p "$sources/logs"
    local candidates
    if ! candidates=$(source_versions "$src"); then
      [[ -n $name ]] && die "no source of $src: neither $third_party/$name nor the mirror has it"
      exit 1
    fi
    for v in $candidates; do
      [[ $v == "${version[$src]}" ]] || say "$src ${version[$src]} is no longer offered as source; trying $v" >&2
      say "fetching the source of $src $v" >&2
      rm -rf "$dest" && mkdir -p "$dest"
      if (cd "$dest" && apt-get "${apt_opts[@]}" -qq source "$src=$v") >"$sources/logs/$src-source.log" 2>&1; then
        echo "$v" >"$dest/.unpacked"
        break
      fi
      tail -5 "$sources/logs/$src-source.log" >&2
    done
    if [[ ! -f $dest/.unpacked ]]; then
      [[ -n $name ]] && die "no source of $src: the mirror failed and $third_party/$name is missing"
      die "could not fetch the source of $src"
    fi
  fi
  find "$dest" -mindepth 1 -maxdepth 1 -type d | head -1
}

# What package $1 is built from: what its unpacked source says, else what fetching it would take.
source_identity() {
  local src=$1 name dest
  name=$(tarball_name "$src") || true
  if [[ -n $name && -f $third_party/$name ]]; then
    dest=$sources/${name%.tar.*}
    if [[ -f $dest/.unpacked ]]; then cat "$dest/.unpacked"; else echo "$name sha256:$(sha256sum "$third_party/$name" | cut -d' ' -f1)"; fi
  elif [[ -f $sources/${src}_${version[$src]}/.unpacked ]]; then
    cat "$sources/${src}_${version[$src]}/.unpacked"
  else
    prepare_apt
    source_versions "$src" | head -1
  fi
}

# A toolchain file kept in the prefix, so builds against it (and Qt's own recorded toolchain) still
# work after the work folder is gone. The runtime stays shared: Qt, the application library and the
# executable pass C++ objects and exceptions between each other.
write_toolchain() {
  toolchain=$prefix/share/quillon/toolchain.cmake
  mkdir -p "$(dirname "$toolchain")"
  cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH "$prefix" /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

  cmake_cross=(
    -G Ninja -Wno-dev
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  )
  # A change of this script starts a new prefix; ccache makes rebuilding the unchanged parts cheap.
  if command -v ccache >/dev/null; then
    cmake_cross+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
}

# --- build steps ---------------------------------------------------------------------------------

log=/dev/null

# Runs a command with its output in the step's log; on failure shows the end of that log.
run() {
  "$@" >>"$log" 2>&1 || { echo "--- last lines of $log"; tail -40 "$log"; die "failed: $*"; }
}

# Builds a CMake tree, printing ninja's progress every tenth of the way.
ninja_build() {
  local dir=$1
  local rc=0
  NINJA_STATUS='[%f/%t] ' cmake --build "$dir" -j "$jobs" 2>&1 | tee -a "$log" | awk '
    /^\[[0-9]+\/[0-9]+\]/ {
      split(substr($0, 2, index($0, "]") - 2), m, "/")
      step = int(m[1] * 10 / m[2])
      if (step > last) { last = step; printf "  %d/%d steps (%d%%)\n", m[1], m[2], step * 10; fflush() }
    }' || rc=$?
  ((rc == 0)) || { echo "--- last lines of $log"; grep -m20 -B2 -A10 'error' "$log" | tail -60; die "build of $dir failed"; }
}

# cmake_step NAME SOURCE-PACKAGE CMAKE-ARGS...
cmake_step() {
  local name=$1 source dir=$work/build/$1
  source=$(fetch_source "$2")
  shift 2
  run cmake -S "$source" -B "$dir" "${cmake_cross[@]}" "$@"
  ninja_build "$dir"
  run cmake --install "$dir"
}

build_openssl() {
  local s; s=$(fetch_source openssl)
  # OpenSSL builds in its source tree, so build in a copy of it.
  rm -rf "$work/build/openssl" && mkdir -p "$work/build" && cp -a "$s" "$work/build/openssl"
  cd "$work/build/openssl"
  run ./Configure mingw64 shared no-tests --prefix="$prefix" --libdir=lib \
    CC="$cc" CXX="$cxx" AR="$triple-ar" RANLIB="$triple-ranlib" RC="$triple-windres"
  run make -j "$jobs" build_sw
  run make install_sw
}

build_argon2() {
  local s o=$work/build/argon2
  s=$(fetch_source argon2)
  mkdir -p "$o" "$prefix/include" "$prefix/lib/pkgconfig"
  local f objects=()
  for f in argon2 core blake2/blake2b thread encoding ref; do
    run "$cc" -O2 -std=c89 -I"$s/include" -I"$s/src" -c "$s/src/$f.c" -o "$o/${f##*/}.o"
    objects+=("$o/${f##*/}.o")
  done
  rm -f "$prefix/lib/libargon2.a"
  run "$triple-ar" rcs "$prefix/lib/libargon2.a" "${objects[@]}"
  cp "$s/include/argon2.h" "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/libargon2.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libargon2
Description: Development libraries for libargon2
Version: ${version[argon2]}
Libs: -L\${libdir} -largon2
Cflags: -I\${includedir}
EOF
}

build_googletest() {
  cmake_step googletest googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_nlohmann_json() {
  cmake_step nlohmann-json nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_qtbase() {
  # Bundled third-party code where the cross sysroot has none, Schannel for TLS, desktop OpenGL
  # (the windows platform plug-in needs it); Debian's source lacks wintab.h, so no tablet events.
  cmake_step qtbase qt6-base \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_schannel=ON -DFEATURE_openssl=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_tabletevent=OFF -DINPUT_opengl=desktop
}

build_qtsvg() {
  cmake_step qtsvg qt6-svg -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

build_qtwebsockets() {
  cmake_step qtwebsockets qt6-websockets -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

# Static: the QCoro DLL exports only the classes marked for export, not the awaiters nested in
# them (QCoro::sleepFor's among them), which the application and its tests use inline. The export
# headers are generated at configure time for a DLL unless told otherwise; they are told here, so
# neither QCoro itself nor its users see dllimport.
build_qcoro() {
  local source dir=$work/build/qcoro f
  source=$(fetch_source qcoro)
  run cmake -S "$source" -B "$dir" "${cmake_cross[@]}" \
    -DUSE_QT_VERSION=6 -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
    -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF
  while IFS= read -r f; do
    sed -i 's|^#ifdef \(QCORO[A-Z]*_STATIC_DEFINE\)$|#if 1 // \1: a static library|' "$f"
  done < <(find "$dir" -name 'qcoro*_export.h')
  ninja_build "$dir"
  run cmake --install "$dir"
}

# --- main ---------------------------------------------------------------------------------------

# Sets prefix, work and stamps from what the sources are, the cross compiler and this script.
locate_prefix() {
  local identity entry src
  # Comments of this script change nothing that is built.
  identity="$(grep -v '^[[:space:]]*#' "$self" | sha256sum | cut -d' ' -f1)"$'\n'"$($cxx -dumpfullversion) $(installed_version g++-mingw-w64-x86-64-posix)"
  for entry in "${libraries[@]}"; do
    IFS=: read -r src _ _ <<<"$entry"
    identity+=$'\n'"$src=$(source_identity "$src" || echo unavailable)"
  done
  hash=$(printf '%s' "$identity" | sha256sum | cut -c1-16)
  prefix=$root/$hash
  work=$root/work-$hash
  stamps=$prefix/.quillon-stamps
  prefix_identity=$identity
}

# One block, parsed whole before it runs, so editing this file during a long build is harmless.
main() {
  case ${1:-} in
    --print-prefix) locate_prefix; echo "$prefix"; exit 0 ;;
    --check) locate_prefix; [[ -f $prefix/.quillon-complete ]]; exit ;;
    --fetch | "") ;;
    *) die "unknown option $1 (use --print-prefix, --check or --fetch)" ;;
  esac

  # Every source first: a mirror that lacks one should say so in seconds, not after an hour of Qt.
  # The prefix is named only then, after what was actually unpacked.
  local missing=() failed=()
  mkdir -p "$sources"
  for entry in "${libraries[@]}"; do
    IFS=: read -r src _ _ <<<"$entry"
    if dir=$(fetch_source "$src"); then
      [[ ${1:-} == --fetch ]] && say "$src: $dir"
    else
      missing+=("$src")
    fi
  done
  ((${#missing[@]} == 0)) || say "no source for: ${missing[*]}; building the others" >&2
  if [[ ${1:-} == --fetch ]]; then
    ((${#missing[@]} == 0)); exit
  fi

  locate_prefix
  if [[ -f $prefix/.quillon-complete ]]; then
    say "up to date: $prefix"
    exit 0
  fi
  mkdir -p "$root" "$prefix" "$stamps" "$work/logs"
  exec 9>"$root/.lock-$hash"
  flock -n 9 || { say "another run is building $prefix; waiting for it"; flock 9; }
  if [[ -f $prefix/.quillon-complete ]]; then say "up to date: $prefix"; exit 0; fi
  printf '%s\n' "$prefix_identity" >"$prefix/.quillon-identity"
  write_toolchain

  say "prefix $prefix ($jobs jobs)"
  total=${#libraries[@]} n=0 started=$SECONDS
  for entry in "${libraries[@]}"; do
    IFS=: read -r src _ step <<<"$entry"
    n=$((n + 1))
    if [[ -f $stamps/$src ]]; then
      say "[$n/$total] $src ${version[$src]}: already built ($(cat "$stamps/$src") s)"
      continue
    fi
    if [[ " ${missing[*]} " == *" $src "* ]]; then
      say "[$n/$total] $src ${version[$src]}: skipped, no source"
      failed+=("$src")
      continue
    fi
    say "[$n/$total] $src ${version[$src]}: building (log $work/logs/$src.log)"
    log=$work/logs/$src.log
    : >"$log"
    t0=$SECONDS
    # A failed library stops neither the others nor the report; the prefix stays incomplete.
    # (The step runs as a job of its own so that `set -e` holds inside it.)
    (cd "$work" && "$step") &
    if wait $!; then
      echo $((SECONDS - t0)) >"$stamps/$src"
      say "[$n/$total] $src: done in $((SECONDS - t0)) s"
    else
      say "[$n/$total] $src: FAILED after $((SECONDS - t0)) s"
      failed+=("$src")
    fi
  done

  for entry in "${libraries[@]}"; do
    IFS=: read -r src _ _ <<<"$entry"
    [[ -f $stamps/$src ]] && say "  $src: $(cat "$stamps/$src") s"
  done
  if ((${#failed[@]})); then
    die "incomplete after $((SECONDS - started)) s: ${failed[*]} not built ($(du -sh "$prefix" | cut -f1) so far in $prefix)"
  fi
  touch "$prefix/.quillon-complete"
  rm -rf "$work"
  say "complete in $((SECONDS - started)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
}
{ main "$@"; exit; }
