/*
 * Reads the feature switches and codes from environment variables; the service, version and
 * environment names keep their defaults.
 */
#include "tools/backend/backend_settings.h"

namespace quillon::backend {

namespace {
bool isOn(const QString& value) {
    const QString v = value.trimmed().toLower();
    // " TRUE " counts as on; an unset variable arrives as an empty string and counts as off.
    return v == u"1" || v == u"true" || v == u"yes" || v == u"on";
}
}  // namespace

BackendSettings BackendSettings::fromEnvironment(const QProcessEnvironment& environment) {
    BackendSettings settings;
    settings.catalogLab.enabled = isOn(environment.value(QStringLiteral("DEV_CATALOG_LAB")));
    // Trimmed, so a value of spaces alone equals no code.
    settings.catalogLab.code = environment.value(QStringLiteral("DEV_CATALOG_LAB_CODE")).trimmed();
    settings.usageMeter.enabled = isOn(environment.value(QStringLiteral("USAGE_METER_ADMIN")));
    settings.usageMeter.code = environment.value(QStringLiteral("USAGE_METER_CODE")).trimmed();
    settings.llmNotConfigured = isOn(environment.value(QStringLiteral("LLM_NOT_CONFIGURED")));
    return settings;
}

}  // namespace quillon::backend
