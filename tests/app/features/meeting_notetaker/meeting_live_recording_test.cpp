// Live recording journeys: the meeting recorder against the stand-in backend over loopback, its
// meeting stream a real WebSocket, and the audio capture client against a scripted host on the
// other end of a real messenger pair pushing paced PCM. Each test checks what the recorder
// published, what the stand-in received and, where a copy is kept, the WAV file's bytes.
#include "app/core/api/api_exception.h"
#include "app/core/api/qt_web_socket_link.h"
#include "app/features/meeting_notetaker/channel_audio_capture.h"
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/features/meeting_notetaker/pcm16_wav.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/app/features/meeting_notetaker/meeting_backend_fixture.h"
#include "tests/support/scripted_audio_host.h"
#include "tools/backend/script_rule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using backend::MeetingStreamConnection;
using backend::MeetingStreamScript;
using backend::ScriptRule;
using test::processEventsFor;
using test::waitUntil;

// Ten chunks a second of audio, as the host's capture threads deliver them.
constexpr int kChunkBytes = 3200;
// Ten chunks of 3200 bytes. At two bytes a sample that is 16000 samples, and the second scripted
// line's start of 1000 ms follows from this rate.
constexpr int kSecondBytes = 32000;

// Fixture for the live journeys. The messenger pair joins the real capture client to a scripted
// host, the clock moves only when a test moves it, and two records build up for later checks:
// every state the listener was handed, and every PCM byte the host sent.
class MeetingLiveTest : public test::MeetingBackendTest {
protected:
    void SetUp() override {
        // Kept apart from the value, because qgetenv gives the same empty array for a variable
        // that is unset and for one that is set to nothing.
        hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
        previousProfile = qgetenv("USERPROFILE");
        MeetingBackendTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Moves the user's profile into the test folder, so the local copies land where wavPath()
        // looks and not in the real Documents folder.
        qputenv("USERPROFILE", QDir::toNativeSeparators(folder.path()).toLocal8Bit());
        capture = std::make_shared<ChannelAudioCapture>(pair.appSide());
        container->overrideWithValue<AudioCapture>(audioCaptureProvider, capture);
        // Elapsed time comes from clockOffset alone. A test can let ten seconds pass in one
        // assignment, and a slow machine adds nothing to the count.
        recorder().setMonotonicClock([this] { return clockBase + clockOffset; });
        // Keeps the whole sequence, not just the last state, so tests can look back for states
        // that were replaced before a wait could see them, such as an interim line or the
        // reconnecting message.
        listener = recorder().listen([this](const MeetingRecorderState& s) { states.push_back(s); });
    }

    // Takes things down from the outside in: no more audio, then no more listening, then the
    // container with the recorder, and last the fixture's own share of the capture client.
    void TearDown() override {
        // A pace() whose wait timed out returns with the timer still running, and its handler
        // would go on pushing audio while the fixture is being taken apart.
        pacer.stop();
        listener.reset();
        container.reset();
        capture.reset();
        // Waits ended by the disposal resume in later turns.
        processEventsFor(150ms);
        // Runs after the event turns above, so coroutines that wake up late still find the base
        // fixture in place.
        MeetingBackendTest::TearDown();
        if (hadProfile) {
            qputenv("USERPROFILE", previousProfile);
        } else {
            // A variable that was not there before is removed again; setting it to an empty value
            // could look different to later tests in the same process.
            qunsetenv("USERPROFILE");
        }
    }

    const MeetingRecorderState& state() { return recorder().state(); }
    MeetingStreamScript& streamScript() { return server->meetingStreams().script(); }
    const std::vector<MeetingStreamConnection>& connections() { return server->meetingStreams().connections(); }

    // A request that is complete and has consent, so a test changes only what it is about. Tests
    // that never look at the WAV file pass false for keepAudio.
    static RecordingRequest request(bool keepAudio = true) {
        return {.title = QStringLiteral("Weekly sync"),
                .participants = QStringLiteral(" Ana, Ben "),
                .consent = true,
                .keepAudio = keepAudio};
    }

    // Starts a recording and waits until it runs.
    void startLive(bool keepAudio = true) {
        // The task also ends normally when a start fails and leaves the reason in the state's
        // message, so the assertions below decide whether recording really began. They return only
        // from this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        test::waitFor(recorder().startRecording(request(keepAudio)));
        ASSERT_TRUE(state().recording) << state().message.toStdString();
        ASSERT_EQ(state().page, QStringLiteral("live"));
    }

    // Sends `bytes` of PCM at once, in chunks, as the host would; every byte is remembered.
    void push(int bytes) {
        // Cuts the amount into host-sized chunks with a shorter one at the end: 7000 bytes go as
        // 3200, 3200 and 600.
        while (bytes > 0) {
            const int size = std::min(bytes, kChunkBytes);
            // May start uninitialized because the next line writes each of its bytes.
            QByteArray chunk(size, Qt::Uninitialized);
            // The value depends on the byte's place in the whole recording, not in its chunk. The
            // pattern repeats every 251 bytes, which does not divide 3200, so neighbouring chunks
            // differ: the first starts with 0, the second with 3200 * 7 % 251 = 61. A lost,
            // doubled or swapped chunk therefore shows up in the comparison with the file.
            for (int i = 0; i < size; ++i) chunk[i] = static_cast<char>((pushed.size() + i) * 7 % 251);
            // Added only after the chunk is filled, since the pattern above takes the size before
            // this chunk as its starting place.
            pushed += chunk;
            host.sendPcm(engine::EncodableValue(engine::ByteList(chunk.begin(), chunk.end())));
            bytes -= size;
        }
    }

    // Sends `bytes` of PCM one chunk every few milliseconds and waits until all went.
    void pace(int bytes) {
        // An absolute mark, so audio pushed earlier in the test does not count towards this call.
        const qsizetype target = pushed.size() + bytes;
        pacer.callOnTimeout([this, target] {
            // The size check makes extra timer ticks harmless once the target is reached, and the
            // minimum keeps the last chunk from going past it.
            if (pushed.size() < target) push(std::min<qsizetype>(kChunkBytes, target - pushed.size()));
        });
        // A chunk every 2 ms instead of every 100 ms, so a second of audio takes a small part of a
        // second while the event loop still runs between chunks.
        pacer.start(2);
        ASSERT_TRUE(waitUntil([&] { return pushed.size() >= target; }));
        pacer.stop();
        // callOnTimeout adds a connection on each call. Without this, the handlers of earlier
        // calls would pile up on the one shared timer.
        QObject::disconnect(&pacer, nullptr, nullptr, nullptr);
    }

