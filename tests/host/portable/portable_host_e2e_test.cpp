// The QuillonAI program end to end on a real X display: the portable host loads the real
// application library, the window maps with the orb painted and the click-through shape set, and
// the tray's Exit ends the process with code 0. The display is the one in DISPLAY when it works,
// else an Xvfb of the test's own on :98. The test drives the host through its test hooks
// (QUILLON_TEST_HOOKS=1): commands on standard input, reports on standard output.
#include "app/features/floating_ui/widgets/color_scheme.h"
#include "tests/support/qt_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quillon::test {
namespace {

// Bounds on waiting for another process; they are met within a second unless something is
// broken (or a sanitizer build is starting up).
constexpr std::chrono::milliseconds kStartLimit = std::chrono::seconds(60);
constexpr std::chrono::milliseconds kStepLimit = std::chrono::seconds(20);
constexpr int kColourTolerance = 6;
const QString kOwnDisplay = QStringLiteral(":98");

bool runs(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
          QByteArray* output = nullptr) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return false;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(static_cast<int>(kStepLimit.count()))) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output != nullptr) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QProcessEnvironment withDisplay(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

bool displayWorks(const QString& display) {
    return runs(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display}, withDisplay(display));
}

// One X display for the test program, started on first need and stopped when the tests end
// (while the QApplication still exists).
class XDisplay : public testing::Environment {
public:
    static XDisplay* instance;

    std::optional<QString> name() {
        if (!_tried) {
            _tried = true;
            _find();
        }
        return _name;
    }
    QString why() const { return _why; }

    void TearDown() override {
        if (_server) {
            _server->terminate();
            if (!_server->waitForFinished(5000)) _server->kill();
            _server->waitForFinished();
            _server.reset();
        }
    }

private:
    void _find() {
        const QString current = qEnvironmentVariable("DISPLAY");
        if (!current.isEmpty() && displayWorks(current)) {
            _name = current;
            return;
        }
        if (displayWorks(kOwnDisplay)) {
            _name = kOwnDisplay;
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            _why = QStringLiteral("no X display and no Xvfb");
            return;
        }
        _server = std::make_unique<QProcess>();
        _server->start(QStringLiteral("Xvfb"), {kOwnDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (waitUntil([] { return displayWorks(kOwnDisplay); }, kStepLimit)) {
            _name = kOwnDisplay;
        } else {
            _why = QStringLiteral("Xvfb on %1 did not come up");
            _why = _why.arg(kOwnDisplay);
        }
    }

    bool _tried = false;
    std::optional<QString> _name;
    QString _why;
    std::unique_ptr<QProcess> _server;
};

XDisplay* XDisplay::instance = static_cast<XDisplay*>(testing::AddGlobalTestEnvironment(new XDisplay));

// The running program and what it has said.
class HostProcess {
public:
    HostProcess(const QString& program, const QProcessEnvironment& environment) {
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] {
            _buffer += _process.readAllStandardOutput();
            qsizetype end = 0;
            while ((end = _buffer.indexOf('\n')) >= 0) {
                _lines << QString::fromUtf8(_buffer.left(end));
                _buffer.remove(0, end + 1);
            }
        });
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start(program, {});
    }
    ~HostProcess() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    // The first report line that starts with `prefix` (after "quillon-test: "), waiting for it.
    std::optional<QString> waitForReport(const QString& prefix, std::chrono::milliseconds limit) {
        const QString full = QStringLiteral("quillon-test: ") + prefix;
        std::optional<QString> found;
        waitUntil(
            [&] {
                for (const QString& line : _lines) {
                    if (line.startsWith(full)) {
                        found = line.mid(full.size());
                        return true;
                    }
                }
                return _process.state() == QProcess::NotRunning;
            },
            limit);
        return found;
    }

    void command(const QString& line) { _process.write((line + u'\n').toUtf8()); }

    bool waitForExit(std::chrono::milliseconds limit) {
        return waitUntil([&] { return _process.state() == QProcess::NotRunning; }, limit);
    }

    QProcess& process() { return _process; }
    QString errors() { return QString::fromUtf8(_process.readAllStandardError()); }

private:
    QProcess _process;
    QByteArray _buffer;
    QStringList _lines;
};

int field(const QByteArray& text, const char* pattern) {
    const QRegularExpression expression(QString::fromLatin1(pattern));
    const QRegularExpressionMatch match = expression.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= kColourTolerance && std::abs(a.green() - b.green()) <= kColourTolerance &&
           std::abs(a.blue() - b.blue()) <= kColourTolerance;
}

bool isOrbColour(QColor colour) {
    return near(colour, ColorScheme::forBrightness(Brightness::light).primary) ||
           near(colour, ColorScheme::forBrightness(Brightness::dark).primary);
}

