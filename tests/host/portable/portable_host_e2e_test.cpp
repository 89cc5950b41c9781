// The QuillonAI program end to end on a real X display: the portable host loads the real
// application library, the shell places the window and shows it there at once with the orb
// painted and the click-through shape set, the global shortcut opens the panel (with the portable
// host's refusal to capture), taps of a real mouse on the orb open and close the panel beside it
// wherever the orb is dragged, and the tray's Exit ends the process with code 0. Each test
// program starts an Xvfb of its own (on a free display), so runs in parallel never share a screen;
// without Xvfb it uses DISPLAY. The test drives the host through its test hooks
// (QUILLON_TEST_HOOKS=1): commands on standard input, reports on standard output; the mouse goes
// through the display server's XTEST extension, as a user's does.
#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "tests/support/qt_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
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
// Between two taps: more than the shell's debounce of a second tap (400 ms).
constexpr std::chrono::milliseconds kBetweenTaps{500};
const QSize kScreen(1920, 1080);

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
// (while the QApplication still exists): an Xvfb that picks a free display number itself, so
// test programs that run at the same time each have a screen of their own.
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
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            const QString current = qEnvironmentVariable("DISPLAY");
            if (!current.isEmpty() && displayWorks(current)) {
                _name = current;
            } else {
                _why = QStringLiteral("no X display and no Xvfb");
            }
            return;
        }
        // -displayfd 1: Xvfb takes the first free display and writes its number on standard output.
        _server = std::make_unique<QProcess>();
        _server->start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray said;
        const bool up = waitUntil(
            [&] {
                said += _server->readAllStandardOutput();
                return said.contains('\n') || _server->state() == QProcess::NotRunning;
            },
            kStepLimit);
        const QString display = u':' + QString::fromLatin1(said.trimmed());
        if (up && said.contains('\n') && waitUntil([&] { return displayWorks(display); }, kStepLimit)) {
            _name = display;
        } else {
            _why = QStringLiteral("Xvfb did not come up");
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
    // Where the first report that starts with `prefix` is among the lines, and its rest.
    std::optional<std::pair<qsizetype, QString>> firstReport(const QString& prefix) const {
        const QString full = QStringLiteral("quillon-test: ") + prefix;
        for (qsizetype i = 0; i < _lines.size(); ++i) {
            if (_lines[i].startsWith(full)) return std::pair(i, _lines[i].mid(full.size()));
        }
        return std::nullopt;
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
    QSize size;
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
    window.size = QSize(field(info, R"(Width:\s+(\d+))"), field(info, R"(Height:\s+(\d+))"));
    window.shape = QSize(field(info, R"(Window shape extents:\s+(\d+)x)"), field(info, R"(Window shape extents:\s+\d+x(\d+))"));
    return window;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= kColourTolerance && std::abs(a.green() - b.green()) <= kColourTolerance &&
           std::abs(a.blue() - b.blue()) <= kColourTolerance;
}

// The orb is shaded (lit from above, a sheen, a glow): any clearly coloured pixel of the primary
// colour's hue is the orb's, where the empty desktop is black.
bool isOrbColour(QColor colour) {
    constexpr int kHueTolerance = 20;
    constexpr int kMinSaturation = 60;
    constexpr int kMinValue = 60;
    const QColor primary = ColorScheme::forBrightness(Brightness::light).primary;
    const int hueDistance = std::abs(colour.hsvHue() - primary.hsvHue());
    return colour.hsvHue() >= 0 && std::min(hueDistance, 360 - hueDistance) <= kHueTolerance &&
           colour.hsvSaturation() >= kMinSaturation && colour.value() >= kMinValue;
}

bool isPanelColour(QColor colour) {
    return near(colour, ColorScheme::forBrightness(Brightness::light).surface) ||
           near(colour, ColorScheme::forBrightness(Brightness::dark).surface);
}

// Points just inside the panel's edges and its resize grip, where the frame itself paints.
struct PanelSamples {
    std::vector<QPoint> surface;  // left, right and bottom edges: the panel's surface colour
    std::vector<QPoint> painted;  // the drag bar and the grip: anything but the empty desktop
};

PanelSamples panelSamples(const QRect& panel) {
    constexpr int kInset = 5;
    constexpr int kGripInset = 12;
    const QPoint c = panel.center();
    return {{QPoint(panel.left() + kInset, c.y()), QPoint(panel.right() - kInset, c.y()),
             QPoint(c.x(), panel.bottom() - kInset)},
            {QPoint(c.x(), panel.top() + kInset), QPoint(panel.right() - kGripInset, panel.bottom() - kGripInset)}};
}

// The mouse as the display server has it: pointer motion and left-button presses through the
// XTEST extension, which is what a user's mouse looks like to the program. The libraries are
// loaded at run time (they come with the X utilities), so the test needs no X headers.
class XPointer {
public:
    explicit XPointer(const QString& display) : _x11(QStringLiteral("X11"), 6), _xtst(QStringLiteral("Xtst"), 6) {
        if (!_x11.load() || !_xtst.load()) return;
        _open = reinterpret_cast<OpenDisplay>(_x11.resolve("XOpenDisplay"));
        _close = reinterpret_cast<CloseDisplay>(_x11.resolve("XCloseDisplay"));
        _sync = reinterpret_cast<Sync>(_x11.resolve("XSync"));
        _motion = reinterpret_cast<FakeMotion>(_xtst.resolve("XTestFakeMotionEvent"));
        _button = reinterpret_cast<FakeButton>(_xtst.resolve("XTestFakeButtonEvent"));
        if (_open && _close && _sync && _motion && _button) _display = _open(display.toLocal8Bit().constData());
    }
    ~XPointer() {
        if (_display) _close(_display);
    }
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    bool usable() const { return _display != nullptr; }

    void moveTo(QPoint at) {
        _motion(_display, -1, at.x(), at.y(), 0);
        _settle();
    }
    void button(bool down) {
        _button(_display, 1, down ? 1 : 0, 0);
        _settle();
    }
    void tap(QPoint at) {
        moveTo(at);
        button(true);
        button(false);
    }
    // Where a drag from `from` takes hold: past the drag threshold. The drag holds the orb at its
    // distance from the pointer there.
    static QPoint grabPoint(QPoint from) { return from + QPoint(12, 0); }
    // Press at `from`, move past the threshold and let the drag take hold, move to `to` in steps
    // (the shell follows each one), release there.
    void drag(QPoint from, QPoint to) {
        constexpr int kSteps = 12;
        moveTo(from);
        button(true);
        const QPoint grab = grabPoint(from);
        moveTo(grab);
        processEventsFor(std::chrono::milliseconds(300));
        for (int step = 1; step <= kSteps; ++step) moveTo(grab + (to - grab) * step / kSteps);
        processEventsFor(std::chrono::milliseconds(200));
        button(false);
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using Sync = int (*)(void*, int);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);
    using FakeButton = int (*)(void*, unsigned int, int, unsigned long);

    // Delivered, and a moment for the program to take it in before the next event.
    void _settle() {
        _sync(_display, 0);
        processEventsFor(std::chrono::milliseconds(30));
    }

    QLibrary _x11;
    QLibrary _xtst;
    OpenDisplay _open = nullptr;
    CloseDisplay _close = nullptr;
    Sync _sync = nullptr;
    FakeMotion _motion = nullptr;
    FakeButton _button = nullptr;
    void* _display = nullptr;
};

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
    // The window was first shown where the first layout put it, as large as it said, and only
    // after the orb's region had come: no frame at the placeholder place, no window taking
    // clicks everywhere.
    // The report may still be on its way when the display server already shows the window.
    ASSERT_TRUE(host.waitForReport(QStringLiteral("shown "), kStepLimit).has_value());
    const auto shown = host.firstReport(QStringLiteral("shown "));
    ASSERT_TRUE(shown.has_value());
    const std::vector<QRect> firstGeometry = parseRegions(shown->second);
    ASSERT_EQ(firstGeometry.size(), 1u) << shown->second.toStdString();
    EXPECT_EQ(firstGeometry.front(), QRect(window->origin, window->size)) << "first shown at " << shown->second.toStdString();
    const auto firstRegions = host.firstReport(QStringLiteral("regions ") + QStringLiteral("%1,%2,%3,%4")
                                                                                .arg(orb.x())
                                                                                .arg(orb.y())
                                                                                .arg(orb.width())
                                                                                .arg(orb.height()));
    ASSERT_TRUE(firstRegions.has_value());
    EXPECT_LT(firstRegions->first, shown->first) << "the orb's region comes before the window shows";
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
        const qsizetype before = host.lineCount();
        host.command(QStringLiteral("snapshot ") + shotPath);
        EXPECT_TRUE(host.waitForReportAfter(before, QStringLiteral("snapshot ") + shotPath, kStepLimit).has_value());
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

    // Just inside the panel's edges its frame paints the surface colour; the orb is still there.
    const std::vector<QPoint> panelEdges = panelSamples(panel.translated(origin)).surface;
    QImage opened;
    waitUntil(
        [&] {
            opened = snapshot("portable_host_panel.png");
            return !opened.isNull() && std::all_of(panelEdges.begin(), panelEdges.end(), [&](QPoint p) {
                       return isPanelColour(opened.pixelColor(p));
                   });
        },
        kStepLimit);
    ASSERT_FALSE(opened.isNull());
    for (const QPoint p : panelEdges) {
        EXPECT_TRUE(isPanelColour(opened.pixelColor(p)))
            << "at " << p.x() << "," << p.y() << ": " << opened.pixelColor(p).name().toStdString();
    }
    EXPECT_TRUE(isOrbColour(opened.pixelColor(centre + QPoint(17, 0))));

    // The tray's Exit.
    host.command(QStringLiteral("tray exit"));
    ASSERT_TRUE(host.waitForExit(kStepLimit)) << "still running after the tray's Exit";
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 0) << host.errors().toStdString();
}

