#include "app/features/floating_ui/widgets/theme/plain_label_painter.h"

#include "app/features/floating_ui/widgets/theme/aligned_text_line.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

namespace quillon {

namespace {

// What a label's paint needs of its text, kept from one paint to the next.
struct KeptLayout {
    // Null once the label is gone, so that a new one at its address is not taken for it.
    QPointer<QLabel> label;
    QString text;
    bool plain = false;  // one plain line drawText draws as it is
    AlignedTextLine line;
};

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
        kept.plain = plainFormat && AlignedTextLine::drawsAsOneLine(text);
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
    // The font drawText would lay the text out in: the painter's, resolved for the device.
    kept.line.set(kept.text, painter.font());
    // The pen the style gives the text: the label's foreground in its state's colour group, as
    // wide as the painter's pen.
    QStyleOption option;
    option.initFrom(label);
    painter.setPen(QPen(option.palette.brush(label->foregroundRole()), painter.pen().widthF()));
    kept.line.draw(painter, textRect(*label, align), align);
    return true;
}

}  // namespace quillon
