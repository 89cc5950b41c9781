// PersonalAppHistoryDialog: the in-panel dialog "Version history" of one tool: its version lines
// and one "Close" button. Shown by the personal apps panel through its dialog host, which owns
// it; closing it gives no value. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quillon {

class ElidedLabel;

class PersonalAppHistoryDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 20;
    static constexpr int kGap = 12;
    static constexpr int kMaxWidth = 420;

    explicit PersonalAppHistoryDialog(QString text, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return _title; }
    QLabel* textLabel() const { return _text; }
    QPushButton* closeButton() const { return _close; }

private:
    ElidedLabel* _title = nullptr;
    QLabel* _text = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace quillon
