// Start-up and idle cost beside the least Qt program that shows one round window
// (minimal_round_window.cpp, built with this benchmark): the time from starting the process to
// its first window being mapped on the display, and the resident memory once it sits idle with
// that window shown. Goals: start at most 1.2 × the peer (median of 10 runs), idle memory at
// most 1.25 × the peer's. The same start with the backend silent (every request stalls before
// its reply) must keep the same goal: nothing on the way to the orb waits on the network.
// Our window is kept at the size of the largest panel and asks the backend for the saved meetings
// from the start; the second peer (minimal_network_window.cpp) holds its round window at the size
// ours has settled to and makes one request to the stand-in: idle memory at most 1.10 × its.
//
// Needs an X display (DISPLAY, normally Xvfb: tools/scripts/run-benchmarks.sh starts one) with
// no other client mapping windows. The stand-in backend runs on loopback for the whole program,
// on the port the measured application has compiled in (QUILLON_BENCH_BACKEND_PORT, see
// CMakeLists.txt); it is reset before each run, and backend_requests counts what the
// application asked it during the run, so a figure taken without reaching it shows as 0.
// The application runs with a private, empty home each time, as on a first start.
//
// A desktop session has a session bus; Xvfb alone has none, and there Qt's accessibility bridge,
// which the application meets before its first map and the peer only after it (the peer maps
// before its event loop starts), has libdbus fork to look for one. So both programs are also
// started on a private session bus (dbus-daemon, when installed), as on a desktop.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMapTimeout = std::chrono::seconds(30);
// How long a program sits after its first map before its memory is read: long enough for the
// start-up work that follows the first frame (fonts, icons, the first animation frames).
constexpr auto kIdleSettle = std::chrono::milliseconds(1500);
constexpr auto kControlTimeout = std::chrono::seconds(5);
constexpr int kRuns = 10;
constexpr double kStartGoal = 1.2;
constexpr double kMemoryGoal = 1.25;
constexpr double kNetworkPeerMemoryGoal = 1.10;
// Script rules match a path segment by segment; one rule per depth up to this stalls them all.
constexpr int kStalledPathDepth = 10;
constexpr int kBackendPort = QUILLON_BENCH_BACKEND_PORT;

struct Sample {
    double mapMs = 0;
    double rssMiB = 0;
    // Processor time of all the program's threads until the map: on a loaded machine the wall
    // clock also counts the waiting for a processor, this does not.
    double cpuMs = 0;
    // The first mapped window's size once the program has settled.
    int width = 0;
    int height = 0;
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

// Starts a helper whose standard output tells when it is ready, and reads that output's first
// line into `line` (newline kept; less when the helper ends or `limit` passes first).
pid_t spawnReadingFirstLine(const std::vector<std::string>& argv, std::string& line, Clock::duration limit) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = spawn(argv, {}, pipeFds[1]);
    close(pipeFds[1]);
    char c = 0;
    pollfd fd{pipeFds[0], POLLIN, 0};
    const Clock::time_point deadline = Clock::now() + limit;
    while (pid > 0 && Clock::now() < deadline && line.find('\n') == std::string::npos) {
        if (poll(&fd, 1, 100) <= 0) continue;
        if (read(pipeFds[0], &c, 1) != 1) break;
        line += c;
    }
    close(pipeFds[0]);
    return pid;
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

// The processor time of every thread of `pid` so far (each thread's schedstat: nanoseconds on a
// processor first), in milliseconds.
double processorMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            double running = 0;
            if (schedstat >> running) ns += running;
        }
        closedir(dir);
    }
    return ns / 1e6;
}

