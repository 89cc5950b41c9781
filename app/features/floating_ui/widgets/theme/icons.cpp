/*
 * Turns an icon, a colour, a size and a pixel ratio into a tinted square pixmap drawn from SVG
 * artwork in the application's resources. A static table links each icon to its name and its file.
 * Requests end in one cached drawing function, which paints the artwork and then recolours it; an
 * icon handed to widgets holds a small engine that calls the same function whenever it is painted,
 * so both routes share pixmaps. The process-wide cache is built on first use, emptied when the
 * application object goes and used without a lock, so callers must stay on the GUI thread.
 */
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// Resources compiled into a static library are linked only when something refers to them.
static void initIconResources() {
    // Q_INIT_RESOURCE does not work inside a namespace, which is why its wrapper stands at global
    // scope.
    Q_INIT_RESOURCE(quillon_icons);
}

namespace quillon {

namespace {

// Rows are found by searching, so their order need not follow the enumerators, but the first row
// doubles as the fallback of `info`. The path has to be spelled out because the name does not give
// the folder: check_circle_outline lies in filled/, checklist_outlined in outlined/.
constexpr auto kIcons = std::to_array<IconInfo>({
    {Icon::accountBalanceOutlined, "account_balance_outlined", "outlined/account_balance.svg"},
    {Icon::accountTreeOutlined, "account_tree_outlined", "outlined/account_tree.svg"},
    {Icon::add, "add", "filled/add.svg"},
    {Icon::analyticsOutlined, "analytics_outlined", "outlined/analytics.svg"},
    {Icon::appsOutlined, "apps_outlined", "outlined/apps.svg"},
    {Icon::architectureOutlined, "architecture_outlined", "outlined/architecture.svg"},
    {Icon::arrowBack, "arrow_back", "filled/arrow_back.svg"},
    {Icon::arrowDownward, "arrow_downward", "filled/arrow_downward.svg"},
    {Icon::arrowUpward, "arrow_upward", "filled/arrow_upward.svg"},
    {Icon::articleOutlined, "article_outlined", "outlined/article.svg"},
    {Icon::aspectRatio, "aspect_ratio", "filled/aspect_ratio.svg"},
    {Icon::autoAwesome, "auto_awesome", "filled/auto_awesome.svg"},
    {Icon::autoFixHigh, "auto_fix_high", "filled/auto_fix_high.svg"},
    {Icon::barChartOutlined, "bar_chart_outlined", "outlined/bar_chart.svg"},
    {Icon::biotech, "biotech", "filled/biotech.svg"},
    {Icon::biotechOutlined, "biotech_outlined", "outlined/biotech.svg"},
    {Icon::bolt, "bolt", "filled/bolt.svg"},
    {Icon::bookmarkBorder, "bookmark_border", "filled/bookmark_border.svg"},
    {Icon::calculateOutlined, "calculate_outlined", "outlined/calculate.svg"},
    {Icon::campaignOutlined, "campaign_outlined", "outlined/campaign.svg"},
    {Icon::categoryOutlined, "category_outlined", "outlined/category.svg"},
    {Icon::check, "check", "filled/check.svg"},
    {Icon::checkCircleOutline, "check_circle_outline", "filled/check_circle_outline.svg"},
    {Icon::checklistOutlined, "checklist_outlined", "outlined/checklist.svg"},
    {Icon::cleaningServicesOutlined, "cleaning_services_outlined", "outlined/cleaning_services.svg"},
    {Icon::close, "close", "filled/close.svg"},
    {Icon::compareArrows, "compare_arrows", "filled/compare_arrows.svg"},
    {Icon::contentCopy, "content_copy", "filled/content_copy.svg"},
    {Icon::copyAllOutlined, "copy_all_outlined", "outlined/copy_all.svg"},
    {Icon::dashboardCustomizeOutlined, "dashboard_customize_outlined", "outlined/dashboard_customize.svg"},
    {Icon::deleteOutline, "delete_outline", "filled/delete_outline.svg"},
    {Icon::description, "description", "filled/description.svg"},
    {Icon::descriptionOutlined, "description_outlined", "outlined/description.svg"},
    {Icon::differenceOutlined, "difference_outlined", "outlined/difference.svg"},
    {Icon::download, "download", "filled/download.svg"},
    {Icon::edit, "edit", "filled/edit.svg"},
    {Icon::editDocument, "edit_document", "filled/edit_document.svg"},
    {Icon::editNote, "edit_note", "filled/edit_note.svg"},
    {Icon::editNoteOutlined, "edit_note_outlined", "outlined/edit_note.svg"},
    {Icon::editOutlined, "edit_outlined", "outlined/edit.svg"},
    {Icon::errorOutline, "error_outline", "filled/error_outline.svg"},
    {Icon::eventNoteOutlined, "event_note_outlined", "outlined/event_note.svg"},
    {Icon::eventOutlined, "event_outlined", "outlined/event.svg"},
    {Icon::expandLess, "expand_less", "filled/expand_less.svg"},
    {Icon::expandMore, "expand_more", "filled/expand_more.svg"},
    {Icon::factCheckOutlined, "fact_check_outlined", "outlined/fact_check.svg"},
    {Icon::fiberManualRecord, "fiber_manual_record", "filled/fiber_manual_record.svg"},
    {Icon::filterAltOutlined, "filter_alt_outlined", "outlined/filter_alt.svg"},
    {Icon::folderSpecialOutlined, "folder_special_outlined", "outlined/folder_special.svg"},
    {Icon::forwardToInboxOutlined, "forward_to_inbox_outlined", "outlined/forward_to_inbox.svg"},
    {Icon::functionsOutlined, "functions_outlined", "outlined/functions.svg"},
    {Icon::groups, "groups", "filled/groups.svg"},
    {Icon::groupsOutlined, "groups_outlined", "outlined/groups.svg"},
    {Icon::helpOutline, "help_outline", "filled/help_outline.svg"},
    {Icon::highlightAlt, "highlight_alt", "filled/highlight_alt.svg"},
    {Icon::history, "history", "filled/history.svg"},
    {Icon::imageOutlined, "image_outlined", "outlined/image.svg"},
    {Icon::infoOutlined, "info_outlined", "outlined/info.svg"},
    {Icon::joinInnerOutlined, "join_inner_outlined", "outlined/join_inner.svg"},
    {Icon::keyboardArrowDown, "keyboard_arrow_down", "filled/keyboard_arrow_down.svg"},
    {Icon::keyboardArrowUp, "keyboard_arrow_up", "filled/keyboard_arrow_up.svg"},
    {Icon::libraryBooksOutlined, "library_books_outlined", "outlined/library_books.svg"},
    {Icon::lightbulbOutlined, "lightbulb_outlined", "outlined/lightbulb.svg"},
    {Icon::lockOpenOutlined, "lock_open_outlined", "outlined/lock_open.svg"},
    {Icon::lockOutlined, "lock_outlined", "outlined/lock.svg"},
    {Icon::mail, "mail", "filled/mail.svg"},
    {Icon::mailOutline, "mail_outline", "filled/mail_outline.svg"},
    {Icon::mailOutlined, "mail_outlined", "outlined/mail.svg"},
    {Icon::menuBookOutlined, "menu_book_outlined", "outlined/menu_book.svg"},
    {Icon::mergeTypeOutlined, "merge_type_outlined", "outlined/merge_type.svg"},
    {Icon::mic, "mic", "filled/mic.svg"},
    {Icon::micNone, "mic_none", "filled/mic_none.svg"},
    {Icon::notesOutlined, "notes_outlined", "outlined/notes.svg"},
    {Icon::notificationsNone, "notifications_none", "filled/notifications_none.svg"},
    {Icon::openInFull, "open_in_full", "filled/open_in_full.svg"},
    {Icon::pictureAsPdfOutlined, "picture_as_pdf_outlined", "outlined/picture_as_pdf.svg"},
    {Icon::playArrow, "play_arrow", "filled/play_arrow.svg"},
    {Icon::playlistAddCheckOutlined, "playlist_add_check_outlined", "outlined/playlist_add_check.svg"},
    {Icon::pollOutlined, "poll_outlined", "outlined/poll.svg"},
    {Icon::psychologyOutlined, "psychology_outlined", "outlined/psychology.svg"},
    {Icon::pushPin, "push_pin", "filled/push_pin.svg"},
    {Icon::pushPinOutlined, "push_pin_outlined", "outlined/push_pin.svg"},
    {Icon::queryStats, "query_stats", "filled/query_stats.svg"},
    {Icon::queryStatsOutlined, "query_stats_outlined", "outlined/query_stats.svg"},
    {Icon::questionAnswerOutlined, "question_answer_outlined", "outlined/question_answer.svg"},
    {Icon::rateReviewOutlined, "rate_review_outlined", "outlined/rate_review.svg"},
    {Icon::refresh, "refresh", "filled/refresh.svg"},
    {Icon::replyOutlined, "reply_outlined", "outlined/reply.svg"},
    {Icon::ruleOutlined, "rule_outlined", "outlined/rule.svg"},
    {Icon::scienceOutlined, "science_outlined", "outlined/science.svg"},
    {Icon::search, "search", "filled/search.svg"},
    {Icon::settingsOutlined, "settings_outlined", "outlined/settings.svg"},
    {Icon::shortText, "short_text", "filled/short_text.svg"},
    {Icon::slideshow, "slideshow", "filled/slideshow.svg"},
    {Icon::slideshowOutlined, "slideshow_outlined", "outlined/slideshow.svg"},
    {Icon::southEast, "south_east", "filled/south_east.svg"},
    {Icon::speedOutlined, "speed_outlined", "outlined/speed.svg"},
    {Icon::spellcheck, "spellcheck", "filled/spellcheck.svg"},
    {Icon::star, "star", "filled/star.svg"},
    {Icon::stickyNote2Outlined, "sticky_note_2_outlined", "outlined/sticky_note_2.svg"},
    {Icon::summarizeOutlined, "summarize_outlined", "outlined/summarize.svg"},
    {Icon::tableChart, "table_chart", "filled/table_chart.svg"},
    {Icon::tableChartOutlined, "table_chart_outlined", "outlined/table_chart.svg"},
    {Icon::tableRowsOutlined, "table_rows_outlined", "outlined/table_rows.svg"},
    {Icon::taskAlt, "task_alt", "filled/task_alt.svg"},
    {Icon::taskAltOutlined, "task_alt_outlined", "outlined/task_alt.svg"},
    {Icon::title, "title", "filled/title.svg"},
    {Icon::trendingUpOutlined, "trending_up_outlined", "outlined/trending_up.svg"},
    {Icon::tune, "tune", "filled/tune.svg"},
    {Icon::upload, "upload", "filled/upload.svg"},
    {Icon::uploadFile, "upload_file", "filled/upload_file.svg"},
    {Icon::uploadFileOutlined, "upload_file_outlined", "outlined/upload_file.svg"},
    {Icon::visibilityOffOutlined, "visibility_off_outlined", "outlined/visibility_off.svg"},
    {Icon::visibilityOutlined, "visibility_outlined", "outlined/visibility.svg"},
    {Icon::widgetsOutlined, "widgets_outlined", "outlined/widgets.svg"},
});

// Pixmaps kept before the cache is emptied and refilled; a panel uses a few dozen.
constexpr qsizetype kMaxCachedPixmaps = 1024;
// Multiplies the alpha the colour already has: an opaque colour drops to 0.38, one at 0.5 to 0.19.
constexpr double kDisabledOpacity = 0.38;

struct CacheKey {
    int icon;
    QRgb color;
    int size;
    int ratioPercent;
    bool operator==(const CacheKey&) const = default;
};

// QHash finds this overload through the key's namespace. It has to cover the fields that equality
// compares, so a field added to the key belongs here too.
size_t qHash(const CacheKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.icon, key.color, key.size, key.ratioPercent);
}

// Renderers are keyed by icon alone, since one parsed SVG serves every colour and size; pixmaps
// need the full key. The render count is not reset when either hash is emptied.
struct Cache {
    QHash<CacheKey, QPixmap> pixmaps;
    QHash<int, std::shared_ptr<QSvgRenderer>> renderers;
    std::size_t renders = 0;
};

// Declared ahead because `cache` registers it, while its body in turn calls `cache`.
void releaseCache();

// The initialiser of the static runs once, so the clean-up is registered once as well. The object
// itself is never deleted; only its contents are released.
Cache& cache() {
    static Cache* instance = [] {
        // Pixmaps must go before the application object does, not at process exit.
        qAddPostRoutine(releaseCache);
        return new Cache;
    }();
    return *instance;
}

// Run by Qt while the application object is being destroyed. Unlike `Icons::clearCache`, it drops
// the parsed renderers too.
void releaseCache() {
    cache().pixmaps.clear();
    cache().renderers.clear();
}

// Parses the icon's SVG on first use and keeps it. The cache owns the renderer; because the hash
// stores shared pointers, the returned pointer survives a rehash and stays valid until
// `releaseCache`.
QSvgRenderer* rendererFor(Icon icon) {
    // The comma expression registers the resources once, before the first resource path is opened.
    static const bool initialised = (initIconResources(), true);
    (void)initialised;
    auto& renderers = cache().renderers;
    const int index = static_cast<int>(icon);
    auto found = renderers.find(index);
    if (found == renderers.end()) {
        found = renderers.insert(index, std::make_shared<QSvgRenderer>(Icons::resourcePath(icon)));
    }
    return found.value().get();
}

// Draws through Icons::pixmap at whatever pixel ratio the painter's device has.
class ThemedIconEngine : public QIconEngine {
public:
    ThemedIconEngine(Icon icon, QColor color, int size) : _icon(icon), _color(color), _size(size) {}

