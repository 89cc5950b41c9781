// MeetingLiveTranscript: the transcript of the meeting being recorded, on the live page: one item
// per line, a caption ("00:12  Ana", "Speaker" when no one is named, " · live" for an interim
// line) above the wrapped text, the newest at the bottom; "Waiting for speech…" without lines.
//
// A meeting can run for hours, so the list draws only the items in view and measures each line
// once for the current width: applying new lines keeps every leading item whose line is the same,
// measures only the lines after them (in practice the new final line and the next interim one)
// and follows the bottom while the user has not scrolled up. A change of width measures all
// lines again. Owned by its parent view; UI thread only.
#pragma once

#include "app/core/api/records/transcript_line.h"
#include "app/core/kit/observable.h"

#include <QAbstractScrollArea>

#include <cstddef>
#include <vector>

namespace quillon {

class ElidedLabel;

class MeetingLiveTranscript : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kItemGap = 8;
    static constexpr int kCaptionGap = 2;

    explicit MeetingLiveTranscript(QWidget* parent = nullptr);
    ~MeetingLiveTranscript() override;

    void apply(const std::vector<TranscriptLine>& lines);

    std::size_t count() const { return _items.size(); }
    QString captionAt(std::size_t index) const { return _items[index].caption; }
    QString textAt(std::size_t index) const { return _items[index].line.text; }
    // How many lines were measured since the list was made: what an apply cost.
    std::size_t measuredLines() const { return _measured; }
    ElidedLabel* emptyText() const { return _empty; }

    static QString captionOf(const TranscriptLine& line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        TranscriptLine line;
        QString caption;
        // Whether the item still shows `other` as it is.
        bool shows(const TranscriptLine& other) const;
        int height = 0;
        // Top of the item within the content.
        int top = 0;
    };

    int measure(const QString& text) const;
    void place(std::size_t from);
    void remeasureAll();
    void updateScrollRange(bool followBottom);
    int textWidth() const;

    std::vector<Item> _items;
    int _contentHeight = 0;
    int _measuredWidth = -1;
    mutable std::size_t _measured = 0;
    ElidedLabel* _empty = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
