// `MiniAppOption`: one choice of the tool picker at the top of a tool workspace, as the tool
// tables build it and the picker shows it. A plain value; any thread.
#pragma once

#include "app/core/kit/icon.h"

#include <QString>

namespace quillon {

struct MiniAppOption {
    QString id;
    QString label;
    // May be empty.
    QString description;
    Icon icon = Icon::biotechOutlined;

    bool operator==(const MiniAppOption&) const = default;
};

}  // namespace quillon
