// The icons the views draw, by the glyph names of the toolkit's standard icon set: a plain name
// ("close", "mail_outline") is the filled glyph, a name ending in "_outlined" the outlined glyph
// of the same artwork. Filled and outlined forms are separate icons and separate files.
//
// The artwork is the SVG files of the Material Design icon set (Apache-2.0, see icons/LICENSE),
// compiled into the Qt resource under :/quillon/icons. `Icons` draws an icon in any colour at
// any size and device pixel ratio and caches what it drew. UI thread only (the cache).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

enum class Icon {
    accountBalanceOutlined,
    accountTreeOutlined,
    add,
    analyticsOutlined,
    appsOutlined,
    architectureOutlined,
    arrowBack,
    arrowDownward,
    arrowUpward,
    articleOutlined,
    aspectRatio,
    autoAwesome,
    autoFixHigh,
    barChartOutlined,
    biotech,
    biotechOutlined,
    bolt,
    bookmarkBorder,
    calculateOutlined,
    campaignOutlined,
    categoryOutlined,
    check,
    checkCircleOutline,
    checklistOutlined,
    cleaningServicesOutlined,
    close,
    compareArrows,
    contentCopy,
    copyAllOutlined,
    dashboardCustomizeOutlined,
    deleteOutline,
    description,
    descriptionOutlined,
    differenceOutlined,
    download,
    edit,
    editDocument,
    editNote,
    editNoteOutlined,
    editOutlined,
    errorOutline,
    eventNoteOutlined,
    eventOutlined,
    expandLess,
    expandMore,
    factCheckOutlined,
    fiberManualRecord,
    filterAltOutlined,
    folderSpecialOutlined,
    forwardToInboxOutlined,
    functionsOutlined,
    groups,
    groupsOutlined,
    helpOutline,
    highlightAlt,
    history,
    imageOutlined,
    infoOutlined,
    joinInnerOutlined,
    keyboardArrowDown,
    keyboardArrowUp,
    libraryBooksOutlined,
    lightbulbOutlined,
    lockOpenOutlined,
    lockOutlined,
    mail,
    mailOutline,
    mailOutlined,
    menuBookOutlined,
    mergeTypeOutlined,
    mic,
    micNone,
    notesOutlined,
    notificationsNone,
    openInFull,
    pictureAsPdfOutlined,
    playArrow,
    playlistAddCheckOutlined,
    pollOutlined,
    psychologyOutlined,
    pushPin,
    pushPinOutlined,
    queryStats,
    queryStatsOutlined,
    questionAnswerOutlined,
    rateReviewOutlined,
    refresh,
    replyOutlined,
    ruleOutlined,
    scienceOutlined,
    search,
    settingsOutlined,
    shortText,
    slideshow,
    slideshowOutlined,
    southEast,
    speedOutlined,
    spellcheck,
    star,
    stickyNote2Outlined,
    summarizeOutlined,
    tableChart,
    tableChartOutlined,
    tableRowsOutlined,
    taskAlt,
    taskAltOutlined,
    title,
    trendingUpOutlined,
    tune,
    upload,
    uploadFile,
    uploadFileOutlined,
    visibilityOffOutlined,
    visibilityOutlined,
    widgetsOutlined
};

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
