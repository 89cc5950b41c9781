// The bottom action bar of a panel: a surface-coloured strip with a top border (outline
// variant at 70 %) holding, from top to bottom, the busy banner and an 8-pixel gap (when a
// banner is given), the primary view aligned right, an 8-pixel gap only when actions follow,
// and the actions aligned right in a wrapping row (6 pixels apart).
//
// Stateless view: the owner applies new fields, passing the same child widgets again (see
// OverlayChildList). Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QWidget>

#include <memory>
#include <vector>

class QSpacerItem;
class QVBoxLayout;

namespace quillon {

class FlowLayout;
class OverlayBusyBanner;

class OverlayActions : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;
    static constexpr int kActionSpacing = 6;
    static constexpr double kBorderOpacity = 0.70;
    // Padding inside the strip; the top one sits below the 1-pixel border.
    static constexpr int kPaddingLeft = 10;
    static constexpr int kPaddingTop = 8;
    static constexpr int kPaddingRight = 10;
    static constexpr int kPaddingBottom = 10;
    static constexpr int kBorderWidth = 1;

    struct Fields {
        std::vector<QWidget*> actions = {};
        QWidget* primary = nullptr;
        OverlayBusyBanner* busyBanner = nullptr;
    };

    explicit OverlayActions(QWidget* parent = nullptr);
    explicit OverlayActions(Fields fields, QWidget* parent = nullptr);
    ~OverlayActions() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    // The wrapping row of the actions (hidden while there are none).
    QWidget* actionRow() const { return _actionRow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields _fields;
    QVBoxLayout* _column = nullptr;
    QSpacerItem* _bannerGap = nullptr;
    QSpacerItem* _primaryGap = nullptr;
    QWidget* _actionRow = nullptr;
    std::unique_ptr<OverlayChildList> _banner;
    std::unique_ptr<OverlayChildList> _primary;
    std::unique_ptr<OverlayChildList> _actions;
    ListenerHandle _themeListener;
};

}  // namespace quillon
