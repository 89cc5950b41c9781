// A titled group of form controls: an untinted OverlayCard holding a full-width column of an
// optional caption (OverlaySectionLabel) and the children, 8 pixels apart.
//
// Stateless view: the owner applies new fields, passing the same child widgets again (see
// OverlayChildList). Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QMargins>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace quillon {

class OverlayCard;
class OverlaySectionLabel;

class OverlayFormGroup : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    struct Fields {
        // The caption and its gap are shown only when a title is given.
        std::optional<QString> title = std::nullopt;
        std::vector<QWidget*> children = {};
        QMargins padding = QMargins(10, 10, 10, 10);
    };

    explicit OverlayFormGroup(QWidget* parent = nullptr);
    explicit OverlayFormGroup(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    OverlaySectionLabel* titleLabel() const { return _title; }
    OverlayCard* card() const { return _card; }

private:
    Fields _fields;
    OverlayCard* _card = nullptr;
    QWidget* _column = nullptr;
    QVBoxLayout* _columnLayout = nullptr;
    OverlaySectionLabel* _title = nullptr;
    OverlayChildList _children;
};

}  // namespace quillon