    // Capture and the local copy go on without the stream: a second more of audio, then the
    // stop writes every byte pushed into the copy.
    void expectCaptureAndCopyGoOn() {
        // Half a check on its own: the pace only shows that the host could push. That the recorder
        // still took the audio is proved by the file comparison below.
        ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
        // The file is read only after the stop has finished, when the copy is complete.
        test::waitFor(recorder().stopRecording());
        QFile wav(wavPath(state().meeting->id));
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        EXPECT_EQ(wav.readAll(), pcm16Wav(pushed));
    }

    // Interim lines are left out because they are replaced as speech goes on; only final ones give
    // a count that a test can wait for.
    int finalLines() const {
        const auto& lines = recorderState().lines;
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const TranscriptLine& l) { return !l.interim; }));
    }
    // A const way to the same state as state(), needed by the const helper above.
    const MeetingRecorderState& recorderState() const { return container->read(meetingRecorderProvider).state(); }

    // Counts since the fixture was built, not since the last look. A test that wants new calls
    // takes the number first and compares with it, as the pause check does with the level reads.
    int hostCalls(const std::string& method) const {
        const auto methods = host.methods();
        return static_cast<int>(std::count(methods.begin(), methods.end(), method));
    }

    // The text frames a connection received, keepalives left out.
    static QStringList controlFrames(const MeetingStreamConnection& connection) {
        // How many keepalives arrive depends on how long a test happens to run, so they would make
        // exact comparisons of the frames unstable.
        QStringList frames;
        for (const QString& text : connection.texts) {
            if (text != QLatin1String(R"({"type":"keepalive"})")) frames.append(text);
        }
        return frames;
    }

    // Matches the whole target, so the GET that opens the stream, which has /stream after the id,
    // is not counted as a read of the meeting.
    int getsOf(const QString& path) const {
        int count = 0;
        for (const auto& entry : server->log().entries()) {
            if (entry.request.method == "GET" && entry.request.target() == path) ++count;
        }
        return count;
    }

    // Uses native separators because the result is compared with the path inside the recorder's
    // message as well as opened as a file.
    QString wavPath(const QString& id) const {
        return QDir::toNativeSeparators(folder.path() + QStringLiteral("/Documents/Quillon AI/meetings/") + id +
                                        QStringLiteral(".wav"));
    }

    // Declared ahead of the runner, the pair and the host, each of which is built on the one
    // before. Members are destroyed in reverse order, so none outlives what it refers to; keep
    // this order.
    QObject context;
    engine::QtTaskRunner runner{&context};
    engine::InProcessMessengerPair pair{runner};
    test::ScriptedAudioHost host{pair.hostSide()};
    std::shared_ptr<ChannelAudioCapture> capture;
    // Fixed once per test; the recorder sees this point plus clockOffset, so only differences
    // between offsets matter.
    std::chrono::steady_clock::time_point clockBase = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration clockOffset{};
    std::vector<MeetingRecorderState> states;
    ListenerHandle listener;
    // The reference for the stream's byte count and for the WAV file's contents.
    QByteArray pushed;
    QTimer pacer;
    bool hadProfile = false;
    QByteArray previousProfile;
};

// ---- the whole road ----

