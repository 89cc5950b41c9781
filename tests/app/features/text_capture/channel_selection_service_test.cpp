/*
 * Checks how the text capture service turns calls into channel messages and replies into outcomes.
 * A test sets the host's answer, starts an operation and waits for its outcome while the event
 * loop carries both directions; the recorded calls then show what was sent. Replies that can be
 * read as a failure become failed outcomes, while a missing method or a mistyped field throws
 * SelectionReplyError. The last tests hold replies back to look at time limits and overlapping
 * calls.
 */
#include "app/core/kit/async.h"
#include "app/features/text_capture/channel_selection_service.h"
#include "app/features/text_capture/selection_reply_error.h"
#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/support/qt_test_support.h"

#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace quillon {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

// The application's service against a scripted host on the other end of a real messenger pair,
// so every call and reply goes through the codec and the event loop.
class ChannelSelectionServiceTest : public testing::Test {
protected:
    using Answer = std::function<void(const MethodCall&, std::unique_ptr<MethodResult>)>;

    // Each call is recorded before it is answered, so it is visible even when the answer is held
    // back. The handler reads the answer member at call time, which lets a test replace it at any
    // point before the call.
    ChannelSelectionServiceTest() {
        _host.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            answer(call, std::move(result));
        });
    }

    // Gives the same reply to every later call. The value is copied into the lambda, so it
    // outlives the argument.
    void answerWith(EncodableValue value) {
        answer = [value](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(value); };
    }

    // The order of these members matters: each of the runner, the pair, the host and the service
    // is built from one above it. Destruction runs backwards, so the service and the host channel
    // go before the pair that carries them.
    QObject _context;
    engine::QtTaskRunner _runner{&_context};
    engine::InProcessMessengerPair _pair{_runner};
    engine::MethodChannel _host{_pair.hostSide(), "quillon/selection"};
    ChannelSelectionService service{_pair.appSide()};
    std::vector<MethodCall> calls;
    // The plain success used by tests that look only at the call. It carries no method, text or
    // window.
    Answer answer = [](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success(EncodableMap{{EncodableValue("ok"), EncodableValue(true)},
                                     {EncodableValue("code"), EncodableValue("ok")}});
    };
};

// Fills all sixteen context keys, so a key lost on the way out is noticed. The hwnd is 2^64 - 1,
// which no signed 64-bit integer can hold, and it must pass through as text. The CRLF in the text
// shows the change of line ends.
SelectionContext capturedContext() {
    return SelectionContext::fromMap({{"text", "old\r\ntext"},
                                      {"hwnd", "18446744073709551615"},
                                      {"controlHwnd", "0"},
                                      {"processId", std::int32_t{4242}},
                                      {"processName", "notepad.exe"},
                                      {"windowTitle", "notes.txt - Notepad"},
                                      {"appKind", "notepad"},
                                      {"className", "Edit"},
                                      {"automationId", "15"},
                                      {"runtimeId", "42,1"},
                                      {"captureMethod", "em_getsel"},
                                      {"replaceStrategy", "em_replace_sel"},
                                      {"canNativeReplace", true},
                                      {"selStart", std::int32_t{3}},
                                      {"selEnd", std::int32_t{11}},
                                      {"clipboardRestored", true}});
}

// Lets the tests write plain string keys, which the wire format needs wrapped as EncodableValue.
EncodableMap wireMap(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap map;
    for (const auto& [key, value] : items) map.emplace(EncodableValue(key), value);
    return map;
}

TEST_F(ChannelSelectionServiceTest, CaptureSendsNoArgumentAndReadsTheContextFromTheReply) {
    answerWith(wireMap({{"ok", true}, {"code", "ok"}, {"text", "Hello\r\n"}, {"hwnd", "1311242"},
                        {"processId", std::int32_t{9}}, {"canNativeReplace", false}}));
    const auto outcome = test::waitFor(service.capture());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "captureSelection");
    // The argument is null, not an empty map.
    EXPECT_TRUE(calls[0].arguments.isNull());
    ASSERT_TRUE(outcome.ok());
    // The context is checked before the lines below dereference it.
    ASSERT_TRUE(outcome.context());
    // Line ends are normalised on reading: "Hello\r\n" becomes "Hello\n".
    EXPECT_EQ(outcome.context()->text(), "Hello\n");
    EXPECT_EQ(outcome.context()->hwnd(), "1311242");
    EXPECT_EQ(outcome.context()->processId(), 9);
}

