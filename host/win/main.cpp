// QuillonAI.exe: the Windows host. Everything after start-up happens in the main window's
// message handling and its channel components.
#include "host/win/startup/host_process.h"

#if defined(QUILLON_HOST_WITH_QT)
#include "host/win/engine/qt/qt_engine.h"
#else
#include "host/win/engine/standin_engine.h"
#endif

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* /*commandLine*/, int /*show*/) {
#if defined(QUILLON_HOST_WITH_QT)
    quillon::host::QtEngine engine;
#else
    // Without a UI engine built in, the window shows a plain stand-in view and answers the tray
    // menu itself, so the host can be run and looked at on its own.
    quillon::host::StandInEngine engine({.simulateApplication = true});
#endif
    return quillon::host::RunHostProcess(engine);
}
