#include "tests/tools/backend/raw_http_client.h"

#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/http_test_client.h"

#include <QHostAddress>

namespace quillon::backend::test {

RawHttpClient::RawHttpClient() {
    QObject::connect(&_socket, &QTcpSocket::readyRead, &_socket, [this] {
        const QByteArray bytes = _socket.readAll();
        if (bytes.isEmpty()) return;
        ++_reads;
        _received += bytes;
    });
    QObject::connect(&_socket, &QTcpSocket::disconnected, &_socket, [this] {
        // Picks up bytes still buffered when the connection ends; they are not counted as a read.
        if (_socket.isOpen()) _received += _socket.readAll();
        _closed = true;
    });
    QObject::connect(&_socket, &QTcpSocket::errorOccurred, &_socket,
                     [this](QAbstractSocket::SocketError error) { _error = error; });
}

bool RawHttpClient::connectTo(quint16 port) {
    _socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // connectToHost returns at once, so the state is polled. A refused connection also gives false
    // only when the limit runs out.
    return quillon::test::waitUntil([this] { return _socket.state() == QAbstractSocket::ConnectedState; },
                                    kRequestLimit);
}

void RawHttpClient::send(const QByteArray& bytes) {
    _socket.write(bytes);
    // Hands the bytes to the system now rather than on the next turn of the event loop.
    _socket.flush();
}

bool RawHttpClient::waitFor(const std::function<bool(const QByteArray&)>& done) {
    return quillon::test::waitUntil([&] { return done(_received); }, kRequestLimit);
}

bool RawHttpClient::waitClosed() {
    return quillon::test::waitUntil([this] { return _closed; }, kRequestLimit);
}

int RawHttpClient::responsesReceived() const {
    return static_cast<int>(_received.count("HTTP/1.1 "));
}

}  // namespace quillon::backend::test