// Starts `command`, waits for the display to report its first mapped window and, after the idle
// settle, reads its resident memory and the window's size. nullopt when there is no display or
// nothing mapped in time.
std::optional<Sample> launch(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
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
    const pid_t pid = spawn(command, environment);
    std::optional<Sample> sample;
    xcb_window_t window = XCB_NONE;
    const Clock::time_point deadline = start + kMapTimeout;
    while (pid > 0 && !sample && Clock::now() < deadline) {
        pollfd fd{xcb_get_file_descriptor(display), POLLIN, 0};
        poll(&fd, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(display)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !sample) {
                sample = Sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0,
                                processorMs(pid)};
                window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(display)) break;
    }
    if (sample) {
        std::this_thread::sleep_for(kIdleSettle);
        sample->rssMiB = residentMiB(pid);
        if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(display, xcb_get_geometry(display, window), nullptr)) {
            sample->width = geometry->width;
            sample->height = geometry->height;
            std::free(geometry);
        }
    }
    xcb_disconnect(display);
    stop(pid);
    return sample;
}

// One HTTP/1.1 exchange with a loopback server on `port`: the reply's body when its status is
// 2xx, else nullopt. Enough for the stand-in's control endpoints, which answer with a length.
std::optional<std::string> loopbackRequest(int port, const std::string& method, const std::string& path,
                                           const std::string& body = {}) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        bool sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
        const Clock::time_point deadline = Clock::now() + kControlTimeout;
        while (sent && Clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(got));
            // Complete once the head and as many body bytes as it announces are in.
            const std::size_t headEnd = reply.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            std::size_t length = 0;
            std::string head = reply.substr(0, headEnd);
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            if (const std::size_t at = head.find("content-length:"); at != std::string::npos) {
                length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
            }
            if (reply.size() >= headEnd + 4 + length) break;
        }
    }
    close(fd);
    // "HTTP/1.1 2xx ..."
    if (reply.size() < 12 || reply.compare(0, 5, "HTTP/") != 0 || reply[9] != '2') return std::nullopt;
    const std::size_t headEnd = reply.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : reply.substr(headEnd + 4);
}

