// The window's theme: the colour scheme for one brightness, the text styles at the user's UI
// scale, and the look of the standard controls (buttons, text fields, menus, scroll bars) as a
// palette, a style sheet of their geometry and the colours of their looks, applied to a panel or
// the window.
//
// Theme is a value. One current theme is kept for the process: the root view sets it when the
// brightness or the UI scale changes (a change between light and dark on a shown window is then
// blended by ThemeCrossFade; elsewhere every frame of it sets an in-between theme from `lerp`),
// and every themed view listens and repaints its existing children. UI thread only (the current
// theme and its listeners).
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QPainter;
class QRectF;
class QWidget;

namespace quillon {

// The looks a push button can take; set with Theme::setButtonStyle.
enum class ButtonStyle { filled, tonal, outlined, text };

class Theme {
public:
    // Corner radii and spacings of the component looks, logical pixels.
    static constexpr int kButtonRadius = 12;
    static constexpr int kFilledButtonPaddingX = 14;
    static constexpr int kFilledButtonPaddingY = 10;
    static constexpr int kOutlinedButtonPaddingX = 12;
    static constexpr int kOutlinedButtonPaddingY = 10;
    static constexpr int kTextFieldRadius = 12;
    static constexpr int kTextFieldPaddingX = 12;
    static constexpr int kTextFieldPaddingY = 10;
    static constexpr double kTextFieldFillOpacity = 0.42;
    static constexpr int kChipRadius = 10;
    static constexpr double kChipBorderOpacity = 0.55;
    static constexpr double kDividerOpacity = 0.45;
    static constexpr int kDividerSpace = 16;
    static constexpr int kDialogRadius = 16;
    static constexpr int kSegmentedButtonRadius = 12;
    static constexpr int kListTileRadius = 12;

    Theme() : Theme(Brightness::light, 1.0) {}
    static Theme forBrightness(Brightness brightness, double uiScale = 1.0);
    // The theme shown `t` of the way through a change (t clamped to 0..1): every colour role
    // between the two schemes, the text styles and the UI scale of `to` (a new scale does not
    // fade). At 1 it is `to` exactly.
    static Theme lerp(const Theme& from, const Theme& to, double t);

    Brightness brightness() const { return _colors.brightness; }
    double uiScale() const { return _uiScale; }
    const ColorScheme& colors() const { return _colors; }
    const TextStyles& text() const { return _text; }

    // `logical` pixels at the UI scale, rounded: icon sizes, paddings and control heights grow
    // with the text, so a larger text size never crowds a control's own parts.
    int scaled(double logical) const;

    // Dividers: outline-variant at 45 %.
    QColor dividerColor() const;

    QPalette palette() const;
    // The look of the standard controls, colours and geometry.
    QString styleSheet() const;
    // The rules of styleSheet() for one kind of control, that can apply to it and to the
    // widgets inside it; the parts in this order make up the whole sheet.
    enum class SheetPart { buttons, toolButtons, fields, scrollBars, sliders, menus };
    QString styleSheetPart(SheetPart part) const;
    // The same look with every colour left out or transparent and square corners: the paddings,
    // border widths and fonts alone. It depends on the UI scale only.
    QString geometryStyleSheet() const;
    // Gives `root` (a panel or the window) the palette, the body font and the geometry style
    // sheet, and the standard controls under it the colours of the full style sheet (see
    // StandardControlPainter). Cheap enough for every frame of a change of colours: the sheet is
    // set again only when the UI scale changed. `deferred` leaves the sheet as it is: a window
    // that holds no standard control yet (the orb alone) spares parsing the sheet and matching
    // it against every widget, and takes it with applyGeometrySheetTo when the first arrives.
    enum class GeometrySheet { applied, deferred };
    void applyTo(QWidget* root, GeometrySheet sheet = GeometrySheet::applied) const;
    void applyGeometrySheetTo(QWidget* root) const;

    // Tags a button with a look of the style sheet and repolishes it.
    static void setButtonStyle(QAbstractButton* button, ButtonStyle style);
    // Fills a rounded box and strokes its border inside `box` (a transparent colour skips either);
    // the boxes of cards, badges, banners and pickers.
    static void paintRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill,
                                const QColor& border, double borderWidth = 1.0);

    // What lies under a control as it starts to paint, where it is one colour: the control's
    // area in the device's pixels, that colour, the whole pixel ratio and the image's format.
    struct FlatBackdrop {
        QRect area;
        QRgb colour = 0;
        int ratio = 1;
        QImage::Format format = QImage::Format_Invalid;
    };
    // The backdrop under all of `widget` where `painter` (the widget's own) paints an image at
    // whole device pixels (a whole pixel ratio, no rotation, whole offsets) and every pixel of the
    // widget's area there is one colour; none otherwise. Drawing over that colour then gives the
    // same pixels as drawing over it anywhere else at whole pixels, so a box drawn once into an
    // image filled with it can be copied in place of drawing it.
    static std::optional<FlatBackdrop> flatBackdrop(QPainter& painter, const QWidget& widget);

    // The process-wide current theme (light at scale 1.0 until set).
    static const Theme& current();
    // Replaces the current theme; listeners run when it differs from the one before.
    static void setCurrent(const Theme& theme);
    [[nodiscard]] static ListenerHandle listen(std::function<void(const Theme&)> listener);

    bool operator==(const Theme&) const = default;

private:
    Theme(Brightness brightness, double uiScale);
    Theme(ColorScheme colors, TextStyles text, double uiScale);

    ColorScheme _colors;
    TextStyles _text;
    double _uiScale = 1.0;
};

}  // namespace quillon
