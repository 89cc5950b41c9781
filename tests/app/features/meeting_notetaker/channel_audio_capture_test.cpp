// The audio capture client against a scripted host on the other end of a real messenger pair,
// so every call, reply and PCM event goes through the codec and the event loop.
#include "app/core/kit/async.h"
#include "app/features/meeting_notetaker/channel_audio_capture.h"
#include "app/features/meeting_notetaker/fake_audio_capture.h"
#include "app/providers.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/scripted_audio_host.h"

#include <QObject>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {
namespace {

using engine::ByteList;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Wraps each key as an EncodableValue, the key type of the map, so the cases can write plain
// string literals. With a repeated key the first value stays, because emplace does not overwrite.
EncodableMap wireMap(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap map;
    for (const auto& [key, value] : items) map.emplace(EncodableValue(key), value);
    return map;
}

class ChannelAudioCaptureTest : public testing::Test {
protected:
    // The scale lives outside the fixture, so a shortened limit would carry over into the next
    // test. Resetting it here also covers a test body that a failed ASSERT left early.
    ~ChannelAudioCaptureTest() override { setTimeLimitScale(1.0); }

    // The limits of 1 to 5 seconds become 1 to 5 milliseconds. Only for a host that never
    // answers: an answer may take longer than that on a loaded machine.
    void shortenLimitsWhenSilent(const std::string& silentMethod) {
        // An empty name leaves the limits alone, which lets the parameterised tests call this for
        // each case, including those where the host does answer.
        if (!silentMethod.empty()) {
            setTimeLimitScale(0.001);
            host.neverAnswer(silentMethod);
        }
    }

