// PersonalAppDefinition: one of the user's tools as the wizard edits, tests and saves it. Its
// JSON form is the object the backend keeps: fifteen members in a fixed order (the order is part
// of the encoded text), the free-text members trimmed, the numbers as numbers.
//
// The choice tables are the values the wizard offers. A stored tool may hold others (an import
// carries whatever its author wrote, and the backend takes any token count from 1 to 8000), so
// reading a stored tool keeps every value it finds, inside the tables or not, and the
// temperature, which the wizard never shows, is sent back as it was stored.
//
// An immutable value. Any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quillon {

struct PersonalAppDefinition {
    static constexpr double kDefaultTemperature = 0.2;
    static constexpr std::int64_t kDefaultMaxTokens = 800;

    QString name;
    QString description;
    QString category = QStringLiteral("personal");
    QString icon = QStringLiteral("star");
    QString systemInstruction;
    QString inputType = QStringLiteral("selection");
    QString outputType = QStringLiteral("markdown");
    QString tone;
    // Empty: the backend's default length.
    QString length;
    QString model;
    // As stored: a real for a new tool, whatever number the backend kept for a stored one.
    Json temperature = kDefaultTemperature;
    std::int64_t maxTokens = kDefaultMaxTokens;
    bool allowCopy = true;
    bool allowInsert = false;
    bool allowExport = false;

    // The choices the wizard offers, in the order it shows them.
    static const QStringList& categories();
    static const QStringList& icons();
    static const QStringList& inputTypes();
    static const QStringList& outputTypes();
    static const QStringList& lengths();
    static const std::vector<std::int64_t>& maxTokenChoices();

    // A tool as the backend answers it for one id. Never throws: a member that is absent, null
    // or of another type reads as a new tool's value, and so does an empty choice (but for the
    // length, where empty is a choice of its own). A temperature that is not a number reads as
    // the default; a token count must be a whole number.
    static PersonalAppDefinition fromStored(const Json& tool);

    // The fifteen members in their order, the text members trimmed.
    Json toJson() const;

    bool operator==(const PersonalAppDefinition&) const = default;
};

// The wizard's choices for one field: the table, then `stored` when the table lacks it, so an
// edit shows the value it found and can send it back unchanged.
QStringList choicesWith(const QStringList& table, const QString& stored);

}  // namespace quillon
