// The drawing of the icons the views show (the `Icon` names themselves live in
// app/core/kit/icon.h, so tool tables can name an icon without reaching into the views).
//
// The artwork is the SVG files of the Material Design icon set (Apache-2.0, see icons/LICENSE),
// compiled into the Qt resource under :/quillon/icons. `Icons` draws an icon in any colour at
// any size and device pixel ratio and caches what it drew. UI thread only (the cache).
#pragma once

#include "app/core/kit/icon.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

struct IconInfo {
    Icon icon;
    // The toolkit glyph name ("account_balance_outlined").
    std::string_view name;
    // The file inside the resource folder ("outlined/account_balance.svg").
    std::string_view file;
};

class Icons {
public:
    // Every icon, one row each, in name order.
    static std::span<const IconInfo> all();
    static const IconInfo& info(Icon icon);
    // The icon with exactly this glyph name.
    static std::optional<Icon> fromName(std::string_view name);
    // ":/quillon/icons/<file>".
    static QString resourcePath(Icon icon);

    // The icon in `color`, `size` logical pixels square, drawn for `devicePixelRatio`
    // (the pixmap is size × ratio physical pixels and carries the ratio).
    static QPixmap pixmap(Icon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
    // A QIcon for buttons: drawn on demand at the painter's pixel ratio; the disabled mode uses
    // `color` at 38 % opacity.
    static QIcon icon(Icon icon, const QColor& color, int size);

    // How many pixmaps were drawn rather than taken from the cache (for checking the cache).
    static std::size_t renderCount();
    static void clearCache();
};

}  // namespace quillon
