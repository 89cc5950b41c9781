// The network transport as the application library on Linux takes it: opened from its own
// library on the first call. This program is the client tests built once more with that entry
// in place of the linked transport, so every client test runs through the opened library; the
// cases here show that it really is that library, and that a WebSocket goes through it too.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/http_transport.h"
#include "app/features/meeting_notetaker/meeting_stream.h"

#include <QFile>

#include <dlfcn.h>

namespace quillon::test {
namespace {

bool mapped(const QByteArray& fileName) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/" + fileName + "\n");
}

// The file that holds the code at `address`.
QByteArray fileHolding(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    return QByteArray(info.dli_fname);
}

TEST_F(ApiClientTest, TheTransportIsTheOneOfItsOwnLibraryOpenedOnTheFirstCall) {
    EXPECT_TRUE(settle(client->health()).apiOk());
    ASSERT_TRUE(mapped("app_network.so"));
    HttpTransport* transport = httpTransport();
    ASSERT_NE(transport, nullptr);
    // Its virtual table, and with it every call the client makes, is that library's.
    const void* vtable = *reinterpret_cast<void* const*>(transport);
    EXPECT_TRUE(fileHolding(vtable).endsWith("/app_network.so")) << fileHolding(vtable).toStdString();
    // The same transport on every call: the library is opened once.
    EXPECT_EQ(httpTransport(), transport);
}

TEST_F(ApiClientTest, AMeetingStreamGoesThroughTheOpenedLibrary) {
    const std::string meeting = "m-on-demand";
    server->meetingStreams().script().acceptUnknown = true;
    bool closed = false;
    QStringList received;
    auto stream = std::make_unique<MeetingStream>(MeetingStream::Handlers{
        .onText = [&](const QString& text) { received.append(text); },
        .onError = [](const QString&) {},
        .onClosed = [&] { closed = true; },
    });
    stream->open(meetingStreamUrl(baseUrl(), QString::fromStdString(meeting)), installKey(), "0.1.0");
    ASSERT_TRUE(waitUntil([&] { return stream->connected(); }));
    EXPECT_TRUE(stream->sendText(QStringLiteral(R"({"type":"hello"})")));
    ASSERT_TRUE(waitUntil([&] {
        const auto& connections = server->meetingStreams().connections();
        return !connections.empty() && connections.back().texts.contains(QStringLiteral(R"({"type":"hello"})"));
    }));
    EXPECT_EQ(server->meetingStreams().connections().back().meetingId.toStdString(), meeting);
    EXPECT_TRUE(waitUntil([&] { return !received.isEmpty(); }));  // the server's ready frame

    settle(MeetingStream::closeAndWait(std::move(stream)));
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 0; }));
    EXPECT_FALSE(closed);  // closing silences the handlers first
}

}  // namespace
}  // namespace quillon::test