    // The order of these members matters: the runner needs the context, the messenger pair needs
    // the runner, and the host and the capture each need one side of the pair. Destruction runs
    // the other way, so the capture goes while the host and the pair still exist.
    QObject _context;
    engine::QtTaskRunner _runner{&_context};
    engine::InProcessMessengerPair _pair{_runner};
    test::ScriptedAudioHost host{_pair.hostSide()};
    // Optional so that a test can destroy the capture early with reset() and watch what happens to
    // replies and subscriptions that are still open.
    std::optional<ChannelAudioCapture> capture{std::in_place, _pair.appSide()};
};

// ---- listDevices ----

struct DevicesCase {
    const char* name;
    // GoogleTest finds this through the argument type and prints the case name, where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const DevicesCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(test::ScriptedAudioHost&)> script;
    std::vector<AudioDevice> expected;
    std::string silent = {};  // a method the host never answers
};

class ChannelAudioCaptureDevices : public ChannelAudioCaptureTest, public testing::WithParamInterface<DevicesCase> {};

TEST_P(ChannelAudioCaptureDevices, ReadsTheReplyAndNeverFails) {
    // The answer has to be in place before the call is made, and the limits are read with the
    // scale that is set by then, so both steps come before listDevices().
    GetParam().script(host);
    shortenLimitsWhenSilent(GetParam().silent);
    const auto devices = test::waitFor(capture->listDevices());
    EXPECT_EQ(devices, GetParam().expected);
    // Exactly one call is expected, so a retry after an error or a timeout would fail here. The
    // ASSERT also guards the index into calls() below.
    ASSERT_EQ(host.methods(), std::vector<std::string>{"listDevices"});
    EXPECT_TRUE(host.calls()[0].arguments.isNull());
}

// Each kind of failure ends in an empty list and not in an exception. NotImplemented and NoAnswer
// differ: the first handler drops its result object unanswered, which the caller sees as a method
// that is not implemented, while the second leaves the call open until the time limit ends it.
INSTANTIATE_TEST_SUITE_P(
    Audio, ChannelAudioCaptureDevices,
    testing::Values(
        DevicesCase{"InputsThenOutputsAsListed",
                    [](auto& h) {
                        // The ids and kinds are passed through as sent, and the list keeps the
                        // order of the host without sorting or grouping.
                        h.reply("listDevices",
                                EncodableList{wireMap({{"id", "{0.0.1}"}, {"name", "Headset"}, {"kind", "input"}}),
                                              wireMap({{"id", "{0.0.0}"}, {"name", "Speakers"}, {"kind", "output"}})});
                    },
                    {{"{0.0.1}", "Headset", "input"}, {"{0.0.0}", "Speakers", "output"}}},
        DevicesCase{"MissingKeysTakeTheirDefaultsAndANumericIdItsDigits",
                    [](auto& h) {
                        // A null value is treated like a missing key: the second map has a null
                        // name and still gets "Audio device". The number 42 becomes the text "42",
                        // and a missing id becomes empty text, yet the device stays in the list.
                        h.reply("listDevices", EncodableList{wireMap({{"id", std::int32_t{42}}}),
                                                             wireMap({{"name", EncodableValue()}}), wireMap({})});
                    },
                    {{"42", "Audio device", "input"}, {"", "Audio device", "input"}, {"", "Audio device", "input"}}},
        DevicesCase{"ElementsThatAreNoMapsAreSkipped",
                    [](auto& h) {
                        // Null, text and a number are skipped one by one, so the valid map after
                        // them still yields a device. One bad element does not cost the whole
                        // list.
                        h.reply("listDevices", EncodableList{EncodableValue(), "Speakers", std::int32_t{3},
                                                             wireMap({{"id", "mic"}})});
                    },
                    {{"mic", "Audio device", "input"}}},
        DevicesCase{"ANullReply", [](auto& h) { h.reply("listDevices", {}); }, {}},
        DevicesCase{"AReplyThatIsNoList", [](auto& h) { h.reply("listDevices", wireMap({{"id", "x"}})); }, {}},
        DevicesCase{"AnErrorReply", [](auto& h) { h.fail("listDevices", "com_failed", "no enumerator"); }, {}},
        DevicesCase{"NotImplemented", [](auto& h) { h.answer("listDevices", [](auto&, auto) {}); }, {}},
        DevicesCase{"NoAnswer", [](auto&) {}, {}, "listDevices"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start ----

struct StartCase {
    const char* name;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(test::ScriptedAudioHost&)> script;
    // Holds the exact text of the AudioCaptureError that is expected.
    std::optional<std::string> failure;  // none: started
    std::string silent = {};
};

class ChannelAudioCaptureStart : public ChannelAudioCaptureTest, public testing::WithParamInterface<StartCase> {};

TEST_P(ChannelAudioCaptureStart, OnlyFalseOrSilenceOrAFailureFails) {
    GetParam().script(host);
    shortenLimitsWhenSilent(GetParam().silent);
    // Stays empty when start() completes normally, so a single comparison covers both the started
    // and the failed cases.
    std::optional<std::string> failure;
    try {
        test::waitFor(capture->start("mic-1", "", "both"));
    } catch (const AudioCaptureError& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, GetParam().failure);
    ASSERT_EQ(host.methods(), std::vector<std::string>{"start"});
    // The arguments are start(input, output, source), while the wire map names them. An empty
    // output id is sent as empty text and is not left out.
    EXPECT_EQ(host.calls()[0].arguments,
              EncodableValue(wireMap({{"source", "both"}, {"inputId", "mic-1"}, {"outputId", ""}})));
}

// Only an explicit false is read as a refusal; a null reply counts as started. False and a timeout
// share one text, an error reply carries the message of the host but not its code "busy", and an
// unimplemented method has a text of its own.
INSTANTIATE_TEST_SUITE_P(
    Audio, ChannelAudioCaptureStart,
    testing::Values(StartCase{"True", [](auto& h) { h.reply("start", true); }, std::nullopt},
                    StartCase{"NullCountsAsStarted", [](auto& h) { h.reply("start", {}); }, std::nullopt},
                    StartCase{"False", [](auto& h) { h.reply("start", false); }, kAudioStartFailedText},
                    StartCase{"NoAnswerWithinTheLimit", [](auto&) {}, kAudioStartFailedText, "start"},
                    StartCase{"AnErrorReachesTheCaller",
                              [](auto& h) { h.fail("start", "busy", "The device is in use."); },
                              "Audio capture failed: The device is in use."},
                    StartCase{"NotImplemented", [](auto& h) { h.answer("start", [](auto&, auto) {}); },
                              "Audio capture is not available on this computer."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- level ----

struct LevelCase {
    const char* name;
    friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(test::ScriptedAudioHost&)> script;
    int expected;
    std::string silent = {};
};

class ChannelAudioCaptureLevel : public ChannelAudioCaptureTest, public testing::WithParamInterface<LevelCase> {};

// No case expects an exception: errors, text, null and a timeout all read as level 0, so a meter
// can poll this without handling failures.
TEST_P(ChannelAudioCaptureLevel, StaysWithinZeroToAHundred) {
    GetParam().script(host);
    shortenLimitsWhenSilent(GetParam().silent);
    EXPECT_EQ(test::waitFor(capture->level()), GetParam().expected);
}

// Values are limited to 0 to 100, so 150 gives 100 and -7 gives 0, and reals lose their fraction,
// 57.9 giving 57. For 1e300 the limit must be applied before the conversion to int, because
// converting a double outside the range of int is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Audio, ChannelAudioCaptureLevel,
    testing::Values(LevelCase{"AnInteger", [](auto& h) { h.reply("level", std::int32_t{42}); }, 42},
                    LevelCase{"Null", [](auto& h) { h.reply("level", {}); }, 0},
                    LevelCase{"AboveAHundred", [](auto& h) { h.reply("level", std::int32_t{150}); }, 100},
                    LevelCase{"Negative", [](auto& h) { h.reply("level", std::int64_t{-7}); }, 0},
                    LevelCase{"AHugeReal", [](auto& h) { h.reply("level", 1e300); }, 100},
                    LevelCase{"ARealIsTruncated", [](auto& h) { h.reply("level", 57.9); }, 57},
                    LevelCase{"Text", [](auto& h) { h.reply("level", "loud"); }, 0},
                    LevelCase{"AnError", [](auto& h) { h.fail("level", "x", "y"); }, 0},
                    LevelCase{"NoAnswer", [](auto&) {}, 0, "level"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stop, pause, resume ----

TEST_F(ChannelAudioCaptureTest, StopPauseAndResumeSendNoArgumentAndCompleteOnTheReply) {
    // No answers are scripted, so the host's default reply completes each call. Waiting for one
    // before making the next fixes the order that methods() is compared with.
    test::waitFor(capture->pause());
    test::waitFor(capture->resume());
    test::waitFor(capture->stop());
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"pause", "resume", "stop"}));
    for (const auto& call : host.calls()) EXPECT_TRUE(call.arguments.isNull()) << call.method;
}

// Unlike listDevices() and level(), these calls do not hide a failure behind a default value. The
// three calls cover an error reply, an unimplemented method and a timeout.
TEST_F(ChannelAudioCaptureTest, StopPauseAndResumePassEveryFailureOn) {
    host.fail("resume", "broken", "The capture thread ended.");
    host.answer("stop", [](auto&, auto) {});
    EXPECT_THROW(test::waitFor(capture->resume()), AudioCaptureError);
    EXPECT_THROW(test::waitFor(capture->stop()), AudioCaptureError);
    // Comes last because the short limits stay in force for the rest of the test, and the two
    // calls above need the normal ones while their replies travel through the event loop.
    shortenLimitsWhenSilent("pause");
    EXPECT_THROW(test::waitFor(capture->pause()), AudioCaptureError);
}

TEST_F(ChannelAudioCaptureTest, TheCaptureMayGoWhileAReplyIsOnItsWay) {
    // The capture is destroyed inside the host's handler, before the reply is sent. The pending
    // stop() must therefore complete without touching the capture object.
    host.answer("stop", [this](auto&, std::unique_ptr<engine::MethodResult> result) {
        capture.reset();
        result->success();
    });
    // Used for this one call only. The reference dangles once the handler has run, so nothing may
    // use it after the wait.
    ChannelAudioCapture& target = *capture;
    test::waitFor(target.stop());
    EXPECT_FALSE(capture.has_value());
}

// ---- PCM ----

// Records what the subscription receives.
struct PcmLog {
    std::vector<QByteArray> chunks;
    std::vector<QString> errors;
    // The handlers keep a pointer to this log, so the log must stay in place and outlive the
    // subscription. The tests declare the log first, which makes the subscription the first of the
    // two to be destroyed.
    PcmHandlers handlers() {
        return {.onChunk = [this](const QByteArray& chunk) { chunks.push_back(chunk); },
                .onError = [this](const QString& error) { errors.push_back(error); }};
    }
};

struct PcmCase {
    const char* name;
    friend void PrintTo(const PcmCase& c, std::ostream* os) { *os << c.name; }
    EncodableValue event;
    std::optional<QByteArray> chunk;  // none: dropped
};

class ChannelAudioCapturePcm : public ChannelAudioCaptureTest, public testing::WithParamInterface<PcmCase> {};

TEST_P(ChannelAudioCapturePcm, UsesByteListsAndIntegerListsAndDropsTheRest) {
    PcmLog log;
    EventSubscription subscription = capture->pcm(log.handlers());
    // The listen request reaches the host through the event loop, so the test waits for it before
    // sending any PCM.
    ASSERT_TRUE(test::waitUntil([&] { return host.listening(); }));
    // A marker after the event under test: once it is in, the event has been handled.
    const QByteArray marker("\x09\x09", 2);
    host.sendPcm(GetParam().event);
    host.sendPcm(ByteList{9, 9});
    ASSERT_TRUE(test::waitUntil([&] { return !log.chunks.empty() && log.chunks.back() == marker; }));
    std::vector<QByteArray> expected;
    // For the list {1, 2} the log must hold 01 02 and then the marker; for {1, 256} it must hold
    // the marker alone.
    if (GetParam().chunk) expected.push_back(*GetParam().chunk);
    expected.push_back(marker);
    EXPECT_EQ(log.chunks, expected);
}

// Integers are accepted from 0 to 255. One bad element drops the whole list: {1, 256} does not
// leave a chunk with just 01, which would shift the samples after it. The byte arrays are given
// their length because "\x00\xFF" would otherwise end at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Audio, ChannelAudioCapturePcm,
    testing::Values(
        PcmCase{"AByteListAsItIs", ByteList{0x01, 0x80, 0xFF, 0x7F}, QByteArray("\x01\x80\xFF\x7F", 4)},
        PcmCase{"AnIntegerList", EncodableList{std::int32_t{1}, std::int32_t{2}}, QByteArray("\x01\x02", 2)},
        PcmCase{"AnInt32List", std::vector<std::int32_t>{0, 255}, QByteArray("\x00\xFF", 2)},
        PcmCase{"AnIntegerOutOfRange", EncodableList{std::int32_t{1}, std::int32_t{256}}, std::nullopt},
        PcmCase{"ANegativeInteger", std::vector<std::int64_t>{1, -1}, std::nullopt},
        PcmCase{"AListWithText", EncodableList{std::int32_t{1}, "2"}, std::nullopt},
        PcmCase{"Text", "PCM", std::nullopt},
        PcmCase{"AnEmptyByteList", ByteList{}, std::nullopt},
        PcmCase{"Null", EncodableValue(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelAudioCaptureTest, EveryEventSentBeforeTheStopReplyReachesTheSubscriber) {
    PcmLog log;
    EventSubscription subscription = capture->pcm(log.handlers());
    ASSERT_TRUE(test::waitUntil([&] { return host.listening(); }));
    // Three chunks go out before the reply, as when a host flushes its last audio on stop. The
    // test does not wait again after stop(), so the chunks must have been delivered, in order, by
    // the time it completes.
    host.answer("stop", [this](auto&, std::unique_ptr<engine::MethodResult> result) {
        for (std::uint8_t i = 1; i <= 3; ++i) host.sendPcm(ByteList{i, i});
        result->success();
    });
    test::waitFor(capture->stop());
    EXPECT_EQ(log.chunks,
              (std::vector<QByteArray>{QByteArray("\x01\x01", 2), QByteArray("\x02\x02", 2), QByteArray("\x03\x03", 2)}));
}

// Ending a subscription by cancel() and by destruction must each send one cancel, and subscribing
// again after the end must send a new listen.
TEST_F(ChannelAudioCaptureTest, EachSubscriptionListensOnceAndEndingItCancels) {
    PcmLog log;
    EventSubscription first = capture->pcm(log.handlers());
    ASSERT_TRUE(test::waitUntil([&] { return host.listens() == 1; }));
    first.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return host.cancels() == 1; }));
    EXPECT_FALSE(host.listening());
    {
        EventSubscription second = capture->pcm(log.handlers());
        ASSERT_TRUE(test::waitUntil([&] { return host.listens() == 2; }));
    }  // destroyed: cancelled as well
    ASSERT_TRUE(test::waitUntil([&] { return host.cancels() == 2; }));
    // Leaves time for a stray extra listen to arrive, which an immediate check would miss.
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(host.listens(), 2);
}

// Two subscribers share one listen on the host, and each gets every chunk while it is subscribed.
// Cancelling the first must not silence the second, so the cancel goes out only when the last one
// ends.
TEST_F(ChannelAudioCaptureTest, OverlappingSubscriptionsShareTheListenAndTheLastOneCancels) {
    PcmLog a;
    PcmLog b;
    EventSubscription first = capture->pcm(a.handlers());
    EventSubscription second = capture->pcm(b.handlers());
    ASSERT_TRUE(test::waitUntil([&] { return host.listening(); }));
    host.sendPcm(ByteList{1, 1});
    ASSERT_TRUE(test::waitUntil([&] { return a.chunks.size() == 1 && b.chunks.size() == 1; }));
    first.cancel();
    host.sendPcm(ByteList{2, 2});
    // Once b has its second chunk, that event has been delivered, so the check that a still holds
    // one chunk is not made too early.
    ASSERT_TRUE(test::waitUntil([&] { return b.chunks.size() == 2; }));
    EXPECT_EQ(a.chunks.size(), 1u);
    EXPECT_EQ(host.cancels(), 0);
    EXPECT_EQ(host.listens(), 1);
    second.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return host.cancels() == 1; }));
}

TEST_F(ChannelAudioCaptureTest, AStreamErrorReachesTheSubscriberAndChunksGoOn) {
    PcmLog log;
    EventSubscription subscription = capture->pcm(log.handlers());
    ASSERT_TRUE(test::waitUntil([&] { return host.listening(); }));
    // Sent ahead of the chunk, so the error has been handled once the chunk is in. An error event
    // does not end the stream, and its code "overrun" does not appear in the text.
    host.sendPcmError("overrun", "Samples were lost.");
    host.sendPcm(ByteList{5, 5});
    ASSERT_TRUE(test::waitUntil([&] { return log.chunks.size() == 1; }));
    EXPECT_EQ(log.errors, std::vector<QString>{QStringLiteral("Audio capture failed: Samples were lost.")});
}

TEST_F(ChannelAudioCaptureTest, ASubscriptionMayOutliveTheCaptureAndASubscriberMayCancelItselfMidEvent) {
    PcmLog log;
    // Declared empty first because the callback captures it by reference and cancels it while an
    // event is being handled.
    EventSubscription subscription;
    subscription = capture->pcm({.onChunk = [&](const QByteArray& chunk) {
                                     log.chunks.push_back(chunk);
                                     subscription.cancel();
                                 },
                                 .onError = {}});
    ASSERT_TRUE(test::waitUntil([&] { return host.listening(); }));
    host.sendPcm(ByteList{1, 1});
    // Already on its way when the first chunk triggers the cancel, and must still not reach the
    // callback: the log stays at one chunk.
    host.sendPcm(ByteList{2, 2});
    ASSERT_TRUE(test::waitUntil([&] { return host.cancels() == 1; }));
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(log.chunks.size(), 1u);

    // The first subscription has ended, so this one causes a second listen and leaves the capture
    // with an active stream when it is destroyed.
    EventSubscription orphan = capture->pcm(log.handlers());
    ASSERT_TRUE(test::waitUntil([&] { return host.listens() == 2; }));
    capture.reset();  // cancels its listen
    ASSERT_TRUE(test::waitUntil([&] { return host.cancels() == 2; }));
    orphan.cancel();  // nothing left to cancel
    // Gives a wrong third cancel time to arrive. The reset above has sent the second one, and
    // cancelling the orphan must neither send another nor touch the destroyed capture.
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(host.cancels(), 2);
}

// ---- providers ----

TEST_F(ChannelAudioCaptureTest, TheProviderIsTheFakeUntilTheHostOverridesBindTheChannels) {
    // Overrides apply per container: this one has none and yields the fake, while the one below is
    // bound to the messenger.
    ProviderContainer plain;
    EXPECT_NE(dynamic_cast<FakeAudioCapture*>(&plain.read(audioCaptureProvider)), nullptr);

    ProviderContainer bound;
    installHostOverrides(bound, _pair.appSide());
    AudioCapture& audio = bound.read(audioCaptureProvider);
    ASSERT_NE(dynamic_cast<ChannelAudioCapture*>(&audio), nullptr);
    // A second read returns the same object, so callers within one container share a single
    // capture.
    EXPECT_EQ(&bound.read(audioCaptureProvider), &audio);
    // Reading 33 back through the provider shows that the capture is connected to the messenger
    // passed in, and not merely of the right type.
    host.reply("level", std::int32_t{33});
    EXPECT_EQ(test::waitFor(audio.level()), 33);
}

// ---- the fake ----

TEST(FakeAudioCapture, FollowsItsScriptAndRecordsTheCalls) {
    FakeAudioCapture fake;
    fake.setDevices({{"mic", "Mic", "input"}});
    fake.setLevel(12);
    EXPECT_EQ(test::waitFor(fake.listDevices()), (std::vector<AudioDevice>{{"mic", "Mic", "input"}}));
    EXPECT_EQ(test::waitFor(fake.level()), 12);
    test::waitFor(fake.start("mic", "", "microphone"));
    // A start that fails is still recorded: starts() below lists both calls, with the arguments in
    // the order input, output, source.
    fake.setStartFailure(QStringLiteral("no device"));
    EXPECT_THROW(test::waitFor(fake.start("", "out", "system")), AudioCaptureError);
    EXPECT_EQ(fake.starts(), (std::vector<FakeAudioCapture::StartCall>{{"mic", "", "microphone"}, {"", "out", "system"}}));

    PcmLog log;
    EventSubscription subscription = fake.pcm(log.handlers());
    fake.pushPcm(QByteArray("ab"));
    // An empty chunk is dropped, as in the channel version, so the log reaches one chunk and one
    // error.
    fake.pushPcm(QByteArray());
    fake.pushError(QStringLiteral("lost"));
    ASSERT_TRUE(test::waitUntil([&] { return log.chunks.size() == 1 && log.errors.size() == 1; }));
    subscription.cancel();
    EXPECT_EQ(fake.activePcmSubscribers(), 0u);
    // Pushed after the cancel, so it must not arrive. The active count falls back to 0, while
    // pcmSubscriptions() counts subscriptions made and stays at 1.
    fake.pushPcm(QByteArray("cd"));
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(log.chunks, std::vector<QByteArray>{QByteArray("ab")});
    EXPECT_EQ(fake.pcmSubscriptions(), 1);
}

}  // namespace
}  // namespace quillon
