// A raw TCP client for the wire-level tests: writes bytes exactly as given and collects what
// comes back, so header order, pipelining and framing can be checked byte for byte.
#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <chrono>
#include <functional>

namespace quillon::backend::test {

class RawHttpClient {
public:
    RawHttpClient();

    bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    // Waits until `done` holds for everything received so far; false on the test's limit.
    bool waitFor(const std::function<bool(const QByteArray&)>& done);
    // Waits until the server has closed the connection.
    bool waitClosed();
    // Count of complete responses received, by their status lines.
    int responsesReceived() const;

    const QByteArray& received() const { return _received; }
    int reads() const { return _reads; }
    QTcpSocket& socket() { return _socket; }
    bool closedByServer() const { return _closed; }
    QAbstractSocket::SocketError lastError() const { return _error; }

private:
    QTcpSocket _socket;
    QByteArray _received;
    int _reads = 0;
    bool _closed = false;
    QAbstractSocket::SocketError _error = QAbstractSocket::UnknownSocketError;
};

}  // namespace quillon::backend::test
