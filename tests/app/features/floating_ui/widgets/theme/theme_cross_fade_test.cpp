// The change between light and dark as a blend of two pictures, on shown windows, judged by what
// the window's backing store holds: what the screen gets.
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/theme/theme_cross_fade.h"
#include "tests/support/widget_paint_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

namespace quillon {
namespace {

// Tall enough for several bands, so the pictures are painted and given back in pieces.
constexpr int kWindowHeight = 700;

std::unique_ptr<QWidget> window(const Theme& theme, bool translucent) {
    Theme::setCurrent(theme);
    auto root = std::make_unique<QWidget>();
    if (translucent) root->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(root.get());
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const ButtonStyle looks[] = {ButtonStyle::filled, ButtonStyle::tonal, ButtonStyle::outlined, ButtonStyle::text};
    for (int row = 0; row < 12; ++row) {
        auto* button = new QPushButton(QStringLiteral("Run %1").arg(row));
        Theme::setButtonStyle(button, looks[row % 4]);
        grid->addWidget(button, row, 0);
        grid->addWidget(new QLineEdit(QStringLiteral("Field %1").arg(row)), row, 1);
        grid->addWidget(new Chip(Chip::Kind::action, {.label = QStringLiteral("Chip %1").arg(row), .onPressed = [] {}}),
                        row, 2);
        grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(row)), row, 3);
    }
    outer->addWidget(new FormattedOutputView(
        {.text = QStringLiteral("## Results\n\n| A | B |\n|---|---|\n| **1** | `2` |\n"), .padding = QMargins(10, 10, 10, 10), .framed = true}));
    theme.applyTo(root.get());
    root->resize(480, kWindowHeight);
    root->show();
    // On X11 the window is exposed and painted a few turns later, slower under the sanitizers.
    QElapsedTimer clock;
    clock.start();
    const auto painted = [&] {
        QBackingStore* store = root->backingStore();
        auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
        return root->windowHandle() && root->windowHandle()->isExposed() && image &&
               image->size() == root->size() * root->devicePixelRatio();
    };
    while (!painted() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return root;
}

// What the window shows: its backing store, painted up to date.
QImage screen(QWidget* top) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto* image = static_cast<QImage*>(top->backingStore()->paintDevice());
    return image->copy();
}


// Each pixel half way between two pictures, as the colours half way would paint it.
QImage halfWay(const QImage& a, const QImage& b) {
    QImage mix = a.copy();
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            mix.setPixel(x, y, qRgba((qRed(p) + qRed(q)) / 2, (qGreen(p) + qGreen(q)) / 2, (qBlue(p) + qBlue(q)) / 2,
                                     (qAlpha(p) + qAlpha(q)) / 2));
        }
    }
    return mix;
}

// Counts the paints of the views beneath the cover.
struct PaintCounter : QObject {
    QObject* ignored = nullptr;
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched != ignored) ++paints;
        return false;
    }
};

class ThemeCrossFadeTest : public testing::Test {
protected:
    ~ThemeCrossFadeTest() override { Theme::setCurrent(Theme::forBrightness(Brightness::light)); }

    static void applyBeneath(const Theme& theme, QWidget* root) {
        Theme::setCurrent(theme);
        theme.applyTo(root);
    }
    // The old picture copied and the view covered.
    static void cover(ThemeCrossFade& fade) {
        ASSERT_TRUE(fade.begin());
        int steps = 0;
        while (!fade.captureStep()) ASSERT_LT(++steps, 100);
        ASSERT_TRUE(fade.covering());
    }
    static void prepare(ThemeCrossFade& fade) {
        int steps = 0;
        while (!fade.prepareStep()) ASSERT_LT(++steps, 100);
    }
};

struct ChangeCase {
    const char* name;
    Brightness from;
    Brightness to;
    bool translucent;
};

class ThemeCrossFadeChangeTest : public ThemeCrossFadeTest, public testing::WithParamInterface<ChangeCase> {};