    // Draws a square as wide as the rectangle's shorter side, centred on the longer one: in a 24
    // by 16 rectangle the side is 16 and the icon starts 4 to the right. The pixmap carries the
    // device's ratio, so it covers that side in logical units while keeping full device
    // resolution.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QPixmap drawn = Icons::pixmap(_icon, colorFor(mode), side, ratio);
        const QPoint topLeft(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->drawPixmap(topLeft, drawn);
    }

    // No scale is passed here, so at ratio 1 the size asked for is the pixel size of the result.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return Icons::pixmap(_icon, colorFor(mode), std::min(size.width(), size.height()), 1.0);
    }

    // Takes `size` as device pixels, whereas `Icons::pixmap` expects a logical side and multiplies
    // by the ratio itself. Hence the division first: 48 at scale 2 becomes 24, which is drawn 48
    // pixels wide again. The lower bound keeps the divisor above zero.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = static_cast<int>(std::lround(std::min(size.width(), size.height()) / std::max(scale, 0.01)));
        return Icons::pixmap(_icon, colorFor(mode), side, scale);
    }

    // The only place the engine's own size counts: it caps what the icon reports. With a size of
    // 24, a request for 40 by 40 gives 24 by 24 and one for 40 by 20 gives 20 by 20.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), _size});
        return {side, side};
    }

    QIconEngine* clone() const override { return new ThemedIconEngine(_icon, _color, _size); }

