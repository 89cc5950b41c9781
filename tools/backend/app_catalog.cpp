/*
 * Holds the table of tools, built once on first use, and finds an entry in it by id.
 */
#include "tools/backend/app_catalog.h"

#include <algorithm>

namespace quillon::backend {

const std::vector<CatalogApp>& AppCatalog::all() {
    // A function-local static is initialised once even with several threads calling, and never
    // changes, so pointers from find stay valid until the program exits.
    static const std::vector<CatalogApp> apps = {
        {"summarize", "Summarize", "Summarises the selected text.", true},
        {"ask_ai", "Ask AI", "Answers a question about the selected text.", true},
        {"qx_academic_polish", "Academic polish", "Polishes academic prose.", true},
        {"qx_scientific_proofread", "Scientific proofread", "Proofreads scientific text.", true},
        {"qx_clarity_improver", "Clarity improver", "Makes the text clearer.", true},
        {"email_draft", "Email draft", "Drafts an e-mail from notes.", true},
        {"email_reply", "Email reply", "Drafts a reply to an e-mail.", true},
        {"meeting_notes", "Meeting notes", "Turns a transcript into meeting notes.", true},
        {"translate", "Translate", "Translates the selected text.", false},
    };
    return apps;
}

const CatalogApp* AppCatalog::find(const std::string& id) {
    const auto& apps = all();
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const CatalogApp& a) { return a.id == id; });
    // The match is exact and case-sensitive; null means no such id. "translate" is found although
    // its implemented flag is false, so callers must check that separately.
    return it == apps.end() ? nullptr : &*it;
}

}  // namespace quillon::backend
