// The stand-in's live meeting stream as a plain WebSocket client meets it: who is turned away,
// what a second of audio gives, the control frames, and the script set through the control route.
#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/backend_fixture.h"
#include "tools/backend/meeting_streams.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <optional>
#include <ostream>

namespace quillon::backend::test {
namespace {

using quillon::test::waitUntil;

// createMeeting stores the meeting under this key, open sends it, and meeting looks the area up by
// it, so the three must use the same text.
constexpr char kKey[] = "stream-test-key-0123456789abcdefghijklmnopqrstuv";

// Holds one stream client and what it has seen: the frames in order of arrival and whether the
// connection has ended. A test creates a meeting, opens its stream, then waits on those two.
class MeetingStreamTest : public BackendTest {
protected:
    void TearDown() override {
        // The client goes first, while the backend still runs. It is also declared before frames
        // and closed and so destroyed after them; aborting here lets its last signal arrive while
        // both still exist.
        client.abort();
        BackendTest::TearDown();
    }

    // A meeting stored under kKey; its id.
    QString createMeeting() {
        FetchOptions options;
        options.method = "POST";
        options.body = R"({"title": "Weekly sync", "consent_acknowledged": true})";
        options.headers = {{"Content-Type", "application/json"}, {"X-Vornik-Install", kKey}};
        const HttpResult result = fetch(nam, url(QStringLiteral("/api/v1/meetings")), options);
        // An ASSERT cannot be used in a function that returns a value. A failure is recorded here
        // and the test goes on; a reply object without an id gives an empty string.
        EXPECT_EQ(result.status, 201);
        return QString::fromStdString(result.json().value("id", std::string()));
    }

    // The handlers are connected before the socket opens, so the first frame cannot be missed.
    // Call this once per test, as a second call would connect them again and record each frame
    // twice.
    void open(const QString& id, bool withKey = true) {
        QObject::connect(&client, &QWebSocket::textMessageReceived, [this](const QString& text) {
            frames.push_back(Json::parse(text.toStdString()));
        });
        QObject::connect(&client, &QWebSocket::disconnected, [this] { closed = true; });
        QNetworkRequest request(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/meetings/%2/stream").arg(backend->port()).arg(id)));
        if (withKey) request.setRawHeader("X-Vornik-Install", kKey);
        client.open(request);
    }

    // Shortens the frames to words that compare in one line: a status frame becomes
    // "status:recording", a transcript frame "transcript:interim" or "transcript:final". Without
    // an interim field a transcript counts as final.
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const Json& frame : frames) {
            std::string type = frame.value("type", std::string());
            if (type == "status") type += ":" + frame.value("status", std::string());
            if (type == "transcript") type += frame.value("interim", false) ? ":interim" : ":final";
            out.push_back(type);
        }
        return out;
    }

    // Reads the stored meeting directly instead of through the API, so a test can see what the
    // stream changed. Ask only for an id that was created, since the lookup by [] has no answer
    // for a missing one.
    const Json& meeting(const QString& id) {
        return backend->store().area(QString::fromLatin1(kKey), "meetings")["items"][id.toStdString()]["meeting"];
    }

    QWebSocket client;
    std::vector<Json> frames;
    bool closed = false;
};

struct RefusedCase {
    const char* name;
    // Lets GoogleTest name the case in its output instead of printing the bytes of the struct.
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    // Whether the meeting is created before the stream is opened.
    bool known;
    bool withKey;
    const char* message;
};

class MeetingStreamRefusal : public MeetingStreamTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MeetingStreamRefusal, SendsAnErrorFrameAndCloses) {
    const QString id = GetParam().known ? createMeeting() : QStringLiteral("mtg-404");
    open(id, GetParam().withKey);
    // The refusal comes inside the WebSocket: the handshake succeeds, one error frame explains the
    // reason, and then the server closes.
    ASSERT_TRUE(waitUntil([&] { return closed; }, kRequestLimit));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].value("type", std::string()), "error");
    EXPECT_EQ(frames[0].value("message", std::string()), GetParam().message);
}

