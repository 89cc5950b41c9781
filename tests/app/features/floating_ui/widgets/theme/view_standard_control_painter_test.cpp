// A push button of a themed window whose text is drawn from a kept line, over the box its
// look-alike draws, is pixel for pixel the button its own paint draws, in every look and state;
// the buttons left to their own paint reach it.
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/widget_paint_probe.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <cctype>
#include <memory>
#include <string>

namespace quillon {
namespace {

using test::PaintsReached;

// Painted by QPushButton::paintEvent always, over the same box: the painter draws the text of
// plain push buttons alone.
class QtPaintedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
};


struct ButtonCase {
    const char* name;
    ButtonStyle look;
    const char* text;
    QSize size;  // empty: the button's size hint
    bool down = false;
    bool checked = false;
    bool covered = true;  // its text drawn from the kept line rather than by QPushButton
    bool enabled = true;
    bool flat = false;
    bool menu = false;
    bool isDefault = false;
};

void configure(QPushButton& button, const ButtonCase& c) {
    button.setText(QString::fromUtf8(c.text));
    Theme::setButtonStyle(&button, c.look);
    button.setCheckable(c.checked);
    button.setChecked(c.checked);
    button.setDown(c.down);
    button.setEnabled(c.enabled);
    button.setFlat(c.flat);
    button.setDefault(c.isDefault);
    if (c.menu) button.setMenu(new QMenu(&button));
    button.ensurePolished();
    button.resize(c.size.isEmpty() ? button.sizeHint() : c.size);
}

QImage rendered(QWidget& button, int ratio) { return test::renderedAt(button, ratio, QColor(245, 250, 248)); }

class PushButtonTextTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(PushButtonTextTest, PaintsExactlyWhatTheButtonPaints) {
    const ButtonCase& c = GetParam();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        QWidget host;
        host.setAttribute(Qt::WA_DontShowOnScreen);
        const Theme theme = Theme::forBrightness(brightness);
        Theme::setCurrent(theme);
        theme.applyTo(&host);
        auto* button = new QPushButton(&host);
        auto* reference = new QtPaintedButton(&host);
        configure(*button, c);
        configure(*reference, c);
        PaintsReached reached;
        button->installEventFilter(&reached);
        for (const int ratio : {1, 2}) {
            // Twice: the second paint draws from the line the first one kept.
            for (int paint = 0; paint < 2; ++paint) {
                EXPECT_EQ(rendered(*button, ratio), rendered(*reference, ratio))
                    << c.name << ", ratio " << ratio << ", paint " << paint;
            }
        }
        EXPECT_EQ(reached.paints == 0, c.covered) << c.name << ": reached QPushButton " << reached.paints << " times";
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PushButtonTextTest,
    testing::Values(ButtonCase{"filled", ButtonStyle::filled, "Run 3", {}},
                    ButtonCase{"tonal", ButtonStyle::tonal, "Button 101", {}},
                    ButtonCase{"outlined", ButtonStyle::outlined, "Wafer ffi AV To", {}},
                    ButtonCase{"text", ButtonStyle::text, "Cancel", {}},
                    ButtonCase{"filled wide", ButtonStyle::filled, "Save", {181, 37}},
                    ButtonCase{"outlined odd size", ButtonStyle::outlined, "Export \u2026", {97, 33}},
                    ButtonCase{"narrower than its text", ButtonStyle::tonal, "A much longer label", {50, 30}},
                    ButtonCase{"filled down", ButtonStyle::filled, "Pressed", {}, true},
                    ButtonCase{"outlined down", ButtonStyle::outlined, "Pressed", {}, true},
                    ButtonCase{"tonal checked", ButtonStyle::tonal, "Checked", {}, false, true},
                    ButtonCase{"text default", ButtonStyle::text, "Default", {}, false, false, true, true, false, false,
                               true},
                    ButtonCase{"disabled", ButtonStyle::filled, "Off", {}, false, false, false, false},
                    ButtonCase{"flat", ButtonStyle::outlined, "Flat", {}, false, false, false, true, true},
                    ButtonCase{"with a menu", ButtonStyle::tonal, "More", {}, false, false, false, true, false, true},
                    ButtonCase{"mnemonic", ButtonStyle::filled, "&Open", {}, false, false, false}),
    [](const testing::TestParamInfo<ButtonCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A new text or font is laid out again rather than drawn from the line of the last one.
TEST(PushButtonTextChangeTest, DrawsTheButtonAsItIsNow) {
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    const Theme theme = Theme::forBrightness(Brightness::light);
    Theme::setCurrent(theme);
    theme.applyTo(&host);
    auto* button = new QPushButton(QStringLiteral("first"), &host);
    auto* reference = new QtPaintedButton(QStringLiteral("first"), &host);
    for (QPushButton* b : {static_cast<QPushButton*>(button), static_cast<QPushButton*>(reference)}) {
        Theme::setButtonStyle(b, ButtonStyle::filled);
        b->resize(140, 36);
    }
    EXPECT_EQ(rendered(*button, 1), rendered(*reference, 1)) << "first";
    button->setText(QStringLiteral("second text"));
    reference->setText(QStringLiteral("second text"));
    EXPECT_EQ(rendered(*button, 1), rendered(*reference, 1)) << "new text";
    QFont font = button->font();
    font.setPixelSize(19);
    button->setFont(font);
    reference->setFont(font);
    EXPECT_EQ(rendered(*button, 1), rendered(*reference, 1)) << "new font";
}

}  // namespace
}  // namespace quillon
