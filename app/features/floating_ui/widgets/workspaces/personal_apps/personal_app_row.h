// PersonalAppRow: one of the user's tools in the "My tools" list, a card with the bolt badge, the
// name over one line of detail (tapping either opens the runner), the on/off switch, and the text
// buttons "Edit", "Duplicate", "History", "Export" and "Delete".
//
// The switch shows the value it was given: a flip reports the wanted value and the switch moves
// only when the owner applies the reloaded list. Stateless view: the owner applies new fields.
// Owned by its parent widget. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace quillon {

class ElidedLabel;
class OverlayCard;
class OverlayIconBadge;
class ToggleSwitch;

class PersonalAppRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBadgeIconSize = 16;
    static constexpr int kGap = 10;

    struct Fields {
        QString name;
        QString detail;
        bool enabled = true;
        std::function<void()> onOpen = {};
        std::function<void(bool)> onSwitch = {};
        std::function<void()> onEdit = {};
        std::function<void()> onDuplicate = {};
        std::function<void()> onHistory = {};
        std::function<void()> onExport = {};
        std::function<void()> onDelete = {};
    };

    explicit PersonalAppRow(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    ElidedLabel* nameLabel() const { return _name; }
    ElidedLabel* detailLabel() const { return _detail; }
    ToggleSwitch* enabledSwitch() const { return _switch; }
    QPushButton* editButton() const { return _edit; }
    QPushButton* duplicateButton() const { return _duplicate; }
    QPushButton* historyButton() const { return _history; }
    QPushButton* exportButton() const { return _export; }
    QPushButton* deleteButton() const { return _delete; }
    // Opens the runner, as a tap on the name or the detail does.
    void open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* textButton(const QString& label, const QString& key, std::function<void()> Fields::*action);

    Fields _fields;
    OverlayCard* _card = nullptr;
    OverlayIconBadge* _badge = nullptr;
    QWidget* _titleBlock = nullptr;
    ElidedLabel* _name = nullptr;
    ElidedLabel* _detail = nullptr;
    ToggleSwitch* _switch = nullptr;
    QPushButton* _edit = nullptr;
    QPushButton* _duplicate = nullptr;
    QPushButton* _history = nullptr;
    QPushButton* _export = nullptr;
    QPushButton* _delete = nullptr;
};

}  // namespace quillon
