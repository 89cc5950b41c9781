// Times programs from their start to their first frame under Wine, interleaved so a change in the
// machine's load falls on both alike:
//   host_win_start_figures PRODUCT.exe REFERENCE.exe [RUNS]
// PRODUCT is QuillonAI.exe: its first frame is the orb drawn in the part of the window its region
// lets through. REFERENCE is the minimal Qt window: its first frame is its first paint, which
// renames its window "painted". Prints each run, then each program's median and range and the
// ratio of the medians. Exits 1 when a program does not start or draw within the bound.
#include "tests/host/win/product/product_window.h"
#include "tests/host/win/product/screen_capture.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillon::host::testing;
using Clock = std::chrono::steady_clock;

constexpr auto kFrameLimit = std::chrono::seconds(120);
constexpr auto kSettle = std::chrono::seconds(2);
// A drawn orb has a gradient, a glyph and a soft edge: many colours; a flat disc has one.
constexpr std::size_t kDrawnOrbColours = 24;

bool productDrawn(DWORD processId) {
    HWND host = findHostWindow(processId);
    if (host == nullptr || !IsWindowVisible(host)) return false;
    const RECT box = visibleBox(host);
    return area(box) > 0 && captureScreen(box).distinctColours() >= kDrawnOrbColours;
}

bool referencePainted(DWORD processId) {
    return findProcessWindow(processId, [](HWND window) {
               wchar_t title[32] = {};
               GetWindowTextW(window, title, 32);
               return IsWindowVisible(window) && std::wstring(title) == L"painted";
           }) != nullptr;
}

// Milliseconds from CreateProcess to `drawn`; negative when it did not start or draw in time.
double timeToFirstFrame(const std::wstring& exe, const std::function<bool(DWORD)>& drawn) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const auto start = Clock::now();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    const bool ok = waitFor([&] { return drawn(process.dwProcessId); }, kFrameLimit);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine tidies up after the ended process for a while; the next start must not pay for it.
    std::this_thread::sleep_for(kSettle);
    return ok ? ms : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: host_win_start_figures PRODUCT.exe REFERENCE.exe [RUNS]\n");
        return 2;
    }
    const std::wstring product = argv[1];
    const std::wstring reference = argv[2];
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
    std::vector<double> productTimes;
    std::vector<double> referenceTimes;
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so neither always starts on a cache the other warmed.
        for (int turn = 0; turn < 2; ++turn) {
            const bool isProduct = (run + turn) % 2 == 0;
            const double ms = isProduct ? timeToFirstFrame(product, productDrawn)
                                        : timeToFirstFrame(reference, referencePainted);
            if (ms < 0) {
                std::fwprintf(stderr, L"%ls did not draw its first frame\n", (isProduct ? product : reference).c_str());
                return 1;
            }
            (isProduct ? productTimes : referenceTimes).push_back(ms);
            std::printf("run %d %-9s %7.0f ms\n", run + 1, isProduct ? "product" : "reference", ms);
        }
    }
    const auto summary = [](const char* name, const std::vector<double>& times) {
        const auto [low, high] = std::minmax_element(times.begin(), times.end());
        std::printf("%-9s median %7.0f ms, range %.0f to %.0f ms\n", name, median(times), *low, *high);
    };
    summary("product", productTimes);
    summary("reference", referenceTimes);
    std::printf("ratio of the medians %.2f (goal at most 1.3)\n", median(productTimes) / median(referenceTimes));
    std::fflush(stdout);
    return 0;
}
