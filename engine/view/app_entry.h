// The one entry the application library (data/app.so) exports, and what the engine hands it.
//
// The engine loads the library, fills a QuillonAppContext and calls quillon_app_main once, on the
// UI thread, after the QApplication exists and before the event loop runs. The entry builds the
// application's views into `view`, starts whatever it needs on the event loop and returns at
// once; it must not throw. 0 means the application started; any other value makes the engine
// report that its view could not be created.
//
// Both sides are built against the same Qt and C++ runtime, so a QWidget* and the messenger's
// C++ interface may cross; nothing else does (no Qt containers, no std:: types by value), which
// keeps the boundary a plain C struct the two sides can grow by appending fields.
//
// Lifetimes: `messenger` and `view` outlive everything the application builds on them (the
// engine destroys the view, and with it the application's objects parented to it, before the
// messenger). The argument strings are valid only during the call; the entry copies what it keeps.
#pragma once

#include <cstdint>

class QWidget;

namespace quillon::engine {

class BinaryMessenger;

struct QuillonAppContext {
    // sizeof(QuillonAppContext) as the engine built it; a reader checks it before it reads a
    // field that a later engine may have appended.
    std::uint32_t structSize = sizeof(QuillonAppContext);
    // The application's end of the channels.
    BinaryMessenger* messenger = nullptr;
    // The surface the application's views live in (an EngineView).
    QWidget* view = nullptr;
    // The host's command-line arguments without the program path, UTF-8, in order.
    int argumentCount = 0;
    const char* const* arguments = nullptr;
};

using QuillonAppEntry = int (*)(const QuillonAppContext* context);

inline constexpr char kAppEntrySymbol[] = "quillon_app_main";

}  // namespace quillon::engine

#if defined(_WIN32)
#define QUILLON_APP_ENTRY_EXPORT __declspec(dllexport)
#else
#define QUILLON_APP_ENTRY_EXPORT __attribute__((visibility("default")))
#endif
// The library defines it as
//     extern "C" QUILLON_APP_ENTRY_EXPORT int quillon_app_main(const quillon::engine::QuillonAppContext*);
// and checks it against QuillonAppEntry.