// The stand-in backend on loopback, on the port the measured application has compiled in, for as
// long as the program runs.
class Backend {
public:
    Backend() {
        // It prints "listening on <host>:<port>" once it serves; it ends at once when it cannot.
        std::string line;
        _pid = spawnReadingFirstLine(
            {QUILLON_BENCH_BACKEND, "--port", std::to_string(kBackendPort), "--host", "127.0.0.1"}, line, kMapTimeout);
        _listening = line.rfind("listening on ", 0) == 0;
    }
    ~Backend() { stop(_pid); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    bool listening() const { return _listening; }

    // Forgets the log, the scripts and the data of the run before.
    bool reset() { return loopbackRequest(kBackendPort, "POST", "/__control/reset").has_value(); }

    // Every request, whatever its method and path, goes quiet before its reply head and stays so.
    bool stallEverything() {
        nlohmann::ordered_json rules = nlohmann::ordered_json::array();
        std::string path;
        for (int depth = 1; depth <= kStalledPathDepth; ++depth) {
            path += "/{s" + std::to_string(depth) + "}";
            rules.push_back({{"method", "*"}, {"path", path}, {"delivery", {{"fault", "stall"}}}});
        }
        const nlohmann::ordered_json body = {{"rules", rules}};
        return loopbackRequest(kBackendPort, "POST", "/__control/script", body.dump()).has_value();
    }

    // The requests it logged since the last reset; -1 when the log cannot be read.
    int requestCount() {
        const std::optional<std::string> log = loopbackRequest(kBackendPort, "GET", "/__control/log");
        if (!log) return -1;
        const nlohmann::json parsed = nlohmann::json::parse(*log, nullptr, false);
        if (!parsed.is_object() || !parsed.contains("requests") || !parsed["requests"].is_array()) return -1;
        return static_cast<int>(parsed["requests"].size());
    }

private:
    pid_t _pid = -1;
    bool _listening = false;
};

Backend& backend() {
    static Backend running;
    return running;
}

// A private session bus for as long as the program runs; no address when dbus-daemon is missing
// or does not start.
class SessionBus {
public:
    SessionBus() {
        if (access(kDaemon, X_OK) != 0) return;
        // It prints its address once it listens.
        std::string line;
        _pid = spawnReadingFirstLine({kDaemon, "--session", "--nofork", "--nopidfile", "--print-address=1"}, line,
                                     kControlTimeout);
        if (line.rfind("unix:", 0) == 0 && line.back() == '\n') _address = line.substr(0, line.size() - 1);
    }
    ~SessionBus() { stop(_pid); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    const std::string& address() const { return _address; }

private:
    static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
    pid_t _pid = -1;
    std::string _address;
};

SessionBus& sessionBus() {
    static SessionBus running;
    return running;
}

// The minimal peer; the one with a window of our size that asks the stand-in backend once; ours.
enum class Peer { minimal, minimalNetwork, ours, oursBackendStalled };
enum class Bus { none, session };

// What a program started on the display inherits besides: `home` for its home, settings, data,
// cache and runtime files, as on a first start.
std::vector<std::string> firstStartEnvironment(const TemporaryHome& home) {
    return {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
            "XDG_DATA_HOME=" + home.path() + "/data", "XDG_CACHE_HOME=" + home.path() + "/cache",
            "XDG_RUNTIME_DIR=" + home.path(), "QT_QPA_PLATFORM=xcb"};
}

std::vector<std::string> commandOf(Peer who);

void measure(benchmark::State& state, const std::string& name, Peer who, Bus bus = Bus::none) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (tools/scripts/run-benchmarks.sh)");
        return;
    }
    if (bus == Bus::session && sessionBus().address().empty()) {
        state.SkipWithError("no session bus: dbus-daemon is not installed or did not start");
        return;
    }
    const bool ours = who == Peer::ours || who == Peer::oursBackendStalled;
    if (who != Peer::minimal && !backend().listening()) {
        state.SkipWithError(("the stand-in backend did not start on port " + std::to_string(kBackendPort) +
                             " (configure with another QUILLON_BENCH_BACKEND_PORT if it is taken)")
                                .c_str());
        return;
    }
    const std::vector<std::string> command = commandOf(who);
    if (command.empty()) {
        state.SkipWithError("our window's settled size could not be read");
        return;
    }
    for (auto _ : state) {
        if (ours && (!backend().reset() || (who == Peer::oursBackendStalled && !backend().stallEverything()))) {
            state.SkipWithError("the stand-in backend did not take its control requests");
            return;
        }
        TemporaryHome home;
        std::vector<std::string> environment = firstStartEnvironment(home);
        // Without a bus the variable is taken out of what the programs inherit.
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + (bus == Bus::session ? sessionBus().address() : ""));
        const std::optional<Sample> sample = launch(command, environment);
        if (!sample) {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(sample->mapMs / 1000.0);
        state.counters["rss_MiB"] = sample->rssMiB;
        state.counters["cpu_to_map_ms"] = sample->cpuMs;
        if (ours) state.counters["backend_requests"] = backend().requestCount();
        samplesOf(name).push_back(*sample);
    }
}

// The size our window settles to: that of a start measured already, or of one made for it
// (unmeasured); 0 x 0 when no start of ours maps a window.
std::pair<int, int> settledWindowSize() {
    for (const char* run : {"ours", "ours, backend stalled", "ours, session bus"}) {
        for (const Sample& s : samplesOf(run)) {
            if (s.width > 0 && s.height > 0) return {s.width, s.height};
        }
    }
    static const std::pair<int, int> measured = [] {
        TemporaryHome home;
        if (home.path().empty() || !backend().reset()) return std::pair<int, int>{};
        const std::optional<Sample> sample = launch({QUILLON_BENCH_APPLICATION}, firstStartEnvironment(home));
        return sample ? std::pair<int, int>{sample->width, sample->height} : std::pair<int, int>{};
    }();
    return measured;
}

std::vector<std::string> commandOf(Peer who) {
    switch (who) {
    case Peer::minimal: return {QUILLON_BENCH_MINIMAL};
    case Peer::minimalNetwork: {
        const auto [width, height] = settledWindowSize();
        if (width <= 0 || height <= 0) return {};
        // The list of saved meetings, which ours asks for at the start.
        return {QUILLON_BENCH_MINIMAL_NETWORK, std::to_string(width), std::to_string(height),
                "http://127.0.0.1:" + std::to_string(kBackendPort) + "/api/v1/meetings"};
    }
    case Peer::ours:
    case Peer::oursBackendStalled: return {QUILLON_BENCH_APPLICATION};
    }
    return {};
}

