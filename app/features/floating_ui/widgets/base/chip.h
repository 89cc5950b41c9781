// A compact chip in the theme's look (radius 10, outline-variant border at 55 %): an action chip
// runs its action when pressed; a choice chip shows whether it is the chosen one (filled, with a
// check mark) and reports a press, leaving the choice to its owner. A long label is cut with an
// ellipsis when the chip is given less than its width. Without `onPressed` the chip is disabled.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/shaped_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QAbstractButton>
#include <QFont>

#include <functional>
#include <optional>

namespace quillon {

class Chip : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { action, choice };

    static constexpr int kHeight = 30;
    static constexpr int kIconSize = 16;

    struct Fields {
        QString label;
        std::optional<Icon> icon = std::nullopt;
        // Choice chips only.
        bool selected = false;
        std::function<void()> onPressed = {};
        // Shown after a rest of the pointer; empty for none.
        QString tooltip = {};
        // The theme's large label style when absent.
        std::optional<TextStyle> labelStyle = std::nullopt;
    };

    explicit Chip(Kind kind, QWidget* parent = nullptr);
    Chip(Kind kind, Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    Kind kind() const { return _kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TextStyle labelStyle() const;
    std::optional<Icon> leadingIcon() const;

    // The label as last shown: the label, font and width it was elided for, and the text shown,
    // shaped.
    struct ShownLabel {
        QString label;
        QFont font;
        double width = -1;
        ShapedLabel text;
    };

    Kind _kind;
    Fields _fields;
    bool _hovered = false;
    // The font and UI scale of the chip's last size.
    QFont _laidOutFont;
    double _laidOutScale = 0;
    ShownLabel _shown;
    ListenerHandle _themeListener;
};

}  // namespace quillon
