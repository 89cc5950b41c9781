/*
 * Serves canned HTTP replies over loopback and points a provider container at them. Bytes from
 * each connection collect in a buffer of their own until a whole request is there; the request is
 * then cut off the front and the reply written. All of it runs on the caller's event loop, so
 * replies flow only while that loop turns, which waitWhile does.
 */
#include "tools/screenshot/sample_backend.h"

#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/preferences/preference_store.h"
#include "app/providers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>

#include <memory>

namespace quillon::screenshot {

namespace {

constexpr QByteArrayView kHeadEnd = "\r\n\r\n";

// The Content-Length of a request head (header names are case-insensitive); 0 when absent.
qsizetype contentLength(QByteArrayView head) {
    for (const QByteArray& line : head.toByteArray().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            return line.mid(colon + 1).trimmed().toLongLong();
        }
    }
    return 0;
}

}  // namespace

SampleBackend::SampleBackend(QByteArray reply, QObject* parent) : QTcpServer(parent), _reply(std::move(reply)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, so the queue is drained.
        while (QTcpSocket* socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                _buffer.erase(socket);
                socket->deleteLater();
            });
        }
    });
    // When the fixed port is taken, port 0 lets the system choose, so callers must ask baseUrl()
    // for the real one.
    if (!listen(QHostAddress::LocalHost, kSampleBackendPort)) listen(QHostAddress::LocalHost, 0);
}

// The sockets go first: their last signals must not reach a buffer that is already gone.
SampleBackend::~SampleBackend() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

std::string SampleBackend::baseUrl() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }

void SampleBackend::answer(QTcpSocket* socket) {
    QByteArray& in = _buffer[socket];
    in += socket->readAll();
    // The request is still read and kept, but the client goes on waiting.
    if (_reply.isEmpty()) return;
    for (;;) {
        const qsizetype head = in.indexOf(kHeadEnd);
        if (head < 0) return;
        // With the blank line found at 120 and a Content-Length of 30, the request ends at 120 + 4
        // + 30 = 154; bytes past that belong to the next request.
        const qsizetype end = head + kHeadEnd.size() + contentLength(QByteArrayView(in).first(head));
        if (in.size() < end) return;
        in.remove(0, end);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(_reply.size()) + "\r\n\r\n" + _reply);
    }
}

SampleServices::SampleServices(const std::string& baseUrl, QObject* parent) : QObject(parent) {
    container.overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl, "quillon-screenshot"));
    // The store's file lies in folder, which is declared before container and so outlives it.
    auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
    container.overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
}

void waitWhile(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kSampleWaitMs);
    while (condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace quillon::screenshot
