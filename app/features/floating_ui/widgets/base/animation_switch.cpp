/*
 * Keeps one optional override in a function-local static; while it is empty, each query reads the
 * environment again, so a later change to the variable is seen.
 */
#include "app/features/floating_ui/widgets/base/animation_switch.h"

#include <QByteArray>
#include <QtGlobal>

namespace quillon {

namespace {

std::optional<bool>& explicitValue() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool AnimationSwitch::repeatingEnabled() {
    if (const auto& value = explicitValue()) return *value;
    return qgetenv("QUILLON_TEST_MODE") != QByteArrayLiteral("1");
}

void AnimationSwitch::setRepeatingEnabled(std::optional<bool> enabled) {
    explicitValue() = enabled;
}

}  // namespace quillon
