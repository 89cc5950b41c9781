// MeetingNotesView: a meeting's notes in one of two forms. Live (the live page): the summary and
// the notes lines as plain text. Saved (the saved-meeting page): when the notes have an id, the
// summary as the captioned field "Summary" (key "notes-<id>"), the lines, and "Mark notes
// reviewed" while they are provisional. With neither summary nor lines it shows "Notes appear
// here as the meeting goes on." (live) or "No notes yet. They are written from the saved
// transcript.".
//
// Owned by its parent view; UI thread only.
#pragma once

#include "app/core/api/records/live_notes.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace quillon {

class ElidedLabel;

class MeetingNotesView : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        LiveNotes notes;
        bool live = false;
        // The saved form: the new summary, and the review.
        std::function<QCoro::Task<>(QString)> saveSummary = {};
        std::function<void()> onMarkReviewed = {};
    };

    MeetingNotesView(MeetingEditField::Context context, QWidget* parent = nullptr);
    ~MeetingNotesView() override;

    void apply(Fields fields);

    ElidedLabel* emptyText() const { return _empty; }
    ElidedLabel* summaryText() const { return _summaryText; }
    MeetingEditField* summaryField() const { return _summaryField; }
    QPushButton* reviewButton() const { return _review; }
    // The lines shown below the summary.
    QStringList lines() const;

private:
    MeetingEditField::Context _context;
    Fields _fields;
    QVBoxLayout* _layout = nullptr;
    ElidedLabel* _empty = nullptr;
    ElidedLabel* _summaryText = nullptr;
    MeetingEditField* _summaryField = nullptr;
    QWidget* _lineBox = nullptr;
    QVBoxLayout* _lineLayout = nullptr;
    std::vector<ElidedLabel*> _lines;
    QPushButton* _review = nullptr;
};

}  // namespace quillon