TEST_F(MeetingLiveTest, RecordsStreamsPausesAndStopsIntoTheSavedMeeting) {
    // The last chunk of the capture arrives just before the host confirms the stop.
    host.answer("stop", [this](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
        // Sent before the reply, so this chunk is on its way while the recorder still waits for
        // the host. A recorder that stopped taking audio as soon as it asked for the stop would
        // lose it.
        push(kChunkBytes);
        result->success();
    });
    ASSERT_NO_FATAL_FAILURE(startLive());
    const QString id = state().meeting->id;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(state().status, QStringLiteral("recording"));
    EXPECT_EQ(state().message, QString::fromUtf8(kRecordingMessage));
    EXPECT_FALSE(state().busy);
    // At least the busy state on the setup page and the later live one; the two lines below rely
    // on the first being there.
    ASSERT_GE(states.size(), 2u);
    EXPECT_TRUE(states.front().busy);
    EXPECT_EQ(states.front().page, QStringLiteral("setup"));
    ASSERT_EQ(hostCalls("start"), 1);

    // A second of audio: interim, interim, then one final line and the notes.
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
    // The line and the notes come in frames of their own, so both are waited for; seeing the line
    // does not mean that the notes have arrived.
    ASSERT_TRUE(waitUntil([&] { return finalLines() == 1 && state().notes.keyPoints.size() == 1; }));
    // The interim line is already gone when the wait ends, so it is looked for among the recorded
    // states. Together with the size check below, this shows that the final line took its place
    // and was not added next to it.
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const MeetingRecorderState& s) {
        return s.lines.size() == 1 && s.lines[0].interim && s.lines[0].text == QStringLiteral("Spoken line");
    }));
    ASSERT_EQ(state().lines.size(), 1u);
    EXPECT_EQ(state().lines[0].text, QStringLiteral("Spoken line 1."));
    EXPECT_EQ(state().lines[0].speakerLabel, QStringLiteral("Speaker 1"));
    EXPECT_EQ(state().lines[0].startMs, 0);
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
    ASSERT_TRUE(waitUntil([&] { return finalLines() == 2; }));
    EXPECT_EQ(state().lines.size(), 2u);
    // The second line begins after 32000 bytes of audio, which is 1000 ms.
    EXPECT_EQ(state().lines[1].startMs, 1000);

    // The clock counts the monotonic time and stands still while paused.
    clockOffset = 3s;
    // The new time is published by the recorder's own clock tick, so the test waits for it instead
    // of reading it at once.
    ASSERT_TRUE(waitUntil([&] { return state().elapsed == 3s; }));
    test::waitFor(recorder().pauseRecording());
    EXPECT_TRUE(state().paused);
    EXPECT_EQ(state().status, QStringLiteral("paused"));
    // Ten seconds go by during the pause and must not be counted.
    clockOffset = 13s;
    // An unchanged time proves nothing if no tick has run. The clock reads the level as it ticks,
    // so two more reads show that it had its chance to count the ten seconds.
    const int levelReads = hostCalls("level");
    ASSERT_TRUE(waitUntil([&] { return hostCalls("level") >= levelReads + 2; }));
    processEventsFor(10ms);
    EXPECT_EQ(state().elapsed, 3s);
    test::waitFor(recorder().resumeRecording());
    EXPECT_FALSE(state().paused);
    // Two seconds after the resume at 13 s, so the elapsed time is the 3 s from before the pause
    // plus 2 s, which makes 5 s and not 15 s.
    clockOffset = 15s;
    ASSERT_TRUE(waitUntil([&] { return state().elapsed == 5s; }));

    test::waitFor(recorder().stopRecording());
    // This state lasts only until the saved meeting opens in the workspace, so it is searched for
    // in the record instead of in the current state.
    const auto stopped = std::find_if(states.begin(), states.end(), [](const MeetingRecorderState& s) {
        return !s.recording && s.status == QStringLiteral("completed") && s.page == QStringLiteral("live");
    });
    ASSERT_NE(stopped, states.end());
    EXPECT_EQ(stopped->message, QStringLiteral("Local audio saved to ") + wavPath(id));
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
    EXPECT_EQ(state().status, QStringLiteral("completed"));
    // Checked again after the workspace has opened: the saved meeting must show both final lines,
    // neither missing nor doubled.
    ASSERT_EQ(state().lines.size(), 2u);
    EXPECT_EQ(state().lines[0].text, QStringLiteral("Spoken line 1."));
    EXPECT_EQ(state().lines[1].text, QStringLiteral("Spoken line 2."));
    EXPECT_EQ(hostCalls("pause"), 1);
    EXPECT_EQ(hostCalls("resume"), 1);
    EXPECT_EQ(hostCalls("stop"), 1);

    ASSERT_EQ(connections().size(), 1u);
    const MeetingStreamConnection& stream = connections()[0];
    // Compares order as well as content: one frame for each action, and the stop last.
    EXPECT_EQ(controlFrames(stream),
              (QStringList{R"({"type":"pause"})", R"({"type":"resume"})", R"({"type":"stop"})"}));
    // Every chunk before the stop went up the stream, the one just before the host's reply too.
    EXPECT_EQ(stream.binaryBytes, pushed.size());
    EXPECT_FALSE(stream.open);

    // Here the copy holds 67200 bytes of PCM behind its header: two seconds of 32000 each and the
    // last chunk of 3200 that the stop handler pushed.
    QFile wav(wavPath(id));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.readAll(), pcm16Wav(pushed));
}

TEST_F(MeetingLiveTest, KeepaliveFramesAreCompactAndRegular) {
    // No audio is pushed and nothing is paused, so keepalives are the only text frames to expect
    // before the stop.
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    ASSERT_TRUE(waitUntil([&] { return connections()[0].texts.size() >= 2; }));
    // An exact text comparison, so a space after the colon or another key in the frame would fail
    // it.
    for (const QString& text : connections()[0].texts) EXPECT_EQ(text, QStringLiteral(R"({"type":"keepalive"})"));
    test::waitFor(recorder().stopRecording());
    EXPECT_TRUE(states.back().message.isEmpty() || state().page == QStringLiteral("workspace"));
}

// ---- starts that do not get going ----

TEST_F(MeetingLiveTest, WithoutConsentOnlyTheMessageAndNoRequest) {
    RecordingRequest asked = request();
    // The one thing that differs from a request that would start.
    asked.consent = false;
    test::waitFor(recorder().startRecording(asked));
    EXPECT_EQ(state().message, QString::fromUtf8(kConsentMissingMessage));
    EXPECT_FALSE(state().busy);
    // The meeting must not even be created, so the log may hold nothing besides the list loads
    // that the helper leaves out.
    EXPECT_TRUE(loggedWithoutListLoads().isEmpty());
    EXPECT_TRUE(connections().empty());
}

// One way for a start to fail, with the text the user then sees. The rows below fill the fields by
// position, so a new field has to be added to each row in the same place.
struct FailedStartCase {
    const char* name;
    // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }
    MeetingStreamScript::Ready ready;
    std::optional<int> errorAfterMs;
    // Whether the host answers false to the capture's start. In the other cases the start must
    // fail before the host is asked at all.
    bool captureRefuses;
    const char* message;
};

class MeetingFailedStart : public MeetingLiveTest, public ::testing::WithParamInterface<FailedStartCase> {};

TEST_P(MeetingFailedStart, ShowsWhyAndLeavesNoStreamOpen) {
    const FailedStartCase& c = GetParam();
    // The script has to be in place before the start, because the stream is opened inside
    // startRecording().
    streamScript().ready = c.ready;
    streamScript().readyError = QStringLiteral("Speech-to-text is not configured.");
    streamScript().errorAfterMs = c.errorAfterMs;
    streamScript().errorMessage = QStringLiteral("Early failure.");
    if (c.captureRefuses) host.reply("start", engine::EncodableValue(false));
    test::waitFor(recorder().startRecording(request()));

    EXPECT_EQ(state().message, QString::fromUtf8(c.message));
    EXPECT_FALSE(state().busy);
    EXPECT_FALSE(state().recording);
    EXPECT_EQ(state().page, QStringLiteral("setup"));
    // Even the refused capture has a connection, since the stream is opened before the microphone
    // is started.
    ASSERT_EQ(connections().size(), 1u);
    const QString id = connections()[0].meetingId;
    // A failure text of the stream names the meeting that was created; a raised failure does not.
    EXPECT_EQ(state().meeting.has_value(), !c.captureRefuses);
    if (state().meeting) {
        EXPECT_EQ(state().meeting->id, id);
    }
    // Exactly two requests in this order: the meeting is created, then its stream is opened.
    // Nothing is sent afterwards to undo the creation.
    EXPECT_EQ(loggedWithoutListLoads(), (QStringList{QStringLiteral("POST /api/v1/meetings"),
                                     QStringLiteral("GET /api/v1/meetings/") + id + "/stream"}));
    ASSERT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
    // The host is asked only after the stream reported ready, which happens in the refused-capture
    // case alone.
    EXPECT_EQ(hostCalls("start"), c.captureRefuses ? 1 : 0);
    EXPECT_TRUE(waitUntil([&] { return !host.listening(); }));
    // No local copy is left behind.
    EXPECT_FALSE(QFile::exists(wavPath(id)));
}

