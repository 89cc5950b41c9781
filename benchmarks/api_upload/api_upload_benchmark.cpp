// A 200 MB file uploaded with importAnalysis to the stand-in backend over loopback, and how much
// the client's resident memory grows meanwhile (counter peak_growth_MiB: the peak resident size
// during the upload, VmHWM after resetting it, less the resident size before). Goal: a few MiB,
// far below the file's size, because the file is read from disk as the request goes out.
//
// The backend is quillon-backend started as a child process, so the body it receives and keeps
// is in its memory, not in the one measured (its own peak is shown as backend_peak_MiB). The
// second benchmark reads the same file into memory first, as a caller holding bytes would: its
// growth shows what the measurement sees when the file is not streamed.
#include "app/core/api/api_client.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/preferences/preference_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace quillon;

constexpr qint64 kFileBytes = 200LL * 1000 * 1000;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kBackendStartMs = 10'000;

// Runs the event loop until `task` has finished; its failure is rethrown here.
template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto running = body();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

// A "VmRSS"-style field of /proc/<pid>/status, in bytes.
double statusBytes(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) * 1024.0;  // the value is in kB
        }
    }
    throw std::runtime_error("no " + field + " in /proc/" + pid + "/status");
}

// Makes VmHWM start again from the present resident size (Linux 4.0 and later).
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The stand-in backend in its own process, a sparse 200 MB file, and a client aimed at both.
class Harness {
public:
    Harness() {
        if (!_folder.isValid()) throw std::runtime_error("no temporary folder");
        _filePath = _folder.filePath("upload.bin");
        QFile file(_filePath);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kFileBytes)) {
            throw std::runtime_error("cannot make the upload file");
        }
        file.close();

        _backend.setProgram(QStringLiteral(QUILLON_BACKEND_PROGRAM));
        _backend.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
        _backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _backend.start();
        if (!_backend.waitForStarted(kBackendStartMs) || !_backend.waitForReadyRead(kBackendStartMs)) {
            throw std::runtime_error("quillon-backend did not start");
        }
        const QString line = QString::fromUtf8(_backend.readLine()).trimmed();  // listening on h:p
        const QString port = line.section(u':', -1);
        _baseUrl = "http://127.0.0.1:" + port.toStdString();

        auto prefs = std::make_shared<PreferenceStore>(_folder.filePath("preferences.json"));
        _client = std::make_unique<ApiClient>(AppConfig(_baseUrl, "quillon-benchmark"),
                                              std::make_shared<InstallKeyStore>(prefs));
        scriptImportAnswer();
    }

    ~Harness() {
        _client.reset();
        _backend.terminate();
        if (!_backend.waitForFinished(kBackendStartMs)) _backend.kill();
    }

    ApiClient& client() { return *_client; }
    const QString& filePath() const { return _filePath; }
    std::string backendPid() const { return std::to_string(_backend.processId()); }

private:
    // The reader's own import route takes forms of a few files of document size; for this
    // upload the backend answers the way it would, once it has received the whole body.
    void scriptImportAnswer() {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QString::fromStdString(_baseUrl + "/__control/script")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QByteArray rule =
            R"({"method":"POST","path":"/api/v1/reader/import","response":{"status":200,)"
            R"("json":{"id":"bench-upload","filename":"upload.bin","size":200000000}}})";
        QNetworkReply* reply = network.post(request, rule);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!ok) throw std::runtime_error("the backend refused the script rule");
    }

    QTemporaryDir _folder;
    QString _filePath;
    QProcess _backend;
    std::string _baseUrl;
    std::unique_ptr<ApiClient> _client;
};

// Uploads the source that `source` makes from the file's path, once an iteration, and reports
// the largest growth of the resident size from just before `source` runs to the peak during the
// upload. The backend and the file last for one benchmark, so they are gone before main() ends
// the application.
void measureUploads(benchmark::State& state, const std::function<UploadSource(const QString&)>& source) {
    Harness h;
    double peakGrowth = 0;
    double before = 0;
    for (auto _ : state) {
        resetPeak();
        before = statusBytes("self", "VmRSS");
        const StoredUpload upload =
            finish(h.client().importAnalysis(source(h.filePath()), "upload.bin", "reader"));
        peakGrowth = std::max(peakGrowth, statusBytes("self", "VmHWM") - before);
        benchmark::DoNotOptimize(upload.id());
    }
    state.counters["peak_growth_MiB"] = peakGrowth / kMiB;
    state.counters["rss_before_MiB"] = before / kMiB;
    state.counters["file_MiB"] = static_cast<double>(kFileBytes) / kMiB;
    state.counters["backend_peak_MiB"] = statusBytes(h.backendPid(), "VmHWM") / kMiB;
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_UploadStreamedFromDisk(benchmark::State& state) {
    measureUploads(state, [](const QString& path) { return UploadSource::fromFile(path); });
}
BENCHMARK(BM_UploadStreamedFromDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UploadReadIntoMemoryFirst(benchmark::State& state) {
    measureUploads(state, [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the upload file");
        return UploadSource::fromBytes(file.readAll());
    });
}
BENCHMARK(BM_UploadReadIntoMemoryFirst)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
