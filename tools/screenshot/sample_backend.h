// The small backend of the samples that show a view with results: a loopback socket that answers
// every request with one canned JSON reply (or never, for a view kept busy), the provider
// container pointed at it, and a wait for the view to settle. A sample's reply holds every member
// its requests read, so one reply serves an import and the run after it.
//
// UI thread only; each object lives with the panel (or view) it is given as parent.
#pragma once

#include "app/core/kit/provider_container.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

class QTcpSocket;

namespace quillon::screenshot {

// The loopback ports samples listen on, or show as closed, when they are free: the settings and
// diagnostics views print the backend's address, and a port of the system's choosing would make
// those pictures differ from run to run. Taken ports fall back to one the system picks.
inline constexpr quint16 kSampleBackendPort = 47831;
inline constexpr quint16 kSampleClosedPort = 47832;

// Answers each request with `reply` once its whole body (by its Content-Length) has arrived, or
// never when `reply` is empty; several requests on one connection are answered in turn.
class SampleBackend : public QTcpServer {
public:
    SampleBackend(QByteArray reply, QObject* parent);
    ~SampleBackend() override;

    std::string baseUrl() const;

private:
    void answer(QTcpSocket* socket);

    QByteArray _reply;
    std::map<QTcpSocket*, QByteArray> _buffer;
};

// The sample's provider container: the backend at `baseUrl` and an install key kept in a
// temporary folder of its own. Give it to the view once the view is built (setParent(view)) so
// the container goes after the view's own children.
class SampleServices : public QObject {
public:
    SampleServices(const std::string& baseUrl, QObject* parent);

    QTemporaryDir folder;
    ProviderContainer container;
};

// How long a sample waits for its loopback replies before it is drawn as it stands.
inline constexpr int kSampleWaitMs = 5000;

// Turns the event loop while `condition` holds, for at most kSampleWaitMs.
void waitWhile(const std::function<bool()>& condition);

}  // namespace quillon::screenshot