private:
    // Only the disabled mode looks different; active and selected icons keep the plain colour. The
    // faded colour has another alpha, so it gets cache entries of its own.
    QColor colorFor(QIcon::Mode mode) const {
        return mode == QIcon::Disabled ? withDisabledOpacity(_color) : _color;
    }
    static QColor withDisabledOpacity(QColor color) {
        color.setAlphaF(static_cast<float>(color.alphaF() * kDisabledOpacity));
        return color;
    }

    Icon _icon;
    QColor _color;
    int _size;
};

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const IconInfo> Icons::all() {
    return kIcons;
}

// A linear search returning a reference into the table. Drawing pays for it only when an icon's
// renderer is first created.
const IconInfo& Icons::info(Icon icon) {
    const auto found = std::find_if(kIcons.begin(), kIcons.end(), [icon](const IconInfo& e) { return e.icon == icon; });
    // Every enumerator has a row (checked by the tests); the first row keeps a bad cast harmless.
    return found == kIcons.end() ? kIcons.front() : *found;
}

// Matches the whole name, case included. An unknown name gives no value, unlike `info`, which
// falls back to a row.
std::optional<Icon> Icons::fromName(std::string_view name) {
    const auto found = std::find_if(kIcons.begin(), kIcons.end(), [name](const IconInfo& e) { return e.name == name; });
    if (found == kIcons.end()) return std::nullopt;
    return found->icon;
}

