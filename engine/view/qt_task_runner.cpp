#include "engine/view/qt_task_runner.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <exception>
#include <mutex>
#include <utility>

namespace quillon::engine {

// Tasks are posted to a private child of the context object rather than to the context itself:
// the runner controls that child's life, and the mutex keeps it alive while another thread posts
// to it. A null receiver means closed: the runner or the context is gone.
struct QtTaskRunner::Shared {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

QtTaskRunner::QtTaskRunner(QObject* context) : _shared(std::make_shared<Shared>()) {
    Q_ASSERT(context);
    auto* receiver = new QObject(context);
    _shared->receiver = receiver;
    // Runs on the context's thread as the context deletes its children; from then on posts are
    // dropped, and Qt discards the events still queued for the receiver.
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr<Shared>(_shared)] {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->receiver = nullptr;
        }
    });
}

QtTaskRunner::~QtTaskRunner() {
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(_shared->mutex);
        receiver = std::exchange(_shared->receiver, nullptr);
    }
    if (!receiver) {
        return;
    }
    if (receiver->thread() == QThread::currentThread()) {
        delete receiver;  // its queued tasks go with it
    } else {
        receiver->deleteLater();  // queued tasks still run first, and find the runner closed
    }
}

void QtTaskRunner::post(std::function<void()> task) {
    std::weak_ptr<Shared> weak = _shared;
    std::lock_guard lock(_shared->mutex);
    if (!_shared->receiver) {
        return;
    }
    QMetaObject::invokeMethod(
        _shared->receiver,
        [weak, task = std::move(task)] {
            auto shared = weak.lock();
            if (!shared) {
                return;
            }
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->receiver) {
                    return;
                }
            }
            try {
                task();
            } catch (const std::exception& error) {
                qCritical("quillon engine: a posted task threw: %s", error.what());
            } catch (...) {
                qCritical("quillon engine: a posted task threw a non-standard exception");
            }
        },
        Qt::QueuedConnection);
}

}  // namespace quillon::engine
