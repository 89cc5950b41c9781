// The column of the formatted output view: its children (the plain text and the block list, one
// of them shown) stacked top to bottom, each exactly as tall as it needs at the column's width,
// inside the view's padding.
//
// The column places its children itself instead of through a box layout. A box layout is
// activated at once when a child is shown, inside the height the column had before, and the
// content changes on every delta of a streamed result: everything was squeezed for one pass and
// put back on the next, so every visible text was moved and repainted twice per delta. Here a
// child moves only when one above it changed height.
//
// Owned by the formatted output view's scroll area; UI thread only.
#pragma once

#include <QMargins>
#include <QWidget>

#include <vector>

namespace quillon {

class FormattedOutputColumn : public QWidget {
    Q_OBJECT

public:
    explicit FormattedOutputColumn(QWidget* parent = nullptr);

    void setPadding(const QMargins& padding);

    // Stacks `child` (a child widget of the column) under the others and places the children.
    void append(QWidget* child);
    // Forgets the measured height of a child whose content the caller just changed.
    void childChanged(QWidget* child);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Places the children for the current width.
    void relayout();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A child and its height at the last two widths asked (the area asks at its full width and
    // at the width beside its scroll bar); without it every question lays the plain text out.
    struct Entry {
        QWidget* child = nullptr;
        int widths[2] = {-1, -1};
        int heights[2] = {0, 0};
        int next = 0;
    };

    static int measure(const QWidget* child, int width);
    int childHeight(Entry& entry, int width) const;
    Entry* find(const QObject* child);
    void forgetHeights();

    // Width the size hint is measured at before the column has one, logical pixels.
    static constexpr int kNominalWidth = 360;

    QMargins _padding;
    mutable std::vector<Entry> _stack;
};

}  // namespace quillon
