// One encryption and one decryption with the production Argon2id cost (19456 KiB, 2 passes,
// 1 lane): the time the secure-text form shows its busy state for.
#include "app/features/writing/secure_text_cipher.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QEventLoop>

#include <optional>

namespace {

// The derivation runs on a worker and reports back through the event loop, so the benchmark
// runs one until the task ends.
template <typename T>
T run(QCoro::Task<T> task) {
    std::optional<T> result;
    QEventLoop loop;
    auto driver = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        loop.quit();
    };
    auto running = driver();
    if (!result) loop.exec();
    return std::move(*result);
}

const QString kText = QStringLiteral("A paragraph of selected text, about the length a user encrypts at once. ").repeated(8);
const QString kPassphrase = QStringLiteral("correct horse battery staple");

void BM_Encrypt(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(quillon::SecureTextCipher().encrypt(kText, kPassphrase)));
    }
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMillisecond);

void BM_Decrypt(benchmark::State& state) {
    const QString encrypted = run(quillon::SecureTextCipher().encrypt(kText, kPassphrase));
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(quillon::SecureTextCipher().decrypt(encrypted, kPassphrase)));
    }
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond);

}  // namespace
