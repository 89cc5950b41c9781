/*
 * Checks the reply maps of the selection methods, first by calling the handler directly and then
 * through a messenger pair, and ends with the rules for remembering a foreground window. A known
 * method answers with a map even when the operation fails: the failure is told by "ok" and "code"
 * inside it. An unknown method gives no reply from the handler, and the channel turns that into
 * notImplemented. Over the messenger nothing is answered until the task runner is run, which also
 * lets a test place a second call in the middle of the first.
 */
#include "selection_test_fixture.h"

#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "host/logic/selection/selection_channel.h"
#include "host/logic/selection/selection_channel_handler.h"

#include <new>

namespace quillon::host::testing {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// A missing key reads as a null value, the same as a key that holds null. The tests that care
// about the exact set of keys compare keyCount as well.
EncodableValue at(const EncodableValue& map, const char* key) {
    const EncodableValue* value = engine::findKey(map, key);
    return value != nullptr ? *value : EncodableValue();
}

// Gives 0 for a value that is no map, so a reply of the wrong type fails the count.
std::size_t keyCount(const EncodableValue& map) {
    const auto* m = map.getIf<EncodableMap>();
    return m != nullptr ? m->size() : 0;
}

// Builds the arguments of a call. If a key is listed twice, the later entry wins.
EncodableValue context(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap map;
    for (const auto& [key, value] : entries) map[EncodableValue(key)] = value;
    return EncodableValue(map);
}

class SelectionHandlerReplies : public SelectionDesktop {
protected:
    SelectionChannelHandler handler{api, ScriptedSystem::kHost};
};

TEST_F(SelectionHandlerReplies, MethodNamesAreComparedExactly) {
    for (const char* name : {"CaptureSelection", "captureselection", " captureSelection", "paste", ""}) {
        EXPECT_FALSE(handler.handle(name, {})) << name;
    }
    // The answer is about the name alone; a capture that fails still returns a reply.
    EXPECT_TRUE(handler.handle("captureSelection", {}));
}

TEST_F(SelectionHandlerReplies, AFailureIsExactlyOkCodeAndMessage) {
    system.foreground = 0;
    const EncodableValue reply = *handler.handle("captureSelection", {});
    // The exact count keeps fields of a selection from leaking into a failure reply.
    EXPECT_EQ(keyCount(reply), 3u);
    EXPECT_EQ(at(reply, "ok"), EncodableValue(false));
    EXPECT_EQ(at(reply, "code"), EncodableValue("no_target"));
    EXPECT_EQ(at(reply, "message"), EncodableValue("No foreground application is available to capture from."));
}

TEST_F(SelectionHandlerReplies, ACaptureReplyHoldsTheContextWithHandlesAsDecimalText) {
    addApp(u"C:\\Windows\\notepad.exe", u"Notepad");
    addEdit(u"Hello world", {0, 5});
    // Capturing takes no arguments, so a value of an odd type must not lead to bad_args.
    const EncodableValue reply = *handler.handle("captureSelection", EncodableValue("ignored"));
    // Any field added to or removed from the reply changes this count.
    EXPECT_EQ(keyCount(reply), 18u);
    EXPECT_EQ(at(reply, "ok"), EncodableValue(true));
    EXPECT_EQ(at(reply, "code"), EncodableValue("ok"));
    EXPECT_EQ(at(reply, "text"), EncodableValue("Hello"));
    // Handles travel as decimal text: 0x100 is "256", and the edit's 0x101 is "257".
    EXPECT_EQ(at(reply, "hwnd"), EncodableValue("256"));
    EXPECT_EQ(at(reply, "controlHwnd"), EncodableValue("257"));
    EXPECT_EQ(at(reply, "processId"), EncodableValue(std::int64_t{ScriptedSystem::kAppProcess}));
    EXPECT_EQ(at(reply, "selStart"), EncodableValue(std::int64_t{0}));
    EXPECT_EQ(at(reply, "selEnd"), EncodableValue(std::int64_t{5}));
    EXPECT_EQ(at(reply, "canNativeReplace"), EncodableValue(true));
    EXPECT_EQ(at(reply, "clipboardRestored"), EncodableValue(true));
}

TEST_F(SelectionHandlerReplies, ArgumentsThatAreNoMapAreBadArgsWithTheirOwnMessages) {
    const EncodableValue validate = *handler.handle("validateSelection", EncodableValue("x"));
    EXPECT_EQ(at(validate, "code"), EncodableValue("bad_args"));
    EXPECT_EQ(at(validate, "message"), EncodableValue("Missing selection context."));
    // Null arguments are treated like any other value that is no map, but each method has its own
    // message.
    const EncodableValue replace = *handler.handle("replaceSelection", {});
    EXPECT_EQ(at(replace, "code"), EncodableValue("bad_args"));
    EXPECT_EQ(at(replace, "message"), EncodableValue("Missing replace payload."));
}

TEST_F(SelectionHandlerReplies, ValidationEchoesTheStrategyAndItsDefaults) {
    addApp();
    // There is no edit control in this desktop, yet the strategy comes back as sent: validation
    // passes it through and does not work it out again.
    const EncodableValue full = *handler.handle(
        "validateSelection", context({{"hwnd", "256"}, {"canNativeReplace", true}, {"replaceStrategy", "em_replace_sel"}}));
    EXPECT_EQ(keyCount(full), 4u);
    EXPECT_EQ(at(full, "canNativeReplace"), EncodableValue(true));
    EXPECT_EQ(at(full, "replaceStrategy"), EncodableValue("em_replace_sel"));
    const EncodableValue bare = *handler.handle("validateSelection", context({{"hwnd", "256"}}));
    EXPECT_EQ(at(bare, "canNativeReplace"), EncodableValue(false));
    EXPECT_EQ(at(bare, "replaceStrategy"), EncodableValue(""));
    // A bool given as text is not true; a window handle given as a number is no handle.
    const EncodableValue textual = *handler.handle("validateSelection", context({{"hwnd", "256"}, {"canNativeReplace", "true"}}));
    EXPECT_EQ(at(textual, "canNativeReplace"), EncodableValue(false));
    // As text, 256 would name the application window. As a number it counts as no handle, and the
    // answer is target_gone rather than bad_args.
    const EncodableValue numeric = *handler.handle("validateSelection", context({{"hwnd", std::int64_t{256}}}));
    EXPECT_EQ(at(numeric, "code"), EncodableValue("target_gone"));
}

TEST_F(SelectionHandlerReplies, ProcessIdReadsTheLow32BitsOfAnInt64) {
    addApp();
    // The low half is 4242, the process of the window, and the 7 in the high half is dropped, so
    // validation succeeds.
    const std::int64_t high = (std::int64_t{7} << 32) | ScriptedSystem::kAppProcess;
    const EncodableValue reply = *handler.handle("validateSelection", context({{"hwnd", "256"}, {"processId", high}}));
    EXPECT_EQ(at(reply, "ok"), EncodableValue(true));
    // 77 is not the window's process, so the handle is taken to belong to a different window now.
    const EncodableValue other = *handler.handle("validateSelection", context({{"hwnd", "256"}, {"processId", 77}}));
    EXPECT_EQ(at(other, "code"), EncodableValue("window_changed"));
}

TEST_F(SelectionHandlerReplies, AReplaceSuccessNamesItsMethod) {
    addApp();
    addEdit(u"abc", {0, 3});
    // The "text" entry equals what the edit has selected at this moment, and "257" names that
    // edit.
    const EncodableValue reply = *handler.handle(
        "replaceSelection", context({{"hwnd", "256"}, {"controlHwnd", "257"}, {"text", "abc"},
                                     {"replaceStrategy", "em_replace_sel"}, {"replacement", "xyz"}}));
    EXPECT_EQ(keyCount(reply), 3u);
    EXPECT_EQ(at(reply, "method"), EncodableValue("em_replace_sel"));
    // The reply only names the method; the control's text shows that the replacement arrived.
    EXPECT_EQ(system.window(kEdit).text, u"xyz");
}

TEST_F(SelectionHandlerReplies, CopyTextWithoutAMapCopiesTheEmptyText) {
    system.clipboard = {{kUnicodeTextFormat, u"old"}};
    const EncodableValue reply = *handler.handle("copyText", EncodableValue(std::int32_t{5}));
    EXPECT_EQ(keyCount(reply), 2u);
    EXPECT_EQ(at(reply, "ok"), EncodableValue(true));
    // Unlike validation and replacement, copying does not reject such arguments. It succeeds, and
    // the empty text takes the place of "old".
    EXPECT_EQ(system.clipboard.at(kUnicodeTextFormat), u"");
}

TEST_F(SelectionHandlerReplies, AnExceptionInsideBecomesAFailureMap) {
    // Throws at the first look at the foreground window. The exception must end inside the handler
    // and come back as a map.
    api.foregroundWindow = []() -> WindowHandle { throw std::bad_alloc(); };
    SelectionChannelHandler throwing(api, ScriptedSystem::kHost);
    const EncodableValue reply = *throwing.handle("captureSelection", {});
    EXPECT_EQ(at(reply, "code"), EncodableValue("failed"));
    EXPECT_EQ(at(reply, "message"), EncodableValue("The selection operation failed."));
}

// ---------------------------------------------------------------------------------------------
// Through the engine's channel.

class SelectionChannelOverMessenger : public SelectionDesktop {
protected:
    // Sends one call from the application's side and runs the loop until the reply is in. The
    // callback writes to locals by reference, so it has to run before this returns.
    engine::MethodReply call(const std::string& method, const EncodableValue& arguments = {}) {
        engine::MethodReply reply;
        bool answered = false;
        appSide.invokeMethod(method, arguments, [&](engine::MethodReply r) {
            reply = std::move(r);
            answered = true;
        });
        runner.runUntilIdle();
        // Without this, a default reply would look like an answer that never came.
        EXPECT_TRUE(answered);
        return reply;
    }
    // The order of these members matters: the pair uses the runner, both channels use the pair,
    // and destruction goes the opposite way.
    engine::ManualTaskRunner runner;
    engine::InProcessMessengerPair pair{runner};
    SelectionChannel channel{pair.hostSide(), api, ScriptedSystem::kHost};
    // The name must be the one the host's channel listens on, or the calls reach no handler.
    engine::MethodChannel appSide{pair.appSide(), "quillon/selection"};
};

TEST_F(SelectionChannelOverMessenger, EveryKnownMethodAnswersWithASuccessEnvelope) {
    addApp();
    addEdit(u"text", {0, 4});
    for (const char* method : {"captureSelection", "validateSelection", "replaceSelection", "copyText"}) {
        // No arguments are sent, so validation and replacement fail with bad_args. The envelope
        // still says success, because failures are part of the map.
        const engine::MethodReply reply = call(method);
        EXPECT_EQ(reply.kind, engine::MethodReply::Kind::success) << method;
        EXPECT_TRUE(reply.value.is<EncodableMap>()) << method;
    }
}

TEST_F(SelectionChannelOverMessenger, AnUnknownOrMiscasedMethodIsNotImplemented) {
    EXPECT_EQ(call("CaptureSelection").kind, engine::MethodReply::Kind::notImplemented);
    EXPECT_EQ(call("pasteSelection").kind, engine::MethodReply::Kind::notImplemented);
}

TEST_F(SelectionChannelOverMessenger, ACallArrivingDuringAnotherWaitsForIt) {
    addApp();
    addEdit(u"text", {0, 4});
    std::vector<std::string> order;
    bool nested = false;
    // The first capture's sleep lets the loop run, which delivers the second call.
    api.sleep = [&](std::chrono::milliseconds) {
        // The capture may sleep more than once; the flag sends the second call only during the
        // first sleep.
        if (!nested) {
            nested = true;
            appSide.invokeMethod("copyText", context({{"text", "second"}}),
                                 [&](engine::MethodReply) { order.push_back("copyText"); });
            runner.runUntilIdle();
            // Noted after the loop has run idle. If the second call were handled inside the first,
            // "copyText" would already stand before this entry.
            order.push_back("first still running");
        }
    };
    system.window(kEdit).selection = EditSelection{0, 0};  // force the clipboard copy, which sleeps
    appSide.invokeMethod("captureSelection", {}, [&](engine::MethodReply) { order.push_back("captureSelection"); });
    runner.runUntilIdle();
    // The copy is delivered during the first capture but handled only after the capture has
    // replied.
    EXPECT_EQ(order, (std::vector<std::string>{"first still running", "captureSelection", "copyText"}));
}

// ---------------------------------------------------------------------------------------------
// Foreground tracking.

TEST_F(SelectionDesktop, ForegroundTrackingRemembersOnlyOtherApplicationsRoots) {
    addApp();
    addEdit(u"", {0, 0});
    // Windows of the host's own process, one a child and one top-level, neither being its main
    // window. Both must be ignored.
    system.addWindow({.handle = 0x11, .parent = ScriptedSystem::kHost, .processId = system.ownProcessId});
    system.addWindow({.handle = 0x12, .processId = system.ownProcessId, .className = u"#32768"});
    system.addWindow({.handle = kOther, .processId = ScriptedSystem::kOtherProcess});

    tracker.onForegroundEvent(kEdit);
    EXPECT_EQ(tracker.remembered(), kApp) << "a child window remembers its root";
    for (const WindowHandle ignored : {WindowHandle{ScriptedSystem::kHost}, WindowHandle{0x11},
                                       WindowHandle{0x12}, WindowHandle{0}}) {
        // An event for a window of the host, or for none, leaves the remembered window as it was.
        tracker.onForegroundEvent(ignored);
        EXPECT_EQ(tracker.remembered(), kApp) << ignored;
    }
    tracker.onForegroundEvent(kOther);
    EXPECT_EQ(tracker.remembered(), kOther);

    system.foreground = ScriptedSystem::kHost;
    tracker.rememberCurrent();
    // Asking for the current window differs from an event: with the host in front it clears what
    // was remembered.
    EXPECT_EQ(tracker.remembered(), 0u);
}

}  // namespace
}  // namespace quillon::host::testing
