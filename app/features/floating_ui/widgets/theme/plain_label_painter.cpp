#include "app/features/floating_ui/widgets/theme/plain_label_painter.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>

namespace quillon {

namespace {

// The line width drawText lays a text out in when it does not wrap: wide enough for any line.
constexpr double kUnboundedLineWidth = 0x01000000;

// What a label's paint needs of its text, kept from one paint to the next.
struct KeptLayout {
    // Null once the label is gone, so that a new one at its address is not taken for it.
    QPointer<QLabel> label;
    QString text;
    bool plain = false;  // one plain line drawText draws as it is (see `plainOneLine`)
    QFont font;          // as resolved by the label's painter
    std::unique_ptr<QTextLayout> layout;
    // The line's size, as drawText measures it for its bounds, and its advance, which it aligns.
    double width = 0;
    double height = 0;
    double advance = 0;
};

// Whether drawText draws `text` as one line of the characters given. Line breaks, tabs and the
// other control characters are first turned into others, a '&' may mark a mnemonic, 0x9c (among
// the controls) separates variants for drawText to choose from, a right-to-left text is aligned
// from its end and trailing spaces are measured by their own rule: those are left to QLabel.
bool plainOneLine(const QString& text) {
    if (text.isEmpty() || text.back().isSpace() || text.isRightToLeft()) return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u < 0xa0) || u == u'&' || u == 0x2028 || u == 0x2029;
    });
}

// Whether QLabel would draw `label`'s text through drawText with its palette as it stands: not a
// subclass (which may paint otherwise), no wrapping, justification or text interaction (each
// drawn by a text document instead), no own style sheet (whose colours may depend on the state
// being painted), enabled (a style may etch disabled text) and in a left-to-right layout.
bool coveredLabel(const QLabel& label) {
    if (typeid(label) != typeid(QLabel)) return false;
    if (label.wordWrap() || (label.alignment() & Qt::AlignJustify) || !label.isEnabled()) return false;
    if (label.focusPolicy() != Qt::NoFocus || !label.styleSheet().isEmpty()) return false;
    if (label.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) {
        return false;
    }
    if (label.layoutDirection() != Qt::LeftToRight) return false;
    const QFont& font = label.font();
    // Decorations are drawn after the line, by a path this painter does not take.
    return !font.underline() && !font.overline() && !font.strikeOut();
}

// The rectangle QLabel draws its text in: its contents less its margin, and less its indent on
// the aligned sides (a framed label without an indent of its own keeps half an 'x' off the frame).
QRect textRect(const QLabel& label, Qt::Alignment align) {
    QRect rect = label.contentsRect();
    const int margin = label.margin();
    rect.adjust(margin, margin, -margin, -margin);
    int indent = label.indent();
    if (indent < 0 && label.frameWidth()) indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft) rect.setLeft(rect.left() + indent);
        if (align & Qt::AlignRight) rect.setRight(rect.right() - indent);
        if (align & Qt::AlignTop) rect.setTop(rect.top() + indent);
        if (align & Qt::AlignBottom) rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}

// Lays `kept`'s text out in `font` as drawText lays out one line: left-to-right, aligned left
// (drawText aligns the line itself), in a line wider than any text.
void shape(KeptLayout& kept, const QFont& font) {
    kept.font = font;
    kept.layout = std::make_unique<QTextLayout>(kept.text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    kept.layout->setTextOption(option);
    kept.layout->setCacheEnabled(true);
    kept.layout->beginLayout();
    QTextLine line = kept.layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnboundedLineWidth);
        line.setPosition(QPointF(0, 0));
    }
    kept.layout->endLayout();
    // Each in 1/64 of a pixel, so the sum is exact as drawText's is.
    kept.width = line.isValid() ? line.naturalTextWidth() : 0;
    kept.height = line.isValid() ? line.ascent() + line.descent() : 0;
    kept.advance = line.isValid() ? line.horizontalAdvance() : 0;
}

std::unordered_map<const QLabel*, KeptLayout>& keptLayouts() {
    static std::unordered_map<const QLabel*, KeptLayout> kept;
    return kept;
}

// The kept layout of `label`, new when the label or its text is.
KeptLayout& keptFor(QLabel* label) {
    std::unordered_map<const QLabel*, KeptLayout>& all = keptLayouts();
    auto it = all.find(label);
    if (it == all.end()) {
        // Labels gone since the last look, before the table grows.
        static std::size_t pruneAt = 256;
        if (all.size() >= pruneAt) {
            std::erase_if(all, [](const auto& entry) { return entry.second.label.isNull(); });
            pruneAt = std::max<std::size_t>(256, 2 * all.size());
        }
        it = all.emplace(label, KeptLayout{}).first;
    }
    KeptLayout& kept = it->second;
    const QString text = label->text();
    if (kept.label != label || kept.text != text) {
        kept = KeptLayout{};
        kept.label = label;
        kept.text = text;
        const bool plainFormat = label->textFormat() == Qt::PlainText ||
                                 (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
        kept.plain = plainFormat && plainOneLine(text);
    }
    return kept;
}

// QFrame::drawFrame is protected; a member pointer taken through a subclass reaches it.
void drawFrame(QLabel& label, QPainter& painter) {
    struct Access : QFrame {
        using QFrame::drawFrame;
    };
    void (QFrame::*draw)(QPainter*) = &Access::drawFrame;
    (label.*draw)(&painter);
}

class LabelFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
        auto* label = qobject_cast<QLabel*>(object);
        return label && PlainLabelPainter::paint(label);
    }
};

}  // namespace

void PlainLabelPainter::install() {
    static LabelFilter* filter = [] {
        auto* f = new LabelFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

bool PlainLabelPainter::paint(QLabel* label) {
    if (!label || !coveredLabel(*label)) return false;
    KeptLayout& kept = keptFor(label);
    if (!kept.plain) return false;
    QPainter painter(label);
    drawFrame(*label, painter);
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, label->alignment());
    const QRectF area(textRect(*label, align));
    // The font drawText would lay the text out in: the painter's, resolved for the device.
    if (!kept.layout || kept.font != painter.font()) shape(kept, painter.font());
    const QTextLine line = kept.layout->lineAt(0);
    if (!line.isValid()) return true;
    // The pen the style gives the text: the label's foreground in its state's colour group, as
    // wide as the painter's pen.
    QStyleOption option;
    option.initFrom(label);
    painter.setPen(QPen(option.palette.brush(label->foregroundRole()), painter.pen().widthF()));
    // drawText aligns the line's bounds vertically and its advance across, and clips to the
    // rectangle only where the bounds reach out of it.
    double top = 0;
    if (align & Qt::AlignBottom) {
        top = area.height() - kept.height;
    } else if (align & Qt::AlignVCenter) {
        top = (area.height() - kept.height) / 2;
    }
    double boundsLeft = 0;
    double left = 0;
    if (align & Qt::AlignRight) {
        boundsLeft = area.width() - kept.width;
        left = area.width() - kept.advance;
    } else if (align & Qt::AlignHCenter) {
        boundsLeft = (area.width() - kept.width) / 2;
        left = (area.width() - kept.advance) / 2;
    }
    const bool clipped = !area.contains(QRectF(area.x() + boundsLeft, area.y() + top, kept.width, kept.height));
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(area.x() + left, area.y() + top));
    if (clipped) painter.restore();
    return true;
}

}  // namespace quillon
