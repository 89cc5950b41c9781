// StudioFileRow: one file of the document studio's list of files to combine: its position
// ("1."), its name on one line (cut with an ellipsis) and three small icon buttons, "Move up",
// "Move down" and "Remove". The owner keeps one row per file and applies the row's state; the
// buttons call the owner's actions with the row's position.
//
// Stateless view. Owned by its parent widget; UI thread only.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace quillon {

class ElidedLabel;

class StudioFileRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;

    struct Fields {
        // From 0; shown from 1.
        int position = 0;
        QString name;
        bool canMoveUp = false;
        bool canMoveDown = false;
        bool canRemove = false;
        std::function<void(int)> onMoveUp = {};
        std::function<void(int)> onMoveDown = {};
        std::function<void(int)> onRemove = {};
    };

    explicit StudioFileRow(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    ElidedLabel* positionLabel() const { return _position; }
    ElidedLabel* nameLabel() const { return _name; }
    QToolButton* moveUpButton() const { return _up; }
    QToolButton* moveDownButton() const { return _down; }
    QToolButton* removeButton() const { return _remove; }

private:
    QToolButton* makeButton(const QString& name, const QString& key);
    void restyle();

    Fields _fields;
    ElidedLabel* _position = nullptr;
    ElidedLabel* _name = nullptr;
    QToolButton* _up = nullptr;
    QToolButton* _down = nullptr;
    QToolButton* _remove = nullptr;
};

}  // namespace quillon
