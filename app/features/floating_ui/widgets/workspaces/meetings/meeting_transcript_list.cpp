#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillon {

namespace {
constexpr int kItemGap = 8;
constexpr int kStampWidth = 44;
}  // namespace

MeetingTranscriptList::MeetingTranscriptList(MeetingEditField::Context context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kItemGap);
    _empty = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _empty->setObjectName(QStringLiteral("transcript-empty"));
    _empty->setTextRole(&TextStyles::bodySmall);
    _layout->addWidget(_empty);
    _layout->addStretch(1);
}

MeetingTranscriptList::~MeetingTranscriptList() = default;

void MeetingTranscriptList::apply(Fields fields) {
    _fields = std::move(fields);
    _empty->setText(_fields.live ? QStringLiteral("Waiting for speech…") : QStringLiteral("No transcript yet."));
    _empty->setVisible(_fields.lines.empty());
    std::vector<QString> ids;
    for (const TranscriptLine& line : _fields.lines) ids.push_back(line.id);
    if (ids != _builtIds || _fields.live != _builtLive) {
        rebuild();
        _builtIds = std::move(ids);
        _builtLive = _fields.live;
    }
    for (std::size_t i = 0; i < _items.size(); ++i) applyItem(_items[i], _fields.lines[i]);
}

void MeetingTranscriptList::rebuild() {
    for (Item& item : _items) delete item.view;
    _items.clear();
    int at = 1;  // after the empty text
    for (const TranscriptLine& line : _fields.lines) {
        Item item;
        if (_fields.live) {
            item.view = new QWidget(this);
            auto* column = new QVBoxLayout(item.view);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            item.caption = new ElidedLabel(item.view);
            item.caption->setTextRole(&TextStyles::labelMedium);
            item.caption->setColorRole(&ColorScheme::onSurfaceVariant);
            item.text = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, item.view);
            item.text->setTextRole(&TextStyles::bodyMedium);
            column->addWidget(item.caption);
            column->addWidget(item.text);
        } else {
            auto* inner = new QWidget;
            auto* column = new QVBoxLayout(inner);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            item.caption = new ElidedLabel(inner);
            item.caption->setTextRole(&TextStyles::labelSmall);
            item.caption->setColorRole(&ColorScheme::onSurfaceVariant);
            item.caption->setFixedWidth(kStampWidth);
            item.speaker = new MeetingEditField(_context, segmentFields(line, true), inner);
            row->addWidget(item.caption);
            row->addWidget(item.speaker, 1);
            column->addLayout(row);
            item.body = new MeetingEditField(_context, segmentFields(line, false), inner);
            column->addWidget(item.body);
            item.view = new OverlayCard({.child = inner}, this);
        }
        item.view->setObjectName(QStringLiteral("transcript-line-") + line.id);
        _layout->insertWidget(at++, item.view);
        _items.push_back(item);
    }
}

MeetingEditField::Fields MeetingTranscriptList::segmentFields(const TranscriptLine& line, bool speaker) const {
    const QString id = line.id;
    SaveSegment save = _fields.save;
    MeetingEditField::Fields f{
        .key = id + (speaker ? QStringLiteral("-speaker") : QStringLiteral("-text")),
        .hint = speaker ? QStringLiteral("Speaker") : QStringLiteral("What they said"),
        .initialText = speaker ? line.speakerLabel : line.text,
        .minLines = 1,
        .maxLines = speaker ? 1 : 4,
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

void MeetingTranscriptList::applyItem(Item& item, const TranscriptLine& line) {
    if (_fields.live) {
        QString caption = line.stamp() + QStringLiteral("  ") +
                          (line.speakerLabel.isEmpty() ? QStringLiteral("Speaker") : line.speakerLabel);
        if (line.interim) caption += QStringLiteral(" · live");
        item.caption->setText(caption);
        item.text->setText(line.text);
        return;
    }
    item.caption->setText(line.stamp());
    item.speaker->apply(segmentFields(line, true));
    item.body->apply(segmentFields(line, false));
}

MeetingEditField* MeetingTranscriptList::fieldFor(const QString& lineId, bool speaker) const {
    for (std::size_t i = 0; i < _items.size() && i < _builtIds.size(); ++i) {
        if (_builtIds[i] == lineId) return speaker ? _items[i].speaker : _items[i].body;
    }
    return nullptr;
}

}  // namespace quillon
