/*
 * Turns the raw text of a request into decoded values when a handler asks, leaving the fields
 * unchanged. Query lookups split and decode the whole query on each call; body access parses the
 * JSON anew and reports bad input as a RouteError. Serialising skips the decoding and writes path
 * and query as they are stored.
 */
#include "tools/backend/request.h"

#include "tools/backend/route_error.h"

#include <QStringDecoder>
#include <QUrl>

namespace quillon::backend {

namespace {
QString decodeQueryPart(QStringView part) {
    // Forms encode spaces as "+"; QUrl::fromPercentEncoding alone would keep them.
    QByteArray bytes = part.toUtf8();
    // Must run before percent-decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a
    // b+c".
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}
}  // namespace

QString Request::installKey() const {
    return QString::fromUtf8(headers.value("X-Vornik-Install")).trimmed();
}

QString Request::param(const QString& name) const {
    const auto it = params.find(name);
    return it == params.end() ? QString() : it->second;
}

std::vector<std::pair<QString, QString>> Request::queryItems() const {
    std::vector<std::pair<QString, QString>> items;
    if (query.isEmpty()) return items;
    for (const QStringView item : QStringView(query).split(u'&')) {
        if (item.isEmpty()) continue;
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) {
            items.emplace_back(decodeQueryPart(item), QString());
        } else {
            items.emplace_back(decodeQueryPart(item.left(eq)), decodeQueryPart(item.mid(eq + 1)));
        }
    }
    return items;
}

// The first item wins when a key repeats. "?a" yields an empty string, while a missing key yields
// nullopt.
std::optional<QString> Request::queryValue(const QString& key) const {
    for (auto& [k, v] : queryItems()) {
        if (k == key) return v;
    }
    return std::nullopt;
}

QString Request::target() const {
    return query.isEmpty() ? path : path + u'?' + query;
}

Json Request::json() const {
    // With exceptions off, a parse failure comes back as a discarded value; an empty body fails
    // this way too.
    Json value = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (value.is_discarded()) {
        throw RouteError(400, "invalid_json", "The request body is not valid JSON.");
    }
    return value;
}

Json Request::jsonObject() const {
    Json value = json();
    if (!value.is_object()) {
        throw RouteError(400, "invalid_body", "The request body must be a JSON object.");
    }
    return value;
}

Json Request::toJson() const {
    Json out;
    out["method"] = method.toStdString();
    out["path"] = toStd(path);
    out["query"] = toStd(query);
    out["headers"] = headers.toJson();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    out["body"] = toStd(text);
    // Binary bodies (uploads) survive the trip to a test in another process only as base64.
    if (utf8.hasError()) out["body_base64"] = body.toBase64().toStdString();
    return out;
}

}  // namespace quillon::backend
