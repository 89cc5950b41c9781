# Sourced by the scripts that build against the Windows libraries' prefix.
#   configure_windows_preset NAME PRESET BUILD-DIR
# configures PRESET into BUILD-DIR against the prefix, through ccache when installed; the log sits
# beside the build folder, whose parent a fresh clone does not have yet. NAME prefixes messages.
configure_windows_preset() {
  local name=$1 preset=$2 build=$3 deps
  tools/scripts/build-windows-deps.sh --check ||
    { echo "$name: the Windows libraries are not built; run tools/scripts/build-windows-deps.sh" >&2; exit 1; }
  deps=$(tools/scripts/build-windows-deps.sh --print-prefix)
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  mkdir -p "$(dirname -- "$build")"
  cmake --preset "$preset" -DQUILLON_WINDOWS_DEPS="$deps" "${launcher[@]}" >"$build.configure.log" 2>&1 ||
    { tail -20 "$build.configure.log" >&2; exit 1; }
}
