#include "app/core/api/records/backend_status.h"

#include "app/core/api/records/module_status.h"

namespace quillon {

namespace {

// A feature member that is not an object reads as a feature that is off.
DevCatalogLabStatus featureMember(const Json& object, std::string_view key) {
    static const Json kAbsent = Json::object();
    const auto it = object.find(key);
    return DevCatalogLabStatus::fromJson(it != object.end() && it->is_object() ? *it : kAbsent);
}

}  // namespace

BackendStatus BackendStatus::fromJson(const Json& object) {
    BackendStatus r(featureMember(object, "dev_catalog_lab"), featureMember(object, "usage_meter"));
    if (const Json* modules = optArray(object, "modules")) {
        for (const Json& item : *modules) {
            if (item.is_object()) (void)ModuleStatus::fromJson(item);
        }
    }
    for (const char* key : {"app", "version", "environment"}) {
        checkString(object, key);
    }
    return r;
}

}  // namespace quillon
