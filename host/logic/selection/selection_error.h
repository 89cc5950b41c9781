// The failures the selection channel reports, with their wire code and the sentence the user
// sees. The one table of codes and messages; everything else names a failure by this enum.
#pragma once

#include <string_view>

namespace quillon::host {

enum class SelectionError {
    noTarget,
    password,
    emptySelection,
    missingContext,         // validateSelection without a map
    missingReplacePayload,  // replaceSelection without a map
    targetGone,
    windowChanged,
    selectionChanged,
    pasteRequired,
    pasteFailed,
    clipboardOpenFailed,
    clipboardAllocationFailed,
    internalFailure,  // an unexpected exception inside an operation
};

std::string_view errorCode(SelectionError error);
std::string_view errorMessage(SelectionError error);

}  // namespace quillon::host
