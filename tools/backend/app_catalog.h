// AppCatalog: the tools the stand-in backend has registered, as GET /api/v1/apps lists them.
//
// A fixed table: the tool runs that later answer POST /api/v1/apps/{appId}/execute look their
// app up here. Read-only, any thread.
#pragma once

#include <string>
#include <vector>

namespace quillon::backend {

// One registered tool, with the members RegisteredApp reads.
struct CatalogApp {
    std::string id;
    std::string name;
    std::string description;
    bool implemented = true;
};

class AppCatalog {
public:
    static const std::vector<CatalogApp>& all();
    static const CatalogApp* find(const std::string& id);
};

}  // namespace quillon::backend
