/*
 * Paints the transcript straight onto the viewport from a list of measured items instead of making
 * a widget per line. New lines pass through `apply`, which measures the changed tail, then
 * `place`, which sets the tops, then `updateScrollRange`, which fits the scroll bar. A new width
 * or theme takes the same path through `remeasureAll` for the whole list. Painting relies on the
 * result: heights must match the current width and fonts, and tops must ascend, so code that
 * changes a height has to run `place` and `updateScrollRange` afterwards.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_transcript.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace quillon {

namespace {

// The same text held in the same storage: the recorder's states share the texts of the lines
// they copy, so an unchanged line is recognised without reading its characters.
bool sameStorage(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

// Rounded up to whole pixels, so a line height of 15.2 takes 16. Measuring and painting both use
// it and must agree, or the text would shift against its item's height.
int captionHeight() { return static_cast<int>(std::ceil(Theme::current().text().labelMedium.lineHeight)); }

}  // namespace

MeetingLiveTranscript::MeetingLiveTranscript(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("meeting-live-transcript"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card behind shows through.
    viewport()->setAutoFillBackground(false);
    _empty = new ElidedLabel(QStringLiteral("Waiting for speech…"), ElidedLabel::kUnlimitedLines, viewport());
    _empty->setObjectName(QStringLiteral("transcript-empty"));
    _empty->setTextRole(&TextStyles::bodySmall);
    _empty->setColorRole(&ColorScheme::onSurfaceVariant);
    // Wrapped heights depend on the theme's fonts, so repainting alone would leave items
    // overlapping or gapped.
    _themeListener = Theme::listen([this](const Theme&) {
        remeasureAll();
        viewport()->update();
    });
}

MeetingLiveTranscript::~MeetingLiveTranscript() = default;

bool MeetingLiveTranscript::Item::shows(const TranscriptLine& other) const {
    // Equal addresses prove equal text because the item holds its own copy of the line: that keeps
    // the buffers alive, and a shared QString detaches before it is changed. Equal text in another
    // buffer fails this test and is settled by the full comparison below.
    if (line.startMs == other.startMs && line.interim == other.interim && sameStorage(line.id, other.id) &&
        sameStorage(line.text, other.text) && sameStorage(line.speakerLabel, other.speakerLabel)) {
        return true;
    }
    return line == other;
}

// An interim line by Ana at 00:12 gives "00:12  Ana · live".
QString MeetingLiveTranscript::captionOf(const TranscriptLine& line) {
    QString caption = line.stamp() + QStringLiteral("  ") +
                      (line.speakerLabel.isEmpty() ? QStringLiteral("Speaker") : line.speakerLabel);
    if (line.interim) caption += QStringLiteral(" · live");
    return caption;
}

// With 41 items, the last one interim, and 42 new lines in which that one became final, `kept`
// stops at 40 and two lines are measured.
void MeetingLiveTranscript::apply(const std::vector<TranscriptLine>& lines) {
    // The leading items that still show the same lines stay as they are; in a live meeting that
    // is every line but the interim one at the end.
    std::size_t kept = 0;
    const std::size_t common = std::min(lines.size(), _items.size());
    while (kept < common && _items[kept].shows(lines[kept])) ++kept;
    if (kept == _items.size() && kept == lines.size()) return;
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes, since new content moves the maximum. A list too short to
    // scroll has 0 >= 0 and counts as at the bottom, so it starts following as soon as it
    // overflows.
    const bool atBottom = bar->value() >= bar->maximum();
    // Drops the changed tail, including items beyond the end of a shorter list.
    _items.resize(kept);
    _items.reserve(lines.size());
    for (std::size_t i = kept; i < lines.size(); ++i) {
        const TranscriptLine& line = lines[i];
        _items.push_back({.line = line, .caption = captionOf(line)});
        _items.back().height = captionHeight() + kCaptionGap + measure(line.text);
    }
    place(kept);
    _empty->setVisible(_items.empty());
    updateScrollRange(atBottom);
    viewport()->update();
}

// At least 1, so wrapping has a usable width even before the viewport has been laid out.
int MeetingLiveTranscript::textWidth() const { return std::max(1, viewport()->width()); }

// The font, width and wrap flag must match those in `paintEvent`, or text would be cut off. An
// empty text still takes one line of height.
int MeetingLiveTranscript::measure(const QString& text) const {
    ++_measured;
    const QFontMetrics metrics(Theme::current().text().bodyMedium.font());
    if (text.isEmpty()) return metrics.height();
    return metrics.boundingRect(QRect(0, 0, textWidth(), INT_MAX), Qt::TextWordWrap, text).height();
}

// Expects the items before `from` to be placed already. Heights 40 and 56 give tops 0 and 48;
// `top` ends at 112, and taking off the last gap leaves a content height of 104. With `from` at
// the end the loop does nothing, and the height follows from the last item kept.
void MeetingLiveTranscript::place(std::size_t from) {
    int top = from == 0 ? 0 : _items[from - 1].top + _items[from - 1].height + kItemGap;
    for (std::size_t i = from; i < _items.size(); ++i) {
        _items[i].top = top;
        top += _items[i].height + kItemGap;
    }
    _contentHeight = _items.empty() ? 0 : top - kItemGap;
}

void MeetingLiveTranscript::remeasureAll() {
    _measuredWidth = textWidth();
    for (Item& item : _items) item.height = captionHeight() + kCaptionGap + measure(item.line.text);
    place(0);
    updateScrollRange(false);
}

void MeetingLiveTranscript::updateScrollRange(bool followBottom) {
    QScrollBar* bar = verticalScrollBar();
    // Content of 1000 in a viewport of 300 scrolls from 0 to 700; content that fits gives 0 to 0,
    // which hides the bar. Showing or hiding it can change the viewport's width and so run
    // `resizeEvent` within this call, which is why the maximum is read again below.
    bar->setRange(0, std::max(0, _contentHeight - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(captionHeight());
    if (followBottom) bar->setValue(bar->maximum());
}

void MeetingLiveTranscript::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // The label is placed by hand, as the viewport has no layout.
    _empty->setGeometry(0, 0, size.width(), _empty->heightForWidth(size.width()));
    QScrollBar* bar = verticalScrollBar();
    // Must be read before `remeasureAll`, which sets a new range without following the bottom; the
    // last call here restores the following.
    const bool atBottom = bar->value() >= bar->maximum();
    // A change of height alone skips the measuring. `_measuredWidth` starts at -1, which no text
    // width equals, so the first resize measures.
    if (textWidth() != _measuredWidth) {
        remeasureAll();
    }
    updateScrollRange(atBottom);
}

void MeetingLiveTranscript::paintEvent(QPaintEvent*) {
    if (_items.empty()) return;
    QPainter painter(viewport());
    const Theme& theme = Theme::current();
    const TextStyle& captionStyle = theme.text().labelMedium;
    const TextStyle& bodyStyle = theme.text().bodyMedium;
    const QFont captionFont = captionStyle.font();
    const QFont bodyFont = bodyStyle.font();
    const QFontMetrics captionMetrics(captionFont);
    const int offset = verticalScrollBar()->value();
    const int width = textWidth();
    const int bottom = offset + viewport()->height();
    const int lineHeight = captionHeight();
    // The first item that reaches into view.
    auto it = std::partition_point(_items.begin(), _items.end(),
                                   [offset](const Item& item) { return item.top + item.height < offset; });
    for (; it != _items.end() && it->top < bottom; ++it) {
        const int y = it->top - offset;
        painter.setFont(captionFont);
        painter.setPen(theme.colors().onSurfaceVariant);
        // Cut to one line, because the item's height reserves a single caption line.
        painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(it->caption, Qt::ElideRight, width));
        painter.setFont(bodyFont);
        painter.setPen(it->line.interim ? theme.colors().onSurfaceVariant : theme.colors().onSurface);
        const int textTop = y + lineHeight + kCaptionGap;
        painter.drawText(QRect(0, textTop, width, it->top + it->height - offset - textTop + 1),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, it->line.text);
    }
}

}  // namespace quillon
