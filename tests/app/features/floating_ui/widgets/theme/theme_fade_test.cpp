// The change between light and dark on a realistic panel: standard controls of every look, chips,
// labels and a formatted output with a table, compared by grabbed frames.
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/widget_paint_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace quillon {
namespace {

constexpr int kFadeFrames = 12;  // 200 ms at 60 frames a second

QString resultsTable() {
    return QStringLiteral(
        "## Results\n\nThe groups differ in **two** measures.\n\n"
        "| Measure | Group A | Group B |\n|---|---|---|\n"
        "| Recall | **0.82** | `0.74` |\n| Precision | 0.91 | 0.88 |\n| Items | 120 | 118 |\n");
}

// A panel as the workspaces build it. The custom-painted views read the current theme when they
// are made, so the theme is made current first.
std::unique_ptr<QWidget> panel() {
    auto root = std::make_unique<QWidget>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    root->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(root.get());
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const ButtonStyle looks[] = {ButtonStyle::filled, ButtonStyle::tonal, ButtonStyle::outlined, ButtonStyle::text};
    int column = 0;
    for (const ButtonStyle look : looks) {
        auto* button = new QPushButton(QStringLiteral("Run %1").arg(column));
        Theme::setButtonStyle(button, look);
        grid->addWidget(button, 0, column);
        auto* disabled = new QPushButton(QStringLiteral("Off %1").arg(column));
        Theme::setButtonStyle(disabled, look);
        disabled->setEnabled(false);
        grid->addWidget(disabled, 1, column);
        ++column;
    }
    grid->addWidget(new QLineEdit(QStringLiteral("A field with text")), 2, 0, 1, 2);
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(QStringLiteral("Placeholder"));
    grid->addWidget(empty, 2, 2, 1, 2);
    auto* off = new QLineEdit(QStringLiteral("Disabled field"));
    off->setEnabled(false);
    grid->addWidget(off, 3, 0, 1, 2);
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("Tool"));
    grid->addWidget(tool, 3, 2);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    grid->addWidget(slider, 3, 3);
    grid->addWidget(new Chip(Chip::Kind::action, {.label = QStringLiteral("Action chip"), .onPressed = [] {}}), 4, 0);
    grid->addWidget(new Chip(Chip::Kind::choice, {.label = QStringLiteral("Chosen"), .selected = true, .onPressed = [] {}}),
                    4, 1);
    grid->addWidget(new QLabel(QStringLiteral("A label")), 4, 2);
    auto* notes = new QPlainTextEdit;
    notes->setPlainText(QStringLiteral("Notes\n").repeated(12));
    notes->setFixedHeight(90);
    outer->addWidget(notes);
    outer->addWidget(new FormattedOutputView({.text = resultsTable(), .padding = QMargins(10, 10, 10, 10), .framed = true}));
    root->resize(640, 640);
    return root;
}

QImage frameOf(QWidget* root) {
    // Layouts settle, then queued shows and geometry updates land.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return root->grab().toImage();
}

// A fresh build of the panel in `theme`, as a panel opened in it.
QImage freshBuild(const Theme& theme, void (*applyLook)(const Theme&, QWidget*)) {
    Theme::setCurrent(theme);
    auto root = panel();
    applyLook(theme, root.get());
    root->show();
    return frameOf(root.get());
}

void applyTheme(const Theme& theme, QWidget* root) { theme.applyTo(root); }

// The whole style sheet with its colours on the root: the look the themed controls must keep.
void applyFullStyleSheet(const Theme& theme, QWidget* root) {
    root->setPalette(theme.palette());
    root->setFont(theme.text().bodyMedium.font());
    root->setStyleSheet(theme.styleSheet());
}

class ThemeFadeTest : public testing::Test {
protected:
    ~ThemeFadeTest() override { Theme::setCurrent(Theme::forBrightness(Brightness::light)); }
};

struct FadeCase {
    const char* name;
    Brightness from;
    Brightness to;
};

class ThemeFadeEndTest : public ThemeFadeTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(ThemeFadeEndTest, TheFadeEndsInTheSamePixelsAsAFreshBuildAndMovesThroughTheMiddle) {
    const Theme from = Theme::forBrightness(GetParam().from);
    const Theme to = Theme::forBrightness(GetParam().to);
    Theme::setCurrent(from);
    auto faded = panel();
    from.applyTo(faded.get());
    faded->show();
    const QImage start = frameOf(faded.get());
    QImage middle;
    for (int frame = 1; frame <= kFadeFrames; ++frame) {
        const Theme shown = Theme::lerp(from, to, static_cast<double>(frame) / kFadeFrames);
        Theme::setCurrent(shown);
        shown.applyTo(faded.get());
        if (frame == kFadeFrames / 2) middle = frameOf(faded.get());
    }
    const QImage end = frameOf(faded.get());

    const QImage fresh = freshBuild(to, applyTheme);
    EXPECT_EQ(test::frameDifference(end, fresh), "same");

    // Half way, a filled button shows neither end: the standard controls fade with the rest.
    auto* filled = faded->findChildren<QPushButton*>().front();
    const QPoint inside = filled->mapTo(faded.get(), filled->rect().center() + QPoint(0, filled->height() / 4));
    const QColor atStart = start.pixelColor(inside);
    const QColor atMiddle = middle.pixelColor(inside);
    const QColor atEnd = end.pixelColor(inside);
    EXPECT_EQ(atStart.rgb(), from.colors().primary.rgb());
    EXPECT_EQ(atEnd.rgb(), to.colors().primary.rgb());
    EXPECT_NE(atMiddle.rgb(), atStart.rgb());
    EXPECT_NE(atMiddle.rgb(), atEnd.rgb());
}

INSTANTIATE_TEST_SUITE_P(Changes, ThemeFadeEndTest,
                         testing::Values(FadeCase{"lightToDark", Brightness::light, Brightness::dark},
                                         FadeCase{"darkToLight", Brightness::dark, Brightness::light}),
                         [](const auto& info) { return std::string(info.param.name); });

// The controls draw their colours from the look-alikes, not from the window's sheet: at rest
// they must look exactly as with the whole style sheet on the window.
class ThemeLookAtRestTest : public ThemeFadeTest, public testing::WithParamInterface<Brightness> {};

TEST_P(ThemeLookAtRestTest, ThemedControlsLookAsWithTheWholeStyleSheet) {
    const Theme theme = Theme::forBrightness(GetParam());
    const QImage themed = freshBuild(theme, applyTheme);
    const QImage whole = freshBuild(theme, applyFullStyleSheet);
    EXPECT_EQ(test::frameDifference(themed, whole), "same");
}

INSTANTIATE_TEST_SUITE_P(Brightnesses, ThemeLookAtRestTest, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::light ? "light" : "dark"; });

// Controls made after the theme was applied, and a button whose look changes later, take the
// colours of their look at once.
TEST_F(ThemeFadeTest, ControlsAddedOrRetaggedLaterTakeTheirLooksColours) {
    const Theme theme = Theme::forBrightness(Brightness::dark);
    Theme::setCurrent(theme);
    QWidget root;
    root.setAttribute(Qt::WA_DontShowOnScreen);
    theme.applyTo(&root);
    auto* layout = new QVBoxLayout(&root);
    auto* button = new QPushButton(QStringLiteral("Later"));
    layout->addWidget(button);
    root.show();
    QApplication::processEvents();
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), theme.colors().primary) << "outlined";
    Theme::setButtonStyle(button, ButtonStyle::filled);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), theme.colors().onPrimary);
    // Beside the label, inside the rounded corners.
    const QImage image = frameOf(&root);
    const QPoint fill = button->geometry().topLeft() + QPoint(Theme::kButtonRadius, button->height() / 2);
    EXPECT_EQ(image.pixelColor(fill).rgb(), theme.colors().primary.rgb());
}

}  // namespace
}  // namespace quillon
