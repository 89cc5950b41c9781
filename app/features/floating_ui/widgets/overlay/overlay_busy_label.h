// A busy text with cycling dots ("Working.", "Working..", "Working..."), optionally after a
// small spinner: the content of busy buttons, banners and panels.
//
// The dots follow a clock that runs from the moment the label is first shown; the label owns
// the repeating refresh and stops it when hidden or destroyed. Under tests the refresh never
// runs (AnimationSwitch) and the clock can be replaced, so a test steps time and calls
// refresh(). New fields are drawn on the running clock. Owned by its parent widget; UI thread
// only.
#pragma once

#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace quillon {

class ElidedLabel;
class Spinner;

class OverlayBusyLabel : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    // One cycle of the dots: one, two and three dots for a third each.
    static constexpr std::chrono::milliseconds kCycle{1200};
    static constexpr std::chrono::milliseconds kRefreshInterval{50};
    static constexpr int kSpinnerSize = 14;
    static constexpr double kSpinnerStroke = 2.0;
    static constexpr int kSpinnerGap = 8;

    struct Fields {
        QString text;
        // The theme's large label style when absent; its colour, when set, colours the text.
        std::optional<TextStyle> style = std::nullopt;
        bool showSpinner = true;
    };

    explicit OverlayBusyLabel(QWidget* parent = nullptr);
    explicit OverlayBusyLabel(Fields fields, QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The number of dots `elapsed` after the start: ⌊(elapsed mod cycle) / cycle × 3⌋ mod 3 + 1.
    static int dotCount(std::chrono::milliseconds elapsed);
    // A monotonic clock (the default).
    static Clock steadyClock();

    // Replaces the clock; a label already shown starts its cycle again at the clock's time.
    void setClock(Clock clock);
    // Redraws the dots for the clock's current time.
    void refresh();
    // The text as drawn now: the text and its dots.
    QString displayedText() const;
    bool isRefreshing() const;
    Spinner* spinner() const { return _spinner; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Fields _fields;
    Clock _clock;
    std::optional<std::chrono::milliseconds> _start;
    QTimer* _timer = nullptr;
    Spinner* _spinner = nullptr;
    ElidedLabel* _label = nullptr;
};

}  // namespace quillon
