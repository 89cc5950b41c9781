// PanelDropDownField: a choice field that shows its current value and opens its list of options
// as a PanelMenu inside the panel (never a QComboBox popup). A click or Space/Enter opens the
// list, at least as wide as the field, with the current value checked; a choice changes the
// value and reports it. The choice fields of every panel use it.
//
// A child of the panel or form that shows it; owns its menu. UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QStringList>
#include <QWidget>

namespace quillon {

class PanelMenu;

class PanelDropDownField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;
    static constexpr int kIconSize = 20;

    explicit PanelDropDownField(QWidget* parent = nullptr);
    ~PanelDropDownField() override;

    // Replaces the options; the current index is kept when still valid, else 0 (-1 when empty).
    void setOptions(const QStringList& labels);
    const QStringList& options() const { return _options; }
    // Changes the value without reporting it.
    void setCurrentIndex(int index);
    int currentIndex() const { return _current; }
    QString currentText() const;

    void openMenu();
    PanelMenu* menu() const { return _menu; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A choice in the list changed the value.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _fillMenu();

    QStringList _options;
    int _current = -1;
    PanelMenu* _menu = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
