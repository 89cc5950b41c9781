// UnixSignalQuitter: turns SIGTERM and SIGINT into a clean QCoreApplication::quit.
//
// A signal handler may do almost nothing, so it only writes a byte to a socket pair; a socket
// notifier on the event loop reads it and quits. One per process, created by the program's main
// after the application object; a no-op where there are no Unix signals.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillon::backend {

class UnixSignalQuitter : public QObject {
    Q_OBJECT

public:
    explicit UnixSignalQuitter(QObject* parent = nullptr);
    ~UnixSignalQuitter() override;

private:
    QSocketNotifier* _notifier = nullptr;
};

}  // namespace quillon::backend
