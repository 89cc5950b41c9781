// RequestLog: every request the stand-in backend served (control requests excepted), in order.
//
// Tests read it to check what the client sent: method, path, query, headers in order, body.
// Each entry also follows its exchange to the end, so a test can see whether the reply was
// written completely or the client closed the connection first (a cancelled request). Ids keep
// growing across clear(), so a late close never lands on a newer entry. Owned by
// StandInBackend; used on the backend's one thread.
#pragma once

#include "tools/backend/json_text.h"
#include "tools/backend/request.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace quillon::backend {

// How the reply to a logged request ended, as far as the backend could tell.
enum class ExchangeEnd {
    open,          // the reply is still being written, delayed or stalled
    completed,     // the whole reply was handed to the socket
    clientClosed,  // the client closed the connection before the reply was complete
    reset,         // the backend reset the connection, as scripted
};

// One entry of the log: the request as received and what became of its reply.
struct LoggedRequest {
    quint64 id = 0;
    Request request;
    qint64 receivedAtMs = 0;  // since the backend started
    quint64 scriptId = 0;     // the rule that shaped the reply, 0 for none
    int status = 0;           // of the reply, once chosen
    ExchangeEnd end = ExchangeEnd::open;

    Json toJson() const;
};

class RequestLog {
public:
    quint64 append(Request request, qint64 receivedAtMs);
    LoggedRequest* find(quint64 id);
    const LoggedRequest* find(quint64 id) const;
    const std::vector<LoggedRequest>& entries() const { return _entries; }
    std::size_t size() const { return _entries.size(); }
    // Entries whose path is `path`, in order.
    std::vector<LoggedRequest> withPath(const QString& path) const;
    void clear();

    Json toJson() const;

private:
    std::vector<LoggedRequest> _entries;
    quint64 _nextId = 1;
};

const char* exchangeEndName(ExchangeEnd end);

}  // namespace quillon::backend
