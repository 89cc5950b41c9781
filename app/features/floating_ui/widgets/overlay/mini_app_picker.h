// The single-choice tool picker at the top of every tool workspace; its choices are
// `MiniAppOption` records (app/core/kit/mini_app_option.h).
//
// Closed, it shows the chosen tool compactly (badge, label, description); a tap on the head
// opens a search field and the list of all tools, filtered as the user types (label,
// description or id containing the trimmed, lower-cased query). A choice closes the list,
// empties the search and reports the id through `onSelected`; the picker never changes the
// selection by itself: the owner stores the id and applies new fields. New fields are shown in
// place, without closing an open list. When not enabled it neither opens nor closes, its search
// field cannot be edited and its rows accept no choice.
//
// The identity key becomes the object name; the search field is "mini-app-search". Owned by
// its parent widget; UI thread only.
#pragma once

#include "app/core/kit/mini_app_option.h"
#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QVBoxLayout;

namespace quillon {

class ElidedLabel;

class MiniAppPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;
    static constexpr double kBorderOpacity = 0.70;
    static constexpr double kDividerOpacity = 0.60;
    static constexpr double kSelectedRowOpacity = 0.55;
    static constexpr int kBadgeSize = 32;
    static constexpr int kBadgeRadius = 10;
    static constexpr int kBadgeIconSize = 16;
    static constexpr int kSearchIconSize = 18;
    static constexpr int kCheckIconSize = 16;

    struct Fields {
        // Must not be empty.
        std::vector<MiniAppOption> options;
        QString selectedId;
        std::function<void(const QString& id)> onSelected = {};
        bool enabled = true;
        // The identity key (object name); left unchanged when empty.
        QString key = {};
    };

    explicit MiniAppPicker(QWidget* parent = nullptr);
    explicit MiniAppPicker(Fields fields, QWidget* parent = nullptr);
    ~MiniAppPicker() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The option shown as chosen: the first whose id is `selectedId`, else the first option.
    static const MiniAppOption* selectedOption(const std::vector<MiniAppOption>& options, const QString& selectedId);
    // The options matching `query`, in order (all of them for a blank query).
    static std::vector<const MiniAppOption*> filteredOptions(const std::vector<MiniAppOption>& options,
                                                            const QString& query);

    bool isOpen() const { return _open; }
    const QString& query() const { return _query; }
    // Opens or closes the list, as a tap on the head does (nothing when not enabled).
    void toggle();
    // Accepts a choice, as a tap on a row does (nothing when not enabled).
    void choose(const QString& id);

    QWidget* headRow() const { return _head; }
    ElidedLabel* headLabel() const { return _headLabel; }
    ElidedLabel* headSubtitle() const { return _headSubtitle; }
    QLineEdit* searchField() const { return _search; }
    ElidedLabel* noMatchLine() const { return _noMatch; }
    // The ids of the rows shown now, in order, and the id of the row marked selected ("" none).
    QStringList shownOptionIds() const;
    QString markedOptionId() const;
    // The row of the option with this id (shown or not), or null.
    QWidget* optionRow(const QString& id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void onQueryEdited(const QString& text);

    Fields _fields;
    bool _open = false;
    QString _query;

    QVBoxLayout* _column = nullptr;
    QWidget* _head = nullptr;
    QWidget* _headBadge = nullptr;
    ElidedLabel* _headLabel = nullptr;
    ElidedLabel* _headSubtitle = nullptr;
    QWidget* _arrow = nullptr;
    QWidget* _divider = nullptr;
    QWidget* _searchBox = nullptr;
    QLineEdit* _search = nullptr;
    QAction* _searchIcon = nullptr;
    QWidget* _rowsBox = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    std::vector<QWidget*> _rows;
    ElidedLabel* _noMatch = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
