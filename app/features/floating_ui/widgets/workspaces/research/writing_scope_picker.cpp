/*
 * Draws the manuscript's state as a block of scope chips, a line naming the source file, or
 * nothing. The constructor builds the fixed widgets once, and refresh() reads the manuscript again
 * and decides which of them show. A pressed chip only passes its scope to the callback; the new
 * choice appears when refresh() next runs. _chipsShown remembers what the chips last said, so a
 * refresh that changes nothing leaves them alone.
 */
#include "app/features/floating_ui/widgets/workspaces/research/writing_scope_picker.h"

#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_manuscript.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

constexpr int kItemGap = 8;
constexpr int kHintGap = 6;
constexpr int kChipGap = 6;

}  // namespace

WritingScopePicker::WritingScopePicker(const WritingManuscript& manuscript,
                                       std::function<void(const QString& scope)> onChoose, QWidget* parent)
    : QWidget(parent), _manuscript(manuscript), _onChoose(std::move(onChoose)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _picker = new QWidget(this);
    _picker->setObjectName(QStringLiteral("writing-scope-picker"));
    auto* pickerColumn = new QVBoxLayout(_picker);
    pickerColumn->setContentsMargins(0, kItemGap, 0, 0);
    pickerColumn->setSpacing(kHintGap);
    auto* workOn = new QHBoxLayout;
    workOn->setContentsMargins(0, 0, 0, 0);
    workOn->setSpacing(kHintGap);
    auto* workOnLabel = new ElidedLabel(QStringLiteral("Work on"), 1, _picker);
    workOnLabel->setTextRole(&TextStyles::labelMedium);
    workOn->addWidget(workOnLabel);
    _file = new ElidedLabel(QString(), 1, _picker);
    _file->setTextRole(&TextStyles::labelMedium);
    _file->setColorRole(&ColorScheme::onSurfaceVariant);
    _file->setObjectName(QStringLiteral("writing-scope-file"));
    workOn->addWidget(_file, 1);
    pickerColumn->addLayout(workOn);
    _chipWrap = new QWidget(_picker);
    _chipLayout = new FlowLayout(_chipWrap, kChipGap, kChipGap);
    _chipLayout->setContentsMargins(0, 0, 0, 0);
    pickerColumn->addWidget(_chipWrap);
    column->addWidget(_picker);

    // The hint sits in a block of its own so the gap above it hides together with it; refresh()
    // shows and hides this block, not the hint.
    auto* sourceFileBlock = new QWidget(this);
    auto* sourceFileColumn = new QVBoxLayout(sourceFileBlock);
    sourceFileColumn->setContentsMargins(0, kHintGap, 0, 0);
    sourceFileColumn->setSpacing(0);
    _sourceFileHint = new OverlayHint(sourceFileBlock);
    _sourceFileHint->setObjectName(QStringLiteral("writing-source-file"));
    sourceFileColumn->addWidget(_sourceFileHint);
    column->addWidget(sourceFileBlock);

    // The chips carry the small label style of the theme in force.
    _themeListener = Theme::listen([this](const Theme&) {
        // The comparison in refresh() does not cover the label style, so an unchanged list would
        // keep the old theme's style. With the list emptied, the chips count as changed and are
        // applied afresh; if the picker is hidden now, that happens when it next shows.
        _chipsShown.clear();
        refresh(_busy);
    });
}

WritingScopePicker::~WritingScopePicker() = default;

std::vector<Chip*> WritingScopePicker::chipButtons() const {
    // refresh() makes enough chips before it stores _chipsShown, so the range stays inside _chips.
    // With 5 chips made and 3 scopes shown, the first 3 are returned and the 2 hidden ones left
    // out.
    return {_chips.begin(), _chips.begin() + static_cast<std::ptrdiff_t>(_chipsShown.size())};
}

void WritingScopePicker::refresh(bool busy) {
    // Kept for the theme listener, which refreshes without a busy value of its own.
    _busy = busy;
    const std::optional<QString>& fileName = _manuscript.fileName();
    const bool picker = showScopePicker(_manuscript.text(), _manuscript.sections());
    OverlayChildList::setShown(_picker, picker);
    const bool sourceFile = !picker && fileName.has_value();
    const QString sourceFileText = QStringLiteral("Source file: ") + fileName.value_or(QString());
    if (sourceFile && _sourceFileHint->fields().text != sourceFileText) _sourceFileHint->apply({.text = sourceFileText});
    OverlayChildList::setShown(_sourceFileHint->parentWidget(), sourceFile);
    // The chips stay as they were while the block is hidden; the comparison below catches up when
    // it shows again.
    if (!picker) return;
    OverlayChildList::setShown(_file, fileName.has_value());
    if (fileName && _file->text() != *fileName) _file->setText(*fileName);

    const QString& scope = _manuscript.scope();
    std::vector<ScopeChip> chips = scopeChips(_manuscript.sections());
    // The chips are applied again only when what they say, which is chosen or whether they act
    // changes: a streamed run refreshes the preview on every delta.
    const bool same = chips == _chipsShown && _chips.size() >= chips.size() &&
                      std::all_of(chips.begin(), chips.end(), [&, i = std::size_t(0)](const ScopeChip& chip) mutable {
                          const Chip* shownChip = _chips[i++];
                          return shownChip->fields().selected == (chip.scope == scope) &&
                                 static_cast<bool>(shownChip->fields().onPressed) == !busy;
                      });
    if (same) return;
    while (_chips.size() < chips.size()) {
        auto* chip = new Chip(Chip::Kind::choice, _chipWrap);
        chip->setObjectName(QStringLiteral("writing-scope-chip"));
        _chipLayout->addWidget(chip);
        _chips.push_back(chip);
    }
    const TextStyle style = Theme::current().text().labelMedium;
    // Chips are reused by index. Going from 5 scopes to 3, chips 0 to 2 get new content and chips
    // 3 and 4 are hidden.
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        Chip* chip = _chips[i];
        if (i >= chips.size()) {
            OverlayChildList::setShown(chip, false);
            continue;
        }
        // The callback gets its own copy of the scope, because chips is moved into _chipsShown at
        // the end and replaced by later refreshes. While busy the callback is empty, and the
        // comparison above reads that to tell which state the chip is in.
        const QString chipScope = chips[i].scope;
        chip->apply({.label = chips[i].label,
                     .selected = chipScope == scope,
                     .onPressed = busy ? std::function<void()>() : [this, chipScope] { _onChoose(chipScope); },
                     .tooltip = {},
                     .labelStyle = style});
        OverlayChildList::setShown(chip, true);
    }
    _chipsShown = std::move(chips);
}

}  // namespace quillon
