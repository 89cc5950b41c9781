// Plain REST replies of tens of megabytes from a server on loopback, and how much the client's
// resident memory grows meanwhile (counter peak_growth_MiB: VmHWM after resetting it, less the
// resident size before; growth_per_body: that growth over the body's size; goal under 2).
//
// - BM_JsonReplyPastItsBound: a 50 MB JSON reply to a resource call. The client refuses it once
//   the head declares more than its bound and aborts, so it holds next to nothing (refused is 1
//   when the failure is the client's "larger than" sentence; bytes_sent_MiB is what went out
//   before the client hung up).
// - BM_DownloadOfFiftyMegabytes: a 50 MB file: read once into the bytes the caller gets.
// - BM_JsonReplyUnderItsBound: a 30 MB JSON reply (one long string member) read and parsed: the
//   body and the value it becomes, without copies of the text between them.
//
// The server runs in this process but generates its bytes piece by piece, so it holds only the
// socket's write buffer.
#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/reply_text.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/preferences/preference_store.h"
#include "benchmarks/support/process_status.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace quillon;

constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kWriteAheadBytes = 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// Answers every connection with a 200 reply of `bodyBytes`: {"text":"xxx…"} for JSON, plain
// bytes otherwise, with its Content-Length, written as fast as the client takes it.
class LargeReplyServer : public QObject {
public:
    LargeReplyServer() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) serve(socket);
        });
        if (!_server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen");
    }
    quint16 port() const { return _server.serverPort(); }

    qint64 bodyBytes = 0;
    bool json = true;
    qint64 sent = 0;

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        auto headRead = std::make_shared<bool>(false);
        const QByteArray suffix = json ? QByteArray("\"}") : QByteArray();
        const auto pump = [this, socket, suffix] {
            const QByteArray piece(kPieceBytes, 'x');
            while (sent < bodyBytes && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < kWriteAheadBytes) {
                const qint64 left = bodyBytes - sent - suffix.size();
                if (left <= 0) {
                    sent += socket->write(suffix);
                } else {
                    sent += socket->write(piece.constData(), std::min(left, kPieceBytes));
                }
            }
        };
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, headRead, pump] {
            socket->readAll();
            if (*headRead) return;
            *headRead = true;
            sent = 0;
            const QByteArray type = json ? "application/json" : "application/pdf";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                          QByteArray::number(bodyBytes) + "\r\nConnection: close\r\n\r\n");
            if (json) sent += socket->write("{\"text\":\"");
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer _server;
};

// Runs the event loop until `task` has finished; the text of its failure, empty on success.
std::string finish(QCoro::Task<> task) {
    std::string error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const ApiException& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    };
    auto running = body();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return error;
}

// Makes one call per iteration against a server of `bodyBytes` and reports the peak growth.
void measure(benchmark::State& state, qint64 bodyBytes, bool json,
             const std::function<QCoro::Task<>(ApiClient&)>& call, const std::string& expectedError) {
    QTemporaryDir folder;
    LargeReplyServer server;
    server.bodyBytes = bodyBytes;
    server.json = json;
    auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
    auto keys = std::make_shared<InstallKeyStore>(prefs);
    ApiClient client(AppConfig("http://127.0.0.1:" + std::to_string(server.port()), "quillon-benchmark"), keys);
    // The install key is made before the first measurement, not during it.
    (void)finish([&]() -> QCoro::Task<> { co_await keys->getOrCreate(); }());
    double peakGrowth = 0;
    bool asExpected = true;
    for (auto _ : state) {
        bench::resetPeak();
        const double before = bench::processStatusBytes("VmRSS");
        const std::string error = finish(call(client));
        peakGrowth = std::max(peakGrowth, bench::processStatusBytes("VmHWM") - before);
        asExpected = asExpected && error == expectedError;
    }
    state.counters["body_MiB"] = static_cast<double>(bodyBytes) / kMiB;
    state.counters["peak_growth_MiB"] = peakGrowth / kMiB;
    state.counters["growth_per_body"] = peakGrowth / static_cast<double>(bodyBytes);
    state.counters["bytes_sent_MiB"] = static_cast<double>(server.sent) / kMiB;
    state.counters["as_expected"] = asExpected ? 1 : 0;
}

void BM_JsonReplyPastItsBound(benchmark::State& state) {
    measure(state, 50'000'000, true,
            [](ApiClient& client) -> QCoro::Task<> {
                const auto value = co_await client.meetingsApi("/api/v1/meetings");
                benchmark::DoNotOptimize(value);
            },
            replyTooLargeMessage(ApiClient::kMaxJsonReplyBytes));
}
BENCHMARK(BM_JsonReplyPastItsBound)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DownloadOfFiftyMegabytes(benchmark::State& state) {
    measure(state, 50'000'000, false,
            [](ApiClient& client) -> QCoro::Task<> {
                const QByteArray bytes = co_await client.downloadDocument("doc-1");
                benchmark::DoNotOptimize(bytes.size());
            },
            "");
}
BENCHMARK(BM_DownloadOfFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_JsonReplyUnderItsBound(benchmark::State& state) {
    measure(state, 30'000'000, true,
            [](ApiClient& client) -> QCoro::Task<> {
                const auto value = co_await client.meetingsApi("/api/v1/meetings");
                benchmark::DoNotOptimize(value);
            },
            "");
}
BENCHMARK(BM_JsonReplyUnderItsBound)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
