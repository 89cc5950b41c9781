// Reads and writes the selection of a running Word or PowerPoint through late-bound IDispatch
// calls (names resolved at run time with the user's default locale; no type library). Attaches
// to a running instance only, never starts one. Every call runs inside runGuarded, so an
// exception anywhere in the automation only fails the call. Platform thread (an STA).
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <string>

namespace quillon::host {

class OfficeAutomation {
public:
    // Reads the selection's text into `textOut` (when given); writes `replacement` when given.
    static OfficeOutcome selection(OfficeApplication application, std::u16string* textOut,
                                   const std::u16string* replacement);
};

}  // namespace quillon::host