TEST_F(ChannelSelectionServiceTest, ReplaceSendsTheSixteenContextKeysTheReplacementAndThePasteFlag) {
    answerWith(wireMap({{"ok", true}, {"code", "ok"}, {"method", "em_replace_sel"}}));
    // The paste argument is left out, and the expected map below shows that this sends allowPaste
    // as false.
    const auto outcome = test::waitFor(service.replace(capturedContext(), "new text"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "replaceSelection");
    // Integers arrive as 32-bit values where they fit: that is the codec's choice, not ours.
    const EncodableMap expected = wireMap({{"text", "old\ntext"},
                                           {"hwnd", "18446744073709551615"},
                                           {"controlHwnd", "0"},
                                           {"processId", std::int32_t{4242}},
                                           {"processName", "notepad.exe"},
                                           {"windowTitle", "notes.txt - Notepad"},
                                           {"appKind", "notepad"},
                                           {"className", "Edit"},
                                           {"automationId", "15"},
                                           {"runtimeId", "42,1"},
                                           {"captureMethod", "em_getsel"},
                                           {"replaceStrategy", "em_replace_sel"},
                                           {"canNativeReplace", true},
                                           {"selStart", std::int32_t{3}},
                                           {"selEnd", std::int32_t{11}},
                                           {"clipboardRestored", true},
                                           {"replacement", "new text"},
                                           {"allowPaste", false}});
    EXPECT_EQ(calls[0].arguments, EncodableValue(expected));
    // Sixteen context keys plus replacement and allowPaste make 18, so a key forgotten in the list
    // above is noticed as well.
    EXPECT_EQ(expected.size(), 18u);
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.method(), QString("em_replace_sel"));
}

TEST_F(ChannelSelectionServiceTest, ConfirmedReplaceAllowsThePaste) {
    // The third argument is the user's consent to a paste. The default answer is enough, since
    // only the sent flag matters here.
    test::waitFor(service.replace(capturedContext(), "x", true));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(*engine::findKey(calls[0].arguments, "allowPaste"), EncodableValue(true));
}

