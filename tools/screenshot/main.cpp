// quillon-screenshot: renders the named sample views, light and dark, at UI scale 1.0 and 1.3,
// to PNG files, each at the size the application gives that panel at that scale, so a person can
// look at the views without running the application.
//
//   quillon-screenshot --out DIR [--view NAME]... [--pixel-ratio R] [--list]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Repeating animations
// are off, so every picture is one fixed frame.
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tools/screenshot/sample_render.h"
#include "tools/screenshot/sample_views.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

using quillon::Brightness;
using quillon::Theme;
using quillon::screenshot::SampleView;

constexpr std::array kScales{1.0, 1.3};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pixel ratio must be known before the application starts, so it is read here; a ratio
    // that is no number in range would otherwise be passed on to Qt and ignored.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        QByteArray value;
        if (arg == "--pixel-ratio") {
            if (i + 1 == argc) break;  // the parser reports the missing value
            value = argv[++i];
        } else if (arg.startsWith("--pixel-ratio=")) {
            value = arg.mid(static_cast<qsizetype>(std::strlen("--pixel-ratio=")));
        } else {
            continue;
        }
        if (!quillon::screenshot::parsePixelRatio(QString::fromLocal8Bit(value))) {
            std::fprintf(stderr, "quillon-screenshot: --pixel-ratio takes a number from %g to %g, not \"%s\"\n",
                         quillon::screenshot::kMinPixelRatio, quillon::screenshot::kMaxPixelRatio, value.constData());
            return 2;
        }
        qputenv("QT_SCALE_FACTOR", value);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon-screenshot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the shared views with sample state to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption viewOption(QStringLiteral("view"), QStringLiteral("Only this view (repeatable)."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption ratioOption(QStringLiteral("pixel-ratio"),
                                         QStringLiteral("Device pixel ratio of the pictures (default 1)."),
                                         QStringLiteral("R"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the view names and stop."));
    parser.addOptions({outOption, viewOption, ratioOption, listOption});
    parser.process(app);

    QTextStream out(stdout);
    const auto views = quillon::screenshot::sampleViews();
    if (parser.isSet(listOption)) {
        for (const SampleView& view : views) out << view.name << "\t" << view.description << "\n";
        return 0;
    }
    if (!parser.isSet(outOption)) {
        std::fputs("quillon-screenshot: --out DIR is required (see --help)\n", stderr);
        return 2;
    }
    const QStringList wanted = parser.values(viewOption);
    for (const QString& name : wanted) {
        const bool known = std::any_of(views.begin(), views.end(), [&](const SampleView& v) { return v.name == name; });
        if (!known) {
            std::fprintf(stderr, "quillon-screenshot: no view named \"%s\" (see --list)\n", qPrintable(name));
            return 2;
        }
    }
    QDir dir(parser.value(outOption));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "quillon-screenshot: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    quillon::AnimationSwitch::setRepeatingEnabled(false);
    int written = 0;
    for (const SampleView& view : views) {
        if (!wanted.isEmpty() && !wanted.contains(view.name)) continue;
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            for (const double scale : kScales) {
                const QPixmap picture = quillon::screenshot::showSample(view, Theme::forBrightness(brightness, scale))->grab();
                const QString file = dir.filePath(QStringLiteral("%1-%2-%3.png")
                                                      .arg(view.name,
                                                           brightness == Brightness::light ? QStringLiteral("light")
                                                                                           : QStringLiteral("dark"))
                                                      .arg(static_cast<int>(scale * 100)));
                if (!picture.save(file)) {
                    std::fprintf(stderr, "quillon-screenshot: cannot write %s\n", qPrintable(file));
                    return 1;
                }
                out << file << "\n";
                ++written;
            }
        }
    }
    out << written << " pictures written\n";
    return 0;
}
