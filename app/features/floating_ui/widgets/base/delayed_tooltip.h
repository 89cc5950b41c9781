// A tooltip that appears after the pointer has rested on a widget (or after a long press) and
// goes after a while or when the pointer leaves.
//
// It is drawn as a child of the target's window, inside the panel, never as a window of its
// own: the floating window must not activate and takes input only inside its published regions.
// It is placed below the target, or above it when there is no room, and kept inside the window.
// The tooltip object is a child of the target and dies with it. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class QWidget;

namespace quillon {

class ElidedLabel;

class DelayedTooltip : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultDelay{500};
    static constexpr std::chrono::milliseconds kDefaultDuration{6000};
    static constexpr int kMaxWidth = 280;

    // Attaches a tooltip to `target` (replacing one attached before) and returns it.
    static DelayedTooltip* attach(QWidget* target, const QString& text,
                                  std::chrono::milliseconds delay = kDefaultDelay,
                                  std::chrono::milliseconds duration = kDefaultDuration);
    // The tooltip attached to `target`, if any.
    static DelayedTooltip* of(const QWidget* target);

    void setText(const QString& text);
    const QString& text() const { return _text; }
    void setTimes(std::chrono::milliseconds delay, std::chrono::milliseconds duration);

    // Shows or hides at once (hover and long press go through the delay).
    void showNow();
    void hideNow();
    bool isShown() const;
    // The bubble while shown (for tests and screenshots).
    QWidget* bubble() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DelayedTooltip(QWidget* target, const QString& text);
    ~DelayedTooltip() override;
    void place();

    QPointer<QWidget> _target;
    QString _text;
    QTimer _delay;
    QTimer _duration;
    QPointer<QWidget> _bubble;
    ElidedLabel* _label = nullptr;
};

}  // namespace quillon
