// PresentationTemplatePicker: the one slide-look picker (the presentation studio and the
// research communication workspace): a grid of the ten looks as miniature slides, five to a
// row, stretched to the width it is given and as tall as its content, and under it one caption
// line of the chosen look's name and description. The picker never changes the choice by
// itself: a tap reports the look's id through `onSelected` (the selected one's too), and the
// owner stores it and applies new fields. When not enabled the cards ignore taps and the
// selected one stays highlighted.
//
// Stateless view: the owner applies new fields; the cards are kept and restyled in place.
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quillon {

class ElidedLabel;
class PresentationTemplateCard;

class PresentationTemplatePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    static constexpr int kSpacing = 4;
    static constexpr double kCellAspect = 1.28;
    static constexpr int kCaptionGap = 4;
    static constexpr int kCaptionLines = 2;

    struct Fields {
        QString selectedId;
        std::function<void(const QString& id)> onSelected = {};
        bool enabled = true;
    };

    explicit PresentationTemplatePicker(QWidget* parent = nullptr);
    explicit PresentationTemplatePicker(Fields fields, QWidget* parent = nullptr);
    ~PresentationTemplatePicker() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // One card per look, in the table's order.
    const std::vector<PresentationTemplateCard*>& cards() const { return _cards; }
    ElidedLabel* caption() const { return _caption; }
    // "<name> — <description>" of the look shown as chosen.
    QString captionText() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellWidth(int width) const;
    int cellHeight(int width) const;
    int gridHeight(int width) const;
    void place();
    void restyle();

    Fields _fields;
    std::vector<PresentationTemplateCard*> _cards;
    ElidedLabel* _caption = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
