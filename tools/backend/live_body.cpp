#include "tools/backend/live_body.h"

#include "tools/backend/response.h"

namespace quillon::backend {

std::shared_ptr<LiveBody> LiveBody::create() {
    return std::shared_ptr<LiveBody>(new LiveBody());
}

void LiveBody::write(const QByteArray& bytes) {
    // Empty pieces would end a chunked body early, and after finish or the client's leaving
    // nobody reads them.
    if (bytes.isEmpty() || _finished || _clientGone) return;
    _pending.push_back(bytes);
    notify();
}

void LiveBody::writeEvent(const Json& event) {
    write(Response::sseEventBytes(event));
}

void LiveBody::finish() {
    if (_finished) return;
    _finished = true;
    notify();
}

void LiveBody::onClientGone(std::function<void()> callback) {
    _onClientGone = std::move(callback);
    if (_clientGone && _onClientGone) _onClientGone();
}

void LiveBody::setListener(std::function<void()> listener) {
    _listener = std::move(listener);
}

std::deque<QByteArray> LiveBody::takePending() {
    return std::exchange(_pending, {});
}

void LiveBody::markClientGone() {
    if (_clientGone) return;
    _clientGone = true;
    _pending.clear();
    _listener = nullptr;
    // Moved out first: the callback may drop the route's last reference to this body.
    auto callback = std::move(_onClientGone);
    if (callback) callback();
}

void LiveBody::notify() {
    // A copy, since the listener may replace itself while it runs.
    if (auto listener = _listener) listener();
}

}  // namespace quillon::backend