// Each row has one thing wrong. The unknown meeting is asked for with a key, and the call without
// a key names a meeting that exists.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingStreamRefusal,
    ::testing::Values(RefusedCase{"UnknownMeeting", false, true, "Meeting mtg-404 was not found."},
                      RefusedCase{"NoInstallKey", true, false, "The X-Vornik-Install header is required."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingStreamTest, ASecondOfAudioGivesInterimsAFinalLineAndNotes) {
    const QString id = createMeeting();
    open(id);
    // The opening status frame shows that the stream is ready, and by then the stored meeting must
    // have its status and start time.
    ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }, kRequestLimit));
    EXPECT_EQ(types(), std::vector<std::string>{"status:recording"});
    EXPECT_EQ(meeting(id)["status"], "recording");
    EXPECT_TRUE(meeting(id)["start_time"].is_string());

    // The two messages make 32,000 bytes, the second of audio in the test's name. With the opening
    // status, two interims, one final line and the notes that gives the 5 frames waited for.
    client.sendBinaryMessage(QByteArray(16000, '\1'));
    client.sendBinaryMessage(QByteArray(16000, '\2'));
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 5; }, kRequestLimit));
    EXPECT_EQ(types(), (std::vector<std::string>{"status:recording", "transcript:interim", "transcript:interim",
                                                 "transcript:final", "notes"}));
    EXPECT_EQ(frames[3]["text"], "Spoken line 1.");
    EXPECT_EQ(frames[3]["start_ms"], 0);
    // Only the final line is stored: one entry, with the id its frame carried, and nothing for the
    // two interims.
    const Json& transcript =
        backend->store().area(QString::fromLatin1(kKey), "meetings")["items"][id.toStdString()]["transcript"];
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0]["id"], frames[3]["segment_id"]);

    // The three commands are sent without waiting in between, so the order of the status frames
    // also shows that they are handled in turn.
    client.sendTextMessage(QStringLiteral(R"({"type":"pause"})"));
    client.sendTextMessage(QStringLiteral(R"({"type":"resume"})"));
    client.sendTextMessage(QStringLiteral(R"({"type":"stop"})"));
    ASSERT_TRUE(waitUntil([&] { return closed; }, kRequestLimit));
    const std::vector<std::string> all = types();
    // Skips the 5 frames checked above. Pause and resume give one status each; stop gives
    // processing, then completed, then the closing complete frame.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 5, all.end()),
              (std::vector<std::string>{"status:paused", "status:recording", "status:processing", "status:completed",
                                        "complete"}));
    EXPECT_EQ(meeting(id)["status"], "completed");
    EXPECT_TRUE(meeting(id)["end_time"].is_string());

    const auto& log = backend->meetingStreams().connections();
    ASSERT_EQ(log.size(), 1u);
    // The connection log keeps control texts word for word but audio only as a number of frames
    // and bytes: 2 and 32,000 here.
    EXPECT_EQ(log[0].texts, (QStringList{R"({"type":"pause"})", R"({"type":"resume"})", R"({"type":"stop"})"}));
    EXPECT_EQ(log[0].binaryFrames, 2);
    EXPECT_EQ(log[0].binaryBytes, 32000);
    EXPECT_EQ(log[0].headers.value("X-Vornik-Install"), kKey);
    EXPECT_FALSE(log[0].open);
}

TEST_F(MeetingStreamTest, TheControlRouteScriptsTheNextStreamsAndShowsTheLog) {
    const QString id = createMeeting();
    // One script covers two connections: the first is refused outright, and the next is accepted
    // but gets the error frame with this text in place of the recording status.
    const HttpResult scripted = postJson(nam, url(QStringLiteral("/__control/meeting-stream")),
                                         Json{{"refuse_next", 1}, {"ready", "error"}, {"ready_error", "No key."}});
    ASSERT_EQ(scripted.status, 204);
    open(id);
    ASSERT_TRUE(waitUntil([&] { return closed; }, kRequestLimit));
    EXPECT_TRUE(frames.empty());

    // A separate socket, because closed is already true for the fixture's client and could no
    // longer tell the two connections apart.
    QWebSocket second;
    std::vector<std::string> seen;
    // Parsing and dumping again drops any spacing, so the text can be compared as a whole. The key
    // order stays as sent, with type before message.
    QObject::connect(&second, &QWebSocket::textMessageReceived,
                     [&](const QString& text) { seen.push_back(Json::parse(text.toStdString()).dump()); });
    QNetworkRequest request(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/meetings/%2/stream").arg(backend->port()).arg(id)));
    request.setRawHeader("X-Vornik-Install", kKey);
    second.open(request);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, kRequestLimit));
    EXPECT_EQ(seen[0], R"({"type":"error","message":"No key."})");
    second.abort();

    const HttpResult log = get(QStringLiteral("/__control/meeting-stream"));
    ASSERT_EQ(log.status, 200);
    const Json connections = log.json()["connections"];
    // The refused connection is logged as well, so there are two entries, in the order they were
    // made.
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0]["refused"], true);
    EXPECT_EQ(connections[1]["refused"], false);
    EXPECT_EQ(get(QStringLiteral("/__control/meeting-stream")).status, 200);
}

TEST_F(MeetingStreamTest, AScriptOfTheWrongShapeIsRefused) {
    // The value given for ready is not one the route takes, so the script must be answered with a
    // 400 and its own error code.
    const HttpResult refused =
        postJson(nam, url(QStringLiteral("/__control/meeting-stream")), Json{{"ready", "sometimes"}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["error"]["code"], "invalid_script");
}

}  // namespace
}  // namespace quillon::backend::test
