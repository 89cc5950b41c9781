// QtHttpTransport: the HttpTransport over Qt Network's access manager, and the WebSockets of
// Qt WebSockets (QtWebSocketLink).
//
// Built twice: into the application's core, and on Linux on its own as data/app_network.so,
// opened on the first call (network_on_demand.cpp). It may therefore refer to nothing but Qt
// and the interface headers: whatever else it used would be missing when it is opened alone.
//
// Owner: quillon_network_transport(), which makes the one instance. UI thread only.
#pragma once

#include "app/core/api/http_transport.h"

namespace quillon {

class QtHttpTransport final : public HttpTransport {
public:
    QObject* newSession() override;
    QIODevice* send(QObject* session, const QUrl& url, const Headers& headers,
                    const QByteArray& method, const std::optional<QByteArray>& body) override;
    QIODevice* postForm(QObject* session, const QUrl& url, const Headers& headers,
                        std::vector<FormPart> parts, QObject* partsOwner) override;
    std::vector<QIODevice*> repliesOf(QObject* session) override;

    std::vector<QMetaObject::Connection> watch(QIODevice* reply, QObject* context,
                                               std::function<void()> changed) override;
    bool isFinished(QIODevice* reply) override;
    bool hasStatus(QIODevice* reply) override;
    int status(QIODevice* reply) override;
    Failure failure(QIODevice* reply) override;
    QByteArray header(QIODevice* reply, const QByteArray& name) override;
    void setReadBufferSize(QIODevice* reply, qint64 bytes) override;
    void abort(QIODevice* reply) override;

    std::unique_ptr<WebSocketLink> newWebSocket() override;
};

}  // namespace quillon
