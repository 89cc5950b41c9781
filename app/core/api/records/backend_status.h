// BackendStatus: the backend's status reply (status): which optional features are switched on
// and whether they want an access code.
//
// Immutable; made only by fromJson; owned by the connectivity state. UI thread.
#pragma once

#include "app/core/api/records/dev_catalog_lab_status.h"
#include "app/core/kit/json.h"

namespace quillon {

class BackendStatus {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static BackendStatus fromJson(const Json& object);

    const DevCatalogLabStatus& devCatalogLab() const { return _devCatalogLab; }
    const DevCatalogLabStatus& usageMeter() const { return _usageMeter; }

private:
    BackendStatus(DevCatalogLabStatus devCatalogLab, DevCatalogLabStatus usageMeter)
        : _devCatalogLab(devCatalogLab), _usageMeter(usageMeter) {}

    DevCatalogLabStatus _devCatalogLab;
    DevCatalogLabStatus _usageMeter;
};

}  // namespace quillon