// The first three rows fail while waiting for ready: nothing comes, an error comes in its place,
// or an error frame comes after 10 ms. In the last one the stream is ready and the host refuses,
// so the text is that of a raised error, with its prefix.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingFailedStart,
    ::testing::Values(
        FailedStartCase{"NeverReady", MeetingStreamScript::Ready::never, std::nullopt, false, kSpeechNotReadyMessage},
        FailedStartCase{"ReadyAsAnError", MeetingStreamScript::Ready::error, std::nullopt, false,
                        "Speech-to-text is not configured."},
        FailedStartCase{"ErrorBeforeReady", MeetingStreamScript::Ready::never, 10, false, "Early failure."},
        FailedStartCase{"CaptureDoesNotStart", MeetingStreamScript::Ready::normal, std::nullopt, true,
                        "Bad state: Audio capture did not start. Check the microphone or system audio device."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingLiveTest, ACreationReplyThatIsNoObjectFailsTheStart) {
    // The status says success but the body is a list, so it is the payload check that has to stop
    // the start. The rule answers one request only.
    server->script(ScriptRule::on("POST", "/api/v1/meetings").forNext(1).answer(backend::Response::json(201, Json::array())));
    test::waitFor(recorder().startRecording(request()));
    EXPECT_EQ(state().message, QStringLiteral("ApiException(null, null): Backend returned an unexpected payload."));
    EXPECT_FALSE(state().busy);
    EXPECT_TRUE(connections().empty());
}

TEST_F(MeetingLiveTest, AHostileMeetingIdGoesIntoTheStreamPathAsOneSegment) {
    streamScript().acceptUnknown = true;
    Json hostile = {{"id", "x/../../personal-apps/y"}, {"title", "Weekly sync"}, {"status", "draft"}};
    server->script(ScriptRule::on("POST", "/api/v1/meetings").forNext(1).answer(backend::Response::json(201, hostile)));
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    ASSERT_EQ(connections().size(), 1u);
    EXPECT_EQ(connections()[0].path, QStringLiteral("/api/v1/meetings/x%2F..%2F..%2Fpersonal-apps%2Fy/stream"));
    EXPECT_EQ(connections()[0].meetingId, QStringLiteral("x/../../personal-apps/y"));
    test::waitFor(recorder().stopRecording());
    // The requests of the stop and of the opening that follows build their paths from the same id,
    // so each must carry it escaped too.
    for (const QString& line : loggedWithoutListLoads()) {
        EXPECT_TRUE(line.contains(QStringLiteral("x%2F..%2F..%2Fpersonal-apps%2Fy"))
                    || line == QStringLiteral("POST /api/v1/meetings"))
            << line.toStdString();
    }
}

TEST_F(MeetingLiveTest, ADotIdIsRefusedBeforeAnyStreamOpens) {
    // Escaping does not help with this id: dots are not percent-encoded, so it would stay a parent
    // segment in the path. It has to be refused as a whole.
    Json dot = {{"id", ".."}, {"title", "Weekly sync"}};
    server->script(ScriptRule::on("POST", "/api/v1/meetings").forNext(1).answer(backend::Response::json(201, dot)));
    test::waitFor(recorder().startRecording(request()));
    EXPECT_FALSE(state().recording);
    // Compares only the beginning, so the rest of the wording may change without breaking the
    // test.
    EXPECT_TRUE(state().message.startsWith(QStringLiteral("ApiException(null, null): Refused an id")))
        << state().message.toStdString();
    EXPECT_TRUE(connections().empty());
}

TEST_F(MeetingLiveTest, TheStreamOpensWithExactlyTheTwoHeadersOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    // The store hands back the key that the recorder already sent, so the value can be compared
    // and not just the header's presence.
    const std::string key = test::waitFor(container->read(installKeyStoreProvider).getOrCreate());
    // What the WebSocket handshake itself needs.
    const QStringList handshake{QStringLiteral("host"), QStringLiteral("upgrade"), QStringLiteral("connection"),
                                QStringLiteral("sec-websocket-key"), QStringLiteral("sec-websocket-version")};
    QStringList own;
    for (const auto& [name, value] : connections()[0].headers.entries()) {
        // Header names do not depend on case, so the handshake's names are matched in lower case.
        // The remaining ones are compared below as written, so a change in their spelling or order
        // fails the test.
        const QString lower = QString::fromLatin1(name).toLower();
        if (handshake.contains(lower)) continue;
        own.append(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value));
    }
    EXPECT_EQ(own, (QStringList{QStringLiteral("X-Vornik-Install: ") + QString::fromStdString(key),
                                QStringLiteral("X-Vornik-Version: 0.1.0")}));
    test::waitFor(recorder().stopRecording());
}

TEST_F(MeetingLiveTest, ASecondStartWhileRecordingIsRefused) {
    ASSERT_NO_FATAL_FAILURE(startLive());
    const QString id = state().meeting->id;
    // Marks the end of the log so far; only requests after this point are looked at below.
    const std::size_t requests = logSize();
    test::waitFor(recorder().startRecording(request()));
    EXPECT_TRUE(loggedWithoutListLoads(requests).isEmpty());
    EXPECT_EQ(state().meeting->id, id);
    EXPECT_EQ(hostCalls("start"), 1);
    // A second listen would show that the refused start had touched the capture before it was
    // turned away.
    EXPECT_EQ(host.listens(), 1);
    test::waitFor(recorder().stopRecording());
}

