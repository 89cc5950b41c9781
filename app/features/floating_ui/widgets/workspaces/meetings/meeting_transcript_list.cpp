#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int kStampWidth = 44;
constexpr int kCaptionGap = 2;
// Spare rows kept for reuse beyond those shown.
constexpr std::size_t kMaxSpareRows = 8;
// The saved form's text field grows to this many lines, then scrolls.
constexpr int kTextMaxLines = 4;

bool sameLook(const TranscriptLine& a, const TranscriptLine& b) {
    return a.id == b.id && a.text == b.text && a.speakerLabel == b.speakerLabel && a.interim == b.interim;
}

}  // namespace

struct MeetingTranscriptList::LineRow : VirtualRowList::Row {
    ElidedLabel* caption = nullptr;
    ElidedLabel* text = nullptr;
    MeetingEditField* speaker = nullptr;
    MeetingEditField* body = nullptr;
    // The form the row was made for: a row of one form cannot show the other.
    bool live = false;
};

MeetingTranscriptList::MeetingTranscriptList(MeetingEditField::Context context, QWidget* parent)
    : VirtualRowList({.maxSpareRows = kMaxSpareRows}, parent), _context(std::move(context)) {
    _empty = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _empty->setObjectName(QStringLiteral("transcript-empty"));
    _empty->setTextRole(&TextStyles::bodySmall);
    _themeListener = Theme::listen([this](const Theme&) {
        forgetHeights();
        scheduleLayout();
    });
}

MeetingTranscriptList::~MeetingTranscriptList() = default;

void MeetingTranscriptList::apply(Fields fields) {
    const std::vector<TranscriptLine> before = std::move(_fields.lines);
    const bool formChanged = fields.live != _fields.live;
    _fields = std::move(fields);
    _empty->setText(_fields.live ? QStringLiteral("Waiting for speech…") : QStringLiteral("No transcript yet."));
    _empty->setVisible(_fields.lines.empty());

    const std::size_t count = _fields.lines.size();
    const std::vector<QString> oldIds = std::move(_ids);
    _ids.clear();
    _ids.reserve(count);
    for (const TranscriptLine& line : _fields.lines) _ids.push_back(line.id);
    // Appending lines or changing them in place (the live form's interim line) keeps every
    // index; only another order needs the lookup.
    const bool samePrefix = oldIds.size() <= count && std::equal(oldIds.begin(), oldIds.end(), _ids.begin());
    QHash<QString, int> newIndex;
    if (!samePrefix) {
        newIndex.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) newIndex.insert(_ids[i], static_cast<int>(i));
    }
    const auto mapped = [&](int old) -> int {
        if (old < 0 || old >= static_cast<int>(oldIds.size())) return -1;
        if (samePrefix) return old;
        return newIndex.value(oldIds[static_cast<std::size_t>(old)], -1);
    };
    // Heights of unchanged lines stay; changed and new lines are estimated again. Rows of the
    // other form are spared (spareFit), the rest show their line's new state.
    replaceEntries(static_cast<int>(count), mapped, [&](int old, int now) {
        return !formChanged && static_cast<std::size_t>(old) < before.size() &&
               sameLook(before[static_cast<std::size_t>(old)], _fields.lines[static_cast<std::size_t>(now)]);
    });
}

std::unique_ptr<VirtualRowList::Row> MeetingTranscriptList::makeRow(int index) {
    const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(index)];
    auto row = std::make_unique<LineRow>();
    row->live = _fields.live;
    if (_fields.live) {
        row->view = new QWidget(this);
        auto* column = new QVBoxLayout(row->view);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kCaptionGap);
        row->caption = new ElidedLabel(row->view);
        row->caption->setTextRole(&TextStyles::labelMedium);
        row->caption->setColorRole(&ColorScheme::onSurfaceVariant);
        row->text = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, row->view);
        row->text->setTextRole(&TextStyles::bodyMedium);
        column->addWidget(row->caption);
        column->addWidget(row->text);
    } else {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kCaptionGap);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        row->caption = new ElidedLabel(inner);
        row->caption->setTextRole(&TextStyles::labelSmall);
        row->caption->setColorRole(&ColorScheme::onSurfaceVariant);
        row->caption->setFixedWidth(kStampWidth);
        row->speaker = new MeetingEditField(_context, segmentFields(line, true), inner);
        top->addWidget(row->caption);
        top->addWidget(row->speaker, 1);
        column->addLayout(top);
        row->body = new MeetingEditField(_context, segmentFields(line, false), inner);
        column->addWidget(row->body);
        row->view = new OverlayCard({.child = inner}, this);
    }
    return row;
}

