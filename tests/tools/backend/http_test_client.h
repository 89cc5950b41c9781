// Test helpers that make one real HTTP request with QNetworkAccessManager and collect what the
// client saw: status, headers, body, and when the head and the end arrived.
#pragma once

#include "tools/backend/json_text.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace quillon::backend::test {

using namespace std::chrono_literals;

// Every request in these tests ends well within this; it only keeps a broken test from hanging.
inline constexpr std::chrono::milliseconds kRequestLimit = 5s;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResult {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    RawHeaders headers;
    qint64 headAtMs = -1;    // when the status line had arrived
    qint64 finishedAtMs = 0;

    QByteArray header(const QByteArray& name) const;
    Json json() const;
};

struct FetchOptions {
    QByteArray method = "GET";
    QByteArray body;
    RawHeaders headers;
    // Called with each piece of body as it arrives; may abort the reply.
    std::function<void(QNetworkReply*, const QByteArray&)> onData;
};

QCoro::Task<HttpResult> fetchTask(QNetworkAccessManager& nam, QUrl url, FetchOptions options);
// Runs fetchTask on the event loop until it ends.
HttpResult fetch(QNetworkAccessManager& nam, const QUrl& url, FetchOptions options = {});
HttpResult postJson(QNetworkAccessManager& nam, const QUrl& url, const Json& body);

}  // namespace quillon::backend::test