// The screen holds the old picture while the new one is painted, the mix of both half way, and
// the pixels of a window built in the new theme at the end and while the window is given back.
TEST_P(ThemeCrossFadeChangeTest, BlendsFromWhatShowedToAFreshBuildAndGivesTheWindowBackWithoutASeam) {
    const Theme from = Theme::forBrightness(GetParam().from);
    const Theme to = Theme::forBrightness(GetParam().to);
    auto changed = window(from, GetParam().translucent);
    if (GetParam().translucent && !screen(changed.get()).hasAlphaChannel()) {
        // The offscreen platform keeps translucent windows in pixels with no alpha that it never
        // clears; the same cases run on X11 where a display is at hand.
        GTEST_SKIP() << "this platform's windows keep no alpha";
    }
    const QImage fresh = screen(window(to, GetParam().translucent).get());
    const QImage before = screen(changed.get());
    ASSERT_NE(test::frameDifference(before, fresh), "same");

    auto* fade = new ThemeCrossFade(changed.get());
    cover(*fade);
    applyBeneath(to, changed.get());
    EXPECT_EQ(test::frameDifference(screen(changed.get()), before), "same") << "covered, nothing moves yet";
    prepare(*fade);
    EXPECT_EQ(test::frameDifference(screen(changed.get()), before), "same") << "the new picture is painted off screen";

    fade->setBlend(0.5);
    EXPECT_EQ(test::frameDifference(screen(changed.get()), halfWay(before, fresh), 1), "same");
    fade->setBlend(1.0);
    EXPECT_EQ(test::frameDifference(screen(changed.get()), fresh), "same");

    int bands = 0;
    while (!fade->revealStep()) {
        ++bands;
        SCOPED_TRACE("band " + std::to_string(bands));
        EXPECT_EQ(test::frameDifference(screen(changed.get()), fresh), "same");
    }
    EXPECT_GE(bands, 2) << "the window is given back in pieces";
    EXPECT_FALSE(fade->covering());
    EXPECT_TRUE(fade->isHidden());
    EXPECT_EQ(test::frameDifference(screen(changed.get()), fresh), "same");
}

