// WritingScopePicker: which part of an uploaded manuscript the writing preview's Original holds.
// For a long or sectioned manuscript it shows the "Work on" block: the file's name and one chip
// per scope, the chosen one selected, each choosing its scope while the preview is not busy. For
// any other loaded manuscript it shows only the file it came from; without one, nothing.
//
// A view of the preview's manuscript: refresh() applies its state to the existing children.
// Owned by its parent widget, which also owns the manuscript; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/writing/manuscript_scopes.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillon {

class Chip;
class ElidedLabel;
class FlowLayout;
class OverlayHint;
class WritingManuscript;

class WritingScopePicker : public QWidget {
    Q_OBJECT

public:
    WritingScopePicker(const WritingManuscript& manuscript, std::function<void(const QString& scope)> onChoose,
                       QWidget* parent = nullptr);
    ~WritingScopePicker() override;

    void refresh(bool busy);

    // The "Work on" block with its chips; the chips shown, in order.
    QWidget* picker() const { return _picker; }
    ElidedLabel* fileLabel() const { return _file; }
    std::vector<Chip*> chipButtons() const;
    OverlayHint* sourceFileHint() const { return _sourceFileHint; }

private:
    const WritingManuscript& _manuscript;
    std::function<void(const QString& scope)> _onChoose;
    bool _busy = false;
    ListenerHandle _themeListener;
    QWidget* _picker = nullptr;
    ElidedLabel* _file = nullptr;
    FlowLayout* _chipLayout = nullptr;
    QWidget* _chipWrap = nullptr;
    // Made as needed and kept; those past the current chips are hidden.
    std::vector<Chip*> _chips;
    std::vector<ScopeChip> _chipsShown;
    OverlayHint* _sourceFileHint = nullptr;
};

}  // namespace quillon
