/*
 * Builds a PowerPoint package as XML text and parses the plain outline its slides come from.
 * outlineSlides turns text into DeckSlide values, deckLook finds the colours, and pptxBytes zips
 * the slides together with the fixed parts. The helpers at the top return markup fragments, which
 * coverSlide and contentSlide join into whole slides. Parts refer to one another by part name and
 * relationship id, so the numbering in presentationXml, contentTypes and pptxBytes has to change
 * together.
 */
#include "tools/backend/files/pptx_writer.h"

#include "tools/backend/files/office_xml.h"
#include "tools/backend/files/zip_writer.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillon::backend {

namespace {

// Goes on the root element of the slides, layout, master and presentation, which use these
// prefixes. themeXml declares a: itself, as it needs no other.
constexpr char kNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Only a prefix: relationship() appends the short type name, so the trailing slash has to stay.
// The core-properties link has another base and is written out in full in pptxBytes.
constexpr char kRelationshipType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr char kPresentationType[] = "application/vnd.openxmlformats-officedocument.presentationml.";

// 16:9 in EMU (914400 to the inch).
constexpr qint64 kSlideWidth = 12192000;
// 7.5 inches, against a width of 13.333 inches.
constexpr qint64 kSlideHeight = 6858000;
constexpr qint64 kInch = 914400;
// 0.6 inch, or 548640 EMU. The multiplication comes first because the arithmetic is integral: 6 /
// 10 alone would be 0. The other fractions of kInch keep the same order.
constexpr qint64 kMargin = kInch * 6 / 10;
// The file format does not allow slide ids below 256.
constexpr int kFirstSlideId = 256;
// Text sizes are in hundredths of a point: 36 pt here, 44 pt for the cover title and 20 pt for
// body text.
constexpr int kTitleSize = 3600;
constexpr int kCoverTitleSize = 4400;
constexpr int kPointSize = 2000;

QByteArray utf8(const QString& text) { return text.toUtf8(); }

// Nothing is escaped here, so callers must pass XML-safe text; in this code they pass fixed names
// and numbered paths.
QString relationship(const QString& id, const QString& type, const QString& target) {
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"/>")
        .arg(id, QString::fromLatin1(kRelationshipType), type, target);
}

