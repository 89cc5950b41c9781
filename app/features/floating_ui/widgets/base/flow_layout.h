// A layout that places its items in rows and starts a new row when the next item would not fit:
// the wrapping rows of buttons and chips of the views. Rows are aligned left, right or centred.
//
// Owned by the widget it lays out; UI thread only.
#pragma once

#include <QLayout>
#include <QList>

namespace quillon {

class FlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 6, int verticalSpacing = 6);
    ~FlowLayout() override;

    void setHorizontalSpacing(int spacing);
    int horizontalSpacing() const { return _hSpacing; }
    void setVerticalSpacing(int spacing);
    int verticalSpacing() const { return _vSpacing; }
    // Horizontal alignment of each row: Qt::AlignLeft (default), Qt::AlignRight or Qt::AlignHCenter.
    void setRowAlignment(Qt::Alignment alignment);

    // Puts `widget` at `index` (appends when out of range).
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect`; only measures when `apply` is false. Returns the height used.
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _hSpacing;
    int _vSpacing;
    Qt::Alignment _rowAlignment = Qt::AlignLeft;
};

}  // namespace quillon
