/*
 * Keeps header lines in one vector in sending order and answers lookups by scanning it through
 * sameName, so each of them ignores case. add() can leave several lines with one name; set() and
 * remove() then act on the whole group, while value() stops at the first match.
 */
#include "tools/backend/http_headers.h"

#include <algorithm>

namespace quillon::backend {

namespace {
bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) : _entries(entries) {}

void HttpHeaders::add(const QByteArray& name, const QByteArray& value) {
    _entries.emplace_back(name, value);
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    // Only the value of the first match is assigned, so its spelling stays: setting a to 9 on A:1,
    // B:2, a:3 leaves A:9, B:2.
    auto first = std::find_if(_entries.begin(), _entries.end(),
                              [&](const Entry& e) { return sameName(e.first, name); });
    if (first == _entries.end()) {
        add(name, value);
        return;
    }
    first->second = value;
    auto rest = std::remove_if(first + 1, _entries.end(),
                               [&](const Entry& e) { return sameName(e.first, name); });
    _entries.erase(rest, _entries.end());
}

void HttpHeaders::remove(const QByteArray& name) {
    std::erase_if(_entries, [&](const Entry& e) { return sameName(e.first, name); });
}

bool HttpHeaders::contains(const QByteArray& name) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return sameName(e.first, name); });
}

QByteArray HttpHeaders::value(const QByteArray& name, const QByteArray& fallback) const {
    for (const auto& [n, v] : _entries) {
        // A line that is there with an empty value yields that empty value, not the fallback.
        if (sameName(n, name)) return v;
    }
    return fallback;
}

QList<QByteArray> HttpHeaders::values(const QByteArray& name) const {
    QList<QByteArray> out;
    for (const auto& [n, v] : _entries) {
        if (sameName(n, name)) out.append(v);
    }
    return out;
}

nlohmann::ordered_json HttpHeaders::toJson() const {
    // Starting from an array makes an empty header list [] instead of null.
    auto out = nlohmann::ordered_json::array();
    for (const auto& [n, v] : _entries) {
        out.push_back({n.toStdString(), v.toStdString()});
    }
    return out;
}

}  // namespace quillon::backend
