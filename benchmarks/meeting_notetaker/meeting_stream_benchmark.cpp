// A recording fed by the meeting stream at five transcript frames a second (four interim guesses,
// then the final line), played faster than real time by a small backend on a thread of its own,
// so the UI thread does only what the application does: read the socket, take the frames and
// publish the state. The backend runs at most two seconds of frames ahead of what the recorder
// has taken.
//
// BM_MeetingStream/<seconds>:
// - peak_growth_MiB: the growth of resident memory from the start of the stream to its end
//   (VmHWM after resetting it, less VmRSS before). Goal: bounded by the transcript, a few MiB
//   for an hour (3600 lines), not by the frames.
// - ui_ms_per_frame: UI-thread CPU time per frame over the whole run, and
//   last_ui_ms_per_frame over the last 100 seconds (lines 4900 to 5000 for the 5000-second run).
//   Goal: under 2 ms with 5000 lines.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"
#include "benchmarks/support/process_status.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace quillon;

// Must equal the frames sendSecond sends, four guesses and one final line: the per-frame counters
// divide by it.
constexpr int kFramesPerSecond = 5;
constexpr int kSecondsAhead = 2;
constexpr int kLastWindowSeconds = 100;
constexpr double kMiB = 1024.0 * 1024.0;

using bench::resetPeak;
using bench::processStatusBytes;

// CPU time of the calling thread alone, so the backend's work on its own thread stays out of the
// UI figures, as does time spent asleep.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Tests `done` before the limit and only between rounds of events, so a condition already met
// returns true without handling an event, and a slow handler can overrun `limitMs`.
bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The backend side: the meeting's creation and list over plain HTTP, and the meeting stream.
// Lives on its own thread; `taken` is written by the UI thread.
class HourBackend : public QObject {
public:
    explicit HourBackend(int seconds) : _seconds(seconds) {}

    // Final lines seen by the recorder's listener. Atomic because sendAhead reads it on the
    // backend's thread while the UI thread stores it.
    std::atomic<int> taken{0};

    // Has to run on the backend's thread, after moveToThread, because the servers made here are
    // its children and belong to the thread that creates them. Only the TCP server listens, on a
    // free port the system picks; the WebSocket server is handed its sockets by onRequest.
    quint16 start() {
        _tcp = new QTcpServer(this);
        _ws = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        QObject::connect(_tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _tcp->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QObject::connect(_ws, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = _ws->nextPendingConnection()) onStream(socket);
        });
        if (!_tcp->listen(QHostAddress::LocalHost)) throw std::runtime_error("no loopback port");
        return _tcp->serverPort();
    }

