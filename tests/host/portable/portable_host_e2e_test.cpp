// The QuillonAI program end to end on a real X display: the portable host loads the real
// application library, the shell places and shows the window with the orb painted and the
// click-through shape set, the global shortcut opens the panel (with the portable host's refusal
// to capture), and the tray's Exit ends the process with code 0. The display is the one in DISPLAY when it works,
// else an Xvfb of the test's own on :98. The test drives the host through its test hooks
// (QUILLON_TEST_HOOKS=1): commands on standard input, reports on standard output.
#include "app/features/floating_ui/widgets/theme/color_scheme.h"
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
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::test {
namespace {

// Bounds on waiting for another process; they are met within a second unless something is
// broken (or a sanitizer build is starting up).
constexpr std::chrono::milliseconds kStartLimit = std::chrono::seconds(60);
constexpr std::chrono::milliseconds kStepLimit = std::chrono::seconds(20);
constexpr int kColourTolerance = 6;
// Between orb and panel at UI scale 1, physical pixels at ratio 1.
constexpr int kPanelGap = 10;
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

    // Like waitForReport, but only among the lines that came after the first `from` lines.
    std::optional<QString> waitForReportAfter(qsizetype from, const QString& prefix, std::chrono::milliseconds limit,
                                              const std::function<bool(const QString&)>& accept = {}) {
        const QString full = QStringLiteral("quillon-test: ") + prefix;
        std::optional<QString> found;
        waitUntil(
            [&] {
                for (qsizetype i = from; i < _lines.size(); ++i) {
                    if (_lines[i].startsWith(full) && (!accept || accept(_lines[i].mid(full.size())))) {
                        found = _lines[i].mid(full.size());
                        return true;
                    }
                }
                return _process.state() == QProcess::NotRunning;
            },
            limit);
        return found;
    }
    // The rest of the last line that starts with `prefix`, among those come so far.
    std::optional<QString> lastReport(const QString& prefix) const {
        const QString full = QStringLiteral("quillon-test: ") + prefix;
        for (qsizetype i = _lines.size() - 1; i >= 0; --i) {
            if (_lines[i].startsWith(full)) return _lines[i].mid(full.size());
        }
        return std::nullopt;
    }
    qsizetype lineCount() const { return _lines.size(); }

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

// "x,y,w,h;x,y,w,h" as the test hooks report the clickable regions.
std::vector<QRect> parseRegions(const QString& text) {
    std::vector<QRect> out;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList n = part.split(u',');
        if (n.size() != 4) return {};
        out.emplace_back(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    return out;
}

// What the display server says about the window: where it is and the extents of its shape.
struct WindowInfo {
    QPoint origin;
    int width = -1;
    QSize shape;
    bool viewable = false;
};

int field(const QByteArray& text, const char* pattern) {
    const QRegularExpression expression(QString::fromLatin1(pattern));
    const QRegularExpressionMatch match = expression.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::optional<WindowInfo> windowInfo(const QString& display) {
    QByteArray info;
    if (!runs(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("Quillon AI"), QStringLiteral("-shape")},
              withDisplay(display), &info)) {
        return std::nullopt;
    }
    WindowInfo window;
    window.viewable = info.contains("Map State: IsViewable");
    window.origin = QPoint(field(info, R"(Absolute upper-left X:\s+(-?\d+))"), field(info, R"(Absolute upper-left Y:\s+(-?\d+))"));
    window.width = field(info, R"(Width:\s+(\d+))");
    window.shape = QSize(field(info, R"(Window shape extents:\s+(\d+)x)"), field(info, R"(Window shape extents:\s+\d+x(\d+))"));
    return window;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= kColourTolerance && std::abs(a.green() - b.green()) <= kColourTolerance &&
           std::abs(a.blue() - b.blue()) <= kColourTolerance;
}

bool isOrbColour(QColor colour) {
    return near(colour, ColorScheme::forBrightness(Brightness::light).primary) ||
           near(colour, ColorScheme::forBrightness(Brightness::dark).primary);
}

bool isPanelColour(QColor colour) {
    return near(colour, ColorScheme::forBrightness(Brightness::light).surface) ||
           near(colour, ColorScheme::forBrightness(Brightness::dark).surface);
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

// The journey of one shortcut press on a desktop without selection capture: the shell places
// the orb at the right edge of the screen, the shortcut's capture is refused by the portable
// host, the menu opens with the failure, and the window takes input over orb and panel.
TEST_F(PortableHostEndToEndTest, PlacesTheOrbOpensThePanelOnTheShortcutAndExitsWithCodeZeroFromTheTray) {
    const std::optional<QString> display = XDisplay::instance->name();
    if (!display) GTEST_SKIP() << XDisplay::instance->why().toStdString();
    ASSERT_TRUE(_home.isValid());

    HostProcess host(QStringLiteral(QUILLON_HOST_EXECUTABLE), hostEnvironment(*display));
    ASSERT_TRUE(host.process().waitForStarted()) << host.process().errorString().toStdString();

    // The orb arrives where the shell puts it: 24 pixels in from the right edge of the 1920 x 1080
    // screen and vertically centred (physical pixels; the display's ratio is 1).
    const QPoint orbHome(1920 - 56 - 24, 540 - 28);
    std::optional<WindowInfo> window;
    QRect orb;
    const bool placed = waitUntil(
        [&] {
            const std::optional<QString> latest = host.lastReport(QStringLiteral("regions "));
            const std::vector<QRect> published = latest ? parseRegions(*latest) : std::vector<QRect>();
            if (published.size() != 1) return host.process().state() == QProcess::NotRunning;
            orb = published.front();
            window = windowInfo(*display);
            return (window && window->viewable && window->origin + orb.topLeft() == orbHome) ||
                   host.process().state() == QProcess::NotRunning;
        },
        kStartLimit);
    ASSERT_TRUE(placed && window.has_value()) << "stderr: " << host.errors().toStdString();
    ASSERT_EQ(window->origin + orb.topLeft(), orbHome)
        << "last regions: " << host.lastReport(QStringLiteral("regions ")).value_or(QString()).toStdString();
    EXPECT_EQ(orb.size(), QSize(56, 56));
    EXPECT_TRUE(host.lastReport(QStringLiteral("shown")).has_value());
    const QPoint origin = window->origin;
    // The shape follows the published regions on the next turn of the host's loop.
    ASSERT_TRUE(waitUntil(
        [&] {
            window = windowInfo(*display);
            return window && window->shape.width() < orb.width() + 30;
        },
        kStepLimit));
    EXPECT_GT(window->shape.width(), orb.width()) << "the shape keeps a margin round the orb";
    EXPECT_LT(window->shape.width(), orb.width() + 30) << "everything else of the window lets clicks through";

    // What the screen shows: the orb's colour inside it (round the sparkle), not around it.
    const QDir artifacts(QStringLiteral(QUILLON_E2E_ARTIFACT_DIR));
    const auto snapshot = [&](const char* name) {
        const QString shotPath = _home.filePath(QString::fromLatin1(name));
        host.command(QStringLiteral("snapshot ") + shotPath);
        EXPECT_TRUE(host.waitForReport(QStringLiteral("snapshot ") + shotPath, kStepLimit).has_value());
        QFile::remove(artifacts.filePath(QString::fromLatin1(name)));
        QFile::copy(shotPath, artifacts.filePath(QString::fromLatin1(name)));
        return QImage(shotPath);
    };
    const QImage shot = snapshot("portable_host_screen.png");
    ASSERT_FALSE(shot.isNull());
    const QPoint centre = origin + orb.center();
    for (const QPoint offset : {QPoint(-17, 0), QPoint(17, 0), QPoint(0, -17), QPoint(0, 17)}) {
        const QColor colour = shot.pixelColor(centre + offset);
        EXPECT_TRUE(isOrbColour(colour)) << "at " << (centre + offset).x() << "," << (centre + offset).y() << ": "
                                         << colour.name().toStdString();
    }
    EXPECT_FALSE(isOrbColour(shot.pixelColor(centre - QPoint(300, 0)))) << "beside the orb: the desktop";
    EXPECT_FALSE(isOrbColour(shot.pixelColor(origin + orb.topLeft() + QPoint(1, 1)))) << "the orb is round";

    // The shortcut: the capture is refused here, and the menu opens with that failure.
    const qsizetype beforeHotkey = host.lineCount();
    host.command(QStringLiteral("hotkey"));
    // The panel opens at once and settles beside the orb with the layout pass that follows: at the
    // right edge of the screen it opens to the orb's left, 10 pixels from it.
    const std::optional<QString> regions =
        host.waitForReportAfter(beforeHotkey, QStringLiteral("regions "), kStepLimit, [&](const QString& text) {
            const std::vector<QRect> rects = parseRegions(text);
            return rects.size() == 2 && orb.left() - (rects.back().x() + rects.back().width()) == kPanelGap;
        });
    ASSERT_TRUE(regions.has_value()) << "the panel never opened; stderr: " << host.errors().toStdString();
    const std::vector<QRect> published = parseRegions(*regions);
    EXPECT_EQ(published.front(), orb) << "the orb stays";
    const QRect panel = published.back();
    EXPECT_GE(panel.width(), 320);
    EXPECT_GE(panel.height(), 400);

    ASSERT_TRUE(waitUntil(
        [&] {
            window = windowInfo(*display);
            return window && window->shape.width() > panel.width() + orb.width();
        },
        kStepLimit))
        << "the window's input shape did not grow to the panel";
    EXPECT_EQ(window->origin, origin) << "the window keeps its place";

    // The panel's empty lower part is its surface colour once painted; the orb is still there.
    const QPoint panelBody = origin + QPoint(panel.center().x(), panel.bottom() - 40);
    QImage opened;
    waitUntil(
        [&] {
            opened = snapshot("portable_host_panel.png");
            return !opened.isNull() && isPanelColour(opened.pixelColor(panelBody));
        },
        kStepLimit);
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(isPanelColour(opened.pixelColor(panelBody)))
        << "at " << panelBody.x() << "," << panelBody.y() << ": " << opened.pixelColor(panelBody).name().toStdString();
    EXPECT_TRUE(isOrbColour(opened.pixelColor(centre + QPoint(17, 0))));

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
