// A desktop for the selection tests: the host window, one application in front, helpers to
// give it controls, an automation tree or an Office instance.
#pragma once

#include "scripted_system.h"

#include "host/logic/selection/foreground_tracker.h"
#include "host/logic/selection/selection_capture.h"

#include <gtest/gtest.h>

namespace quillon::host::testing {

class SelectionDesktop : public ::testing::Test {
public:
    static constexpr WindowHandle kApp = ScriptedSystem::kApp;
    // Appears as "101" in the event log, which prints handles in hex.
    static constexpr WindowHandle kEdit = 0x101;
    static constexpr WindowHandle kOther = ScriptedSystem::kOther;

    // Call this before addEdit, which names kApp as parent but does not create it. The returned
    // window can be adjusted further by the test.
    FakeWindow& addApp(std::u16string image = u"C:\\Apps\\reader.exe", std::u16string className = u"AppFrame") {
        system.imagePaths[ScriptedSystem::kAppProcess] = std::move(image);
        system.foreground = kApp;
        return system.addWindow({.handle = kApp,
                                 .processId = ScriptedSystem::kAppProcess,
                                 .className = std::move(className),
                                 .title = u"Report - Reader"});
    }
    // The selection is a start and end offset into the text, so {6, 11} in "Hello world" is
    // "world" and equal offsets are a bare caret. The control answers a paste message, not a key
    // chord.
    FakeWindow& addEdit(std::u16string text, EditSelection selection, std::u16string className = u"Edit",
                        WindowHandle handle = kEdit) {
        return system.addWindow({.handle = handle,
                                 .parent = kApp,
                                 .processId = ScriptedSystem::kAppProcess,
                                 .className = std::move(className),
                                 .text = std::move(text),
                                 .selection = selection,
                                 .pastesOnMessage = true});
    }
    // The window's automation element, and a focused child with the given window.
    std::shared_ptr<FakeElement> automationTree(WindowHandle focusWindow = 0) {
        // Automation is switched on here, so a test that skips this helper runs without it. The
        // focused child is returned, not the root, since tests put their text or value there.
        system.automation = true;
        auto root = system.addElement({.window = kApp, .processId = ScriptedSystem::kAppProcess});
        system.windowElements[kApp] = root;
        auto focused = system.addElement(
            {.window = focusWindow, .focused = true, .processId = ScriptedSystem::kAppProcess},
            root.get());
        system.systemFocus = focused;
        return focused;
    }

    CaptureOutcome capture() { return SelectionCapture(api, tracker).capture(); }

    // Declaration order matters: api is made from system, and tracker from api, so each must be
    // initialised after the one it uses.
    ScriptedSystem system;
    SelectionSystemApi api = system.api();
    ForegroundTracker tracker{api, ScriptedSystem::kHost};
};

}  // namespace quillon::host::testing