TEST_F(MeetingLiveTest, PauseAndResumeFailuresReachTheCallerWithTheStateUnchanged) {
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    // The error travels through the messenger as a platform failure and has to reach the caller as
    // AudioCaptureError.
    host.fail("pause", "device_lost", "The microphone went away.");
    // A copy, not a reference, since the comparison below needs the state from before the attempt.
    const MeetingRecorderState before = state();
    EXPECT_THROW(test::waitFor(recorder().pauseRecording()), AudioCaptureError);
    EXPECT_EQ(state(), before);
    // Takes the place of the failure, so the same action can now succeed and the resume can be
    // tried from a true pause.
    host.reply("pause", engine::EncodableValue());
    test::waitFor(recorder().pauseRecording());
    ASSERT_TRUE(state().paused);
    host.fail("resume", "device_lost", "The microphone went away.");
    EXPECT_THROW(test::waitFor(recorder().resumeRecording()), AudioCaptureError);
    EXPECT_TRUE(state().paused);
    // Two pauses and a resume were tried, and only the one that succeeded was told to the backend.
    // A frame for a failed action would leave the two sides with different ideas of whether audio
    // is coming.
    EXPECT_EQ(controlFrames(connections()[0]), QStringList{R"({"type":"pause"})"});
    test::waitFor(recorder().stopRecording());
}

// ---- the stream lost while recording ----

class MeetingReconnect : public MeetingLiveTest, public ::testing::WithParamInterface<bool> {};

// Runs once while recording and once while paused. A new stream knows nothing of an earlier pause,
// so the recorder has to tell it again.
TEST_P(MeetingReconnect, ReconnectsAtOnceAndResendsThePause) {
    const bool paused = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    if (paused) test::waitFor(recorder().pauseRecording());
    server->meetingStreams().closeOpen();
    // The second connection is counted before the recorder is done with it. The wait therefore
    // goes on until the message has lost its ellipsis, the mark of a step still under way.
    ASSERT_TRUE(waitUntil([&] { return connections().size() == 2 && !recorderState().message.contains(u'…'); }));
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const MeetingRecorderState& s) {
        return s.message == QString::fromUtf8(kReconnectingMessage);
    }));
    EXPECT_EQ(state().message, paused ? QString() : QString::fromUtf8(kRecordingMessage));
    EXPECT_TRUE(state().recording);
    EXPECT_EQ(state().paused, paused);
    // The resent pause may arrive after the state has settled, so it is waited for. While
    // recording there is nothing to wait for, and the next line checks that no frame came.
    ASSERT_TRUE(waitUntil([&] { return !paused || !controlFrames(connections()[1]).isEmpty(); }));
    EXPECT_EQ(controlFrames(connections()[1]), paused ? QStringList{R"({"type":"pause"})"} : QStringList{});
    test::waitFor(recorder().stopRecording());
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
}

INSTANTIATE_TEST_SUITE_P(Meetings, MeetingReconnect, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WhilePaused") : std::string("WhileRecording"); });

TEST_F(MeetingLiveTest, ThreeRefusedReconnectsLeaveTheRecordingRunning) {
    ASSERT_NO_FATAL_FAILURE(startLive());
    // Each refused attempt is counted as a connection as well, so the total is the first stream
    // plus three, the 4 expected below.
    streamScript().refuseNext = 3;
    server->meetingStreams().closeOpen();
    ASSERT_TRUE(waitUntil([&] { return state().message == QString::fromUtf8(kTranscriptionPausedMessage); }));
    EXPECT_EQ(connections().size(), 4u);
    EXPECT_TRUE(state().recording);
    ASSERT_NO_FATAL_FAILURE(expectCaptureAndCopyGoOn());
}

// Each connection, once the recorder is live on it, gets a frame over the socket's bound, and Qt
// closes it with 1009: the recorder gives up after a few such closes instead of reconnecting for
// as long as the recording runs, and capture and the local copy go on.
TEST_F(MeetingLiveTest, ABackendThatSendsOversizedFramesOnEveryConnectionIsLeftAfterAFew) {
    Json oversized = Json::object();
    oversized["type"] = "transcript";
    oversized["text"] = std::string(static_cast<std::size_t>(QtWebSocketLink::kMaxIncomingMessageBytes) + 1, 'a');
    // Sent from a later turn of the event loop, because the listener below runs while the recorder
    // is publishing a state and must not be interrupted by a new frame there. The frame is held by
    // reference and has to outlive these calls.
    const auto sendOversized = [this, &oversized] {
        QTimer::singleShot(0, &context, [this, &oversized] { server->meetingStreams().sendToOpen(oversized); });
    };
    ASSERT_NO_FATAL_FAILURE(startLive());
    // Looks for the step from the reconnecting message to the recording one, which marks that a
    // new stream is live. The previous message is kept in the lambda itself, hence mutable;
    // sending on each recording state would hit one connection several times.
    const ListenerHandle reconnected = recorder().listen([&, previous = QString()](const MeetingRecorderState& s) mutable {
        if (previous == QString::fromUtf8(kReconnectingMessage) && s.message == QString::fromUtf8(kRecordingMessage)) {
            sendOversized();
        }
        previous = s.message;
    });
    // The first connection was live before the listener was added, so it needs its frame from
    // here.
    sendOversized();
    ASSERT_TRUE(waitUntil([&] { return state().message == QString::fromUtf8(kTranscriptionPausedMessage); }))
        << connections().size() << " connections";
    // Leaves time for one more reconnect to show itself; the count below would then be too high.
    processEventsFor(300ms);
    // Each connection ends by exactly one oversized frame, so the number of connections equals the
    // number of closes the recorder puts up with.
    EXPECT_EQ(connections().size(), static_cast<std::size_t>(MeetingRecorder::kMaxOversizedFrameCloses));
    EXPECT_EQ(state().message, QString::fromUtf8(kTranscriptionPausedMessage));
    EXPECT_TRUE(state().recording);
    ASSERT_NO_FATAL_FAILURE(expectCaptureAndCopyGoOn());
}

struct StopDuringReconnectCase {
    const char* name;
    friend void PrintTo(const StopDuringReconnectCase& c, std::ostream* os) { *os << c.name; }
    int refuse;                      // connections refused before the one the stop meets
    MeetingStreamScript::Ready ready;  // of the reconnects
    // The number at which the test calls the stop. It includes the first stream and any refused
    // attempt, and it must not grow afterwards.
    std::size_t connectionsAtStop;
};

class MeetingStopDuringReconnect : public MeetingLiveTest,
                                   public ::testing::WithParamInterface<StopDuringReconnectCase> {};

TEST_P(MeetingStopDuringReconnect, LeavesNoStreamOpen) {
    const StopDuringReconnectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    streamScript().refuseNext = c.refuse;
    streamScript().ready = c.ready;
    server->meetingStreams().closeOpen();
    // The count is what places the stop: it is reached as the second connection comes in, whether
    // that one waits for ready or is refused.
    ASSERT_TRUE(waitUntil([&] { return connections().size() == c.connectionsAtStop; }));
    test::waitFor(recorder().stopRecording());
    // Waits out the gap between two attempts and a little more, so a reconnect that the stop
    // failed to cancel would appear in the count.
    processEventsFor(std::chrono::milliseconds(scaledLimit(MeetingRecorder::kReconnectGap)) + 50ms);
    EXPECT_EQ(connections().size(), c.connectionsAtStop);
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
}

// Both rows stop at two connections for different reasons. In the first, the second one is
// accepted but never becomes ready; in the second it is refused, and the stop falls into the pause
// before a third.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingStopDuringReconnect,
    ::testing::Values(StopDuringReconnectCase{"WhileAnAttemptWaitsForReady", 0, MeetingStreamScript::Ready::never, 2},
                      StopDuringReconnectCase{"InTheGapAfterARefusal", 1, MeetingStreamScript::Ready::never, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the server ends the recording ----

TEST_F(MeetingLiveTest, AnErrorFrameStopsCaptureAndKeepsTheLivePageForStop) {
    ASSERT_NO_FATAL_FAILURE(startLive());
    const QString id = state().meeting->id;
    // Five chunks, so there is something in the copy when the error arrives.
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes / 2));
    Json error = {{"type", "error"}, {"message", "Speech-to-text quota exceeded."}};
    server->meetingStreams().sendToOpen(error);
    // The server's error alone has to end the capture; the test has not asked for a stop yet.
    ASSERT_TRUE(waitUntil([&] { return hostCalls("stop") == 1 && !host.listening(); }));
    ASSERT_TRUE(waitUntil([&] { return state().message.contains(QStringLiteral("Local audio saved")); }));
    // The reason and the place of the copy share one message, so saving the file must not wipe out
    // why the recording ended.
    EXPECT_EQ(state().message,
              QStringLiteral("Speech-to-text quota exceeded. Local audio saved to ") + wavPath(id));
    EXPECT_FALSE(state().recording);
    EXPECT_EQ(state().page, QStringLiteral("live"));
    // The clock stands: no more level reads.
    const int levelReads = hostCalls("level");
    // Three intervals of the clock would bring about three reads if it still ran. One is allowed
    // below, for a read that was already on its way.
    processEventsFor(std::chrono::milliseconds(scaledLimit(MeetingRecorder::kClockInterval)) * 3);
    EXPECT_LE(hostCalls("level"), levelReads + 1);
    QFile wav(wavPath(id));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.readAll(), pcm16Wav(pushed));

    // With the capture already stopped, this stop only has to finish the meeting and open it, so
    // the host's count stays at one.
    test::waitFor(recorder().stopRecording());
    EXPECT_EQ(hostCalls("stop"), 1);
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
    EXPECT_EQ(state().meeting->id, id);
}

