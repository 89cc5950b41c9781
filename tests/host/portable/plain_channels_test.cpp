/*
 * Drives the portable selection and audio channels and the window manager plugin from the
 * application's side, through real method calls over the messenger pair. Each fixture builds the
 * component under test on the host's side, then compares the reply or the state of the view.
 * Together the tests fix how the absence of a feature is told: as a regular value, as an error or
 * as not implemented.
 */
#include "engine/view/engine_view.h"
#include "engine/view/window_manager_plugin.h"
#include "host/portable/portable_audio_channel.h"
#include "host/portable/portable_selection_channel.h"
#include "tests/host/portable/channel_fixture.h"

namespace quillon::host::test {
namespace {

class SelectionChannelTest : public ChannelFixture, public testing::WithParamInterface<const char*> {
protected:
    // The base fixture is constructed before this member and destroyed after it, so the messenger
    // is there for the channel's whole life.
    PortableSelectionChannel selection{hostSide()};
};

TEST_P(SelectionChannelTest, EveryCallIsUnsupportedHere) {
    const MethodReply reply = call(kSelectionChannel, GetParam(), map({{"text", "hello"}}));
    // The refusal travels as a successful reply whose map says ok is false, so the application has
    // to look at the value and not at the reply's kind.
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, map({{"ok", false},
                                {"code", "unsupported_platform"},
                                {"message", "Selection capture needs the Windows host."}}));
}

// Even the unknown "somethingElse" gets this answer, unlike the audio channel, which reports an
// unknown method as not implemented.
INSTANTIATE_TEST_SUITE_P(Methods, SelectionChannelTest,
                         testing::Values("captureSelection", "validateSelection", "replaceSelection", "copyText",
                                         "somethingElse"));

struct AudioCase {
    const char* method;
    EncodableValue argument;
    MethodReply::Kind kind = MethodReply::Kind::success;
    EncodableValue reply;
};

class AudioChannelTest : public ChannelFixture, public testing::WithParamInterface<AudioCase> {
protected:
    PortableAudioChannel audio{hostSide()};
};

TEST_P(AudioChannelTest, AnswersAsAMachineWithoutAudioDevices) {
    const AudioCase& c = GetParam();
    const MethodReply reply = call(kAudioChannel, c.method, c.argument);
    EXPECT_EQ(reply.kind, c.kind);
    EXPECT_EQ(reply.value, c.reply);
}

// Where the expected reply is {}, the value must be null. "start" succeeds as a call but answers
// false, which says that no recording began; "level" answers an int32 zero.
INSTANTIATE_TEST_SUITE_P(
    Methods, AudioChannelTest,
    testing::Values(AudioCase{"listDevices", {}, MethodReply::Kind::success, EncodableList{}},
                    AudioCase{"start", map({{"source", "both"}, {"inputId", ""}, {"outputId", ""}}),
                              MethodReply::Kind::success, false},
                    AudioCase{"pause", {}, MethodReply::Kind::success, {}},
                    AudioCase{"resume", {}, MethodReply::Kind::success, {}},
                    AudioCase{"stop", {}, MethodReply::Kind::success, {}},
                    AudioCase{"level", {}, MethodReply::Kind::success, std::int32_t{0}},
                    AudioCase{"record", {}, MethodReply::Kind::notImplemented, {}}),
    [](const auto& info) { return std::string(info.param.method); });

TEST_F(ChannelFixture, PcmStreamAcceptsAListenerAndSendsNothing) {
    // The channel is created before the listener, so the request to listen finds a handler on the
    // host's side.
    PortableAudioChannel audio{hostSide()};
    engine::EventChannelListener listener(appSide(), kAudioPcmChannel);
    int events = 0;
    int errors = 0;
    int done = 0;
    listener.listen({}, {[&](const EncodableValue&) { ++events; }, [&](const MethodReply&) { ++errors; },
                         [&] { ++done; }});
    // The request and its answer pass through the event loop. The wait lets an error or an early
    // end of the stream arrive, which would raise one of the counters.
    quillon::test::processEventsFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(listener.listening());
    EXPECT_EQ(events + errors + done, 0);
}

class WindowManagerTest : public ChannelFixture {
protected:
    engine::EngineView view;
    // The plugin is given the view by reference, so the view must be declared first; it is then
    // also destroyed last.
    engine::WindowManagerPlugin plugin{hostSide(), view};
};

TEST_F(WindowManagerTest, SetsTheViewAlwaysOnTopOrNot) {
    EXPECT_TRUE(call(engine::kWindowManagerChannelName, "ensureInitialized").ok());
    // Confirms the starting state, so that the true seen later can come only from the call. The
    // first change is made on a hidden view and the second on a shown one.
    ASSERT_FALSE(view.isAlwaysOnTop());
    EXPECT_TRUE(call(engine::kWindowManagerChannelName, "setAlwaysOnTop", true).ok());
    EXPECT_TRUE(view.isAlwaysOnTop());
    view.show();
    EXPECT_TRUE(call(engine::kWindowManagerChannelName, "setAlwaysOnTop", false).ok());
    EXPECT_FALSE(view.isAlwaysOnTop());
    EXPECT_TRUE(view.isVisible()) << "changing the flag on a shown window must not hide it";
}

TEST_F(WindowManagerTest, RefusesAnythingButABoolAndUnknownMethods) {
    // The integer 1 is not taken as true: the call fails with bad_args and the view keeps its
    // state.
    const MethodReply bad = call(engine::kWindowManagerChannelName, "setAlwaysOnTop", std::int32_t{1});
    EXPECT_EQ(bad.kind, MethodReply::Kind::error);
    EXPECT_EQ(bad.code, "bad_args");
    EXPECT_FALSE(view.isAlwaysOnTop());
    // The argument is a valid bool here, so the method name alone causes the refusal.
    EXPECT_EQ(call(engine::kWindowManagerChannelName, "setFullScreen", true).kind, MethodReply::Kind::notImplemented);
}

}  // namespace
}  // namespace quillon::host::test
