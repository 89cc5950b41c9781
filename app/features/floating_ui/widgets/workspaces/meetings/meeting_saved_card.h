// MeetingSavedCard: one saved meeting in the note-taker's Saved list: its title (at most two
// lines), the muted line of when, status and line count (MeetingSummary::savedDetail, at most
// two lines) and the text buttons "Open" and "Delete", which report the meeting's id.
//
// Stateless view: the set-up page applies each meeting of the list to the card at its place.
// Owned by its parent view; UI thread only.
#pragma once

#include "app/core/api/records/meeting_summary.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace quillon {

class ElidedLabel;
class OverlayCard;

class MeetingSavedCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        MeetingSummary meeting;
        std::function<void(const QString& id)> onOpen = {};
        std::function<void(const QString& id)> onDelete = {};
    };

    explicit MeetingSavedCard(QWidget* parent = nullptr);
    ~MeetingSavedCard() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* detailLabel() const { return _detail; }
    QPushButton* openButton() const { return _open; }
    QPushButton* deleteButton() const { return _delete; }

private:
    Fields _fields;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _detail = nullptr;
    QPushButton* _open = nullptr;
    QPushButton* _delete = nullptr;
};

}  // namespace quillon
