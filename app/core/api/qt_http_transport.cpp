/*
 * Carries out the transport's operations with Qt's network classes. A session is a
 * QNetworkAccessManager and a reply a QNetworkReply, passed around as QObject and QIODevice and
 * cast back on entry. A caller makes a session, sends through it, watches the reply for changes,
 * and then asks for status, headers and failure. Those questions keep no state here: each reads
 * the reply as it is at that moment.
 */
#include "app/core/api/qt_http_transport.h"

#include "app/core/api/qt_web_socket_link.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quillon {

namespace {

// Every reply handed out is a QNetworkReply, and every session a QNetworkAccessManager.
QNetworkReply& replyOf(QIODevice* reply) { return *static_cast<QNetworkReply*>(reply); }

// The cast is unchecked, so only an object from newSession() may be passed as the session.
QNetworkAccessManager& managerOf(QObject* session) {
    return *static_cast<QNetworkAccessManager*>(session);
}

QNetworkRequest buildRequest(const QUrl& url, const HttpTransport::Headers& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        // Setting a name twice replaces the first value, so of duplicate names in `headers` the
        // last one is sent.
        request.setRawHeader(name, value);
    }
    return request;
}

}  // namespace

// The session has no parent, so whoever receives it must delete it.
QObject* QtHttpTransport::newSession() { return new QNetworkAccessManager(); }

QIODevice* QtHttpTransport::send(QObject* session, const QUrl& url, const Headers& headers,
                                 const QByteArray& method, const std::optional<QByteArray>& body) {
    QNetworkAccessManager& network = managerOf(session);
    const QNetworkRequest request = buildRequest(url, headers);
    // Methods are compared as exact bytes, and a body given with GET or DELETE is dropped.
    if (method == "GET") return network.get(request);
    if (method == "DELETE") return network.deleteResource(request);
    // For the remaining methods a missing body is sent as an empty one.
    const QByteArray data = body.value_or(QByteArray());
    if (method == "POST") return network.post(request, data);
    if (method == "PUT") return network.put(request, data);
    // Takes every other verb, such as PATCH, which has no call of its own here.
    return network.sendCustomRequest(request, method, data);
}

QIODevice* QtHttpTransport::postForm(QObject* session, const QUrl& url, const Headers& headers,
                                     std::vector<FormPart> parts, QObject* partsOwner) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (FormPart& source : parts) {
        QHttpPart part;
        for (const auto& [name, value] : source.headers) part.setRawHeader(name, value);
        if (source.device) {
            part.setBodyDevice(source.device);  // read while the request goes out, never as a whole
        } else {
            part.setBody(source.body);
        }
        form->append(part);
    }
    // Builds an ownership chain: the parts' owner belongs to the form, and the form below to the
    // reply, so deleting the reply frees them all. With a null partsOwner the caller must keep the
    // devices alive until the request has finished.
    if (partsOwner) partsOwner->setParent(form);
    QNetworkReply* reply = managerOf(session).post(buildRequest(url, headers), form);
    form->setParent(reply);  // the body must live as long as the reply reads it
    return reply;
}

std::vector<QIODevice*> QtHttpTransport::repliesOf(QObject* session) {
    std::vector<QIODevice*> out;
    // Qt makes each reply a child of its manager, so this lists the replies not yet deleted,
    // finished ones included. The result is a snapshot.
    for (QNetworkReply* reply : session->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        out.push_back(reply);
    }
    return out;
}

std::vector<QMetaObject::Connection> QtHttpTransport::watch(QIODevice* device, QObject* context,
                                                            std::function<void()> changed) {
    QNetworkReply* reply = &replyOf(device);
    // Headers, body data and the end all call `changed`, which therefore has to look at the reply
    // to learn what happened. Each connection holds its own copy of the function and ends when
    // `context` is destroyed.
    return {QObject::connect(reply, &QNetworkReply::metaDataChanged, context, changed),
            QObject::connect(reply, &QIODevice::readyRead, context, changed),
            QObject::connect(reply, &QNetworkReply::finished, context, changed)};
}

bool QtHttpTransport::isFinished(QIODevice* reply) { return replyOf(reply).isFinished(); }

bool QtHttpTransport::hasStatus(QIODevice* reply) {
    return replyOf(reply).attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

int QtHttpTransport::status(QIODevice* reply) {
    // Gives 0 while there is no status, for example before the headers arrive; hasStatus() tells
    // the two states apart.
    return replyOf(reply).attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Qt also reports error statuses as errors (404 as ContentNotFoundError, and so on); those are
// answers, and the status decides.
HttpTransport::Failure QtHttpTransport::failure(QIODevice* device) {
    const QNetworkReply& reply = replyOf(device);
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError) return Failure::none;
    // Without a status no answer arrived, so whatever the error is, the request failed on the way.
    if (!hasStatus(device)) return Failure::lostOnTheWay;
    // The default branch relies on the numeric order of Qt's error codes; the cases named first
    // are those the order would sort wrongly. A connection closed after a 200 is code 2, below
    // ContentAccessDenied (201), and counts as lost; a 404 is code 203 and counts as an answer. A
    // 407 is code 105 and would count as lost without its case.
    switch (error) {
    case QNetworkReply::ProxyAuthenticationRequiredError:  // a 407 answer
        return Failure::none;
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:  // a body cut short or garbled
        return Failure::lostOnTheWay;
    default:
        // The network and proxy layers come before the content errors.
        return error < QNetworkReply::ContentAccessDenied ? Failure::lostOnTheWay : Failure::none;
    }
}

QByteArray QtHttpTransport::header(QIODevice* reply, const QByteArray& name) {
    return replyOf(reply).rawHeader(name);
}

void QtHttpTransport::setReadBufferSize(QIODevice* reply, qint64 bytes) {
    // Zero means no limit. With a limit, Qt stops reading from the network once the buffer is
    // full, so the caller must keep reading for the reply to go on.
    replyOf(reply).setReadBufferSize(bytes);
}

// Aborting also emits finished(), so a watch callback can run before this call returns.
void QtHttpTransport::abort(QIODevice* reply) { replyOf(reply).abort(); }

std::unique_ptr<WebSocketLink> QtHttpTransport::newWebSocket() {
    return std::make_unique<QtWebSocketLink>();
}

}  // namespace quillon

// Exported only from the library of its own; linked in, it is one function among the others.
#if defined(QUILLON_NETWORK_MODULE)
#define QUILLON_NETWORK_ENTRY Q_DECL_EXPORT
#else
#define QUILLON_NETWORK_ENTRY
#endif

extern "C" QUILLON_NETWORK_ENTRY quillon::HttpTransport* quillon_network_transport() {
    // Built on the first call and shared by all later ones; callers must not delete it. When this
    // code sits in a library of its own, the pointer is valid only while that library stays
    // loaded.
    static quillon::QtHttpTransport transport;
    return &transport;
}
