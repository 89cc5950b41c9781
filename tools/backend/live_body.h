// LiveBody: a response body that its route writes piece by piece after the head has gone.
//
// A route that streams for as long as something happens elsewhere (a run that runs until it is
// cancelled) returns a Response holding a LiveBody and keeps its own shared pointer to it; the
// connection writes whatever the route appends, in chunked transfer encoding, and ends the reply
// at finish(). When the client leaves first, clientGone() turns true and the route's
// onClientGone callback runs, so the route can stop producing. Shared by the route and the
// connection; used on the backend's one thread only.
#pragma once

#include "tools/backend/json_text.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <memory>

namespace quillon::backend {

class LiveBody {
public:
    static std::shared_ptr<LiveBody> create();

    void write(const QByteArray& bytes);
    // One server-sent event: "data: <json>\n\n".
    void writeEvent(const Json& event);
    void finish();

    bool isFinished() const { return _finished; }
    bool clientGone() const { return _clientGone; }
    void onClientGone(std::function<void()> callback);

    // The connection's side.
    void setListener(std::function<void()> listener);
    std::deque<QByteArray> takePending();
    void markClientGone();

private:
    LiveBody() = default;
    void notify();

    std::deque<QByteArray> _pending;
    bool _finished = false;
    bool _clientGone = false;
    std::function<void()> _listener;
    std::function<void()> _onClientGone;
};

}  // namespace quillon::backend
