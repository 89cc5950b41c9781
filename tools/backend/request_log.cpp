/*
 * Stores entries in a vector in arrival order and hands out ids as the lasting way to reach them.
 * A caller keeps the id from append and looks the entry up again to record its status or end.
 * Other reads copy entries or turn the list into JSON.
 */
#include "tools/backend/request_log.h"

#include <algorithm>

namespace quillon::backend {

const char* exchangeEndName(ExchangeEnd end) {
    switch (end) {
    case ExchangeEnd::open: return "open";
    case ExchangeEnd::completed: return "completed";
    case ExchangeEnd::clientClosed: return "client_closed";
    case ExchangeEnd::reset: return "reset";
    }
    return "open";
}

Json LoggedRequest::toJson() const {
    Json out;
    out["id"] = id;
    // items() only refers to the object, so it needs a name that outlives the loop.
    const Json fields = request.toJson();
    for (const auto& [key, value] : fields.items()) out[key] = value;
    out["received_at_ms"] = receivedAtMs;
    out["script_id"] = scriptId;
    out["status"] = status;
    out["end"] = exchangeEndName(end);
    return out;
}

quint64 RequestLog::append(Request request, qint64 receivedAtMs) {
    const quint64 id = _nextId++;
    LoggedRequest entry;
    entry.id = id;
    entry.request = std::move(request);
    entry.receivedAtMs = receivedAtMs;
    _entries.push_back(std::move(entry));
    return id;
}

// A linear search; null once clear() has removed the entry. The pointer holds only until the next
// append or clear, since growth can move the vector's storage.
LoggedRequest* RequestLog::find(quint64 id) {
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [id](const LoggedRequest& e) { return e.id == id; });
    return it == _entries.end() ? nullptr : &*it;
}

const LoggedRequest* RequestLog::find(quint64 id) const {
    return const_cast<RequestLog*>(this)->find(id);
}

std::vector<LoggedRequest> RequestLog::withPath(const QString& path) const {
    std::vector<LoggedRequest> out;
    std::copy_if(_entries.begin(), _entries.end(), std::back_inserter(out),
                 [&](const LoggedRequest& e) { return e.request.path == path; });
    return out;
}

void RequestLog::clear() {
    _entries.clear();
}

Json RequestLog::toJson() const {
    // Starts as an array so that an empty log gives [] and not null.
    Json requests = Json::array();
    for (const auto& entry : _entries) requests.push_back(entry.toJson());
    Json out;
    out["requests"] = std::move(requests);
    return out;
}

}  // namespace quillon::backend