// The orb and the open panel on the screen: the window's place and the published rectangles,
// moved to screen pixels (the display's ratio is 1).
struct OnScreen {
    QRect orb;
    std::optional<QRect> panel;
    bool operator==(const OnScreen&) const = default;
};

std::optional<OnScreen> onScreen(HostProcess& host, const QString& display) {
    const std::optional<QString> latest = host.lastReport(QStringLiteral("regions "));
    const std::vector<QRect> rects = latest ? parseRegions(*latest) : std::vector<QRect>();
    const std::optional<WindowInfo> window = windowInfo(display);
    if (rects.empty() || rects.size() > 2 || !window || !window->viewable) return std::nullopt;
    OnScreen out{rects.front().translated(window->origin), std::nullopt};
    if (rects.size() == 2) out.panel = rects.back().translated(window->origin);
    return out;
}

// The first placement that `accept` takes and that two looks in a row agree on: the window and
// its regions have stopped moving.
std::optional<OnScreen> settledOnScreen(HostProcess& host, const QString& display,
                                        const std::function<bool(const OnScreen&)>& accept) {
    std::optional<OnScreen> previous;
    std::optional<OnScreen> found;
    waitUntil(
        [&] {
            const std::optional<OnScreen> now = onScreen(host, display);
            const bool steady = now && previous && *now == *previous;
            previous = now;
            if (steady && accept(*now)) found = now;
            return found.has_value() || host.process().state() == QProcess::NotRunning;
        },
        kStepLimit);
    return found;
}

