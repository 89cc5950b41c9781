// HttpHeaders: the header lines of one request or response, in the order they were sent.
//
// Names compare without regard to case, as HTTP wants; values are kept byte for byte. Owned by
// the Request or Response that holds it; used on the backend's one thread.
#pragma once

#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace quillon::backend {

class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Appends a line, even when the name is there already (repeated headers stay separate).
    void add(const QByteArray& name, const QByteArray& value);
    // Replaces every line of that name with one line at the place of the first.
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);

    bool contains(const QByteArray& name) const;
    // The first line of that name, or `fallback`.
    QByteArray value(const QByteArray& name, const QByteArray& fallback = {}) const;
    QList<QByteArray> values(const QByteArray& name) const;

    const std::vector<Entry>& entries() const { return _entries; }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }

    // [[name, value], ...] in order: an object would lose the order and repeated names.
    nlohmann::ordered_json toJson() const;

private:
    std::vector<Entry> _entries;
};

}  // namespace quillon::backend
