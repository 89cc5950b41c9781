// Reading the backend's research-project records: a project, its framing, its
// lists (documents, notes, analyses, outputs, tasks, milestones), the list reply
// and a tool run's reply. The backend owns the records; the workspace holds copies
// of what it sent and reads every member through these functions, so that a
// missing, null or mistyped member never stops an operation: a missing list
// reads as empty, a missing text as empty or as the default named below.
//
// Pure functions on JSON values; any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

// The project's framing: its five texts, in the order of the record's members.
inline constexpr std::size_t kFramingFieldCount = 5;
inline constexpr std::array<const char*, kFramingFieldCount> kFramingKeys = {"title", "discipline", "research_problem",
                                                                             "research_questions", "objectives"};
using ProjectFraming = std::array<QString, kFramingFieldCount>;

// A member's text form (numbers in decimal, strings as they are); empty when
// missing or null.
QString recordText(const Json& record, std::string_view key);
// The member's text form trimmed, or nothing when that is empty.
std::optional<QString> recordTextOrNone(const Json& record, std::string_view key);
// The object elements of a list member, in order; other elements skipped; empty
// when the member is no list.
std::vector<Json> recordList(const Json& record, std::string_view key);

// The framing texts of a project record, in kFramingKeys order.
ProjectFraming projectFraming(const Json& project);

// The id a project entry opens by: its id's text form, or nothing when it has
// none (or a blank one), so that an entry without an id never opens the list
// path as a project.
std::optional<QString> projectEntryId(const Json& entry);

// The projects of a list reply: the object elements of its "projects" list.
std::vector<Json> projectListEntries(const std::optional<Json>& reply);

// The result text of a run reply (first match wins): result.text;
// result.content when it is text; result.content.text; analysis.result_text;
// each trimmed and only when not empty.
std::optional<QString> extractResultText(const Json& reply);
// The id of the analysis a run created: analysis.id's text form, or nothing.
std::optional<QString> runAnalysisId(const Json& reply);

// The lines of the Docs, Notes and Tasks tabs. A document without kind or
// filename shows "document" / "(unnamed)" and one without version leaves "
// (v…)" out; a note without title is "Note"; a task or milestone without status
// leaves its brackets out.
QString documentLine(const Json& document);
QString noteLine(const Json& note);
QString taskLine(const Json& task);
QString milestoneLine(const Json& milestone);

}  // namespace quillon
