// A tool-run stream whose body is one line that never ends: a server on loopback sends the reply
// head and then up to 1 GiB of "x" without a line end, as fast as the client takes it. The client
// must fail the run with a short format error once the line passes its bound and abort the
// connection, so what it holds stays far below the body (counter peak_growth_MiB: VmHWM after
// resetting it, less the resident size before; goal under 16 MiB). bytes_sent_MiB shows how much
// of the body went out before the client hung up; error_is_short is 1 when the failure's text
// is the user's "could not be read" sentence.
//
// The server runs in this process but generates its bytes piece by piece, so it holds only the
// socket's write buffer.
#include "app/core/api/api_client.h"
#include "app/core/api/reply_text.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/preferences/preference_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroAsyncGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace quillon;

constexpr qint64 kBodyBytes = 1024LL * 1024 * 1024;
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kWriteAheadBytes = 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024.0;
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Answers every connection with an event-stream head and an endless line, close-delimited.
class EndlessLineServer : public QObject {
public:
    EndlessLineServer() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) serve(socket);
        });
        if (!_server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen");
    }
    quint16 port() const { return _server.serverPort(); }
    qint64 sent = 0;

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        auto headRead = std::make_shared<bool>(false);
        const auto pump = [this, socket] {
            const QByteArray piece(kPieceBytes, 'x');
            while (sent < kBodyBytes && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < kWriteAheadBytes) {
                sent += socket->write(piece);
            }
            if (sent >= kBodyBytes) socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, headRead, pump] {
            socket->readAll();
            if (*headRead) return;
            *headRead = true;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n"
                          "data: {\"event\":\"delta\",\"text\":\"");
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer _server;
};

QCoro::Task<std::string> readToTheEnd(QCoro::AsyncGenerator<Json> stream) {
    try {
        QCORO_FOREACH(const Json& event, stream) { benchmark::DoNotOptimize(event); }
    } catch (const std::exception& e) {
        co_return std::string(e.what());
    }
    co_return std::string();
}

void BM_StreamWithAnEndlessLine(benchmark::State& state) {
    QTemporaryDir folder;
    EndlessLineServer server;
    auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
    ApiClient client(AppConfig("http://127.0.0.1:" + std::to_string(server.port()), "quillon-benchmark"),
                     std::make_shared<InstallKeyStore>(prefs));
    double peakGrowth = 0;
    bool shortError = true;
    for (auto _ : state) {
        server.sent = 0;
        resetPeak();
        const double before = statusBytes("VmRSS");
        std::string error;
        bool done = false;
        // Built apart: GCC 12 mishandles a braced list inside a co_await expression. The value is
        // constructed, not assigned: at -O3 GCC 12 takes assigning a literal to the new string for
        // an overlapping copy (a false -Wrestrict).
        ToolInputs inputs;
        inputs.emplace("text", std::string(1, 'x'));
        auto run = [&]() -> QCoro::Task<> {
            auto reading = readToTheEnd(client.executeAppStream("summarize", inputs));
            error = co_await std::move(reading);
            done = true;
        };
        auto running = run();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        peakGrowth = std::max(peakGrowth, statusBytes("VmHWM") - before);
        shortError = shortError && error == kUnreadableReplyMessage;
    }
    state.counters["peak_growth_MiB"] = peakGrowth / kMiB;
    state.counters["bytes_sent_MiB"] = static_cast<double>(server.sent) / kMiB;
    state.counters["error_is_short"] = shortError ? 1 : 0;
}
BENCHMARK(BM_StreamWithAnEndlessLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