TEST_F(ChannelSelectionServiceTest, CopySendsOnlyTheText) {
    const auto outcome = test::waitFor(service.copyText(QString::fromUtf8("zürich ✓")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "copyText");
    // The expected text is spelled as UTF-8 bytes, C3 BC for the u with umlaut and E2 9C 93 for
    // the check mark, so a wrong conversion on the way cannot hide.
    EXPECT_EQ(calls[0].arguments, EncodableValue(wireMap({{"text", "z\xC3\xBCrich \xE2\x9C\x93"}})));
    EXPECT_TRUE(outcome.ok());
    // The default reply has no method, and the outcome leaves it unset instead of making one up.
    EXPECT_FALSE(outcome.method());
}

// A way for the host to reply, with the code and message that the outcome must then have.
struct ReplyCase {
    const char* name;
    std::function<void(std::unique_ptr<MethodResult>&)> reply;
    QString code;
    QString message;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class SelectionReplyShapes : public ChannelSelectionServiceTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(SelectionReplyShapes, EveryOperationTurnsTheReplyIntoAFailedOutcome) {
    // The reply function is copied out of the parameter, and the same one answers all three
    // operations.
    answer = [reply = GetParam().reply](const MethodCall&, std::unique_ptr<MethodResult> result) { reply(result); };
    // Runs capture, replace and copy as 0, 1 and 2. The number is added to the checks of state,
    // code and message, so a failure tells which operation it was.
    for (int op = 0; op < 3; ++op) {
        const auto outcome = test::waitFor(op == 0   ? service.capture()
                                           : op == 1 ? service.replace(capturedContext(), "x")
                                                     : service.copyText("x"));
        EXPECT_FALSE(outcome.ok()) << op;
        EXPECT_EQ(outcome.code(), GetParam().code) << op;
        EXPECT_EQ(outcome.message(), GetParam().message) << op;
        EXPECT_FALSE(outcome.context());
    }
}

// Expected whenever a successful reply is not a map.
const QString kUnexpected = "Unexpected native selection response.";

// The first four replies succeed on the channel but are no map, so they all give "failed"; even a
// list that holds a good map is refused. A channel error keeps the host's code, and a missing or
// empty message is replaced by a general sentence. A map with ok false passes its own code and
// message on.
INSTANTIATE_TEST_SUITE_P(
    Replies, SelectionReplyShapes,
    testing::ValuesIn(std::vector<ReplyCase>{
        {"Null", [](auto& r) { r->success(); }, "failed", kUnexpected},
        {"List", [](auto& r) { r->success(engine::EncodableList{EncodableValue(wireMap({{"ok", true}}))}); },
         "failed", kUnexpected},
        {"Number", [](auto& r) { r->success(std::int32_t{1}); }, "failed", kUnexpected},
        {"Text", [](auto& r) { r->success("ok"); }, "failed", kUnexpected},
        {"ChannelErrorWithMessage", [](auto& r) { r->error("bridge_down", std::string("The bridge is down.")); },
         "bridge_down", "The bridge is down."},
        {"ChannelErrorWithoutMessage", [](auto& r) { r->error("bridge_down"); }, "bridge_down",
         "The selection bridge failed."},
        {"ChannelErrorWithEmptyMessage", [](auto& r) { r->error("bridge_down", std::string()); }, "bridge_down",
         "The selection bridge failed."},
        {"FailureMap",
         [](auto& r) { r->success(wireMap({{"ok", false}, {"code", "target_gone"},
                                           {"message", "The original window is no longer available."}})); },
         "target_gone", "The original window is no longer available."},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelSelectionServiceTest, AHostWithoutTheMethodIsAnErrorForTheCaller) {
    // First the host answers that it does not know the method. Then the handler is removed, so
    // nobody is there to answer at all. Both throw instead of giving a failed outcome.
    answer = [](const MethodCall&, std::unique_ptr<MethodResult> result) { result->notImplemented(); };
    EXPECT_THROW(test::waitFor(service.capture()), SelectionReplyError);
    _host.setMethodCallHandler({});
    EXPECT_THROW(test::waitFor(service.copyText("x")), SelectionReplyError);
}

TEST_F(ChannelSelectionServiceTest, AMistypedMethodIsAnErrorForTheCaller) {
    // The reply says ok, but its method is a number where text is expected. That breaks the
    // agreement between the two sides, so it throws and is not reported as a success.
    answerWith(wireMap({{"ok", true}, {"method", std::int32_t{2}}}));
    EXPECT_THROW(test::waitFor(service.replace(capturedContext(), "x")), SelectionReplyError);
}

// The host serves replace and copy on its one platform thread, where a hung target can hold it;
// the session must end rather than stay busy.
TEST_F(ChannelSelectionServiceTest, ReplaceAndCopyGiveUpAfterTheirOwnLimits) {
    // Keeps the results alive without answering them, so the host looks hung. The lambda refers to
    // this local vector, so no call may arrive after the test has ended.
    std::vector<std::unique_ptr<MethodResult>> held;
    answer = [&](const MethodCall&, std::unique_ptr<MethodResult> result) { held.push_back(std::move(result)); };
    setTimeLimitScale(0.001);  // 30 s and 10 s become 30 ms and 10 ms

    const auto replaced = test::waitFor(service.replace(capturedContext(), "x"));
    // Each operation has its own code, so a caller can tell which limit ran out.
    EXPECT_EQ(replaced.code(), "replace_timeout");
    EXPECT_FALSE(replaced.ok());
    EXPECT_FALSE(replaced.message().isEmpty());
    const auto copied = test::waitFor(service.copyText("x"));
    EXPECT_EQ(copied.code(), "copy_timeout");
    EXPECT_FALSE(copied.message().isEmpty());
    // Puts the limits back, or they would stay a thousand times shorter for whatever runs later in
    // this process.
    setTimeLimitScale(1.0);

    // The late replies find nobody waiting and change nothing.
    for (auto& result : held) result->success(wireMap({{"ok", true}}));
    held.clear();
    // Replies travel through the event loop, so it has to turn before they can reach the service.
    test::processEventsFor(std::chrono::milliseconds(20));
}

TEST_F(ChannelSelectionServiceTest, CallsMayOverlapAndEachGetsItsOwnReply) {
    std::vector<std::unique_ptr<MethodResult>> held;
    answer = [&](const MethodCall&, std::unique_ptr<MethodResult> result) { held.push_back(std::move(result)); };
    // Both calls are started before either is waited for. They reach the host in this order, so
    // held[0] is the copy and held[1] the capture.
    auto first = service.copyText("first");
    auto second = service.capture();
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 2; }));
    // Answered in reverse order. If replies were matched by arrival, the copy would receive
    // "no_target" and the capture the success.
    held[1]->success(wireMap({{"ok", false}, {"code", "no_target"}}));
    held[0]->success(wireMap({{"ok", true}}));
    EXPECT_EQ(test::waitFor(std::move(second)).code(), "no_target");
    EXPECT_TRUE(test::waitFor(std::move(first)).ok());
}

}  // namespace
}  // namespace quillon
