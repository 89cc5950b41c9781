/*
 * Sends one HTTP request and gathers what came back into an HttpResult. fetchTask is the coroutine
 * that does the work: signal handlers collect the body and the arrival time of the head while the
 * reply runs, and the code after the co_await adds the status, headers, error and end time. fetch
 * drives that coroutine to its end for tests that are not coroutines, and postJson prepares the
 * options for a JSON POST and goes through fetch.
 */
#include "tests/tools/backend/http_test_client.h"

#include "tests/support/qt_test_support.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QPointer>

namespace quillon::backend::test {

QByteArray HttpResult::header(const QByteArray& name) const {
    // The first match wins when a header is repeated, and a missing header looks the same as an
    // empty one.
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    }
    return {};
}

Json HttpResult::json() const {
    // The last argument turns exceptions off, so a body that is not JSON gives a discarded value
    // instead of throwing.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QCoro::Task<HttpResult> fetchTask(QNetworkAccessManager& nam, QUrl url, FetchOptions options) {
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(kRequestLimit.count()));
    for (const auto& [name, value] : options.headers) request.setRawHeader(name, value);

    struct State {
        HttpResult result;
        QElapsedTimer clock;
    };
    // The handlers hold their own share of the state, so it stays valid for as long as one of them
    // can still run.
    auto state = std::make_shared<State>();
    state->clock.start();
    QNetworkReply* reply = options.body.isEmpty() && options.method == "GET"
                               ? nam.get(request)
                               : nam.sendCustomRequest(request, options.method, options.body);
    // Becomes null if the reply is destroyed during the wait. The result then keeps only what the
    // handlers stored, with status 0 and no headers.
    QPointer<QNetworkReply> guard(reply);
    HttpResult* result = &state->result;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state] {
        // The signal can come more than once for a reply; -1 means not yet set, so the first time
        // is kept.
        if (state->result.headAtMs < 0) state->result.headAtMs = state->clock.elapsed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, onData = options.onData] {
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty()) return;
        // Stored before the callback runs, so a piece on which the callback aborts is still in the
        // result.
        state->result.body += piece;
        if (onData) onData(reply, piece);
    });

    co_await reply;

    result->finishedAtMs = state->clock.elapsed();
    if (guard) {
        // The handler has already taken what it read, so this adds only bytes left over and
        // repeats none.
        result->body += reply->readAll();
        result->error = reply->error();
        result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& pair : reply->rawHeaderPairs()) result->headers.append(pair);
        reply->deleteLater();
    }
    co_return *result;
}

HttpResult fetch(QNetworkAccessManager& nam, const QUrl& url, FetchOptions options) {
    // The extra second lets a stalled request end by its own transfer timeout, with the error in
    // the result, before this wait gives up.
    return quillon::test::waitFor(fetchTask(nam, url, std::move(options)), kRequestLimit + 1s);
}

HttpResult postJson(QNetworkAccessManager& nam, const QUrl& url, const Json& body) {
    FetchOptions options;
    options.method = "POST";
    options.body = toJsonBytes(body);
    options.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    return fetch(nam, url, std::move(options));
}

}  // namespace quillon::backend::test
