// MeetingTranscriptList: a meeting's transcript in one of two forms. Live (the note-taker's live
// page): read-only items of a caption ("00:12  Ana", " · live" for an interim line, "Speaker"
// when no one is named) above the text, the newest at the bottom. Saved (the saved-meeting
// page): one card per line with the stamp, the speaker field and the text field, whose saves
// patch that line's speaker or text. Without lines it shows "Waiting for speech…" (live) or
// "No transcript yet.".
//
// Applying new lines keeps the items when the same lines come in the same order (their fields
// keep focus and typing) and builds them again otherwise. Owned by its parent view; UI thread.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"
#include "app/features/meeting_notetaker/transcript_line.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quillon {

class ElidedLabel;

class MeetingTranscriptList : public QWidget {
    Q_OBJECT

public:
    // Saves one edited field of a line: the speaker label or the text, the other left out.
    using SaveSegment = std::function<QCoro::Task<>(QString lineId, std::optional<QString> speaker,
                                                    std::optional<QString> text)>;

    struct Fields {
        std::vector<TranscriptLine> lines;
        bool live = false;
        // The saved form only.
        SaveSegment save = {};
    };

    // `context` serves the saved form's fields (unused when live).
    MeetingTranscriptList(MeetingEditField::Context context, QWidget* parent = nullptr);
    ~MeetingTranscriptList() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    ElidedLabel* emptyText() const { return _empty; }
    // The speaker or text field of the saved form for a line id, or null.
    MeetingEditField* fieldFor(const QString& lineId, bool speaker) const;

private:
    struct Item {
        QWidget* view = nullptr;
        ElidedLabel* caption = nullptr;
        ElidedLabel* text = nullptr;
        MeetingEditField* speaker = nullptr;
        MeetingEditField* body = nullptr;
    };

    void rebuild();
    void applyItem(Item& item, const TranscriptLine& line);
    MeetingEditField::Fields segmentFields(const TranscriptLine& line, bool speaker) const;

    MeetingEditField::Context _context;
    Fields _fields;
    std::vector<QString> _builtIds;
    bool _builtLive = false;
    std::vector<Item> _items;
    QVBoxLayout* _layout = nullptr;
    ElidedLabel* _empty = nullptr;
};

}  // namespace quillon