bool isDesktop(QColor colour) { return near(colour, QColor(Qt::black)); }

QString at(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

// Taps of a real mouse on the orb, with the orb where the shell first puts it and then dragged
// to each edge and corner of the screen: each first tap paints the panel beside the orb, wholly
// on the screen with its grip, and its region follows it; each second tap takes both away.
TEST_F(PortableHostEndToEndTest, MouseTapsOnTheOrbOpenAndCloseThePanelBesideItWhereverItIsDragged) {
    const std::optional<QString> display = XDisplay::instance->name();
    if (!display) GTEST_SKIP() << XDisplay::instance->why().toStdString();
    XPointer pointer(*display);
    if (!pointer.usable()) GTEST_SKIP() << "no XTEST on " << display->toStdString();
    ASSERT_TRUE(_home.isValid());

    HostProcess host(QStringLiteral(QUILLON_HOST_EXECUTABLE), hostEnvironment(*display));
    ASSERT_TRUE(host.process().waitForStarted()) << host.process().errorString().toStdString();
    const QRect home(QPoint(kScreen.width() - 56 - 24, kScreen.height() / 2 - 28), QSize(56, 56));
    std::optional<OnScreen> now =
        settledOnScreen(host, *display, [&](const OnScreen& s) { return s.orb == home && !s.panel; });
    ASSERT_TRUE(now.has_value()) << "the orb never came home; stderr: " << host.errors().toStdString();

    const QDir artifacts(QStringLiteral(QUILLON_E2E_ARTIFACT_DIR));
    const auto snapshot = [&](const QString& name) {
        const QString shotPath = _home.filePath(name);
        const qsizetype before = host.lineCount();
        host.command(QStringLiteral("snapshot ") + shotPath);
        host.waitForReportAfter(before, QStringLiteral("snapshot ") + shotPath, kStepLimit);
        const QImage shot(shotPath);
        QFile::remove(artifacts.filePath(name));
        QFile::copy(shotPath, artifacts.filePath(name));
        return shot;
    };
    // Snapshots until `check` holds for one, or the limit passes; the last one.
    const auto screenUntil = [&](const QString& name, const std::function<bool(const QImage&)>& check) {
        QImage shot;
        waitUntil([&] { return !(shot = snapshot(name)).isNull() && check(shot); }, kStepLimit);
        return shot;
    };

    struct Stop {
        const char* name;
        std::optional<QPoint> dragTo;  // where the orb's centre is dragged; none: where it is
    };
    const std::vector<Stop> stops{{"home", std::nullopt},
                                  {"top-edge", QPoint(960, 10)},
                                  {"top-left-corner", QPoint(10, 10)},
                                  {"left-edge", QPoint(10, 540)},
                                  {"bottom-left-corner", QPoint(10, 1070)},
                                  {"bottom-edge", QPoint(1300, 1070)},
                                  {"top-right-corner", QPoint(1910, 10)},
                                  {"high-on-the-right-edge", QPoint(1910, 300)}};
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        if (stop.dragTo) {
            // The orb keeps the point the press took under the pointer, not the point where the
            // drag took hold past the threshold, and stays 8 pixels inside the screen.
            const QPoint held = *stop.dragTo - (now->orb.center() - now->orb.topLeft());
            const QPoint wanted(std::clamp(held.x(), 8, kScreen.width() - 56 - 8),
                                std::clamp(held.y(), 8, kScreen.height() - 56 - 8));
            pointer.drag(now->orb.center(), *stop.dragTo);
            now = settledOnScreen(host, *display, [&](const OnScreen& s) {
                return !s.panel && (s.orb.topLeft() - wanted).manhattanLength() <= 2;
            });
            const std::optional<OnScreen> last = onScreen(host, *display);
            ASSERT_TRUE(now.has_value()) << "the drag did not bring the orb to " << at(wanted).toStdString()
                                         << "; it is at "
                                         << (last ? at(last->orb.topLeft()) : QStringLiteral("?")).toStdString();
        }
        const QRect orb = now->orb;

        processEventsFor(kBetweenTaps);
        pointer.tap(orb.center());
        // Settled beside the orb, one gap to its left or right.
        const auto gapTo = [&](const QRect& panel) {
            return panel.left() > orb.left() ? panel.left() - orb.right() - 1 : orb.left() - panel.right() - 1;
        };
        const std::optional<OnScreen> open = settledOnScreen(host, *display, [&](const OnScreen& s) {
            return s.panel.has_value() && s.orb == orb && std::abs(gapTo(*s.panel) - kPanelGap) <= 1;
        });
        ASSERT_TRUE(open.has_value()) << "the tap opened no panel beside the orb; regions "
                                      << host.lastReport(QStringLiteral("regions ")).value_or(QString()).toStdString();
        const QRect panel = *open->panel;
        EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(panel)) << "panel " << at(panel.topLeft()).toStdString()
                                                                   << " " << panel.width() << "x" << panel.height();
        EXPECT_FALSE(panel.intersects(orb));

        const PanelSamples samples = panelSamples(panel);
        const QString name = QStringLiteral("portable_host_tap_%1.png").arg(QString::fromLatin1(stop.name));
        // With the orb at the left edge, a slow build once showed the panel where the collapsed
        // layout kept room for the largest panel, long enough for two looks to agree, and then
        // moved it; the edges of every stop are checked so that would fail here.
        // A slow build paints the frame's edges and grip a few frames after its surface.
        const QImage opened = screenUntil(name, [&](const QImage& shot) {
            return std::all_of(samples.surface.begin(), samples.surface.end(),
                               [&](QPoint p) { return isPanelColour(shot.pixelColor(p)); }) &&
                   std::none_of(samples.painted.begin(), samples.painted.end(),
                                [&](QPoint p) { return isDesktop(shot.pixelColor(p)); });
        });
        ASSERT_FALSE(opened.isNull());
        for (const QPoint p : samples.surface) {
            EXPECT_TRUE(isPanelColour(opened.pixelColor(p))) << "at " << at(p).toStdString() << ": "
                                                             << opened.pixelColor(p).name().toStdString();
        }
        for (const QPoint p : samples.painted) {
            EXPECT_FALSE(isDesktop(opened.pixelColor(p)))
                << "nothing painted at " << at(p).toStdString() << "; panel " << at(panel.topLeft()).toStdString()
                << ", orb " << at(orb.topLeft()).toStdString() << ", regions now "
                << host.lastReport(QStringLiteral("regions ")).value_or(QString()).toStdString();
        }
        EXPECT_TRUE(isOrbColour(opened.pixelColor(orb.center() + QPoint(17, 0)))) << "the orb stays";

        processEventsFor(kBetweenTaps);
        pointer.tap(orb.center());
        now = settledOnScreen(host, *display, [&](const OnScreen& s) { return !s.panel && s.orb == orb; });
        ASSERT_TRUE(now.has_value()) << "the second tap left the panel's region";
        const QImage closed = screenUntil(QString(name).replace(QStringLiteral(".png"), QStringLiteral("_closed.png")), [&](const QImage& shot) {
            return std::all_of(samples.surface.begin(), samples.surface.end(),
                               [&](QPoint p) { return isDesktop(shot.pixelColor(p)); });
        });
        for (const QPoint p : samples.surface) {
            EXPECT_TRUE(isDesktop(closed.pixelColor(p))) << "still painted at " << at(p).toStdString();
        }
    }

    host.command(QStringLiteral("tray exit"));
    ASSERT_TRUE(host.waitForExit(kStepLimit)) << "still running after the tray's Exit";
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