private:
    void onRequest(QTcpSocket* socket) {
        // Peeks so that an incomplete request stays buffered for the next readyRead, and so that
        // the WebSocket server still finds the whole handshake to read.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray requestLine = head.left(head.indexOf("\r\n"));
        if (requestLine.contains("/stream ")) {
            // From here the socket carries WebSocket traffic, which onRequest must no longer look
            // at.
            QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            _ws->handleConnection(socket);
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : head.left(end).split('\n')) {
            // Header names are matched in any case, and 15 is the length of "content-length:".
            // Without that header the body counts as empty.
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        // Waits for the whole body. With the blank line found at 200 and a length of 50, nothing
        // is read until 254 bytes are there, the 4 being the blank line's own bytes.
        if (socket->bytesAvailable() < end + 4 + length) return;
        socket->read(end + 4 + length);
        // Every other request, whatever its path, is answered with an empty list.
        const bool create = requestLine.startsWith("POST /api/v1/meetings ");
        const QByteArray body = create ? QByteArray(R"({"id":"m-hour","title":"Hour","status":"draft"})")
                                       : QByteArray("[]");
        socket->write(QByteArray("HTTP/1.1 ") + (create ? "201 Created" : "200 OK") +
                      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    void onStream(QWebSocket* socket) {
        _stream = socket;
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->sendTextMessage(QStringLiteral(R"({"type":"status","status":"recording"})"));
        // The timer is a child of the socket, so it goes when the socket does and cannot fire
        // sendAhead on a deleted stream.
        _pace = new QTimer(socket);
        _pace->setInterval(1);
        QObject::connect(_pace, &QTimer::timeout, socket, [this] { sendAhead(); });
        _pace->start();
    }

    // Called on every tick. With nothing taken it sends seconds 0 and 1 and then holds back; once
    // `taken` is 1 it sends second 2. The timer stops when the last second is out.
    void sendAhead() {
        while (_sent < _seconds && _sent - taken.load() < kSecondsAhead) sendSecond(_sent++);
        if (_sent >= _seconds) _pace->stop();
    }

    void sendSecond(int n) {
        static const char* const guesses[] = {"We", "We should", "We should check", "We should check the budget"};
        // The shared end of each frame, from the comma after the text to the closing brace. Second
        // 2 gives start_ms 2000 and end_ms 2900.
        const QString common = QStringLiteral(R"(,"speaker":"Speaker 1","start_ms":%1,"end_ms":%2})")
                                   .arg(qint64(n) * 1000)
                                   .arg(qint64(n) * 1000 + 900);
        for (const char* guess : guesses) {
            _stream->sendTextMessage(QStringLiteral(R"({"type":"transcript","interim":true,"text":")") +
                                     QLatin1String(guess) + u'"' + common);
        }
        // Numbered from 1, so second 0 becomes seg-1. The one arg call fills both places, which
        // makes every final line's id and text distinct.
        _stream->sendTextMessage(QStringLiteral(R"({"type":"transcript","interim":false,"segment_id":"seg-%1",)"
                                                R"("text":"We should check the budget before line %1 of the pilot is run.")")
                                     .arg(n + 1) +
                                 common);
    }

    int _seconds;
    int _sent = 0;
    QTcpServer* _tcp = nullptr;
    QWebSocketServer* _ws = nullptr;
    QWebSocket* _stream = nullptr;
    QTimer* _pace = nullptr;
};

void BM_MeetingStream(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    double growth = 0;
    double perFrame = 0;
    double lastPerFrame = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        QThread thread;
        // Created without a parent, since an object with one cannot be moved to another thread.
        auto* backend = new HourBackend(seconds);
        backend->moveToThread(&thread);
        thread.start();
        quint16 port = 0;
        // Blocks until start has returned, so `port` is set before the configuration below uses
        // it.
        QMetaObject::invokeMethod(backend, [&] { port = backend->start(); }, Qt::BlockingQueuedConnection);

        auto container = std::make_unique<ProviderContainer>();
        // The overrides come before the recorder is read, so that it is built on this backend's
        // address and on preferences kept in the temporary folder.
        container->overrideWithValue(
            appConfigProvider,
            std::make_shared<AppConfig>("http://127.0.0.1:" + std::to_string(port), "quillon-bench"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        MeetingRecorder& recorder = container->read(meetingRecorderProvider);
        bool started = false;
        // The recorder and the flag are parameters, not captures: the lambda object is gone after
        // this statement, while the coroutine may still be suspended and would lose its captures.
        runDetached([](MeetingRecorder& r, bool& done) -> QCoro::Task<> {
            co_await r.startRecording({.title = QStringLiteral("Hour"), .consent = true});
            done = true;
        }(recorder, started));
        // Both are checked because startRecording can finish without a recording running.
        if (!runUntil([&] { return started; }, 30000) || !recorder.state().recording) {
            throw std::runtime_error("the recording did not start: " + recorder.state().message.toStdString());
        }

        int finals = 0;
        std::optional<ListenerHandle> listening = recorder.listen([&](const MeetingRecorderState& s) {
            const auto count = static_cast<int>(s.lines.size());
            // A trailing interim line is still a guess and is left out: 11 lines with the last one
            // interim give 10 finals.
            finals = count > 0 && s.lines.back().interim ? count - 1 : count;
            // Storing the count is what lets the backend send further seconds.
            backend->taken.store(finals);
        });
        resetPeak();
        const double before = processStatusBytes("VmRSS");
        const double cpuStart = threadCpuMs();
        double cpuWindow = cpuStart;
        const int windowFrom = std::max(0, seconds - kLastWindowSeconds);
        const bool ended = runUntil(
            [&] {
                // Moves the window's start along until `windowFrom` lines are final. For 5000
                // seconds that is 4900, so the last window covers 100 seconds, or 500 frames.
                if (finals < windowFrom) cpuWindow = threadCpuMs();
                return finals >= seconds;
            },
            600000);
        // Taken before the memory is read, so that reading it does not count as UI work.
        const double cpuEnd = threadCpuMs();
        growth = std::max(growth, processStatusBytes("VmHWM") - before);
        if (!ended) throw std::runtime_error("the stream did not end");
        perFrame = (cpuEnd - cpuStart) / (seconds * kFramesPerSecond);
        lastPerFrame = (cpuEnd - cpuWindow) / ((seconds - windowFrom) * kFramesPerSecond);

        // The listener goes first, since it hangs on the recorder and writes to the backend; both
        // must still exist when it is released.
        listening.reset();
        container.reset();
        // Deleted on its own thread, where its sockets and timer live, and before quit, while that
        // thread's event loop can still run the call.
        QMetaObject::invokeMethod(backend, [backend] { delete backend; }, Qt::BlockingQueuedConnection);
        thread.quit();
        // A QThread must not be destroyed while it is running, so the thread has to end before the
        // iteration does.
        thread.wait();
    }
    state.counters["peak_growth_MiB"] = growth / kMiB;
    state.counters["ui_ms_per_frame"] = perFrame;
    state.counters["last_ui_ms_per_frame"] = lastPerFrame;
    state.counters["lines"] = static_cast<double>(seconds);
}

BENCHMARK(BM_MeetingStream)->Arg(3600)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