// Wraps entries already rendered as Relationship elements into a whole .rels part. Its namespace
// is the package's own, not the r: one used inside the parts.
QByteArray relationships(const QString& entries) {
    return QByteArray(kOfficeXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + utf8(entries) +
           "</Relationships>";
}

// Takes RRGGBB without a leading #, the form srgbClr expects.
QString solidFill(const QString& color) {
    return QStringLiteral("<a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>").arg(color);
}

// Offset and size are in EMU. The schema wants the transform and geometry before the fill, so
// callers put the fill after this fragment.
QString frame(qint64 x, qint64 y, qint64 cx, qint64 cy) {
    return QStringLiteral("<a:xfrm><a:off x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>"
                          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>")
        .arg(x)
        .arg(y)
        .arg(cx)
        .arg(cy);
}

// The text goes in with the last arg() call, and the shape functions likewise insert finished runs
// in their last one. A further arg() on the result would take a "%1" typed by the user for a
// marker and replace it.
QString run(const QString& text, int size, const QString& color, bool bold) {
    return QStringLiteral("<a:r><a:rPr lang=\"en-US\" sz=\"%1\"%2 dirty=\"0\">%3</a:rPr><a:t>%4</a:t></a:r>")
        .arg(size)
        .arg(bold ? QStringLiteral(" b=\"1\"") : QString())
        .arg(solidFill(color), xmlEscaped(text));
}

// The root group takes shape id 1, so the shapes of a slide are numbered from 2; ids must not
// repeat within a slide.
const QString kGroupHead = QStringLiteral(
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>");

// A title placeholder between the side margins. The text is anchored to the bottom of its box, so
// a short title sits just above the accent rule and a longer one grows upward.
QString titleShape(int id, const QString& placeholder, const QString& text, qint64 y, qint64 height, int size,
                   const QString& color) {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Title %1\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/>"
                          "</p:cNvSpPr><p:nvPr><p:ph type=\"%2\"/></p:nvPr></p:nvSpPr><p:spPr>%3</p:spPr>"
                          "<p:txBody><a:bodyPr anchor=\"b\"><a:normAutofit/></a:bodyPr><a:lstStyle/><a:p>%4</a:p>"
                          "</p:txBody></p:sp>")
        .arg(id)
        .arg(placeholder, frame(kMargin, y, kSlideWidth - 2 * kMargin, height), run(text, size, color, true));
}

// A filled rectangle without text; the noFill inside a:ln is what keeps an outline from being
// drawn.
QString barShape(int id, qint64 x, qint64 y, qint64 cx, qint64 cy, const QString& color) {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Accent %1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                          "<p:spPr>%2%3<a:ln><a:noFill/></a:ln></p:spPr></p:sp>")
        .arg(id)
        .arg(frame(x, y, cx, cy), solidFill(color));
}

// Writes the bullets first and the plain lines after them, so an outline that mixes the two does
// not keep its order on the slide.
QString bodyShape(int id, const DeckSlide& slide, const DeckLook& look) {
    QString paragraphs;
    for (const QString& point : slide.points) {
        // The left margin of 342900 EMU (0.375 inch) and the equal negative indent make a hanging
        // bullet: wrapped lines align with the text, not with the marker.
        paragraphs += QStringLiteral("<a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:buClr><a:srgbClr val=\"%1\"/>"
                                     "</a:buClr><a:buFont typeface=\"Arial\"/><a:buChar char=\"\u2022\"/></a:pPr>%2</a:p>")
                          .arg(look.accent, run(point, kPointSize, look.title, false));
    }
    for (const QString& line : slide.paragraphs) {
        paragraphs += QStringLiteral("<a:p><a:pPr><a:buNone/></a:pPr>%1</a:p>").arg(run(line, kPointSize, look.muted, false));
    }
    // A text body must hold at least one paragraph, so a slide with only a title gets an empty
    // one.
    if (paragraphs.isEmpty()) paragraphs = QStringLiteral("<a:p><a:endParaRPr lang=\"en-US\"/></a:p>");
    // 1.9 inches, clear of the rule contentSlide draws at 1.6. The box takes what is left above
    // the bottom margin: 6858000 - 1737360 - 548640 = 4572000 EMU, 5 inches.
    const qint64 top = kInch * 19 / 10;
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Content %1\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/>"
                          "</p:nvSpPr><p:spPr>%2<a:noFill/></p:spPr><p:txBody><a:bodyPr wrap=\"square\">"
                          "<a:normAutofit/></a:bodyPr><a:lstStyle/>%3</p:txBody></p:sp>")
        .arg(id)
        .arg(frame(kMargin, top, kSlideWidth - 2 * kMargin, kSlideHeight - top - kMargin), paragraphs);
}