class PortableHostEndToEndTest : public testing::Test {
protected:
    // A home of its own, so the run neither reads nor writes the user's preferences.
    QProcessEnvironment hostEnvironment(const QString& display) {
        QProcessEnvironment environment = withDisplay(display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QUILLON_TEST_HOOKS"), QStringLiteral("1"));
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = _home.filePath(QString::fromLatin1(variable));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(variable), path);
        }
        return environment;
    }

    QTemporaryDir _home;
};

TEST_F(PortableHostEndToEndTest, ShowsTheOrbOnTheDesktopAndExitsWithCodeZeroFromTheTray) {
    const std::optional<QString> display = XDisplay::instance->name();
    if (!display) GTEST_SKIP() << XDisplay::instance->why().toStdString();
    ASSERT_TRUE(_home.isValid());

    HostProcess host(QStringLiteral(QUILLON_HOST_EXECUTABLE), hostEnvironment(*display));
    ASSERT_TRUE(host.process().waitForStarted()) << host.process().errorString().toStdString();

    // The application has published where its orb is: physical pixels in the window.
    const std::optional<QString> regions = host.waitForReport(QStringLiteral("regions "), kStartLimit);
    ASSERT_TRUE(regions.has_value()) << "no clickable regions; stderr: " << host.errors().toStdString();
    const QStringList orbParts = regions->split(u';').front().split(u',');
    ASSERT_EQ(orbParts.size(), 4) << regions->toStdString();
    const QRect orb(orbParts[0].toInt(), orbParts[1].toInt(), orbParts[2].toInt(), orbParts[3].toInt());
    EXPECT_EQ(orb.size(), QSize(56, 56));

    // The display server has the window mapped, at the host's start position, shaped to the orb.
    QByteArray info;
    ASSERT_TRUE(runs(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("Quillon AI"), QStringLiteral("-shape")},
                     withDisplay(*display), &info))
        << "no window named Quillon AI";
    EXPECT_TRUE(info.contains("Map State: IsViewable")) << info.toStdString();
    const QPoint origin(field(info, R"(Absolute upper-left X:\s+(-?\d+))"), field(info, R"(Absolute upper-left Y:\s+(-?\d+))"));
    EXPECT_EQ(origin, QPoint(80, 80));
    EXPECT_EQ(field(info, R"(Width:\s+(\d+))"), 420);
    const int shapeWidth = field(info, R"(Window shape extents:\s+(\d+)x)");
    EXPECT_GT(shapeWidth, orb.width()) << "the shape keeps a margin round the orb";
    EXPECT_LT(shapeWidth, orb.width() + 30) << "everything else of the window lets clicks through";

    // What the screen shows: the orb's colour inside it, not around it.
    const QString shotPath = _home.filePath(QStringLiteral("screen.png"));
    host.command(QStringLiteral("snapshot ") + shotPath);
    ASSERT_TRUE(host.waitForReport(QStringLiteral("snapshot ") + shotPath, kStepLimit).has_value());
    const QImage shot(shotPath);
    ASSERT_FALSE(shot.isNull());
    const QDir artifacts(QStringLiteral(QUILLON_E2E_ARTIFACT_DIR));
    QFile::remove(artifacts.filePath(QStringLiteral("portable_host_screen.png")));
    QFile::copy(shotPath, artifacts.filePath(QStringLiteral("portable_host_screen.png")));

    const QPoint centre = origin + orb.center();
    for (const QPoint offset : {QPoint(0, 0), QPoint(-14, 0), QPoint(14, 0), QPoint(0, -14), QPoint(0, 14)}) {
        const QColor colour = shot.pixelColor(centre + offset);
        EXPECT_TRUE(isOrbColour(colour)) << "at " << (centre + offset).x() << "," << (centre + offset).y() << ": "
                                         << colour.name().toStdString();
    }
    EXPECT_FALSE(isOrbColour(shot.pixelColor(origin + QPoint(300, 400))));
    EXPECT_FALSE(isOrbColour(shot.pixelColor(origin + orb.topLeft() + QPoint(1, 1)))) << "the orb is round";

    // The tray's Exit.
    host.command(QStringLiteral("tray exit"));
    ASSERT_TRUE(host.waitForExit(kStepLimit)) << "still running after the tray's Exit";
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 0) << host.errors().toStdString();
}

TEST_F(PortableHostEndToEndTest, WithoutTheApplicationLibraryTheProgramEndsWithCodeOne) {
    ASSERT_TRUE(_home.isValid());
    const QString lonely = _home.filePath(QStringLiteral("QuillonAI"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_HOST_EXECUTABLE), lonely));
    QFile::setPermissions(lonely, QFile::permissions(lonely) | QFileDevice::ExeOwner);

    QProcessEnvironment environment = hostEnvironment(QString());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    HostProcess host(lonely, environment);
    ASSERT_TRUE(host.process().waitForStarted());
    ASSERT_TRUE(host.waitForExit(kStartLimit));
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 1);
    EXPECT_TRUE(host.errors().contains(QStringLiteral("data/app.so does not exist")));
}

}  // namespace
}  // namespace quillon::test
