// The quillon-backend program as the local run and UI tests start it, and the loopback rule.
#include "tests/tools/backend/backend_fixture.h"

#include <QProcess>

#include <csignal>

namespace quillon::backend::test {
namespace {

// A sanitizer build on a busy machine may take seconds to start a process; a limit, not a wait.
constexpr int kProgramLimitMs = 20'000;

TEST(BackendLoopbackOnlyTest, RefusesToListenOnAnyOtherAddress) {
    for (const auto& address : {QHostAddress(QHostAddress::AnyIPv4), QHostAddress(QHostAddress::Any),
                                QHostAddress(QStringLiteral("192.0.2.1"))}) {
        StandInBackend backend;
        EXPECT_FALSE(backend.start(0, address)) << address.toString().toStdString();
        EXPECT_FALSE(backend.isListening());
        EXPECT_TRUE(backend.errorString().contains(u"loopback")) << backend.errorString().toStdString();
    }
}

TEST(BackendLoopbackOnlyTest, ListensOnIpv6Loopback) {
    StandInBackend backend;
    // A host without ::1 cannot run this check, so a failed start skips the test instead of
    // failing it.
    if (!backend.start(0, QHostAddress(QHostAddress::LocalHostIPv6))) GTEST_SKIP() << "no IPv6 loopback here";
    QNetworkAccessManager nam;
    EXPECT_EQ(fetch(nam, QUrl(backend.baseUrl().toString() + QStringLiteral("/health"))).status, 200);
}

class BackendProgramTest : public ::testing::Test {
protected:
    void start(const QStringList& arguments) {
        process.start(QStringLiteral(QUILLON_BACKEND_EXE), arguments);
        // ASSERT leaves only this helper, not the calling test, which goes on to its own wait and
        // fails there as well.
        ASSERT_TRUE(process.waitForStarted(kProgramLimitMs));
    }
    // Matters when an ASSERT ends a test early or the program did not quit in time: the child is
    // killed and reaped here, so it does not outlive the test.
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

TEST_F(BackendProgramTest, PrintsItsPortServesAndQuitsCleanlyOnSigterm) {
    start({QStringLiteral("--port"), QStringLiteral("0")});
    // Port 0 lets the system choose a free port, so the printed line is the only way to learn
    // where to connect.
    ASSERT_TRUE(process.waitForReadyRead(kProgramLimitMs));
    const QByteArray line = process.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("listening on 127.0.0.1:")) << line.toStdString();
    const quint16 port = line.mid(line.lastIndexOf(':') + 1).toUShort();
    ASSERT_NE(port, 0);

    QNetworkAccessManager nam;
    const HttpResult health = fetch(nam, QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json()["status"], "ok");

    process.terminate();  // SIGTERM
    ASSERT_TRUE(process.waitForFinished(kProgramLimitMs));
    // A process ended by the signal's default action reports CrashExit, so NormalExit with code 0
    // shows that SIGTERM was handled.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// QProcess offers SIGTERM and SIGKILL only, hence the direct kill call. Waiting for output first
// means the signal reaches a program that is already up, not one still being loaded.
TEST_F(BackendProgramTest, QuitsCleanlyOnSigint) {
    start({QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(process.waitForReadyRead(kProgramLimitMs));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(kProgramLimitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

struct BadArguments {
    const char* name;
    QStringList arguments;
    QByteArray message;
};
// Named in test output by its case name rather than its bytes.
void PrintTo(const BadArguments& c, std::ostream* out) { *out << c.name; }


// Runs once for each BadArguments value, with the process handling and cleanup of the base
// fixture.
class BackendProgramArgumentTest : public BackendProgramTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(BackendProgramArgumentTest, ExitsWithAnErrorAndServesNothing) {
    start(GetParam().arguments);
    // The program must end by itself. If it accepted the arguments and began to serve, this would
    // run into the limit and TearDown would kill it.
    ASSERT_TRUE(process.waitForFinished(kProgramLimitMs));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains(GetParam().message));
}

// 70000 is above 65535, the highest TCP port, and a host name is refused as invalid because the
// host must be a literal address. The lambda turns each name into part of the test's name, so
// names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Program, BackendProgramArgumentTest,
    ::testing::Values(
        BadArguments{"anyAddress", {"--host", "0.0.0.0", "--port", "0"}, "loopback only"},
        BadArguments{"publicAddress", {"--host", "192.0.2.1", "--port", "0"}, "loopback only"},
        BadArguments{"hostName", {"--host", "example.com", "--port", "0"}, "invalid host"},
        BadArguments{"port", {"--port", "70000"}, "invalid port"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::backend::test
