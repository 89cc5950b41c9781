// PresentationTemplateCard: one cell of the slide-look picker: the look's miniature slide over
// its name, in a rounded card that is tinted and outlined in the primary colour while selected.
// A change of selection or theme fades the fill and the border over kTransition. With `onTap`
// the card reacts to the pointer (hover and press layers clipped to its corners) and runs the
// action on a click released inside it; without one it ignores the pointer.
//
// Stateless view: the owner applies new fields. Owned by the picker; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/documents/presentation_template_look.h"
#include "app/features/floating_ui/widgets/base/tap_surface.h"

#include <QColor>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace quillon {

class ElidedLabel;
class PresentationTemplatePreview;

class PresentationTemplateCard : public TapSurface {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTransition{160};
    static constexpr double kRadius = 8.0;
    static constexpr double kSelectedBorderWidth = 1.4;
    static constexpr double kBorderWidth = 1.0;
    static constexpr double kSelectedFillOpacity = 0.55;
    static constexpr double kBorderOpacity = 0.70;
    static constexpr int kPadding = 4;
    static constexpr int kNameGap = 1;
    static constexpr double kNameSize = 10.0;
    static constexpr double kNameLineHeight = 1.1;

    struct Fields {
        PresentationTemplateLook look;
        bool selected = false;
        std::function<void()> onTap = {};
    };

    explicit PresentationTemplateCard(Fields fields, QWidget* parent = nullptr);
    ~PresentationTemplateCard() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The fill and the border the card settles on for its fields and the current theme.
    QColor targetFill() const;
    QColor targetBorder() const;
    // What is drawn now (between the old and the target colours during a transition).
    QColor shownFill() const;
    QColor shownBorder() const;

    PresentationTemplatePreview* preview() const { return _preview; }
    ElidedLabel* nameLabel() const { return _name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle(bool animate);

    Fields _fields;
    PresentationTemplatePreview* _preview = nullptr;
    ElidedLabel* _name = nullptr;
    QVariantAnimation* _transition = nullptr;
    QColor _fromFill;
    QColor _fromBorder;
    double _progress = 1.0;
    ListenerHandle _themeListener;
};

}  // namespace quillon