// An error frame that lands while a stop still waits for the host leaves nothing recording, but
// the stream and the copy are not released yet: a new start must say so and create nothing.
TEST_F(MeetingLiveTest, AStartWhileAStopIsStillSavingSaysSoAndCreatesNothing) {
    std::unique_ptr<engine::MethodResult> heldStop;
    // Keeps the host's reply instead of giving it, which holds the recorder in the middle of its
    // stop until the test lets go.
    host.answer("stop", [&heldStop](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
        heldStop = std::move(result);
    });
    ASSERT_NO_FATAL_FAILURE(startLive());
    const QString id = state().meeting->id;
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes / 2));
    bool stopped = false;
    // The coroutine uses the lambda's captures, so the lambda and the locals it refers to must
    // live until it ends. The wait for stopped further down sees to that.
    auto stop = [&]() -> QCoro::Task<> {
        co_await recorder().stopRecording();
        stopped = true;
    };
    runDetached(stop());
    // Only when the host holds the call is the recorder certain to be inside the stop; an error
    // frame sent sooner would test another order of events.
    ASSERT_TRUE(waitUntil([&] { return heldStop != nullptr; }));
    Json error = {{"type", "error"}, {"message", "Speech-to-text quota exceeded."}};
    server->meetingStreams().sendToOpen(error);
    ASSERT_TRUE(waitUntil([&] { return !state().recording; }));

    const std::size_t requests = logSize();
    test::waitFor(recorder().startRecording(request()));
    // This message has to come from the start, as neither the error frame nor the held stop would
    // give it.
    EXPECT_EQ(state().message, QString::fromUtf8(kPreviousStopRunningMessage));
    EXPECT_FALSE(state().busy);
    EXPECT_TRUE(loggedWithoutListLoads(requests).isEmpty());
    EXPECT_EQ(connections().size(), 1u);
    EXPECT_EQ(hostCalls("start"), 1);

    // Lets the first stop go on. It must still finish its own meeting and write the full copy,
    // untouched by the refused start.
    heldStop->success();
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_EQ(state().meeting->id, id);
    QFile wav(wavPath(id));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.readAll(), pcm16Wav(pushed));
}

// ---- frames of the wrong shape ----

struct WrongFrameCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    friend void PrintTo(const WrongFrameCase& c, std::ostream* os) { *os << c.name; }
    Json frame;
};

class MeetingWrongFrame : public MeetingLiveTest, public ::testing::WithParamInterface<WrongFrameCase> {};

