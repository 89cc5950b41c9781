// Qt Network and Qt WebSockets, with Kerberos and proxy discovery behind them, are wanted only
// once the application makes its first backend call, yet loading them with the application
// library cost a tenth of the time before the first window. On Linux the transport that uses
// them is therefore a library of its own, data/app_network.so beside this one, and this is its
// entry as the rest of the application calls it: the first call opens the library and takes
// its transport; later calls return the same. Without the library every call gets no transport
// and fails as an unreachable backend would, never silently.
//
// The library is found beside the file that holds this code, never through a search path or
// the environment, so nothing outside the installation decides what is loaded.
#if defined(__linux__)

#include "app/core/api/http_transport.h"

#include <dlfcn.h>

#include <string>

namespace {

std::string moduleBesideThisLibrary() {
#if defined(QUILLON_NETWORK_MODULE_PATH)
    // The tests that link this file into a program of their own name the library outright.
    return QUILLON_NETWORK_MODULE_PATH;
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&quillon_network_transport), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash + 1);
    return path + "app_network.so";
#endif
}

quillon::HttpTransport* openTransport() {
    const std::string path = moduleBesideThisLibrary();
    if (path.empty() || path.front() != '/') return nullptr;
    // Kept open for the life of the process: its objects (sessions, replies) outlive any caller.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    using Entry = quillon::HttpTransport* (*)();
    // dlsym with the handle looks in that library only: asking the whole process would find
    // this very definition.
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "quillon_network_transport"));
    return entry ? entry() : nullptr;
}

}  // namespace

extern "C" quillon::HttpTransport* quillon_network_transport() {
    // The UI thread is the only caller, but a static's first initialisation is thread-safe anyway.
    static quillon::HttpTransport* const transport = openTransport();
    return transport;
}

#endif
