#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int kItemGap = 8;
constexpr int kStampWidth = 44;
constexpr int kCaptionGap = 2;
// Lines this far beyond the shown part are widgets too, so the next line is there for Tab and
// the first steps of the wheel.
constexpr int kMinOverscanPx = 200;
// Spare rows kept for reuse beyond those shown.
constexpr std::size_t kMaxSpareRows = 8;
// The saved form's text field grows to this many lines, then scrolls.
constexpr int kTextMaxLines = 4;
// Passes of placing and measuring the shown rows before the rest waits for the next layout.
constexpr int kLayoutPasses = 3;

int rowHeightOf(QWidget* view, int width) {
    if (view->hasHeightForWidth()) return view->heightForWidth(width);
    return view->sizeHint().height();
}

bool sameLook(const TranscriptLine& a, const TranscriptLine& b) {
    return a.id == b.id && a.text == b.text && a.speakerLabel == b.speakerLabel && a.interim == b.interim;
}

}  // namespace

MeetingTranscriptList::MeetingTranscriptList(MeetingEditField::Context context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
    _empty = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _empty->setObjectName(QStringLiteral("transcript-empty"));
    _empty->setTextRole(&TextStyles::bodySmall);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _themeListener = Theme::listen([this](const Theme&) {
        forgetHeights();
        scheduleLayout();
    });
    findScrollArea();
}

MeetingTranscriptList::~MeetingTranscriptList() = default;

void MeetingTranscriptList::apply(Fields fields) {
    const std::vector<TranscriptLine> before = std::move(_fields.lines);
    const bool formChanged = fields.live != _fields.live;
    _fields = std::move(fields);
    _empty->setText(_fields.live ? QStringLiteral("Waiting for speech…") : QStringLiteral("No transcript yet."));
    _empty->setVisible(_fields.lines.empty());

    const std::size_t count = _fields.lines.size();
    std::vector<QString> ids;
    ids.reserve(count);
    for (const TranscriptLine& line : _fields.lines) ids.push_back(line.id);
    // Appending lines or changing them in place (the live form's interim line) keeps every
    // index; only another order needs the lookup.
    const bool samePrefix = _ids.size() <= count && std::equal(_ids.begin(), _ids.end(), ids.begin());
    QHash<QString, int> newIndex;
    if (!samePrefix) {
        newIndex.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) newIndex.insert(ids[i], static_cast<int>(i));
    }
    const auto mapped = [&](int old) -> int {
        if (old < 0 || old >= static_cast<int>(_ids.size())) return -1;
        if (samePrefix) return old;
        return newIndex.value(_ids[static_cast<std::size_t>(old)], -1);
    };

    // Heights of unchanged lines stay; changed and new lines are estimated again.
    std::vector<int> heights(count, -1);
    std::vector<bool> measured(count, false);
    if (!formChanged && _heightsWidth == width()) {
        for (std::size_t old = 0; old < _ids.size() && old < _heights.size(); ++old) {
            const int now = mapped(static_cast<int>(old));
            if (now < 0 || !sameLook(before[old], _fields.lines[static_cast<std::size_t>(now)])) continue;
            heights[static_cast<std::size_t>(now)] = _heights[old];
            measured[static_cast<std::size_t>(now)] = _measured[old];
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (heights[i] < 0) heights[i] = estimatedHeight(_fields.lines[i]);
    }

    for (const std::unique_ptr<Row>& row : _rows) {
        const int now = row->live == _fields.live ? mapped(row->index) : -1;
        if (row->index >= 0 && now >= 0) {
            fillRow(*row, now);
        } else if (row->index >= 0) {
            row->index = -1;
            row->view->hide();
            row->view->setObjectName(QString());
        }
    }
    _ids = std::move(ids);
    _heights = std::move(heights);
    _measured = std::move(measured);
    _heightsWidth = width();
    recountTops();
    layoutRows();
}

std::unique_ptr<MeetingTranscriptList::Row> MeetingTranscriptList::makeRow(const TranscriptLine& line) {
    auto row = std::make_unique<Row>();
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

void MeetingTranscriptList::fillRow(Row& row, int index) {
    const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(index)];
    row.index = index;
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

int MeetingTranscriptList::indexOf(const QString& lineId) const {
    for (std::size_t i = 0; i < _ids.size(); ++i) {
        if (_ids[i] == lineId) return static_cast<int>(i);
    }
    return -1;
}

int MeetingTranscriptList::focusedIndex() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return -1;
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index >= 0 && row->view->isAncestorOf(focus)) return row->index;
    }
    return -1;
}

MeetingEditField* MeetingTranscriptList::fieldFor(const QString& lineId, bool speaker) const {
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index >= 0 && _ids[static_cast<std::size_t>(row->index)] == lineId) {
            return speaker ? row->speaker : row->body;
        }
    }
    return nullptr;
}

