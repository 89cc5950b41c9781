// The meeting stream's WebSocket link against the stand-in's stream on loopback: a server frame
// past the link's bound is never taken in, and a handler that throws on a frame leaves the link
// working and the program running.
#include "app/core/api/http_transport.h"
#include "app/core/api/qt_web_socket_link.h"
#include "app/core/kit/json.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

class WebSocketLinkTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        if (HasFatalFailure()) return;
        server->meetingStreams().script().acceptUnknown = true;
        link = httpTransport()->newWebSocket();
    }

    void TearDown() override {
        link.reset();
        StandInBackendTest::TearDown();
    }

    // Opens the link and waits for the stream's first frame (its ready status).
    void openAndWaitForReady() {
        QUrl url = server->baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/api/v1/meetings/m-1/stream"));
        link->open(url, {{"X-Vornik-Install", QByteArray(43, 'k')}});
        ASSERT_TRUE(waitUntil([&] { return !texts.empty(); }, 3000ms));
        texts.clear();
    }

    Json frameOfSize(qint64 bytes) {
        Json frame;
        frame["type"] = "transcript";
        frame["text"] = std::string(static_cast<std::size_t>(bytes), 't');
        return frame;
    }

    std::unique_ptr<WebSocketLink> link;
    std::vector<QString> texts;
    int closed = 0;
};

// Qt refuses a message past the bound by ending the connection (close code 1009): the frame
// never reaches the handler, and the owner hears of the end, as of any other, to open anew.
TEST_F(WebSocketLinkTest, AFramePastTheBoundIsNeverTakenInAndEndsTheConnection) {
    link->setHandlers({.onText = [&](const QString& text) { texts.push_back(text); },
                       .onError = {},
                       .onClosed = [&] { ++closed; }});
    openAndWaitForReady();
    server->meetingStreams().sendToOpen(frameOfSize(QtWebSocketLink::kMaxIncomingMessageBytes / 2));
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1; }, 3000ms));
    EXPECT_EQ(closed, 0);

    server->meetingStreams().sendToOpen(frameOfSize(4 * QtWebSocketLink::kMaxIncomingMessageBytes));
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }, 3000ms));
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_TRUE(link->isUnconnected());
}

TEST_F(WebSocketLinkTest, AHandlerThatThrowsOnAFrameLeavesTheLinkOpenForTheNext) {
    link->setHandlers({.onText =
                           [&](const QString& text) {
                               texts.push_back(text);
                               if (text.contains(QStringLiteral("\"bad\""))) throw std::runtime_error("wrong shape");
                           },
                       .onError = {},
                       .onClosed = [&] { ++closed; }});
    openAndWaitForReady();
    server->meetingStreams().sendToOpen(parseJson(R"({"type":"bad"})"));
    server->meetingStreams().sendToOpen(parseJson(R"({"type":"good"})"));
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 2; }, 3000ms));
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace quillon::test
