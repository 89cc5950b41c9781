// MeetingTranscriptList: a meeting's transcript in one of two forms. Live: read-only items of a
// caption ("00:12  Ana", " · live" for an interim line, "Speaker" when no one is named) above
// the text, the newest at the bottom. Saved (the saved-meeting page): one card per line with the
// stamp, the speaker field and the text field, whose saves patch that line's speaker or text.
// Without lines it shows "Waiting for speech…" (live) or "No transcript yet.".
//
// A transcript can hold thousands of lines, so only the lines the enclosing scroll area shows
// (and as much again either side, so Tab and the wheel find the next line ready) are widgets
// (a VirtualRowList); the rest are rows of known height. Widgets of lines scrolled away are
// reused for the lines scrolled in. The row that holds the keyboard focus stays a widget
// wherever it is, and a field made again for a line shows what was typed into it and not yet
// saved. Heights of lines not shown are worked out from their text and corrected once a line is
// shown, the first line in view keeping its place. Without a scroll area around it, what its
// window shows of it (at most a screen) counts as shown.
//
// Applying new lines keeps the rows of unchanged lines (their fields keep focus and typing).
// Owned by its parent view; UI thread only.
#pragma once

#include "app/core/api/records/transcript_line.h"
#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/virtual_row_list.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class ElidedLabel;

class MeetingTranscriptList : public VirtualRowList {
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
    // The speaker or text field of the saved form for a line id while that line is a widget,
    // or null.
    MeetingEditField* fieldFor(const QString& lineId, bool speaker) const;
    // Scrolls the enclosing scroll area to the line, which is a widget afterwards.
    void revealLine(const QString& lineId);
    // How many lines are widgets now.
    int shownRowCount() const;
    // The top of a line's row in the list, or -1 for an unknown id.
    int rowTop(const QString& lineId) const;

protected:
    std::unique_ptr<Row> makeRow(int index) override;
    void fillRow(Row& row, int index) override;
    int estimatedHeight(int index) const override;
    int spareFit(const Row& row, int index) const override;
    bool learnFromShown(const std::vector<Row*>& shown, bool newlyMeasured) override;
    void forgetEstimates() override;
    int keptIndex() const override;
    void rowsPlaced(const std::vector<Row*>& shown) override;
    void rowSpared(Row& row) override;
    int emptyHeight() const override;

private:
    struct LineRow;

    MeetingEditField::Fields segmentFields(const TranscriptLine& line, bool speaker) const;
    int indexOf(const QString& lineId) const;
    int estimatedLines(const QString& text, int wrapWidth) const;

    MeetingEditField::Context _context;
    Fields _fields;
    std::vector<QString> _ids;
    // What one text line adds to a row and what the first costs, learnt from a shown row.
    int _rowBase = -1;
    int _wrapInset = -1;
    ElidedLabel* _empty = nullptr;
    // The text face's mean advance and line height, for the estimates.
    mutable double _charWidth = -1;
    mutable int _lineHeight = 0;
    ListenerHandle _themeListener;
};

}  // namespace quillon