INSTANTIATE_TEST_SUITE_P(Changes, ThemeCrossFadeChangeTest,
                         testing::Values(ChangeCase{"lightToDarkTranslucent", Brightness::light, Brightness::dark, true},
                                         ChangeCase{"darkToLightTranslucent", Brightness::dark, Brightness::light, true},
                                         ChangeCase{"lightToDarkOpaque", Brightness::light, Brightness::dark, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The point of the cover: the views beneath repaint only for the bands given back, never while
// covered, and each band repaints only the views in it.
TEST_F(ThemeCrossFadeTest, TheViewsBeneathPaintOnlyWhenTheirBandIsGivenBack) {
    const Theme dark = Theme::forBrightness(Brightness::dark);
    auto root = window(Theme::forBrightness(Brightness::light), false);
    auto* fade = new ThemeCrossFade(root.get());
    PaintCounter counter;
    counter.ignored = fade;
    qApp->installEventFilter(&counter);

    cover(*fade);
    applyBeneath(dark, root.get());
    screen(root.get());
    EXPECT_EQ(counter.paints, 0) << "the views under the cover wait";
    prepare(*fade);
    EXPECT_GT(counter.paints, 0) << "the new picture is painted by the views, off screen";
    counter.paints = 0;
    for (const double t : {0.25, 0.5, 1.0}) {
        fade->setBlend(t);
        screen(root.get());
    }
    EXPECT_EQ(counter.paints, 0) << "a blend paints the cover alone";

    QWidget* topField = root->findChildren<QLineEdit*>().front();
    QWidget* bottomField = root->findChildren<QLineEdit*>().back();
    ASSERT_LT(topField->y(), 200);
    test::PaintsReached topWatch;
    test::PaintsReached bottomWatch;
    topField->installEventFilter(&topWatch);
    bottomField->installEventFilter(&bottomWatch);
    ASSERT_FALSE(fade->revealStep());
    screen(root.get());
    EXPECT_EQ(topWatch.paints, 0) << "a band at the top stays covered";
    while (!fade->revealStep()) screen(root.get());
    screen(root.get());
    EXPECT_EQ(topWatch.paints, 1);
    EXPECT_EQ(bottomWatch.paints, 1);
    qApp->removeEventFilter(&counter);
}

// A second change during a blend starts from the mix on screen; the end is the new theme's.
TEST_F(ThemeCrossFadeTest, ASecondChangeStartsFromTheBlendOnScreen) {
    const Theme light = Theme::forBrightness(Brightness::light);
    const Theme dark = Theme::forBrightness(Brightness::dark);
    const QImage freshLight = screen(window(light, false).get());
    auto root = window(light, false);
    auto* fade = new ThemeCrossFade(root.get());
    cover(*fade);
    applyBeneath(dark, root.get());
    prepare(*fade);
    fade->setBlend(0.5);
    const QImage middle = screen(root.get());

    ASSERT_TRUE(fade->begin());
    EXPECT_TRUE(fade->captureStep()) << "covered already";
    EXPECT_DOUBLE_EQ(fade->blend(), 0.0);
    applyBeneath(light, root.get());
    EXPECT_EQ(test::frameDifference(screen(root.get()), middle), "same") << "no jump to either end";
    prepare(*fade);
    fade->setBlend(1.0);
    while (!fade->revealStep()) {
    }
    EXPECT_EQ(test::frameDifference(screen(root.get()), freshLight), "same");
}

TEST_F(ThemeCrossFadeTest, AWindowWhosePixelsCannotBeReadIsNotCovered) {
    auto hidden = std::make_unique<QWidget>();
    hidden->resize(200, 200);
    auto* fade = new ThemeCrossFade(hidden.get());
    EXPECT_FALSE(fade->begin()) << "never shown";
    EXPECT_FALSE(fade->covering());
    EXPECT_TRUE(fade->isHidden());
}

// The pictures are of one size: a view that changes size shows itself at once, in the new theme.
TEST_F(ThemeCrossFadeTest, AResizeGivesTheWindowBackAtOnce) {
    const Theme dark = Theme::forBrightness(Brightness::dark);
    auto root = window(Theme::forBrightness(Brightness::light), true);
    auto* fade = new ThemeCrossFade(root.get());
    cover(*fade);
    applyBeneath(dark, root.get());
    root->resize(root->width() + 40, root->height());
    QApplication::processEvents();
    EXPECT_FALSE(fade->covering());
    EXPECT_TRUE(fade->isHidden());
    EXPECT_FALSE(fade->prepareStep()) << "nothing is left to paint";
    EXPECT_TRUE(fade->revealStep());
}

// The old picture is copied over a few turns; a window that changes size meanwhile is never
// covered, and one that does not is covered only once the whole picture is copied.
TEST_F(ThemeCrossFadeTest, TheOldPictureIsCopiedABandATurnAndAResizeMeanwhileCoversNothing) {
    auto root = window(Theme::forBrightness(Brightness::light), false);
    const QImage before = screen(root.get());
    auto* fade = new ThemeCrossFade(root.get());
    ASSERT_TRUE(fade->begin());
    EXPECT_TRUE(fade->active());
    EXPECT_FALSE(fade->captureStep());
    EXPECT_FALSE(fade->covering()) << "a band is not the whole picture";
    EXPECT_TRUE(fade->isHidden());
    int steps = 1;
    while (!fade->captureStep()) ++steps;
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(fade->covering());
    EXPECT_EQ(test::frameDifference(screen(root.get()), before), "same") << "the cover shows the copy";
    fade->cancel();

    ASSERT_TRUE(fade->begin());
    EXPECT_FALSE(fade->captureStep());
    root->resize(root->width(), root->height() - 20);
    QApplication::processEvents();
    EXPECT_FALSE(fade->active());
    EXPECT_FALSE(fade->captureStep());
    EXPECT_TRUE(fade->isHidden());
}

}  // namespace
}  // namespace quillon
