/*
 * Shows a meeting's notes by switching a fixed set of child widgets on and off. The constructor
 * makes the placeholder, plain summary, summary field, line box and review button; `apply` then
 * fills them and decides which are visible. Only the labels for the notes lines are created and
 * deleted as their number changes. `_fields` holds the last applied values, which the review
 * button reads when it is clicked.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_notes_view.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_page_tabs.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

MeetingNotesView::MeetingNotesView(MeetingEditField::Context context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
    _empty = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _empty->setObjectName(QStringLiteral("notes-empty"));
    _empty->setTextRole(&TextStyles::bodySmall);
    _summaryText = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, this);
    _summaryText->setObjectName(QStringLiteral("notes-summary-text"));
    // Built with its line bounds: the editor (one line or several) is chosen when the field is made.
    _summaryField =
        new MeetingEditField(_context, {.key = QStringLiteral("notes-"), .minLines = 2, .maxLines = 4}, this);
    _lineBox = new QWidget(this);
    _lineLayout = new QVBoxLayout(_lineBox);
    _lineLayout->setContentsMargins(0, 0, 0, 0);
    _lineLayout->setSpacing(4);
    _review = makeStyledButton(QStringLiteral("Mark notes reviewed"), QStringLiteral("notes-mark-reviewed"), ButtonStyle::text, this);
    connect(_review, &QPushButton::clicked, this, [this] {
        // Works on a copy because the callback may lead to `apply`, which replaces `_fields` and
        // would destroy the function while it runs.
        if (auto review = _fields.onMarkReviewed) review();
    });
    for (QWidget* w : {static_cast<QWidget*>(_empty), static_cast<QWidget*>(_summaryText),
                       static_cast<QWidget*>(_summaryField), _lineBox}) {
        _layout->addWidget(w);
    }
    _layout->addWidget(_review, 0, Qt::AlignLeft);
    // Absorbs spare height, so short notes stay at the top.
    _layout->addStretch(1);
}

MeetingNotesView::~MeetingNotesView() = default;

void MeetingNotesView::apply(Fields fields) {
    _fields = std::move(fields);
    // Refers to the member, since the parameter has just been moved from.
    const LiveNotes& notes = _fields.notes;
    const QStringList lines = meetingNotesLines(notes);
    const bool empty = notes.summary.isEmpty() && lines.isEmpty();
    _empty->setText(_fields.live ? QStringLiteral("Notes appear here as the meeting goes on.")
                                 : QStringLiteral("No notes yet. They are written from the saved transcript."));
    _empty->setVisible(empty);

    // Editing needs saved notes with an id, as the id forms the field's key: id "42" gives
    // "notes-42". The field also shows for an empty summary as long as there are lines, so that a
    // summary can be added.
    const bool field = !empty && !_fields.live && !notes.id.isEmpty();
    _summaryField->setVisible(field);
    if (field) {
        // The line bounds repeat those of the constructor, where the multi-line editor was chosen.
        _summaryField->apply({.key = QStringLiteral("notes-") + notes.id,
                              .caption = QStringLiteral("Summary"),
                              .hint = QStringLiteral("Short summary of the meeting"),
                              .initialText = notes.summary,
                              .minLines = 2,
                              .maxLines = 4,
                              .save = _fields.saveSummary});
    }
    _summaryText->setText(notes.summary);
    // Never visible together with the field; it covers live notes and saved notes without an id.
    _summaryText->setVisible(!empty && !field && !notes.summary.isEmpty());

    // Labels are reused by position, so that `_lines[i]` shows line i. Going from 5 lines to 3
    // deletes the last two labels, and going on to 4 adds one; a deleted widget leaves its layout
    // by itself.
    while (_lines.size() > static_cast<std::size_t>(lines.size())) {
        delete _lines.back();
        _lines.pop_back();
    }
    while (_lines.size() < static_cast<std::size_t>(lines.size())) {
        auto* label = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, _lineBox);
        label->setTextRole(&TextStyles::bodyMedium);
        _lineLayout->addWidget(label);
        _lines.push_back(label);
    }
    for (int i = 0; i < lines.size(); ++i) _lines[static_cast<std::size_t>(i)]->setText(lines[i]);
    _lineBox->setVisible(!empty && !lines.isEmpty());
    // Offered only for saved, provisional notes with an id, so it goes away once notes are applied
    // that are no longer provisional.
    _review->setVisible(!empty && !_fields.live && notes.provisional && !notes.id.isEmpty());
}

// Reads the labels rather than `_fields`, so it reports what is on screen.
QStringList MeetingNotesView::lines() const {
    QStringList out;
    for (const ElidedLabel* label : _lines) out.append(label->text());
    return out;
}

}  // namespace quillon
