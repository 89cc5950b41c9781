// PersonalAppsList: the list screen of the "My tools" panel: New tool and Import over one card per
// tool (PersonalAppRow), or the hint that there is none yet.
//
// It applies what the panel gives it: the rows' fields in their order (cards are kept and given
// new fields; only a change in the count adds or removes cards) and the buttons' actions. The
// buttons' icons follow the UI scale, as their labels do. Owned by its parent widget. UI thread
// only.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_row.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quillon {

class OverlayHint;

inline constexpr char kNoPersonalAppsHint[] = "No personal tools yet. Create one to transform text you supply.";

class PersonalAppsList : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    struct Fields {
        std::vector<PersonalAppRow::Fields> rows = {};
        std::function<void()> onNew = {};
        std::function<void()> onImport = {};
    };

    explicit PersonalAppsList(QWidget* parent = nullptr);

    void apply(Fields fields);

    QPushButton* newButton() const { return _newButton; }
    QPushButton* importButton() const { return _importButton; }
    OverlayHint* emptyHint() const { return _emptyHint; }
    const std::vector<PersonalAppRow*>& rows() const { return _rows; }

private:
    Fields _fields;
    QVBoxLayout* _column = nullptr;
    QPushButton* _newButton = nullptr;
    QPushButton* _importButton = nullptr;
    OverlayHint* _emptyHint = nullptr;
    std::vector<PersonalAppRow*> _rows;
};

}  // namespace quillon
