// Paragraph rewriting of the write-back: revised, new and removed
// paragraphs, their properties, markers and figures.

#include "word/writer/WriteBackSession.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"

namespace scrivet {

namespace {

// Paragraph property children that come after the indentation in the
// schema's order.
const QSet<QString> &afterIndentation()
{
    // Local names without a prefix, because the document may bind the namespace to any prefix.
    // Only quoteIndented uses the set, to find where w:ind has to go.
    static const QSet<QString> names{QStringLiteral("contextualSpacing"),
                                     QStringLiteral("mirrorIndents"),
                                     QStringLiteral("suppressOverlap"),
                                     QStringLiteral("jc"),
                                     QStringLiteral("textDirection"),
                                     QStringLiteral("textAlignment"),
                                     QStringLiteral("textboxTightWrap"),
                                     QStringLiteral("outlineLvl"),
                                     QStringLiteral("divId"),
                                     QStringLiteral("cnfStyle"),
                                     QStringLiteral("rPr"),
                                     QStringLiteral("sectPr"),
                                     QStringLiteral("pPrChange")};
    return names;
}

} // namespace

QString WriteBackSession::source(const XMLByteDocument &document, qsizetype element) const
{
    // Element offsets count UTF-8 bytes, not QString characters, so the slice is taken from the
    // byte array and decoded afterwards.
    const auto &e = document.elements().at(std::size_t(element));
    return QString::fromUtf8(document.bytes().constData() + e.start, e.end - e.start);
}

QString WriteBackSession::source(qsizetype element) const
{
    return source(m_document, element);
}

QString WriteBackSession::startTag(qsizetype element) const
{
    const auto &e = m_document.elements().at(std::size_t(element));
    return QString::fromUtf8(m_document.bytes().constData() + e.start, e.startTagEnd - e.start);
}

// Rebuilds the w:pPr of a paragraph child by child, copying what it keeps from the source text.
// The flags say whether the result has a page break before it and whether a section break is
// carried over; a style ID replaces the paragraph's own style. The result is an empty string when
// no child is left, so callers can append it without a test. m_w is the document's prefix with its
// colon, or empty when the namespace is the default one.
QString WriteBackSession::paragraphProperties(qsizetype node, bool pageBreak, bool keepSectionBreak,
                                              const std::optional<QString> &styleID) const
{
    const QString styleReference = styleID ? u'<' + m_w + QStringLiteral("pStyle ") + m_w + QStringLiteral("val=\"") +
            XMLByteDocument::escapeText(*styleID) + QStringLiteral("\"/>")
                                           : QString();
    const QString pageBreakElement = u'<' + m_w + QStringLiteral("pageBreakBefore/>");
    const QString open = u'<' + m_w + QStringLiteral("pPr>");
    const QString close = QStringLiteral("</") + m_w + QStringLiteral("pPr>");
    const auto pPr = m_document.firstChild(node, u"pPr");
    if (!pPr) {
        QString parts = (styleID ? styleReference : QString()) + (pageBreak ? pageBreakElement : QString());
        return parts.isEmpty() ? QString() : open + parts + close;
    }
    QStringList parts;
    bool hasPageBreak = false;
    bool hasStyle = false;
    for (const qsizetype child : m_document.childElements(*pPr)) {
        const QStringView local = XMLByteDocument::localName(m_document.elements().at(std::size_t(child)).name);
        // The record of a tracked formatting change describes the old state of the original
        // paragraph, so it is not carried into the rebuilt properties.
        if (local == u"pPrChange")
            continue;
        // A section break belongs to exactly one paragraph. Copying it from a template into a new
        // paragraph would start one more section, which is why newParagraph passes false and
        // revisedParagraph passes true.
        if (local == u"sectPr") {
            if (keepSectionBreak)
                parts.append(source(child));
        } else if (local == u"pageBreakBefore") {
            hasPageBreak = true;
            if (pageBreak)
                parts.append(source(child));
        } else if (local == u"pStyle") {
            hasStyle = true;
            parts.append(styleID ? styleReference : source(child));
        } else if (local == u"rPr") {
            // These are the properties of the paragraph mark. Its revision marks say that the mark
            // itself was inserted, deleted or moved, and would make the rebuilt paragraph a
            // tracked change, so only the formatting is kept. If nothing else was in there, the
            // whole w:rPr goes.
            QString kept;
            for (const qsizetype mark : m_document.childElements(child)) {
                const QStringView name = XMLByteDocument::localName(m_document.elements().at(std::size_t(mark)).name);
                if (name != u"ins" && name != u"del" && name != u"moveFrom" && name != u"moveTo" &&
                    name != u"rPrChange")
                    kept += source(mark);
            }
            if (!kept.isEmpty())
                parts.append(u'<' + m_w + QStringLiteral("rPr>") + kept + QStringLiteral("</") + m_w +
                             QStringLiteral("rPr>"));
        } else {
            parts.append(source(child));
        }
    }
    // The schema wants w:pStyle first among the paragraph properties, so a style the paragraph did
    // not have goes to the front.
    if (styleID && !hasStyle)
        parts.prepend(styleReference);
    // The schema puts the page break after the style, keepNext and keepLines. With the parts
    // pStyle, keepNext and jc the loop stops at index 2, and the break lands between keepNext and
    // jc.
    if (pageBreak && !hasPageBreak) {
        qsizetype at = 0;
        const QStringList leading{u'<' + m_w + QStringLiteral("pStyle"), u'<' + m_w + QStringLiteral("keepNext"),
                                  u'<' + m_w + QStringLiteral("keepLines")};
        while (at < parts.size() && std::any_of(leading.begin(), leading.end(), [&](const QString &l) {
                   return parts.at(at).startsWith(l);
               }))
            ++at;
        parts.insert(at, pageBreakElement);
    }
    if (parts.isEmpty())
        return {};
    // The original start tag is reused so that it keeps its attributes. A self-closing w:pPr
    // cannot hold children; it gets here when a style or page break was added to it, and then a
    // plain opening tag takes its place.
    const QString tag = startTag(*pPr);
    return (tag.endsWith(QStringLiteral("/>")) ? open : tag) + parts.join(QString()) + close;
}

// Draft level 1 stands for the Title style and each deeper level for the Word heading one below
// it, so level 3 looks for "heading 2". Names are compared without regard to case and must belong
// to a paragraph style; the result is the style's ID, which is what w:pStyle refers to.
std::optional<QString> WriteBackSession::headingStyleID(int level) const
{
    const QString wanted =
        level == 1 ? QStringLiteral("title") : QStringLiteral("heading ") + QString::number(level - 1);
    for (auto it = m_styles.styles.cbegin(); it != m_styles.styles.cend(); ++it)
        if (it->name.toLower() == wanted && it->type == u"paragraph")
            return it.key();
    return std::nullopt;
}

// Adds an indent of 720 twentieths of a point, half an inch, on both sides. It does not look for
// an existing w:ind, so the caller has to check for one first; a second would break the schema.
// Properties that cannot be parsed or extended come back unchanged.
QString WriteBackSession::quoteIndented(const QString &properties) const
{
    const QString indent = u'<' + m_w + QStringLiteral("ind ") + m_w + QStringLiteral("left=\"720\" ") + m_w +
        QStringLiteral("right=\"720\"/>");
    if (properties.isEmpty())
        return u'<' + m_w + QStringLiteral("pPr>") + indent + QStringLiteral("</") + m_w + QStringLiteral("pPr>");
    // The indentation goes before the first property that follows it in
    // the schema's order, else at the end.
    try {
        const XMLByteDocument pPr(properties.toUtf8());
        const auto &root = pPr.elements().at(std::size_t(*pPr.root()));
        // Start tag and element end at the same byte only when the element is self-closing, and
        // then there is no content to insert into.
        if (root.startTagEnd == root.end)
            return properties;
        qsizetype at = root.contentEnd;
        for (const qsizetype child : pPr.childElements(*pPr.root())) {
            if (afterIndentation().contains(
                    XMLByteDocument::localName(pPr.elements().at(std::size_t(child)).name).toString())) {
                at = pPr.elements().at(std::size_t(child)).start;
                break;
            }
        }
        // The position is a byte offset from the parser, so the insertion has to happen in the
        // UTF-8 bytes. In a QString it would land too far along after any character that takes
        // more bytes than UTF-16 units.
        QByteArray bytes = pPr.bytes();
        bytes.insert(at, indent.toUtf8());
        return QString::fromUtf8(bytes);
    } catch (const XMLByteDocument::ParseError &) {
        return properties;
    }
}

// Unescapes before it shortens, so the cut cannot fall inside an escape.
QString WriteBackSession::warningExcerpt(const QString &text)
{
    return text::truncated(draftEscapes::unescaped(text, u"*"), 48);
}

// Walks the element in document order and lists one entry for each figure or equation, because
// renderRuns hands the entries to the draft's placeholders by position alone. The run argument is
// the innermost run around the element, or nothing outside a run. Figures are not searched for
// further figures inside them.
void WriteBackSession::collectFigures(qsizetype element, std::optional<qsizetype> run, QStringList &figures) const
{
    for (const qsizetype child : m_document.elements().at(std::size_t(element)).children) {
        const QStringView local = XMLByteDocument::localName(m_document.elements().at(std::size_t(child)).name);
        // Deleted and moved-away content is not part of the visible text. A Fallback repeats a
        // figure for older readers, so counting it would shift each later figure by one
        // placeholder.
        if (local == u"del" || local == u"moveFrom" || local == u"Fallback" || local == u"pPr" || local == u"rPr" ||
            local.endsWith(u"Change"))
            continue;
        if (local == u"drawing" || local == u"pict" || local == u"object") {
            // A figure is kept with its whole run, since a drawing cannot stand directly in a
            // paragraph. Two drawings in one run give the same fragment twice; the second becomes
            // an empty string, so the list still has two entries but the run is written once.
            const QString fragment = source(run ? *run : child);
            figures.append(figures.contains(fragment) ? QString() : fragment);
        } else if (local == u"oMath" || local == u"oMathPara") {
            // An equation is kept as it is, without a run around it. Since oMathPara is not
            // entered, the oMath inside it does not count a second time.
            figures.append(source(child));
        } else if (local == u"r") {
            collectFigures(child, child, figures);
        } else {
            collectFigures(child, run, figures);
        }
    }
}

// Splits the paragraph's range markers into those that start a range and those that end one. The
// rewrite loses their places within the text, so revisedParagraph puts the first list before the
// runs and the second after them. A range may therefore grow to cover the whole paragraph, but a
// partner marker in another paragraph still finds its other end. The run with a comment's
// reference mark counts as closing.
std::pair<QStringList, QStringList> WriteBackSession::rangeMarkers(qsizetype node) const
{
    QStringList opening, closing;
    for (const qsizetype element : m_document.contentDescendants(node)) {
        const QStringView local = XMLByteDocument::localName(m_document.elements().at(std::size_t(element)).name);
        if (local == u"bookmarkStart" || local == u"commentRangeStart" || local == u"permStart")
            opening.append(source(element));
        else if (local == u"bookmarkEnd" || local == u"commentRangeEnd" || local == u"permEnd")
            closing.append(source(element));
        else if (local == u"r" && m_document.firstChild(element, u"commentReference"))
            closing.append(source(element));
    }
    return {opening, closing};
}

// Only reports; the flattening itself comes from rendering the draft's text anew. Names are
// gathered from the whole paragraph into a set, so three links are still reported as one item, and
// a paragraph with a link and a field reports "a link, a field".
void WriteBackSession::warnFlattened(qsizetype node, const NewBlock &block)
{
    QSet<QString> names;
    for (const qsizetype element : m_document.descendants(node))
        names.insert(XMLByteDocument::localName(m_document.elements().at(std::size_t(element)).name).toString());
    QStringList items;
    if (names.contains(QStringLiteral("hyperlink")))
        items.append(QStringLiteral("a link"));
    if (names.contains(QStringLiteral("fldSimple")) || names.contains(QStringLiteral("fldChar")))
        items.append(QStringLiteral("a field"));
    if (names.contains(QStringLiteral("ins")) || names.contains(QStringLiteral("del")) ||
        names.contains(QStringLiteral("moveFrom")) || names.contains(QStringLiteral("moveTo")))
        items.append(QStringLiteral("tracked changes (accepted)"));
    if (!items.isEmpty())
        m_summary.warnings.append(QStringLiteral("\u201C%1\u201D was rewritten; its %2 became plain text.")
                                      .arg(warningExcerpt(block.content), items.join(QStringLiteral(", "))));
}

// Distance is measured in bytes between the candidate's start and the offset. Only a strictly
// smaller distance replaces the best so far, so for offset 500 and candidates at 400 and 600 the
// one listed first wins. An empty list gives no result.
std::optional<OriginalBlock> WriteBackSession::nearestOriginal(const QList<OriginalBlock> &candidates,
                                                               qsizetype offset) const
{
    std::optional<OriginalBlock> best;
    qsizetype bestDistance = 0;
    for (const OriginalBlock &candidate : candidates) {
        const qsizetype distance = std::abs(m_document.elements().at(std::size_t(candidate.node)).start - offset);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Writes an original paragraph again with the draft's text. Start tag and properties stay as they
// were except where a moved page break or a new heading level forces a rebuild. The text takes the
// format of the paragraph's first visible run, and figures and range markers are taken over from
// the original.
QString WriteBackSession::revisedParagraph(const OriginalBlock &original, const NewBlock &block)
{
    const qsizetype node = original.node;
    const auto pPr = m_document.firstChild(node, u"pPr");
    QString properties;
    // When the page break went to another paragraph, leaving it here too would break the page
    // twice. Otherwise the properties are copied untouched, tracked formatting changes included.
    if (pPr)
        properties = m_pageBreakMovedFrom == node ? paragraphProperties(node, false, true, std::nullopt) : source(*pPr);
    if (original.category.kind == BlockCategory::Case::heading && block.category.kind == BlockCategory::Case::heading &&
        original.category.level != block.category.level && pPr) {
        const auto style = headingStyleID(block.category.level);
        const auto pStyle = m_document.firstChild(*pPr, u"pStyle");
        // The style is swapped only when the style sheet has one for the new level and the
        // paragraph names a style now. In other cases the heading keeps its look, although its
        // level changed in the draft.
        if (style && pStyle && m_document.attributeValue(u"val", *pStyle)) {
            // The heading keeps its own page break unless it moved away.
            const bool ownBreak =
                m_document.firstChild(*pPr, u"pageBreakBefore").has_value() && m_pageBreakMovedFrom != node;
            properties = paragraphProperties(node, ownBreak, true, style);
        }
    }
    const RunFormat format = baseRunFormat(m_document, node);
    const auto [opening, closing] = rangeMarkers(node);
    warnFlattened(node, block);
    QStringList figures;
    collectFigures(node, std::nullopt, figures);
    const QList<DocxMarkdown::Piece> pieces = DocxMarkdown::pieces(block.content);
    const auto placeholders = std::count_if(pieces.begin(), pieces.end(), [](const DocxMarkdown::Piece &p) {
        return p.kind == DocxMarkdown::Piece::Kind::placeholder;
    });
    // Empty entries stand for figures that share a run with an earlier one. Two drawings in one
    // run make two entries but one real figure, so a draft that keeps just one placeholder still
    // writes the run and gets no warning.
    const auto realFigures =
        std::count_if(figures.begin(), figures.end(), [](const QString &f) { return !f.isEmpty(); });
    if (placeholders < realFigures)
        m_summary.warnings.append(
            QStringLiteral("A figure or equation was taken out of \u201C%1\u201D.").arg(warningExcerpt(block.content)));
    const QString runs = renderRuns(pieces, format, block.category.kind == BlockCategory::Case::heading,
                                    paragraphReferenceRunProperties(node), figures);
    // The properties must be the first child of the paragraph, so even the opening markers come
    // after them.
    return startTag(node) + properties + opening.join(QString()) + runs + closing.join(QString()) +
        QStringLiteral("</") + m_document.elements().at(std::size_t(node)).name + u'>';
}

// Builds a paragraph that has no original by borrowing from the closest original of the same
// category. A heading prefers the same level, then any heading, then the style for its level, then
// plain bold. Other text borrows from the nearest ordinary paragraph. The offset is the byte
// position in the document that closeness is measured from.
QString WriteBackSession::newParagraph(const NewBlock &block, qsizetype offset, bool pageBreak)
{
    std::optional<OriginalBlock> templ;
    std::optional<QString> style;
    bool boldFallback = false;
    if (block.category.kind == BlockCategory::Case::heading) {
        QList<OriginalBlock> sameLevel, headings;
        for (const OriginalBlock &o : std::as_const(m_originals)) {
            if (o.category.kind != BlockCategory::Case::heading)
                continue;
            headings.append(o);
            if (o.category.level == block.category.level)
                sameLevel.append(o);
        }
        templ = nearestOriginal(sameLevel.isEmpty() ? headings : sameLevel, offset);
        if (templ) {
            // A template brings its own style along, so style stays unset here unless the quote
            // style has to replace it.
            if (block.quote)
                style = styleIDNamed(QStringLiteral("Quote"));
        } else {
            style = headingStyleID(block.category.level);
            if (!style) {
                boldFallback = true;
                if (block.quote)
                    style = styleIDNamed(QStringLiteral("Quote"));
            }
        }
    } else {
        QList<OriginalBlock> plain, paragraphs;
        for (const OriginalBlock &o : std::as_const(m_originals)) {
            if (o.category.kind != BlockCategory::Case::paragraph)
                continue;
            paragraphs.append(o);
            if (!o.block.list)
                plain.append(o);
        }
        // A list paragraph carries its numbering in its properties, and a copy would become one
        // more list item. It serves as template only when the document has no other paragraph.
        templ = nearestOriginal(plain.isEmpty() ? paragraphs : plain, offset);
        if (block.quote)
            style = styleIDNamed(QStringLiteral("Quote"));
    }

    QString properties;
    RunFormat format;
    QHash<Kind, QString> references = m_referenceRunProperties;
    if (templ) {
        properties = paragraphProperties(templ->node, pageBreak, false, style);
        format = baseRunFormat(m_document, templ->node);
        references = referencePropertiesFor(templ->node);
    } else {
        QString parts;
        if (style)
            parts += u'<' + m_w + QStringLiteral("pStyle ") + m_w + QStringLiteral("val=\"") +
                XMLByteDocument::escapeText(*style) + QStringLiteral("\"/>");
        if (pageBreak)
            parts += u'<' + m_w + QStringLiteral("pageBreakBefore/>");
        if (!parts.isEmpty())
            properties =
                u'<' + m_w + QStringLiteral("pPr>") + parts + QStringLiteral("</") + m_w + QStringLiteral("pPr>");
        format = styleFormat(style, boldFallback);
    }
    // Without a quote style the quote is shown by indentation, unless the properties borrowed from
    // the template already have one. Properties that do not parse count as not indented;
    // quoteIndented then meets the same error and returns them as they are.
    if (block.quote && !style) {
        bool indented = false;
        try {
            if (!properties.isEmpty()) {
                const XMLByteDocument pPr(properties.toUtf8());
                indented = pPr.firstChild(*pPr.root(), u"ind").has_value();
            }
        } catch (const XMLByteDocument::ParseError &) {
        }
        if (!indented)
            properties = quoteIndented(properties);
    }
    const QList<DocxMarkdown::Piece> pieces = DocxMarkdown::pieces(block.content);
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const DocxMarkdown::Piece &p) { return p.kind == DocxMarkdown::Piece::Kind::placeholder; }))
        m_summary.warnings.append(
            QStringLiteral("\u201C%1\u201D mentions an omitted figure or equation; it's written as text.")
                .arg(warningExcerpt(block.content)));
    // A new paragraph has no original to take figures from. With the list empty, renderRuns writes
    // each placeholder's own text.
    QStringList figures;
    const QString runs =
        renderRuns(pieces, format, block.category.kind == BlockCategory::Case::heading, references, figures);
    return u'<' + m_w + QStringLiteral("p>") + properties + runs + QStringLiteral("</") + m_w + QStringLiteral("p>");
}

