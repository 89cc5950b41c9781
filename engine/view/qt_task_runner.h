// A TaskRunner that runs posted tasks on the Qt event loop of the thread that owns a QObject:
// the application's messenger delivers channel messages through it on the UI thread.
//
// Owned by whoever owns the messenger that uses it; constructed and destroyed on the context
// object's thread. post() may be called from any thread. Tasks still queued when the runner or
// the context object is destroyed are dropped, never run; a task that throws is reported and
// does not unwind through the event loop.
#pragma once

#include "engine/core/messenger.h"

#include <functional>
#include <memory>

class QObject;

namespace quillon::engine {

class QtTaskRunner : public TaskRunner {
public:
    explicit QtTaskRunner(QObject* context);
    ~QtTaskRunner() override;
    QtTaskRunner(const QtTaskRunner&) = delete;
    QtTaskRunner& operator=(const QtTaskRunner&) = delete;

    void post(std::function<void()> task) override;

private:
    struct Shared;
    std::shared_ptr<Shared> _shared;
};

}  // namespace quillon::engine
