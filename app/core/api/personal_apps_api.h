// PersonalAppsApi: the backend operations on the user's own tools, as the personal-apps panel
// and its wizard use them: the list, one tool (as a run shows it or as the wizard edits it), save
// (create or update), the changes of the list's rows, a run, a preview of an unsaved definition,
// the kept versions, and export and import of a definition.
//
// Every call names the one local user in its query and goes to the backend client's
// personal-apps operation, which sends POST and PUT bodies as JSON ("{}" when there is none) and
// GET and DELETE without one. Runs and previews wait kRunLimit, the limit of every other tool run,
// so a model that thinks for longer than a few seconds is not reported as an unreachable backend
// (the panel offers Cancel through that wait); every other call waits kCallLimit. Tool ids reach a
// path only as one encoded segment, so an id from the backend cannot climb out of its path or add
// a query; the ids "." and ".." are refused (ApiException) before anything is sent.
//
// Failures pass through unchanged: ApiException for the backend's refusals, a reply that is JSON
// but not an object ("Backend returned an unexpected payload.") and an unreachable backend;
// JsonFormatError for a reply that is not JSON. An empty reply reads as an empty object. The
// client is read from the provider container at each call and held for its length. UI thread
// only; a plain value owned by its view.
#pragma once

#include "app/core/api/records/personal_app_definition.h"
#include "app/core/api/records/personal_app_entry.h"
#include "app/core/api/records/personal_app_output.h"
#include "app/core/api/records/personal_app_summary.h"
#include "app/core/api/records/personal_app_version.h"
#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class ProviderContainer;

class PersonalAppsApi {
public:
    static constexpr std::chrono::milliseconds kCallLimit{8'000};
    static constexpr std::chrono::milliseconds kRunLimit{180'000};
    static constexpr char kBasePath[] = "/api/v1/personal-apps";
    static constexpr char kUserQuery[] = "user_id=local";

    // The changes a row of the list offers.
    enum class Change { enable, disable, duplicate, remove };

    explicit PersonalAppsApi(ProviderContainer& ref) : _ref(ref) {}

    // The object entries of the reply's "apps" (others are skipped); a reply without "apps", or
    // with a null one, is an empty list. Any other "apps" is a reply of the wrong shape:
    // ApiException("Backend returned an unexpected payload.").
    QCoro::Task<std::vector<PersonalAppEntry>> list() const;
    // The same list as the shell keeps it, read strictly, for a caller that keeps what it had
    // unless the whole reply is good: a reply without an "apps" list is
    // ApiException("Backend returned an unexpected payload."), and an object entry with a member
    // of the wrong type throws JsonTypeError. Entries that are not objects are skipped.
    QCoro::Task<std::vector<PersonalAppSummary>> summaries() const;
    // One stored tool, as a run shows it and as the wizard edits it.
    QCoro::Task<PersonalAppEntry> entry(QString id) const;
    QCoro::Task<PersonalAppDefinition> definition(QString id) const;
    // Creates the tool when `id` is empty, else replaces the stored one.
    QCoro::Task<> save(QString id, PersonalAppDefinition tool) const;
    QCoro::Task<> change(QString id, Change change) const;
    // Runs the stored tool on `text`.
    QCoro::Task<PersonalAppOutput> run(QString id, QString text) const;
    // Runs an unsaved definition on `text`.
    QCoro::Task<PersonalAppOutput> preview(PersonalAppDefinition tool, QString text) const;
    // The object entries of the reply's "versions"; none when it is missing or not a list.
    QCoro::Task<std::vector<PersonalAppVersion>> versions(QString id) const;
    // The definition the backend hands out for sharing, as it sent it; none for an empty reply.
    QCoro::Task<std::optional<Json>> exportDefinition(QString id) const;
    QCoro::Task<> importDefinition(Json definition) const;

    // `path` with the user added: after "&" when it already holds a "?", else after "?".
    static std::string withUser(std::string path);

private:
    // The base path, "/", the id as one encoded segment, and "/" + `action` when one is given.
    static std::string toolPath(const QString& id, std::string_view action = {});
    QCoro::Task<std::optional<Json>> call(std::string path, std::string method, std::optional<Json> body,
                                          std::chrono::milliseconds limit) const;

    ProviderContainer& _ref;
};

}  // namespace quillon