// Returns what has to stay in the body after a paragraph is taken out: its range markers, so that
// a bookmark or comment range reaching into other paragraphs keeps both ends, and a section break
// if it held one.
QString WriteBackSession::removedParagraph(qsizetype node)
{
    const auto [opening, closing] = rangeMarkers(node);
    QString markers;
    // Markers may stand between paragraphs, but a run may not, so the comment reference runs are
    // left out. The bracket or space after the name keeps the test from matching longer names that
    // also begin with r.
    for (const QString &fragment : opening + closing)
        if (!fragment.startsWith(u'<' + m_w + QStringLiteral("r>")) &&
            !fragment.startsWith(u'<' + m_w + QStringLiteral("r ")))
            markers += fragment;
    if (XMLByteDocument::localName(m_document.elements().at(std::size_t(node)).name) == u"p") {
        // The section's page settings live in the last paragraph's properties. Dropping them would
        // merge the section into the next one, so an empty paragraph carries the properties on.
        if (const auto pPr = m_document.firstChild(node, u"pPr"); pPr && m_document.firstChild(*pPr, u"sectPr")) {
            m_summary.warnings.append(
                QStringLiteral("A removed paragraph ended a section; an empty paragraph keeps the section break."));
            return markers + u'<' + m_w + QStringLiteral("p>") + source(*pPr) + QStringLiteral("</") + m_w +
                QStringLiteral("p>");
        }
    }
    return markers;
}

} // namespace scrivet
