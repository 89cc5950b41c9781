// Start-up and idle cost beside the least Qt program that shows one round window
// (minimal_round_window.cpp, built with this benchmark): the time from starting the process to
// its first window being mapped on the display, and the resident memory once it sits idle with
// that window shown. Goals: start at most 1.2 × the peer (median of 10 runs), idle memory at
// most 1.25 × the peer's.
//
// Needs an X display (DISPLAY, normally Xvfb: tools/scripts/run-benchmarks.sh starts one) with
// no other client mapping windows. The stand-in backend runs on loopback for the whole program.
// The application runs with a private, empty home each time, as on a first start.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMapTimeout = std::chrono::seconds(30);
// How long a program sits after its first map before its memory is read: long enough for the
// start-up work that follows the first frame (fonts, icons, the first animation frames).
constexpr auto kIdleSettle = std::chrono::milliseconds(1500);
constexpr int kRuns = 10;
constexpr double kStartGoal = 1.2;
constexpr double kMemoryGoal = 1.25;

struct Sample {
    double mapMs = 0;
    double rssMiB = 0;
};

std::vector<Sample>& samplesOf(const std::string& name) {
    static std::vector<std::pair<std::string, std::vector<Sample>>> all;
    for (auto& [n, s] : all) {
        if (n == name) return s;
    }
    return all.emplace_back(name, std::vector<Sample>{}).second;
}

double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment, int stdoutFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& extra : extraEnvironment) {
        const std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        env.push_back(extra);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A private folder for one program's home and runtime files, removed at the end.
class TemporaryHome {
public:
    TemporaryHome() {
        char pattern[] = "/tmp/quillon-startup-XXXXXX";
        if (mkdtemp(pattern)) _path = pattern;
    }
    ~TemporaryHome() {
        if (!_path.empty()) std::system(("rm -rf '" + _path + "'").c_str());
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Starts `program`, waits for the display to report its first mapped window and, after the idle
// settle, reads its resident memory. nullopt when there is no display or nothing mapped in time.
std::optional<Sample> launch(const std::string& program, const std::vector<std::string>& environment) {
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display)) {
        xcb_disconnect(display);
        return std::nullopt;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(display)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display, screen->root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so the server applies the mask before the program starts.
    std::free(xcb_get_input_focus_reply(display, xcb_get_input_focus(display), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, environment);
    std::optional<Sample> sample;
    const Clock::time_point deadline = start + kMapTimeout;
    while (pid > 0 && !sample && Clock::now() < deadline) {
        pollfd fd{xcb_get_file_descriptor(display), POLLIN, 0};
        poll(&fd, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(display)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !sample) {
                sample = Sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0};
            }
            std::free(event);
        }
        if (xcb_connection_has_error(display)) break;
    }
    xcb_disconnect(display);
    if (sample) {
        std::this_thread::sleep_for(kIdleSettle);
        sample->rssMiB = residentMiB(pid);
    }
    stop(pid);
    return sample;
}

// The stand-in backend on loopback, for as long as the program runs.
class Backend {
public:
    Backend() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        _pid = spawn({QUILLON_BENCH_BACKEND, "--port", "0", "--host", "127.0.0.1"}, {}, pipeFds[1]);
        close(pipeFds[1]);
        // It prints "listening on <host>:<port>" once it serves.
        std::string line;
        char c = 0;
        pollfd fd{pipeFds[0], POLLIN, 0};
        const Clock::time_point deadline = Clock::now() + kMapTimeout;
        while (Clock::now() < deadline && line.find('\n') == std::string::npos) {
            if (poll(&fd, 1, 100) > 0 && read(pipeFds[0], &c, 1) == 1) line += c;
        }
        close(pipeFds[0]);
        _listening = line.rfind("listening on ", 0) == 0;
    }
    ~Backend() { stop(_pid); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    bool listening() const { return _listening; }

private:
    pid_t _pid = -1;
    bool _listening = false;
};

Backend& backend() {
    static Backend running;
    return running;
}

void measure(benchmark::State& state, const std::string& name, const std::string& program, bool ours) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (tools/scripts/run-benchmarks.sh)");
        return;
    }
    if (ours && !backend().listening()) {
        state.SkipWithError("the stand-in backend did not start");
        return;
    }
    for (auto _ : state) {
        TemporaryHome home;
        const std::vector<std::string> environment = {
            "HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
            "XDG_DATA_HOME=" + home.path() + "/data", "XDG_CACHE_HOME=" + home.path() + "/cache",
            "XDG_RUNTIME_DIR=" + home.path(), "QT_QPA_PLATFORM=xcb"};
        const std::optional<Sample> sample = launch(program, environment);
        if (!sample) {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(sample->mapMs / 1000.0);
        state.counters["rss_MiB"] = sample->rssMiB;
        samplesOf(name).push_back(*sample);
    }
}

void BM_MinimalQtFirstMap(benchmark::State& state) { measure(state, "peer", QUILLON_BENCH_MINIMAL, false); }
BENCHMARK(BM_MinimalQtFirstMap)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_QuillonFirstMap(benchmark::State& state) { measure(state, "ours", QUILLON_BENCH_APPLICATION, true); }
BENCHMARK(BM_QuillonFirstMap)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRatio(const char* what, double ours, double peer, double goal, const char* unit) {
    std::printf("%-34s ours %9.1f %s  peer %9.1f %s  ratio %5.2f  goal <= %.2f  %s\n", what, ours, unit, peer, unit,
                ours / peer, goal, ours / peer <= goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::vector<Sample>& ours = samplesOf("ours");
    const std::vector<Sample>& peer = samplesOf("peer");
    if (ours.empty() || peer.empty()) return 0;
    const auto column = [](const std::vector<Sample>& s, double Sample::*field) {
        std::vector<double> values;
        for (const Sample& x : s) values.push_back(x.*field);
        return median(values);
    };
    printRatio("start to first mapped window", column(ours, &Sample::mapMs), column(peer, &Sample::mapMs), kStartGoal,
               "ms ");
    printRatio("idle resident memory", column(ours, &Sample::rssMiB), column(peer, &Sample::rssMiB), kMemoryGoal,
               "MiB");
    return 0;
}
