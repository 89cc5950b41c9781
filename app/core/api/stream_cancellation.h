// StreamCancellation: lets the reader of a tool-run stream stop it while it waits.
//
// A reader parked on the next event of a stalled stream cannot stop reading by itself, so the
// code that cancels the run (the shell's Cancel) calls cancel(): the stream's reply is aborted
// and the pending read ends as the end of the stream, without an error. The abort runs on the
// next turn of the event loop, never inside cancel(), so the reader's code never re-enters the
// canceller. Cancelling before the first read means no request is made at all.
//
// A cheap handle: copies share one state. The caller keeps one copy, the stream the other.
// UI thread only.
#pragma once

#include <QIODevice>
#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace quillon {

// The failure of a whole-result call (executeApp) that was cancelled; its caller has let go.
inline constexpr const char* kRunCancelledMessage = "The run was cancelled.";

class StreamCancellation {
public:
    StreamCancellation() : _state(std::make_shared<State>()) {}

    void cancel() {
        if (_state->cancelled) return;
        _state->cancelled = true;
        if (QIODevice* reply = _state->reply) {
            // By name: the reply's class is Qt Network's, which this header must not refer to
            // (http_transport.h); abort() is one of its slots.
            QMetaObject::invokeMethod(reply, "abort", Qt::QueuedConnection);
        }
    }
    bool isCancelled() const { return _state->cancelled; }

    // The stream's side: the reply that cancel() aborts.
    void attach(QIODevice* reply) { _state->reply = reply; }

private:
    struct State {
        bool cancelled = false;
        QPointer<QIODevice> reply;
    };
    std::shared_ptr<State> _state;
};

}  // namespace quillon