MeetingEditField::Fields MeetingTranscriptList::segmentFields(const TranscriptLine& line, bool speaker) const {
    const QString id = line.id;
    SaveSegment save = _fields.save;
    MeetingEditField::Fields f{
        .key = id + (speaker ? QStringLiteral("-speaker") : QStringLiteral("-text")),
        .hint = speaker ? QStringLiteral("Speaker") : QStringLiteral("What they said"),
        .initialText = speaker ? line.speakerLabel : line.text,
        .minLines = 1,
        .maxLines = speaker ? 1 : kTextMaxLines,
        .dense = true,
        .role = speaker ? &TextStyles::labelLarge : &TextStyles::bodyMedium,
    };
    if (save) {
        f.save = [save, id, speaker](QString text) -> QCoro::Task<> {
            return speaker ? save(id, std::move(text), std::nullopt) : save(id, std::nullopt, std::move(text));
        };
    }
    return f;
}

void MeetingTranscriptList::fillRow(Row& base, int index) {
    auto& row = static_cast<LineRow&>(base);
    const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(index)];
    row.view->setObjectName(QStringLiteral("transcript-line-") + line.id);
    if (row.live) {
        QString caption = line.stamp() + QStringLiteral("  ") +
                          (line.speakerLabel.isEmpty() ? QStringLiteral("Speaker") : line.speakerLabel);
        if (line.interim) caption += QStringLiteral(" · live");
        row.caption->setText(caption);
        row.text->setText(line.text);
        return;
    }
    row.caption->setText(line.stamp());
    for (MeetingEditField* field : {row.speaker, row.body}) {
        MeetingEditField::Fields f = segmentFields(line, field == row.speaker);
        const bool otherLine = field->fields().key != f.key;
        const QString key = f.key;
        const QString current = f.initialText;
        field->apply(std::move(f));
        // A field made again for a line (it had scrolled away) shows what was typed and not
        // kept, as the field that was there did.
        if (otherLine) {
            if (const std::optional<QString> typed = _context.edits->pending(key, current)) field->setTypedText(*typed);
        }
    }
}

int MeetingTranscriptList::spareFit(const Row& row, int) const {
    return static_cast<const LineRow&>(row).live == _fields.live ? 0 : -1;
}

void MeetingTranscriptList::rowSpared(Row& row) {
    // Tests and the page find a line's row by its name; a spare shows no line.
    row.view->setObjectName(QString());
}

int MeetingTranscriptList::indexOf(const QString& lineId) const {
    for (std::size_t i = 0; i < _ids.size(); ++i) {
        if (_ids[i] == lineId) return static_cast<int>(i);
    }
    return -1;
}

int MeetingTranscriptList::keptIndex() const {
    // The row holding the keyboard focus stays, or typing would go nowhere once it scrolls away.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return -1;
    for (const Row* row : boundRows()) {
        if (row->view->isAncestorOf(focus)) return row->index;
    }
    return -1;
}

MeetingEditField* MeetingTranscriptList::fieldFor(const QString& lineId, bool speaker) const {
    const auto* row = static_cast<const LineRow*>(rowAt(indexOf(lineId)));
    if (!row) return nullptr;
    return speaker ? row->speaker : row->body;
}

int MeetingTranscriptList::shownRowCount() const { return static_cast<int>(boundRows().size()); }