void BM_MinimalQtFirstMap(benchmark::State& state) { measure(state, "peer", Peer::minimal); }
BENCHMARK(BM_MinimalQtFirstMap)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_MinimalQtNetworkWindowFirstMap(benchmark::State& state) {
    measure(state, "peer, reserved window and request", Peer::minimalNetwork);
}
BENCHMARK(BM_MinimalQtNetworkWindowFirstMap)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_QuillonFirstMap(benchmark::State& state) { measure(state, "ours", Peer::ours); }
BENCHMARK(BM_QuillonFirstMap)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_QuillonFirstMapBackendStalled(benchmark::State& state) {
    measure(state, "ours, backend stalled", Peer::oursBackendStalled);
}
BENCHMARK(BM_QuillonFirstMapBackendStalled)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_MinimalQtFirstMapSessionBus(benchmark::State& state) {
    measure(state, "peer, session bus", Peer::minimal, Bus::session);
}
BENCHMARK(BM_MinimalQtFirstMapSessionBus)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_QuillonFirstMapSessionBus(benchmark::State& state) {
    measure(state, "ours, session bus", Peer::ours, Bus::session);
}
BENCHMARK(BM_QuillonFirstMapSessionBus)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRatio(const char* what, double ours, double peer, double goal, const char* unit) {
    std::printf("%-44s ours %9.1f %s  peer %9.1f %s  ratio %5.2f  goal <= %.2f  %s\n", what, ours, unit, peer, unit,
                ours / peer, goal, ours / peer <= goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    // The peer's starts and ours take turns in a random order: run one block after the other,
    // a change of the machine's load between the blocks decided the ratio. A flag given on the
    // command line comes later and wins.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::vector<Sample>& peer = samplesOf("peer");
    if (peer.empty()) return 0;
    const auto column = [](const std::vector<Sample>& s, double Sample::*field) {
        std::vector<double> values;
        for (const Sample& x : s) values.push_back(x.*field);
        return median(values);
    };
    if (const std::vector<Sample>& ours = samplesOf("ours"); !ours.empty()) {
        printRatio("start to first mapped window", column(ours, &Sample::mapMs), column(peer, &Sample::mapMs),
                   kStartGoal, "ms ");
        printRatio("idle resident memory", column(ours, &Sample::rssMiB), column(peer, &Sample::rssMiB), kMemoryGoal,
                   "MiB");
        if (const std::vector<Sample>& held = samplesOf("peer, reserved window and request"); !held.empty()) {
            printRatio("idle resident memory, reserved window and request", column(ours, &Sample::rssMiB),
                       column(held, &Sample::rssMiB), kNetworkPeerMemoryGoal, "MiB");
        }
        // Not a goal of its own: what the start costs with the waiting for a processor left out.
        printRatio("processor time until the first map", column(ours, &Sample::cpuMs), column(peer, &Sample::cpuMs),
                   kStartGoal, "ms ");
    }
    if (const std::vector<Sample>& stalled = samplesOf("ours, backend stalled"); !stalled.empty()) {
        printRatio("start to first mapped window, backend stalled", column(stalled, &Sample::mapMs),
                   column(peer, &Sample::mapMs), kStartGoal, "ms ");
    }
    const std::vector<Sample>& peerOnBus = samplesOf("peer, session bus");
    if (const std::vector<Sample>& oursOnBus = samplesOf("ours, session bus"); !oursOnBus.empty() && !peerOnBus.empty()) {
        printRatio("start to first mapped window, session bus", column(oursOnBus, &Sample::mapMs),
                   column(peerOnBus, &Sample::mapMs), kStartGoal, "ms ");
        printRatio("processor time until the first map, session bus", column(oursOnBus, &Sample::cpuMs),
                   column(peerOnBus, &Sample::cpuMs), kStartGoal, "ms ");
    }
    return 0;
}
