// A "VmRSS"-style field of /proc/<pid>/status, in bytes: the memory figures the benchmarks
// report. Header only; Linux.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace quillon::bench {

inline double processStatusBytes(const std::string& field, const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024.0;
    }
    throw std::runtime_error("no " + field + " in /proc/" + pid + "/status");
}

// Makes VmHWM start again from the present resident size (Linux 4.0 and later), so a peak can be
// read for one stretch of a run.
inline void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace quillon::bench
