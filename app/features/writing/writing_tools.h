// The ten fixed tools of the writing category: backend id (also the app id of the tool run),
// label, description, the options they take and whether their result may replace the selection.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace quillon {

struct WritingOption {
    // The input name sent to the backend.
    QString key;
    QString label;
    // Empty for a free-text input.
    QStringList choices;
    QString defaultValue;

    bool operator==(const WritingOption&) const = default;
};

struct WritingTool {
    QString id;
    QString label;
    QString description;
    // Options with choices.
    std::vector<WritingOption> options;
    // True when the result is a rewrite that may replace the selection; false when it is
    // commentary that is only copied.
    bool replacesSelection = true;
    // Options without choices, shown as text fields.
    std::vector<WritingOption> textInputs;

    bool operator==(const WritingTool&) const = default;
};

// Option key → value, in the order the options were given.
using WritingOptionValues = std::vector<std::pair<QString, QString>>;

// All ten, in their order.
const std::vector<WritingTool>& writingTools();
// The tool with exactly this id; the first tool ("qx_scientific_proofread") for any other text.
const WritingTool& writingToolById(QStringView id);
// Every option's and then every text input's key with its default value, as a new list.
WritingOptionValues defaultOptionsFor(const WritingTool& tool);

}  // namespace quillon
