// HttpTransport: the few steps the backend client takes from Qt Network, behind one interface.
//
// Qt Network, and what it brings with it (Kerberos, proxy discovery), took a tenth of the
// application's start before its first window, for calls that come later. So on Linux the
// implementation (QtHttpTransport) lives in a library of its own beside the application library
// and is opened on the first call (network_on_demand.cpp); elsewhere, and in the tests, it is
// linked in. Either way the rest of the application sees Qt Core types only: a reply is the
// QIODevice it is read from, a session the QObject that owns its replies. Nothing here may
// refer to a Qt Network symbol, or the application library would need that library at load
// again; every function of this header is therefore inline or pure virtual.
//
// Owner: none; the transport is one process-wide object that is never destroyed. A session is
// owned by its creator (deleted with deleteLater), a reply by its session until it is freed.
// UI thread only.
#pragma once

#include "app/core/api/web_socket_link.h"

#include <QByteArray>
#include <QIODevice>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillon {

// What a call says when there is no transport (its library is missing or broken).
inline constexpr const char* kNoNetworkLibraryMessage = "The network library could not be loaded.";

class HttpTransport {
public:
    using Header = std::pair<QByteArray, QByteArray>;
    using Headers = std::vector<Header>;

    // One part of a multipart/form-data body: its headers, then either bytes or a device that is
    // read as the request goes out.
    struct FormPart {
        Headers headers;
        QByteArray body;
        QIODevice* device = nullptr;
    };

    // How a reply ended, in the terms the client decides on.
    enum class Failure {
        none,        // no error, or an error status that is the backend's answer
        lostOnTheWay  // refused, reset, cut short, garbled: no usable answer arrived
    };

    virtual ~HttpTransport() = default;

    // A new owner for requests, with its own connections.
    virtual QObject* newSession() = 0;
    // Issues `method` with `headers` (sent in this order) and `body` (none for GET and DELETE).
    virtual QIODevice* send(QObject* session, const QUrl& url, const Headers& headers,
                            const QByteArray& method, const std::optional<QByteArray>& body) = 0;
    // A POST of a multipart/form-data body. `partsOwner` (the owner of the parts' devices) is
    // taken over and lives as long as the reply reads from it.
    virtual QIODevice* postForm(QObject* session, const QUrl& url, const Headers& headers,
                                std::vector<FormPart> parts, QObject* partsOwner) = 0;
    // Every reply of `session` that has not been freed.
    virtual std::vector<QIODevice*> repliesOf(QObject* session) = 0;

    // Calls `changed` on each step of `reply`: head, body bytes, end. The connections are the
    // caller's to drop.
    virtual std::vector<QMetaObject::Connection> watch(QIODevice* reply, QObject* context,
                                                       std::function<void()> changed) = 0;
    virtual bool isFinished(QIODevice* reply) = 0;
    // Whether the status line has arrived, and the status it gave (0 before).
    virtual bool hasStatus(QIODevice* reply) = 0;
    virtual int status(QIODevice* reply) = 0;
    virtual Failure failure(QIODevice* reply) = 0;
    virtual QByteArray header(QIODevice* reply, const QByteArray& name) = 0;
    virtual void setReadBufferSize(QIODevice* reply, qint64 bytes) = 0;
    virtual void abort(QIODevice* reply) = 0;

    virtual std::unique_ptr<WebSocketLink> newWebSocket() = 0;
};

}  // namespace quillon

// The one entry of the transport's implementation, found by name when it is opened on demand:
// the process's transport, or null when it cannot be had (its library is missing or broken).
extern "C" quillon::HttpTransport* quillon_network_transport();

namespace quillon {

// Callers without a transport fail as an unreachable backend.
inline HttpTransport* httpTransport() { return quillon_network_transport(); }

}  // namespace quillon