// Shapes are painted in document order, so a later one covers an earlier one where they overlap.
QByteArray slideXml(const QString& shapes, const DeckLook& look) {
    return QByteArray(kOfficeXmlHead) + "<p:sld " + kNamespaces + "><p:cSld><p:bg><p:bgPr>" +
           utf8(solidFill(look.background)) + "<a:effectLst/></p:bgPr></p:bg><p:spTree>" + utf8(kGroupHead) +
           utf8(shapes) + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

QByteArray coverSlide(const QString& title, const DeckLook& look) {
    const qint64 band = kInch * 35 / 100;
    QString shapes = barShape(2, 0, 0, kSlideWidth, band, look.accent);
    // The title box runs from 2.0 to 3.5 inches and the rule below it starts at 3.6, so the two
    // have to move together.
    shapes += titleShape(3, QStringLiteral("ctrTitle"), title, kInch * 2, kInch * 3 / 2, kCoverTitleSize, look.title);
    shapes += barShape(4, kMargin, kInch * 36 / 10, kInch * 2, kInch / 16, look.accent);
    return slideXml(shapes, look);
}

// The vertical positions depend on each other: the title box ends at 1.5 inches, the rule starts
// at 1.6 and bodyShape begins at 1.9.
QByteArray contentSlide(const DeckSlide& slide, const DeckLook& look) {
    QString shapes = titleShape(2, QStringLiteral("title"), slide.title, kInch / 2, kInch, kTitleSize, look.title);
    shapes += barShape(3, kMargin, kInch * 16 / 10, kInch * 2, kInch / 16, look.accent);
    shapes += bodyShape(4, slide, look);
    return slideXml(shapes, look);
}

// rId1 in the layout list must match the slideLayout entry of the master's .rels part. The layout
// id 2147483649 shares one number space with the master id 2147483648 in presentationXml, so the
// two must differ.
QByteArray masterXml(const DeckLook& look) {
    return QByteArray(kOfficeXmlHead) + "<p:sldMaster " + kNamespaces + "><p:cSld><p:bg><p:bgPr>" +
           utf8(solidFill(look.background)) + "<a:effectLst/></p:bgPr></p:bg><p:spTree>" + utf8(kGroupHead) +
           "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
           "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
           "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
           "</p:sldLayoutIdLst><p:txStyles><p:titleStyle/><p:bodyStyle/><p:otherStyle/></p:txStyles></p:sldMaster>";
}

// Has no placeholders, since the slides carry the position and colour of their own shapes. It
// exists because the format requires every slide to have a layout.
QByteArray layoutXml() {
    return QByteArray(kOfficeXmlHead) + "<p:sldLayout " + kNamespaces + " type=\"blank\" preserve=\"1\">" +
           "<p:cSld name=\"Blank\"><p:spTree>" + utf8(kGroupHead) +
           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

// Spreads the look's four colours over the twelve slots a colour scheme must fill, with lt1 fixed
// to white. The slides themselves use literal colours, so the scheme serves content added later in
// an editor.
QByteArray themeXml(const DeckLook& look) {
    const auto color = [](const char* slot, const QString& value) {
        return QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>").arg(QString::fromLatin1(slot), value);
    };
    QString colors = color("dk1", look.title) + color("lt1", QStringLiteral("FFFFFF")) + color("dk2", look.title) +
                     color("lt2", look.background) + color("accent1", look.accent) + color("accent2", look.muted) +
                     color("accent3", look.title) + color("accent4", look.accent) + color("accent5", look.muted) +
                     color("accent6", look.title) + color("hlink", look.accent) + color("folHlink", look.muted);
    const QString font = QStringLiteral("<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>");
    // phClr stands for the colour of whichever shape applies the style.
    const QString fill = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
    const QString line = QStringLiteral("<a:ln w=\"6350\">") + fill + QStringLiteral("</a:ln>");
    const QString effect = QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
    const QString name = xmlEscaped(look.name);
    // The schema asks for at least three entries in each style list, hence one plain entry
    // repeated three times.
    return QByteArray(kOfficeXmlHead) +
           utf8(QStringLiteral("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                               "name=\"%1\"><a:themeElements><a:clrScheme name=\"%1\">%2</a:clrScheme>"
                               "<a:fontScheme name=\"%1\"><a:majorFont>%3</a:majorFont><a:minorFont>%3</a:minorFont>"
                               "</a:fontScheme><a:fmtScheme name=\"%1\"><a:fillStyleLst>%4</a:fillStyleLst>"
                               "<a:lnStyleLst>%5</a:lnStyleLst><a:effectStyleLst>%6</a:effectStyleLst>"
                               "<a:bgFillStyleLst>%4</a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
                               "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>")
                    .arg(name, colors, font, fill.repeated(3), line.repeated(3), effect.repeated(3)));
}

QByteArray presentationXml(int slides) {
    QString ids;
    for (int i = 0; i < slides; ++i) {
        // rId1 and rId2 belong to the master and the theme, so the first slide gets id 256 and
        // rId3. pptxBytes counts slides from one and writes rId(i + 2), which gives the same ids.
        ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(kFirstSlideId + i).arg(i + 3);
    }
    return QByteArray(kOfficeXmlHead) + "<p:presentation " + kNamespaces + " saveSubsetFonts=\"1\">" +
           "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>" +
           utf8(ids) +
           utf8(QStringLiteral("</p:sldIdLst><p:sldSz cx=\"%1\" cy=\"%2\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
                               "</p:presentation>")
                    .arg(kSlideWidth)
                    .arg(kSlideHeight));
}

// The .rels files get their type from the extension default. A slide without an override would
// fall back to plain application/xml and not be recognised as a slide, so `slides` has to include
// the cover.
QByteArray contentTypes(int slides) {
    const QString type = QString::fromLatin1(kPresentationType);
    QString overrides;
    const auto add = [&overrides](const QString& part, const QString& contentType) {
        overrides += QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>").arg(part, contentType);
    };
    add(QStringLiteral("/ppt/presentation.xml"), type + QStringLiteral("presentation.main+xml"));
    add(QStringLiteral("/ppt/slideMasters/slideMaster1.xml"), type + QStringLiteral("slideMaster+xml"));
    add(QStringLiteral("/ppt/slideLayouts/slideLayout1.xml"), type + QStringLiteral("slideLayout+xml"));
    add(QStringLiteral("/ppt/theme/theme1.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml"));
    for (int i = 1; i <= slides; ++i) add(QStringLiteral("/ppt/slides/slide%1.xml").arg(i), type + QStringLiteral("slide+xml"));
    add(QStringLiteral("/docProps/core.xml"), QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"));
    return QByteArray(kOfficeXmlHead) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" + utf8(overrides) + "</Types>";
}

// Escapes both values itself, so callers pass plain text.
QByteArray coreXml(const QString& title, const DeckLook& look) {
    return QByteArray(kOfficeXmlHead) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" +
           utf8(xmlEscaped(title)) + "</dc:title><dc:subject>" + utf8(xmlEscaped(look.name)) +
           "</dc:subject><dc:creator>Quillon AI</dc:creator></cp:coreProperties>";
}

// Strips one marker at most, because the pattern is anchored to the start: "- - x" becomes "- x".
// White space must follow the marker, which keeps "#tag" whole.
QString withoutMarker(const QString& line) {
    static const QRegularExpression kMarker(QStringLiteral("^(#{1,6}\\s+|[-*]\\s+)"));
    return line.trimmed().remove(kMarker).trimmed();
}

// Expects a trimmed line. The space is required, so "-5 degrees" and "**Note**" stay plain lines.
bool isPoint(const QString& trimmed) {
    return trimmed.startsWith(QStringLiteral("- ")) || trimmed.startsWith(QStringLiteral("* "));
}

// Blank lines add nothing. A deeper heading such as "### Costs" becomes the paragraph "Costs".
void addLine(DeckSlide& slide, const QString& trimmed) {
    if (trimmed.isEmpty()) return;
    if (isPoint(trimmed)) {
        slide.points.append(withoutMarker(trimmed));
    } else {
        slide.paragraphs.append(trimmed.startsWith(u'#') ? withoutMarker(trimmed) : trimmed);
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid; C++
// makes that initialisation thread-safe. The values follow the member order of DeckLook: id, name,
// background, title, accent, muted.
const std::vector<DeckLook>& deckLooks() {
    static const std::vector<DeckLook> looks = {
        {QStringLiteral("ocean"), QStringLiteral("Ocean"), QStringLiteral("F4F8FC"), QStringLiteral("103060"),
         QStringLiteral("1B5FC4"), QStringLiteral("60748C")},
        {QStringLiteral("slate"), QStringLiteral("Slate"), QStringLiteral("FAFAF9"), QStringLiteral("18181B"),
         QStringLiteral("18181B"), QStringLiteral("71717A")},
        {QStringLiteral("forest"), QStringLiteral("Forest"), QStringLiteral("F7FAF6"), QStringLiteral("103A24"),
         QStringLiteral("125C3A"), QStringLiteral("5A7060")},
        {QStringLiteral("midnight"), QStringLiteral("Midnight"), QStringLiteral("0F121C"), QStringLiteral("F4F6FB"),
         QStringLiteral("7DA8FF"), QStringLiteral("949EB4")},
        {QStringLiteral("harbor"), QStringLiteral("Harbor"), QStringLiteral("FFFFFF"), QStringLiteral("0C2440"),
         QStringLiteral("BA9248"), QStringLiteral("647488")},
        {QStringLiteral("linen"), QStringLiteral("Linen"), QStringLiteral("FAF6EF"), QStringLiteral("48281A"),
         QStringLiteral("A65430"), QStringLiteral("8C7462")},
        {QStringLiteral("aurora"), QStringLiteral("Aurora"), QStringLiteral("121030"), QStringLiteral("F4F0FF"),
         QStringLiteral("5EEAD4"), QStringLiteral("A8A0C4")},
        {QStringLiteral("coral"), QStringLiteral("Coral"), QStringLiteral("FFF7F2"), QStringLiteral("7A2424"),
         QStringLiteral("E05C4E"), QStringLiteral("A07068")},
        {QStringLiteral("ink"), QStringLiteral("Ink"), QStringLiteral("0C0C0C"), QStringLiteral("FAFAFA"),
         QStringLiteral("F2B84B"), QStringLiteral("969696")},
        {QStringLiteral("glacier"), QStringLiteral("Glacier"), QStringLiteral("F6FAFC"), QStringLiteral("123A4E"),
         QStringLiteral("0E7490"), QStringLiteral("64808C")},
    };
    return looks;
}

// The result points into the static table, so callers must not delete it. Case counts: "Ocean"
// finds nothing.
const DeckLook* deckLook(const QString& id) {
    const auto& looks = deckLooks();
    const auto found = std::ranges::find(looks, id, &DeckLook::id);
    return found == looks.end() ? nullptr : &*found;
}

std::vector<DeckSlide> outlineSlides(const QString& outline) {
    const QStringList lines = outline.split(u'\n');
    // One heading anywhere switches the whole outline to heading mode. "### " does not count, its
    // third character not being a space, nor does a bare "##", whose trailing space is trimmed
    // away.
    const bool headed = std::ranges::any_of(lines, [](const QString& line) {
        return line.trimmed().startsWith(QStringLiteral("## "));
    });
    std::vector<DeckSlide> slides;
    if (headed) {
        // Lines before the first heading (the "# " deck title) belong to no slide.
        for (const QString& line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QStringLiteral("## "))) {
                slides.push_back({.title = withoutMarker(trimmed), .points = {}, .paragraphs = {}});
            } else if (!slides.empty()) {
                addLine(slides.back(), trimmed);
            }
        }
        return slides;
    }
    // \s also matches line breaks, so several blank lines, or lines holding only spaces, make a
    // single break.
    static const QRegularExpression kBlockBreak(QStringLiteral("\\n\\s*\\n"));
    for (const QString& block : outline.split(kBlockBreak, Qt::SkipEmptyParts)) {
        const QString trimmedBlock = block.trimmed();
        // A block opening with "# " is dropped whole, including lines directly beneath the deck
        // title. The empty check catches an outline of white space alone, which the split leaves
        // as one part.
        if (trimmedBlock.isEmpty() || trimmedBlock.startsWith(QStringLiteral("# "))) continue;
        const QStringList blockLines = trimmedBlock.split(u'\n');
        DeckSlide slide{.title = withoutMarker(blockLines.first()), .points = {}, .paragraphs = {}};
        for (qsizetype i = 1; i < blockLines.size(); ++i) addLine(slide, blockLines[i].trimmed());
        slides.push_back(std::move(slide));
    }
    return slides;
}

QByteArray pptxBytes(const QString& title, const std::vector<DeckSlide>& slides, const DeckLook& look) {
    // An empty `slides` still gives a deck of one slide, the cover.
    const int count = static_cast<int>(slides.size()) + 1;
    ZipWriter zip;
    zip.add("[Content_Types].xml", contentTypes(count));
    // A reader starts here to find the presentation. Targets are relative to the folder of the
    // part that owns the .rels file, which is why later ones begin with "slides/" or "../".
    zip.add("_rels/.rels",
            relationships(relationship(QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                       QStringLiteral("ppt/presentation.xml")) +
                          QStringLiteral("<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
                                         "2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>")));
    zip.add("docProps/core.xml", coreXml(title, look));
    QString presentationRels =
        relationship(QStringLiteral("rId1"), QStringLiteral("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml")) +
        relationship(QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("theme/theme1.xml"));
    for (int i = 1; i <= count; ++i) {
        presentationRels += relationship(QStringLiteral("rId%1").arg(i + 2), QStringLiteral("slide"),
                                         QStringLiteral("slides/slide%1.xml").arg(i));
    }
    zip.add("ppt/presentation.xml", presentationXml(count));
    zip.add("ppt/_rels/presentation.xml.rels", relationships(presentationRels));
    zip.add("ppt/slideMasters/slideMaster1.xml", masterXml(look));
    // Master and layout point at each other; each needs its own .rels part for that.
    zip.add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
            relationships(relationship(QStringLiteral("rId1"), QStringLiteral("slideLayout"),
                                       QStringLiteral("../slideLayouts/slideLayout1.xml")) +
                          relationship(QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("../theme/theme1.xml"))));
    zip.add("ppt/slideLayouts/slideLayout1.xml", layoutXml());
    zip.add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
            relationships(relationship(QStringLiteral("rId1"), QStringLiteral("slideMaster"),
                                       QStringLiteral("../slideMasters/slideMaster1.xml"))));
    zip.add("ppt/theme/theme1.xml", themeXml(look));
    // Every slide has the same single relationship, to the layout, so the part is built once and
    // reused.
    const QByteArray slideRels = relationships(
        relationship(QStringLiteral("rId1"), QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml")));
    for (int i = 1; i <= count; ++i) {
        const QByteArray name = QStringLiteral("ppt/slides/slide%1.xml").arg(i).toUtf8();
        // Slide 1 is the cover, so slide i shows slides[i - 2]: i = 2 reads index 0 and i = count
        // reads the last element.
        zip.add(name, i == 1 ? coverSlide(title, look) : contentSlide(slides[static_cast<std::size_t>(i - 2)], look));
        zip.add(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i).toUtf8(), slideRels);
    }
    return zip.finish();
}

}  // namespace quillon::backend
