// A plain label painted from its kept layout is, pixel for pixel, the label QLabel paints itself,
// in a themed window, for every alignment, margin, indent, frame and clip; the labels it leaves to
// QLabel reach QLabel's own paint.
#include "app/features/floating_ui/widgets/theme/plain_label_painter.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/widget_paint_probe.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace quillon {
namespace {

using test::PaintsReached;

// Painted by QLabel::paintEvent always: the painter leaves subclasses alone.
class QtPaintedLabel : public QLabel {
public:
    using QLabel::QLabel;
};


// A case fills the members in order, so it spells out values only up to the last one it changes.
// "word wrap" has to list all thirteen to reach wordWrap. A member added in the middle would shift
// the values of the cases below, so a new one belongs at the end, with a default.
struct LabelCase {
    const char* name;
    const char* text;
    Qt::Alignment align;
    QSize size;
    int pixelSize = 13;
    QFont::Weight weight = QFont::Normal;
    int margin = 0;
    // A negative indent leaves the choice to QLabel: nothing without a frame, about half the width
    // of an "x" with one. That is why the framed case keeps -1.
    int indent = -1;
    QFrame::Shape frame = QFrame::NoFrame;
    bool covered = true;  // painted from the kept layout rather than by QLabel
    bool enabled = true;
    Qt::TextFormat format = Qt::AutoText;
    bool wordWrap = false;
};

// A themed window, as the labels of the workspaces sit in one.
std::unique_ptr<QWidget> themedHost() {
    auto host = std::make_unique<QWidget>();
    host->setAttribute(Qt::WA_DontShowOnScreen);
    const Theme theme = Theme::forBrightness(Brightness::dark);
    // The theme is made current and applied to the window before any label exists, so the labels
    // are created as children of a window already themed.
    Theme::setCurrent(theme);
    theme.applyTo(host.get());
    return host;
}

// Both labels of a pair go through the same steps, which leaves the way they are painted as the
// only difference between them. The format is set before the text, so "<b>kept</b>" under
// Qt::PlainText is taken literally from the start.
void configure(QLabel& label, const LabelCase& c) {
    label.setTextFormat(c.format);
    label.setText(QString::fromUtf8(c.text));
    label.setAlignment(c.align);
    // Starts from the label's own font and replaces only size and weight; the family stays the one
    // the label already has.
    QFont font = label.font();
    font.setPixelSize(c.pixelSize);
    font.setWeight(c.weight);
    label.setFont(font);
    label.setMargin(c.margin);
    label.setIndent(c.indent);
    label.setFrameShape(c.frame);
    label.setEnabled(c.enabled);
    label.setWordWrap(c.wordWrap);
    // No layout manages the label, so the size holds even where the text does not fit, as with 16
    // pixel text in a label 9 high.
    label.resize(c.size);
}

// Label and reference are both rendered through this call, so ratio and colour cannot differ
// between two images being compared.
QImage rendered(QWidget& label, int ratio) { return test::renderedAt(label, ratio, QColor(28, 32, 36)); }

class PlainLabelPainterTest : public testing::TestWithParam<LabelCase> {};

// Compares two sibling labels set up alike: a plain QLabel, which the painter may take over, and
// the subclass, which QLabel paints itself. Equality is required of the uncovered cases too;
// covered only decides which way the paint must have gone.
TEST_P(PlainLabelPainterTest, PaintsExactlyWhatQLabelPaints) {
    const LabelCase& c = GetParam();
    auto host = themedHost();
    // The host owns both labels as their parent and deletes them when the test ends.
    auto* label = new QLabel(host.get());
    auto* reference = new QtPaintedLabel(host.get());
    configure(*label, c);
    configure(*reference, c);
    PaintsReached reached;
    // Only the label under test is watched, so the paints of the reference are not counted.
    label->installEventFilter(&reached);
    for (const int ratio : {1, 2}) {
        // Twice: the second paint draws from the layout the first one kept.
        for (int paint = 0; paint < 2; ++paint) {
            EXPECT_EQ(rendered(*label, ratio), rendered(*reference, ratio))
                << c.name << ", ratio " << ratio << ", paint " << paint;
        }
    }
    // Compares two booleans, so it fails both ways: a covered label must never reach QLabel in its
    // four renders, and an uncovered one must reach it at least once.
    EXPECT_EQ(reached.paints == 0, c.covered) << c.name << ": reached QLabel " << reached.paints << " times";
}

// The cases with covered set to false mark the limits of the painter: rich text, disabled, right
// to left, ampersand, trailing space, line break and word wrap. Leading spaces stay covered, and
// so does markup under Qt::PlainText, where it is mere text.
INSTANTIATE_TEST_SUITE_P(
    Labels, PlainLabelPainterTest,
    testing::Values(
        LabelCase{"left and centred", "label 17", Qt::AlignLeft | Qt::AlignVCenter, {100, 24}},
        LabelCase{"default alignment", "Research notes", {}, {120, 30}},
        LabelCase{"centred bold, half pixels", "Results", Qt::AlignCenter, {101, 25}, 15, QFont::Bold},
        LabelCase{"right and bottom", "Group B", Qt::AlignRight | Qt::AlignBottom, {90, 31}, 12, QFont::Medium},
        LabelCase{"top with a margin", "Wafer ffi AV To", Qt::AlignTop | Qt::AlignLeft, {140, 40}, 18, QFont::Normal, 3},
        LabelCase{"framed, indented by its frame", "Items 120", Qt::AlignLeft | Qt::AlignVCenter, {110, 28}, 13,
                  QFont::Normal, 0, -1, QFrame::Box},
        LabelCase{"own indent on the right", "0.91", Qt::AlignRight | Qt::AlignTop, {80, 26}, 13, QFont::Normal, 2, 7},
        LabelCase{"wider than the label", "A label far wider than its room", Qt::AlignHCenter | Qt::AlignVCenter,
                  {40, 22}},
        LabelCase{"taller than the label", "Short", Qt::AlignLeft | Qt::AlignVCenter, {60, 9}, 16},
        LabelCase{"leading spaces and symbols", "  \u2026 x \u00d7 y = 3\u00b0", Qt::AlignRight | Qt::AlignVCenter,
                  {120, 24}},
        LabelCase{"rich text", "<b>bold</b> and plain", Qt::AlignLeft, {140, 24}, 13, QFont::Normal, 0, -1,
                  QFrame::NoFrame, false},
        LabelCase{"disabled", "Off", Qt::AlignCenter, {60, 24}, 13, QFont::Normal, 0, -1, QFrame::NoFrame, false, false},
        LabelCase{"right to left", "\u05e9\u05dc\u05d5\u05dd", Qt::AlignLeft, {80, 24}, 13, QFont::Normal, 0, -1,
                  QFrame::NoFrame, false},
        LabelCase{"ampersand", "R&D", Qt::AlignLeft, {80, 24}, 13, QFont::Normal, 0, -1, QFrame::NoFrame, false},
        LabelCase{"trailing space", "ends ", Qt::AlignRight, {80, 24}, 13, QFont::Normal, 0, -1, QFrame::NoFrame, false},
        LabelCase{"two lines", "two\nlines", Qt::AlignCenter, {80, 44}, 13, QFont::Normal, 0, -1, QFrame::NoFrame, false},
        LabelCase{"word wrap", "wraps at its width", Qt::AlignLeft, {60, 44}, 13, QFont::Normal, 0, -1, QFrame::NoFrame,
                  false, true, Qt::AutoText, true},
        LabelCase{"plain text format with markup", "<b>kept</b>", Qt::AlignLeft, {100, 24}, 13, QFont::Normal, 0, -1,
                  QFrame::NoFrame, true, true, Qt::PlainText}),
    [](const testing::TestParamInfo<LabelCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names and needs them
        // unique: "left and centred" becomes left_and_centred. Two cases whose names differ only
        // in punctuation would collide.
        std::string name;
        // The cast matters because std::isalnum is undefined for a negative char.
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A label whose text, font, size or alignment changes is drawn anew, not from what it kept.
TEST(PlainLabelPainterChangeTest, DrawsTheLabelAsItIsNow) {
    auto host = themedHost();
    auto* label = new QLabel(QStringLiteral("first"), host.get());
    auto* reference = new QtPaintedLabel(QStringLiteral("first"), host.get());
    label->resize(120, 30);
    reference->resize(120, 30);
    const auto both = [&](auto&& change) {
        change(*label);
        change(*reference);
    };
    // The changes build on each other: "new size" is drawn with the second text in 17 pixel bold.
    // The empty first step gives the label something to keep before anything changes, and the last
    // two take it to rich text and back to plain.
    const std::pair<const char*, std::function<void(QLabel&)>> changes[] = {
        {"first paint", [](QLabel&) {}},
        {"new text", [](QLabel& l) { l.setText(QStringLiteral("second text")); }},
        {"new font", [](QLabel& l) {
             QFont font = l.font();
             font.setPixelSize(17);
             font.setWeight(QFont::Bold);
             l.setFont(font);
         }},
        {"new size", [](QLabel& l) { l.resize(97, 41); }},
        {"new alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"new colour", [](QLabel& l) {
             // Changes the text colour alone; text, font, size and alignment stay as they were.
             QPalette palette = l.palette();
             palette.setColor(QPalette::WindowText, QColor(200, 120, 40));
             l.setPalette(palette);
         }},
        {"rich text after plain", [](QLabel& l) { l.setText(QStringLiteral("<i>now</i> rich")); }},
        {"plain again", [](QLabel& l) { l.setText(QStringLiteral("plain again")); }},
    };
    for (const auto& [name, change] : changes) {
        both(change);
        EXPECT_EQ(rendered(*label, 1), rendered(*reference, 1)) << name;
    }
}

}  // namespace
}  // namespace quillon