int MeetingTranscriptList::shownRowCount() const {
    return static_cast<int>(std::count_if(_rows.begin(), _rows.end(), [](const auto& row) { return row->index >= 0; }));
}

int MeetingTranscriptList::rowTop(const QString& lineId) const {
    const int index = indexOf(lineId);
    return index < 0 ? -1 : _tops[static_cast<std::size_t>(index)];
}

void MeetingTranscriptList::revealLine(const QString& lineId) {
    const int index = indexOf(lineId);
    if (index < 0) return;
    const int top = _tops[static_cast<std::size_t>(index)];
    const int height = _heights[static_cast<std::size_t>(index)];
    if (auto* area = qobject_cast<QScrollArea*>(_areaWidget.data()); area && area->widget() && area->widget()->isAncestorOf(this)) {
        const QPoint at = mapTo(area->widget(), QPoint(0, top + height / 2));
        area->ensureVisible(at.x(), at.y(), 0, height / 2 + kItemGap);
    }
    layoutRows();
}

// ---- where the rows go ----

QAbstractScrollArea* MeetingTranscriptList::scrollArea() const {
    return qobject_cast<QAbstractScrollArea*>(_areaWidget.data());
}

void MeetingTranscriptList::findScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) area = qobject_cast<QAbstractScrollArea*>(up);
    QAbstractScrollArea* const previous = scrollArea();
    if (area == previous && area == _areaWidget.data()) return;
    if (previous) previous->viewport()->removeEventFilter(this);
    disconnect(_scrolled);
    _areaWidget = area;
    if (!area) return;
    area->viewport()->installEventFilter(this);
    _scrolled = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleLayout(); });
}

QRect MeetingTranscriptList::shownArea() const {
    const QAbstractScrollArea* const area = scrollArea();
    if (!area || !area->viewport()->isAncestorOf(this)) {
        // No scroll area (yet): what the window can show of the list, and never more than a
        // screen of it (a parent made as tall as the whole list is no window anyone sees).
        const QWidget* top = window();
        QRect shown = top == this ? rect() : QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
        const int screenHeight = screen() ? screen()->size().height() : kMinOverscanPx;
        shown.setHeight(std::min(shown.height(), screenHeight));
        return shown;
    }
    const QWidget* viewport = area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

void MeetingTranscriptList::forgetHeights() {
    _rowBase = -1;
    _wrapInset = -1;
    _charWidth = -1;
    _heightsWidth = width();
    for (std::size_t i = 0; i < _heights.size(); ++i) {
        _heights[i] = estimatedHeight(_fields.lines[i]);
        _measured[i] = false;
    }
    recountTops();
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

int MeetingTranscriptList::estimatedHeight(const TranscriptLine& line) const {
    const int w = std::max(1, width());
    const int lines = estimatedLines(line.text, w - (_wrapInset >= 0 ? _wrapInset : 2 * 10 + 8));
    // Until a shown row teaches it: the card's padding and the line above the text.
    const int base = _rowBase >= 0 ? _rowBase : (_fields.live ? 4 : 20) + 2 * _lineHeight + kCaptionGap;
    return base + (lines - 1) * _lineHeight;
}

void MeetingTranscriptList::recountTops() {
    _tops.assign(_heights.size() + 1, 0);
    for (std::size_t i = 0; i < _heights.size(); ++i) _tops[i + 1] = _tops[i] + _heights[i] + kItemGap;
    updateGeometry();
}

int MeetingTranscriptList::emptyHeight() const { return _empty->heightForWidth(std::max(1, width())); }

QSize MeetingTranscriptList::sizeHint() const {
    const int height = _heights.empty() ? emptyHeight() : _tops.back() - kItemGap;
    return {200, height};
}

QSize MeetingTranscriptList::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MeetingTranscriptList::scheduleLayout() {
    if (_layoutPending) return;
    _layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        _layoutPending = false;
        layoutRows();
    });
}

