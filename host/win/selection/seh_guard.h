// Runs a routine so that a structured exception raised anywhere inside it (an access violation
// in a misbehaving automation server's proxy, say) ends only that routine. Used around every
// Office automation call. C++ exceptions from the routine are caught too. Any thread.
//
// What a structured exception interrupts is not cleaned up (objects on the abandoned frames are
// not destroyed); that is the price of not losing the host.
#pragma once

#include <functional>

namespace quillon::host {

enum class GuardedResult { returnedTrue, returnedFalse, crashed };

GuardedResult runGuarded(const std::function<bool()>& routine);

}  // namespace quillon::host
