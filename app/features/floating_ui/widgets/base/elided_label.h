// A read-only text in one of the theme's text styles: on one line or at most N lines with an
// ellipsis at the end of the last line, or wrapping freely. The views use it for every caption,
// title and hint, so that line height, colour and cutting follow the theme. Only a bounded
// prefix of the text is laid out (what the lines shown can hold, at most 10,000 characters when
// wrapping freely); text past it is cut with the ellipsis.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace quillon {

class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    // Unlimited lines: the text wraps and is never cut.
    static constexpr int kUnlimitedLines = 0;

    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return _text; }
    // A style given here wins; otherwise the theme's style of the role (the medium body style
    // unless set), which follows theme changes.
    void setTextStyle(const std::optional<TextStyle>& style);
    void setTextRole(TextStyle TextStyles::*role);
    TextStyle effectiveStyle() const;
    // A colour given here wins; then the theme's colour of the role at an opacity (following
    // theme changes); then the style's colour; then the theme's on-surface colour.
    void setColor(const std::optional<QColor>& color);
    void setColorRole(QColor ColorScheme::*role, double opacity = 1.0);
    QColor effectiveColor() const;
    void setMaxLines(int maxLines);
    int maxLines() const { return _maxLines; }
    void setAlignment(Qt::Alignment alignment);

    // The lines as drawn at the current width (the last one with "…" when cut).
    QStringList displayedLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QStringList lines;
        bool elided = false;
    };
    Laid layoutFor(int width) const;
    int lineHeight() const;
    void restyle();

    QString _text;
    std::optional<TextStyle> _style;
    TextStyle TextStyles::*_styleRole = &TextStyles::bodyMedium;
    std::optional<QColor> _color;
    QColor ColorScheme::*_colorRole = nullptr;
    double _colorOpacity = 1.0;
    int _maxLines = 1;
    Qt::Alignment _alignment = Qt::AlignLeft;
    ListenerHandle _themeListener;
};

}  // namespace quillon