void MeetingTranscriptList::layoutRows() {
    if (_inLayout) return;
    _inLayout = true;
    // The page puts the list into its scroll area after making it.
    findScrollArea();
    const int w = width();
    if (w != _heightsWidth) forgetHeights();
    if (_fields.lines.empty()) {
        _empty->setGeometry(0, 0, w, emptyHeight());
    }

    const auto count = static_cast<int>(_heights.size());
    const QRect shown = shownArea();
    const int overscan = std::max(kMinOverscanPx, shown.height());
    const int windowTop = shown.top() - overscan;
    const int windowBottom = shown.bottom() + overscan;
    // The first line whose row ends below the window's top, and the first that starts past it.
    const int first = static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), windowTop) - _tops.begin()) - 1;
    const int end = static_cast<int>(std::lower_bound(_tops.begin(), _tops.end() - 1, windowBottom) - _tops.begin());
    const int focused = focusedIndex();
    const auto wanted = [&](int index) { return (index >= first && index < end) || index == focused; };

    std::vector<Row*> shownRows;
    std::vector<bool> has(static_cast<std::size_t>(std::max(0, end - first)), false);
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index < 0) continue;
        if (row->index >= count || !wanted(row->index)) {
            row->index = -1;
            row->view->hide();
            row->view->setObjectName(QString());
            continue;
        }
        if (row->index >= first && row->index < end) has[static_cast<std::size_t>(row->index - first)] = true;
        shownRows.push_back(row.get());
    }
    for (int index = std::max(0, first); index < end && index < count; ++index) {
        if (has[static_cast<std::size_t>(index - first)]) continue;
        Row* row = nullptr;
        for (const std::unique_ptr<Row>& spare : _rows) {
            if (spare->index < 0 && spare->live == _fields.live) {
                row = spare.get();
                break;
            }
        }
        if (!row) {
            _rows.push_back(makeRow(_fields.lines[static_cast<std::size_t>(index)]));
            row = _rows.back().get();
        }
        fillRow(*row, index);
        shownRows.push_back(row);
    }
    std::sort(shownRows.begin(), shownRows.end(), [](const Row* a, const Row* b) { return a->index < b->index; });
    bool moved = false;
    // The first line in view keeps its place on screen when lines above it get their real
    // heights, so scrolling up does not make the view jump.
    const int anchor = shown.top() > 0 && count > 0
                           ? static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), shown.top()) - _tops.begin()) - 1
                           : -1;
    const int anchorTop = anchor >= 0 && anchor < count ? _tops[static_cast<std::size_t>(anchor)] : 0;

    // Place the rows at their known heights, then take the heights they really have; a shown row
    // that differs moves what follows it.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        for (Row* row : shownRows) {
            const auto i = static_cast<std::size_t>(row->index);
            row->view->setGeometry(0, _tops[i], w, _heights[i]);
            row->view->show();
        }
        bool changed = false;
        for (Row* row : shownRows) {
            const auto i = static_cast<std::size_t>(row->index);
            const int real = rowHeightOf(row->view, w);
            if (real != _heights[i]) {
                _heights[i] = real;
                changed = true;
            }
            _measured[i] = true;
        }
        // What a shown row tells about every other: the height of its first text line and how
        // much narrower than the row its text wraps.
        if (!shownRows.empty() && isVisible() && _rowBase < 0) {
            const Row* sample = shownRows.front();
            const TranscriptLine& line = _fields.lines[static_cast<std::size_t>(sample->index)];
            int wrapWidth = sample->live ? sample->text->width() : -1;
            if (auto* editor = sample->body ? qobject_cast<QPlainTextEdit*>(sample->body->editor()) : nullptr) {
                wrapWidth = editor->viewport()->width() - static_cast<int>(2 * editor->document()->documentMargin());
            }
            if (wrapWidth > 0) {
                _wrapInset = w - wrapWidth;
                const int lines = estimatedLines(line.text, wrapWidth);
                _rowBase = _heights[static_cast<std::size_t>(sample->index)] - (lines - 1) * _lineHeight;
            }
            for (std::size_t i = 0; i < _heights.size(); ++i) {
                if (!_measured[i]) _heights[i] = estimatedHeight(_fields.lines[i]);
            }
            changed = true;
        }
        if (!changed) break;
        moved = true;
        recountTops();
    }

    if (QAbstractScrollArea* const area = scrollArea(); moved && anchor >= 0 && anchor < count && area) {
        const int shift = _tops[static_cast<std::size_t>(anchor)] - anchorTop;
        if (shift != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
    }

    // Tab goes from line to line in their order, whichever widget a line was given.
    for (std::size_t k = 0; k < shownRows.size(); ++k) {
        const Row* row = shownRows[k];
        if (row->live) continue;
        QWidget::setTabOrder(row->speaker->editor(), row->body->editor());
        if (k > 0 && shownRows[k - 1]->index == row->index - 1) {
            QWidget::setTabOrder(shownRows[k - 1]->body->editor(), row->speaker->editor());
        }
    }

    // Spares beyond a few are let go.
    std::size_t spares = 0;
    for (auto it = _rows.begin(); it != _rows.end();) {
        if ((*it)->index < 0 && ++spares > kMaxSpareRows) {
            delete (*it)->view;
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    _inLayout = false;
    // New heights may bring other lines into the window.
    if (moved) scheduleLayout();
}

bool MeetingTranscriptList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        findScrollArea();
        scheduleLayout();
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A shown row's fields settle their heights after it is placed.
        findScrollArea();
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MeetingTranscriptList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

bool MeetingTranscriptList::eventFilter(QObject* watched, QEvent* event) {
    if (const QAbstractScrollArea* const area = scrollArea();
        area && watched == area->viewport() && event->type() == QEvent::Resize) {
        scheduleLayout();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
