// CatalogLabApi: the developer catalog lab's operations on the backend, over the generic lab
// request of BrindlexApi: list the built-in tools, open one, save an edit, reset a tool to its
// definition in the backend's source and fetch its export. Every operation carries the lab code
// (none while the backend asks for none), which the request sends trimmed and never logs. Tool
// ids go into the path as encoded segments.
//
// A light value: it holds the client it calls, and each operation's frame holds it too, so a
// CatalogLabApi may go before its operations end. Failures are the client's (ApiException and
// the transport's errors). UI thread only.
#pragma once

#include "app/core/api/records/catalog_lab_edit.h"
#include "app/core/api/records/catalog_lab_tool.h"
#include "app/core/kit/json.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class BrindlexApi;

class CatalogLabApi {
public:
    explicit CatalogLabApi(std::shared_ptr<BrindlexApi> api);

    // The tools of `category` (every tool when absent): the entries of the reply's "apps" that
    // are objects; none for a reply of another shape.
    QCoro::Task<std::vector<Json>> listTools(std::optional<std::string> category,
                                             std::optional<std::string> code) const;
    // None when the reply is no object.
    QCoro::Task<std::optional<CatalogLabTool>> openTool(std::string id, std::optional<std::string> code) const;
    QCoro::Task<> saveTool(std::string id, CatalogLabEdit edit, std::optional<std::string> code) const;
    QCoro::Task<> resetTool(std::string id, std::optional<std::string> code) const;
    // The export's "catalog_text" (empty when missing); none when the reply is no object.
    QCoro::Task<std::optional<std::string>> exportTool(std::string id, std::optional<std::string> code) const;

private:
    std::shared_ptr<BrindlexApi> _api;
};

}  // namespace quillon
