// PresentationStep: one numbered step card of the presentation studio: a row of a filled circle
// (kNumberSize across, primary container) holding the step's number and the step's title, and
// under it the step's content stretched to the card's width.
//
// Stateless view: the owner builds it once with its content, which it keeps. Owned by its parent
// widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"

namespace quillon {

class ElidedLabel;

class PresentationStep : public OverlayCard {
    Q_OBJECT

public:
    static constexpr int kPadding = 10;
    static constexpr int kNumberSize = 22;
    static constexpr int kTitleGap = 8;
    static constexpr int kChildGap = 8;

    PresentationStep(const QString& number, const QString& title, QWidget* child, QWidget* parent = nullptr);
    ~PresentationStep() override;

    QWidget* numberBadge() const { return _number; }
    ElidedLabel* titleLabel() const { return _title; }
    QWidget* content() const { return _content; }

private:
    void restyle();

    QWidget* _number = nullptr;
    ElidedLabel* _title = nullptr;
    QWidget* _content = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
