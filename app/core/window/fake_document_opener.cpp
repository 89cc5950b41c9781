/*
 * Refused paths are recorded too, since the append precedes the answer.
 */
#include "app/core/window/fake_document_opener.h"

namespace quillon {

bool FakeDocumentOpener::open(const QString& path) {
    _opened.append(path);
    return accepts;
}

}  // namespace quillon