TEST_P(MeetingWrongFrame, IsIgnoredAndTheRecordingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    // Taken before the frame so that status, message and notes can be compared field by field; the
    // lines are left out because the marker frame adds one.
    const MeetingRecorderState before = state();
    server->meetingStreams().sendToOpen(GetParam().frame);
    // Frames arrive in order: once this line is in, the wrong frame was read.
    server->meetingStreams().sendToOpen(Json{{"type", "transcript"}, {"segment_id", "after"}, {"text", "After."}});
    ASSERT_TRUE(waitUntil([&] { return !state().lines.empty(); }));
    // Exactly one line, the marker's: a wrong transcript frame that was shown in part would make
    // it two.
    ASSERT_EQ(state().lines.size(), 1u);
    EXPECT_EQ(state().lines[0].id, QStringLiteral("after"));
    EXPECT_TRUE(state().recording);
    EXPECT_EQ(state().status, before.status);
    EXPECT_EQ(state().message, before.message);
    EXPECT_EQ(state().notes, before.notes);
    EXPECT_EQ(hostCalls("stop"), 0);
    ASSERT_NO_FATAL_FAILURE(pace(kChunkBytes));
    // A recorder that took the frame for an error could keep its state and still have dropped the
    // stream, so a chunk is sent through to the end.
    EXPECT_TRUE(waitUntil([&] { return connections()[0].binaryBytes == pushed.size(); })) << "the audio still goes up";
    test::waitFor(recorder().stopRecording());
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
}