// For `Icon::add` this gives ":/quillon/icons/filled/add.svg". The length is passed along because
// a string view does not promise a terminating null.
QString Icons::resourcePath(Icon icon) {
    const std::string_view file = info(icon).file;
    return QStringLiteral(":/quillon/icons/") + QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
}

// `size` is the logical side; zero or a negative value is raised to 1.
QPixmap Icons::pixmap(Icon icon, const QColor& color, int size, qreal devicePixelRatio) {
    size = std::max(size, 1);
    // NaN, infinite, zero and negative ratios count as 1, before the ratio reaches the key or the
    // rounding below.
    const qreal ratio = (std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0) ? devicePixelRatio : 1.0;
    const CacheKey key{static_cast<int>(icon), color.rgba(), size, static_cast<int>(std::lround(ratio * 100))};
    Cache& store = cache();
    if (const auto found = store.pixmaps.constFind(key); found != store.pixmaps.constEnd()) return found.value();

    // A side of 24 at ratio 1.25 gives 30 device pixels. The minimum matters for small ratios: 1
    // at 0.25 would round to an empty image.
    const int physical = std::max(1, static_cast<int>(std::lround(size * ratio)));
    QImage image(physical, physical, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and whatever alpha they had would show up as
    // coverage in the tinting step.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved from; a painter must not be
        // active on it by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        rendererFor(icon)->render(&painter, QRectF(0, 0, physical, physical));
        // Keep the artwork's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The colour's alpha is multiplied by the coverage: an edge pixel covered by half, filled
        // with a colour at alpha 0.38, ends at 0.19.
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Without this the 30 pixels of the example would be drawn 30 logical units wide instead of
    // 24.
    result.setDevicePixelRatio(ratio);
    ++store.renders;
    // Checked before inserting, so the hash never exceeds the limit. Pixmaps already handed out
    // share their data and outlive the clearing.
    if (store.pixmaps.size() >= kMaxCachedPixmaps) store.pixmaps.clear();
    store.pixmaps.insert(key, result);
    return result;
}

// The QIcon takes ownership of the engine. Nothing is rendered until the icon is painted or asked
// for a pixmap.
QIcon Icons::icon(Icon icon, const QColor& color, int size) {
    return QIcon(new ThemedIconEngine(icon, color, size));
}

// Counts cache misses since the start, so the difference between two readings tells how many
// pixmaps were drawn in between.
std::size_t Icons::renderCount() {
    return cache().renders;
}

// Keeps the parsed renderers, so the next request redraws its pixmap without reading the SVG
// again.
void Icons::clearCache() {
    cache().pixmaps.clear();
}

}  // namespace quillon
