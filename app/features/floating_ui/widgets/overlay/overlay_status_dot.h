// A filled circle 8 pixels across in a given colour: the status light of a connection line.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include <QColor>
#include <QWidget>

namespace quillon {

class OverlayStatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiameter = 8;

    struct Fields {
        QColor color;
    };

    explicit OverlayStatusDot(QWidget* parent = nullptr);
    explicit OverlayStatusDot(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields _fields;
};

}  // namespace quillon