int MeetingTranscriptList::rowTop(const QString& lineId) const {
    const int index = indexOf(lineId);
    return index < 0 ? -1 : topOf(index);
}

void MeetingTranscriptList::revealLine(const QString& lineId) {
    const int index = indexOf(lineId);
    if (index >= 0) revealRow(index);
}

// ---- the estimates ----

void MeetingTranscriptList::forgetEstimates() {
    _rowBase = -1;
    _wrapInset = -1;
    _charWidth = -1;
}

int MeetingTranscriptList::estimatedLines(const QString& text, int wrapWidth) const {
    if (_charWidth < 0) {
        // The text's face: a sentence's mean advance stands for any line's, as shaping every
        // line of a long transcript would cost more than the rows shown.
        const QFontMetricsF metrics(Theme::current().text().bodyMedium.font());
        const QString sample = QStringLiteral("We should check the budget before the pilot is run, said Ana.");
        _charWidth = metrics.horizontalAdvance(sample) / sample.size();
        _lineHeight = QFontMetrics(Theme::current().text().bodyMedium.font()).lineSpacing();
    }
    int lines = 1 + static_cast<int>(text.count(u'\n'));
    // Words that do not fit go whole to the next line, which leaves a little of each line empty.
    const double perLine = std::max(1.0, wrapWidth * 0.92 / _charWidth);
    lines = std::max(lines, static_cast<int>(std::ceil(text.size() / perLine)));
    return _fields.live ? lines : std::clamp(lines, 1, kTextMaxLines);
}

int MeetingTranscriptList::estimatedHeight(int index) const {
    const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(index)];
    const int w = std::max(1, width());
    const int lines = estimatedLines(line.text, w - (_wrapInset >= 0 ? _wrapInset : 2 * 10 + 8));
    // Until a shown row teaches it: the card's padding and the line above the text.
    const int base = _rowBase >= 0 ? _rowBase : (_fields.live ? 4 : 20) + 2 * _lineHeight + kCaptionGap;
    return base + (lines - 1) * _lineHeight;
}

bool MeetingTranscriptList::learnFromShown(const std::vector<Row*>& shown, bool) {
    // What a shown row tells about every other: the height of its first text line and how much
    // narrower than the row its text wraps. Once per look and width is enough.
    if (shown.empty() || !isVisible() || _rowBase >= 0) return false;
    const auto* sample = static_cast<const LineRow*>(shown.front());
    const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(sample->index)];
    int wrapWidth = sample->live ? sample->text->width() : -1;
    if (auto* editor = sample->body ? qobject_cast<QPlainTextEdit*>(sample->body->editor()) : nullptr) {
        wrapWidth = editor->viewport()->width() - static_cast<int>(2 * editor->document()->documentMargin());
    }
    // A row not laid out yet teaches nothing; the next pass asks again.
    if (wrapWidth <= 0) return false;
    _wrapInset = width() - wrapWidth;
    const int lines = estimatedLines(line.text, wrapWidth);
    _rowBase = heightOf(sample->index) - (lines - 1) * _lineHeight;
    return true;
}

int MeetingTranscriptList::emptyHeight() const { return _empty->heightForWidth(std::max(1, width())); }

void MeetingTranscriptList::rowsPlaced(const std::vector<Row*>& shown) {
    if (_fields.lines.empty()) _empty->setGeometry(0, 0, width(), emptyHeight());
    // Tab goes from line to line in their order, whichever widget a line was given.
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const auto* row = static_cast<const LineRow*>(shown[k]);
        if (row->live) continue;
        QWidget::setTabOrder(row->speaker->editor(), row->body->editor());
        const auto* previous = k > 0 ? static_cast<const LineRow*>(shown[k - 1]) : nullptr;
        if (previous && previous->index == row->index - 1 && !previous->live) {
            QWidget::setTabOrder(previous->body->editor(), row->speaker->editor());
        }
    }
}

}  // namespace quillon
