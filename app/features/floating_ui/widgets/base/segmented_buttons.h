// A single-choice segmented control in the theme's compact look (radius 12): a row of segments
// inside one outline, each as wide as its label with the spare width shared equally; the chosen
// segment is filled and marked with a check (or its own icon). A press reports the segment's
// value; the owner applies the new choice. Without `onSelected` the control is disabled. Each
// segment's object name is "segment-" + its value.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace quillon {

class SegmentedButtons : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 34;
    static constexpr int kIconSize = 16;

    struct Segment {
        QString value;
        QString label;
        std::optional<Icon> icon = std::nullopt;
    };

    struct Fields {
        std::vector<Segment> segments;
        QString selected;
        std::function<void(const QString&)> onSelected = {};
    };

    explicit SegmentedButtons(QWidget* parent = nullptr);
    explicit SegmentedButtons(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    // The button of the segment with this value, or null.
    QWidget* segmentButton(const QString& value) const;

    QSize sizeHint() const override;
    // Whether any label is cut at the current width (icons and padding give way first).
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields _fields;
    QHBoxLayout* _row = nullptr;
    std::vector<QWidget*> _buttons;
    ListenerHandle _themeListener;
};

}  // namespace quillon
