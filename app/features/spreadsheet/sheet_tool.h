// SheetTool and SheetToolOption: one tool of the spreadsheet workspace and one of its options,
// as the built-in list holds them or the backend's catalogue describes them.
//
// `fromJson` reads a catalogue entry leniently (every scalar by its text form, missing members
// by their defaults) but refuses an `options` or `choices` member that is present and neither a
// list nor null: it throws JsonTypeError, and the caller keeps the tools it had. Immutable
// values; any thread.
#pragma once

#include "app/core/kit/icon.h"
#include "app/core/kit/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

struct SheetToolOption {
    // The key the value is sent under in the request's `options`.
    QString name;
    QString label;
    QStringList choices;
    QString defaultValue;

    static SheetToolOption fromJson(const Json& json);
    bool operator==(const SheetToolOption&) const = default;
};

struct SheetTool {
    QString id;
    QString name;
    QString description;
    Icon icon = Icon::tableChartOutlined;
    std::vector<SheetToolOption> options;
    bool needsSecondFile = false;
    // Read from the catalogue only; every tool is listed and run whatever it says.
    bool implemented = false;

    static SheetTool fromJson(const Json& json);
    bool operator==(const SheetTool&) const = default;
};

}  // namespace quillon