// Each row breaks one thing in a frame that is otherwise well formed. The two length rows go past
// the limit in different ways: by the text alone, one character over, and by a three-character
// text with a speaker that already fills the limit. The error rows matter most, since a proper
// error frame would end the recording.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingWrongFrame,
    ::testing::Values(
        WrongFrameCase{"NotesAList", Json{{"type", "notes"}, {"notes", Json::array({1, 2})}}},
        WrongFrameCase{"NotesAText", Json{{"type", "notes"}, {"notes", "x"}}},
        WrongFrameCase{"NotesANumber", Json{{"type", "notes"}, {"notes", 3}}},
        WrongFrameCase{"NotesNull", Json{{"type", "notes"}, {"notes", nullptr}}},
        WrongFrameCase{"TranscriptTextAList", Json{{"type", "transcript"}, {"text", Json::array({"a"})}}},
        WrongFrameCase{"TranscriptTextAnObject", Json{{"type", "transcript"}, {"text", Json{{"a", 1}}}}},
        WrongFrameCase{"TranscriptSpeakerAList",
                       Json{{"type", "transcript"}, {"text", "Hi."}, {"speaker", Json::array()}}},
        WrongFrameCase{"TranscriptIdAnObject",
                       Json{{"type", "transcript"}, {"text", "Hi."}, {"segment_id", Json{{"id", 1}}}}},
        WrongFrameCase{"TranscriptStartAnObject",
                       Json{{"type", "transcript"}, {"text", "Hi."}, {"start_ms", Json{{"ms", 1}}}}},
        WrongFrameCase{"TranscriptEndAList",
                       Json{{"type", "transcript"}, {"text", "Hi."}, {"end_ms", Json::array({1})}}},
        WrongFrameCase{"TranscriptInterimAList",
                       Json{{"type", "transcript"}, {"text", "Hi."}, {"interim", Json::array({true})}}},
        WrongFrameCase{"TranscriptLongerThanALine",
                       Json{{"type", "transcript"},
                            {"text", std::string(MeetingRecorder::kMaxTranscriptLineLength + 1, 'a')}}},
        WrongFrameCase{"TranscriptWithASpeakerLongerThanALine",
                       Json{{"type", "transcript"},
                            {"text", "Hi."},
                            {"speaker", std::string(MeetingRecorder::kMaxTranscriptLineLength, 'b')}}},
        WrongFrameCase{"StatusAnObject", Json{{"type", "status"}, {"status", Json{{"status", "failed"}}}}},
        WrongFrameCase{"StatusAList", Json{{"type", "status"}, {"status", Json::array({"completed"})}}},
        WrongFrameCase{"ErrorMessageAnObject", Json{{"type", "error"}, {"message", Json{{"text", "Quota."}}}}},
        WrongFrameCase{"ErrorMessageAList", Json{{"type", "error"}, {"message", Json::array({"Quota."})}}},
        WrongFrameCase{"TypeAList", Json{{"type", Json::array({"error"})}, {"message", "Quota."}}},
        WrongFrameCase{"TypeAnObject", Json{{"type", Json{{"error", true}}}}},
        WrongFrameCase{"AnUnknownType", Json{{"type", "transcripts"}, {"text", "Hi."}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the two length rows above: one character more is ignored, exactly the limit is
// shown.
TEST_F(MeetingLiveTest, ATranscriptLineAsLongAsTheLimitIsShown) {
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    // Text, speaker ("Ana") and id ("s1") together exactly at the limit.
    const std::string text(MeetingRecorder::kMaxTranscriptLineLength - 2 - 3, 'a');
    server->meetingStreams().sendToOpen(
        Json{{"type", "transcript"}, {"segment_id", "s1"}, {"speaker", "Ana"}, {"text", text}});
    ASSERT_TRUE(waitUntil([&] { return !state().lines.empty(); }));
    // The full length must arrive, so a line at the limit is not cut either.
    EXPECT_EQ(state().lines[0].text.size(), static_cast<qsizetype>(text.size()));
    test::waitFor(recorder().stopRecording());
}

TEST_F(MeetingLiveTest, AStreamThatAlreadyEndedIsNotWaitedFor) {
    streamScript().ignoreStop = true;
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    const std::string id = state().meeting->id.toStdString();
    const QString path = QStringLiteral("/api/v1/meetings/") + state().meeting->id;
    // The backend finishes the meeting on its own while the recording still runs.
    const std::string key = test::waitFor(container->read(installKeyStoreProvider).getOrCreate());
    // Written straight into the store under this install's key, so the recorder's next read finds
    // the meeting completed without a stop having been handled.
    server->store().area(QString::fromStdString(key), "meetings")["items"][id]["meeting"]["status"] = "completed";
    server->meetingStreams().sendToOpen(Json{{"type", "status"}, {"status", "completed"}});
    server->meetingStreams().sendToOpen(Json{{"type", "complete"}});
    // Makes sure the recorder has read the status frame before the stop is asked for.
    ASSERT_TRUE(waitUntil([&] { return state().status == QStringLiteral("completed"); }));
    // At full scale an eight-second wait for the stream's end would outlast this test's limit.
    setTimeLimitScale(1.0);
    test::waitFor(recorder().stopRecording(), 5s);
    // Put back at once, so the rest of the run has its shortened times again.
    setTimeLimitScale(kTimeScale);
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
    // One poll found the meeting completed; the open read it once more.
    EXPECT_EQ(getsOf(path), 2);
}

struct UnfinishedStopCase {
    const char* name;
    friend void PrintTo(const UnfinishedStopCase& c, std::ostream* os) { *os << c.name; }
    bool ignoreStop;
    // The meeting keeps the status of being worked on, so no poll finds it completed.
    bool stayProcessing;
};

class MeetingUnfinishedStop : public MeetingLiveTest, public ::testing::WithParamInterface<UnfinishedStopCase> {};

// In both cases the meeting never reports that it is done. The stop must give up after its polls
// and still open what there is, with its stream closed.
TEST_P(MeetingUnfinishedStop, PollsEightTimesThenOpensTheMeeting) {
    streamScript().ignoreStop = GetParam().ignoreStop;
    streamScript().stayProcessing = GetParam().stayProcessing;
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    const QString path = QStringLiteral("/api/v1/meetings/") + state().meeting->id;
    test::waitFor(recorder().stopRecording());
    // The polls and one more read, by which the workspace opens the meeting.
    EXPECT_EQ(getsOf(path), MeetingRecorder::kStopPolls + 1);
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
    EXPECT_EQ(controlFrames(connections()[0]), QStringList{R"({"type":"stop"})"});
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Meetings, MeetingUnfinishedStop,
                         ::testing::Values(UnfinishedStopCase{"StopIgnored", true, false},
                                           UnfinishedStopCase{"StuckProcessing", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the recorder goes away ----

TEST_F(MeetingLiveTest, DisposedDuringTheStartStartsNothing) {
    // Without the ready frame the start stays in its wait, which is where the disposal is meant to
    // hit it.
    streamScript().ready = MeetingStreamScript::Ready::never;
    bool done = false;
    auto start = [&]() -> QCoro::Task<> {
        co_await recorder().startRecording(request());
        done = true;
    };
    runDetached(start());
    // Once the connection exists, the start has passed the creation of the meeting and is waiting
    // on the stream.
    ASSERT_TRUE(waitUntil([&] { return connections().size() == 1; }));
    listener.reset();
    container->dispose();
    // A start cut off by the disposal must still come to its end. Otherwise its coroutine would
    // stay suspended with references to locals of this test.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
    EXPECT_EQ(hostCalls("start"), 0);
    EXPECT_FALSE(host.listening());
}

TEST_F(MeetingLiveTest, DisposedWhileRecordingDropsTheStream) {
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    listener.reset();
    container->dispose();
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
    EXPECT_FALSE(host.listening());
    // Long enough for a reconnect to begin, had the closing been taken for a lost connection.
    processEventsFor(std::chrono::milliseconds(scaledLimit(MeetingRecorder::kReconnectGap)));
    EXPECT_EQ(connections().size(), 1u);
}

// ---- a backend that stops reading ----

TEST_F(MeetingLiveTest, AStalledReaderCapsTheQueueAndCountsAsALostConnection) {
    streamScript().stopReading = true;
    ASSERT_NO_FATAL_FAILURE(startLive());
    // Set back once the first stream is open, so the connection that replaces it gets a backend
    // that reads.
    streamScript().stopReading = false;
    const QString id = state().meeting->id;
    // Far more than the kernel's buffers take: the rest waits on the client until the cap. Then
    // audio goes on arriving as a capture delivers it, a tenth of a second at a time, until the
    // stall is taken for a lost connection: a slow build lets the kernel take a little more now
    // and then, and a chunk that finds the queue below the cap starts the stall's clock again.
    for (int i = 0; i < 64 && connections().size() == 1; ++i) {
        // 256 KiB are 81 full chunks and one of 2944 bytes. The loop sends at most 16 MiB and ends
        // sooner if the recorder has already reconnected.
        push(256 * 1024);
        processEventsFor(5ms);
    }
    QElapsedTimer waited;
    waited.start();
    // Has a limit of its own, so a recorder that never notices the stall fails the wait below
    // instead of looping forever.
    while (connections().size() == 1 && waited.elapsed() < test::kDefaultTaskLimit.count()) {
        push(3200);
        processEventsFor(20ms);
    }
    ASSERT_TRUE(waitUntil([&] { return connections().size() == 2; }));
    // The first stream got nothing: what it could not take was not queued without end either.
    EXPECT_EQ(connections()[0].binaryBytes, 0);
    ASSERT_TRUE(waitUntil([&] { return state().message == QString::fromUtf8(kRecordingMessage); }));
    test::waitFor(recorder().stopRecording());
    QFile wav(wavPath(id));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    // The size is the 44-byte header and all audio pushed, including what the stalled stream never
    // got: the cap on the stream's queue must not reach the copy.
    EXPECT_EQ(wav.size(), 44 + pushed.size());
    EXPECT_EQ(wav.readAll(), pcm16Wav(pushed));
}

// ---- a recording begun while the previous stop still polls ----

TEST_F(MeetingLiveTest, AStopsFinalOpenDoesNotReplaceANewerRecording) {
    // Keeps the first meeting unfinished, so its stop is still polling when the second recording
    // begins.
    streamScript().stayProcessing = true;
    ASSERT_NO_FATAL_FAILURE(startLive(false));
    bool stopped = false;
    auto stop = [&]() -> QCoro::Task<> {
        co_await recorder().stopRecording();
        stopped = true;
    };
    runDetached(stop());
    // Here the first recording is over for the user while its stop still runs in the background,
    // the only moment at which a new start and an old stop overlap.
    ASSERT_TRUE(waitUntil([&] { return !recorderState().recording && recorderState().status == QStringLiteral("completed"); }));
    // Changed before the second recording, so that its own stop at the end finds its meeting
    // completed.
    streamScript().stayProcessing = false;
    test::waitFor(recorder().startRecording(request(false)));
    ASSERT_TRUE(state().recording);
    const QString second = state().meeting->id;
    // Only now has the older stop passed the point where it would open its meeting, so the checks
    // below mean something only after this wait.
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_EQ(state().page, QStringLiteral("live"));
    EXPECT_TRUE(state().recording);
    EXPECT_EQ(state().meeting->id, second);
    test::waitFor(recorder().stopRecording());
    // The second stop does open a meeting, and it is its own.
    EXPECT_EQ(state().meeting->id, second);
    EXPECT_EQ(state().page, QStringLiteral("workspace"));
}

}  // namespace
}  // namespace quillon
