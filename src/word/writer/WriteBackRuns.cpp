// Runs and notes of the write-back: the base run format of an original
// paragraph, text and note-reference runs, note elements and a new notes
// part.

#include "word/writer/WriteBackSession.h"

#include <QStringDecoder>

namespace scrivet {

namespace {

const QString wordMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString officeRelationshipTypes =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString packageRelationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString documentRelationshipsPart = QStringLiteral("word/_rels/document.xml.rels");

// Reads an on/off property. A missing value means on, as in a bare w:b element; only the four
// words below, in any case, mean off.
bool flagValue(const std::optional<QString> &value)
{
    if (!value)
        return true;
    const QString lowered = value->toLower();
    return lowered != u"0" && lowered != u"false" && lowered != u"off" && lowered != u"none";
}

// Returns the text only when the bytes really are UTF-8. A UTF-16 byte order mark, or a zero byte
// among the first four, points to a wider encoding, and text edited after a wrong decoding would
// be written back damaged.
std::optional<QString> cleanUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.left(4).contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works when its result is turned into a QString, so hasError says something only
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// Finds the format that rewritten text should take. It looks for the first run with visible text
// and copies that run's properties; failing that, it uses those of the paragraph mark. It then
// works out bold and italic twice: as the styles alone give them, and as they show once direct
// formatting is applied. runProperties needs the first pair to know when it must write anything.
// The document is a parameter because notes live in a part of their own.
RunFormat WriteBackSession::baseRunFormat(const XMLByteDocument &document, qsizetype paragraph) const
{
    // Text under these elements is deleted, is an alternate copy, or belongs to a figure, so its
    // format says nothing about the paragraph's running text.
    static const QSet<QString> skipped{QStringLiteral("del"),      QStringLiteral("moveFrom"), QStringLiteral("pPr"),
                                       QStringLiteral("Fallback"), QStringLiteral("drawing"),  QStringLiteral("pict"),
                                       QStringLiteral("object"),   QStringLiteral("rPrChange")};
    const auto &elements = document.elements();
    const auto local = [&](qsizetype e) { return XMLByteDocument::localName(elements.at(std::size_t(e)).name); };
    // Works on raw source, so the CDATA wrapper is removed and entities are decoded before
    // trimming. A run holding only white space does not count, as its format is often not that of
    // the words.
    const auto visibleText = [&](qsizetype t) {
        const auto &e = elements.at(std::size_t(t));
        QString text = QString::fromUtf8(document.bytes().constData() + e.startTagEnd, e.contentEnd - e.startTagEnd);
        if (text.contains(QStringLiteral("<![CDATA[")))
            text.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
        return !XMLByteDocument::decodeEntities(text).trimmed().isEmpty();
    };
    std::optional<qsizetype> chosen;
    for (const qsizetype element : document.descendantsSkipping(paragraph, skipped)) {
        if (local(element) != u"r")
            continue;
        const auto texts = document.childElements(element, u"t");
        if (std::any_of(texts.begin(), texts.end(), visibleText)) {
            chosen = element;
            break;
        }
    }
    RunFormat format;
    const auto pPr = document.firstChild(paragraph, u"pPr");
    const auto rPr = chosen ? document.firstChild(*chosen, u"rPr") : std::nullopt;
    if (rPr) {
        for (const qsizetype child : document.childElements(*rPr))
            if (local(child) != u"rPrChange")
                format.properties.append({local(child).toString(), source(document, child)});
    } else if (pPr) {
        // As in paragraphProperties, the revision marks belong to the paragraph mark itself.
        // Copied into a text run they would turn the new text into a tracked change.
        if (const auto markProperties = document.firstChild(*pPr, u"rPr")) {
            for (const qsizetype child : document.childElements(*markProperties)) {
                const QStringView name = local(child);
                if (name != u"ins" && name != u"del" && name != u"moveFrom" && name != u"moveTo" &&
                    name != u"rPrChange")
                    format.properties.append({name.toString(), source(document, child)});
            }
        }
    }
    std::optional<QString> paragraphStyle;
    if (pPr)
        if (const auto pStyle = document.firstChild(*pPr, u"pStyle"))
            paragraphStyle = document.attributeValue(u"val", *pStyle);
    std::optional<QString> characterStyle;
    // Presence and value are kept apart, because a bare w:b has no value and still turns bold on.
    // With only the optional value, it would look the same as no entry at all.
    std::optional<QString> boldEntry, italicEntry;
    bool hasBold = false, hasItalic = false;
    for (const auto &[name, text] : std::as_const(format.properties)) {
        if (name == u"rStyle" && !characterStyle)
            characterStyle = rawAttributeValue(QStringLiteral("val"), text);
        if (name == u"b" && !hasBold) {
            hasBold = true;
            boldEntry = rawAttributeValue(QStringLiteral("val"), text);
        }
        if (name == u"i" && !hasItalic) {
            hasItalic = true;
            italicEntry = rawAttributeValue(QStringLiteral("val"), text);
        }
    }
    // Asks the character style and the styles it builds on first, then the paragraph style and its
    // chain. The first style that says anything decides, even if it says off: a character style
    // with bold off wins over a bold paragraph style.
    const auto firstDefined = [&](auto member) -> std::optional<bool> {
        for (const auto *style : m_styles.chain(characterStyle))
            if (style->*member)
                return style->*member;
        for (const auto *style : m_styles.chain(paragraphStyle))
            if (style->*member)
                return style->*member;
        return std::nullopt;
    };
    format.styleBold = firstDefined(&DocxStyleSheet::Style::bold).value_or(false);
    format.styleItalic = firstDefined(&DocxStyleSheet::Style::italic).value_or(false);
    // Direct formatting overrides the styles. A bold style with a direct w:b of value 0 gives
    // styleBold true and bold false.
    format.bold = hasBold ? flagValue(boldEntry) : format.styleBold;
    format.italic = hasItalic ? flagValue(italicEntry) : format.styleItalic;
    return format;
}

// The counterpart of baseRunFormat for text with no paragraph to copy from: there are no direct
// properties, just what the style gives. Bold and italic need separate walks, since the style that
// settles one may leave the other to a style further up the chain.
RunFormat WriteBackSession::styleFormat(const std::optional<QString> &styleID, bool boldFallback) const
{
    RunFormat format;
    for (const auto *style : m_styles.chain(styleID)) {
        if (style->bold) {
            format.styleBold = *style->bold;
            break;
        }
    }
    for (const auto *style : m_styles.chain(styleID)) {
        if (style->italic) {
            format.styleItalic = *style->italic;
            break;
        }
    }
    // The fallback goes into bold but not styleBold. For a heading without a style, renderRuns
    // then asks for bold, runProperties sees that the style does not give it, and an explicit w:b
    // is written.
    format.bold = format.styleBold || boldFallback;
    format.italic = format.styleItalic;
    return format;
}

// Style names are compared without regard to case, and styles of every type are considered,
// because callers look up paragraph styles such as "Quote" and character styles such as "footnote
// reference" alike.
std::optional<QString> WriteBackSession::styleIDNamed(const QString &name) const
{
    const QString wanted = name.toLower();
    for (auto it = m_styles.styles.cbegin(); it != m_styles.styles.cend(); ++it)
        if (it->name.toLower() == wanted)
            return it.key();
    return std::nullopt;
}

// Builds w:rPr from the copied properties and the wanted emphasis. The schema fixes the order:
// style and fonts, then bold and italic, then the rest, which keeps its original order. Bold and
// italic from the copied run are dropped, since the draft decides them for each piece.
QString WriteBackSession::runProperties(const RunFormat &format, bool bold, bool italic) const
{
    QString head, tail;
    for (const auto &[name, text] : format.properties) {
        if (name == u"b" || name == u"bCs" || name == u"i" || name == u"iCs" || name == u"rPrChange")
            continue;
        if (name == u"rStyle" || name == u"rFonts")
            head += text;
        else
            tail += text;
    }
    // Emphasis is written only where it differs from the style. With a bold style, a bold piece
    // needs nothing and a plain piece gets w:b with value 0; with a style that is not bold, only
    // the bold piece gets an entry. The Cs twins do the same for complex scripts.
    QString emphasis;
    if (bold != format.styleBold)
        emphasis += bold ? u'<' + m_w + QStringLiteral("b/><") + m_w + QStringLiteral("bCs/>")
                         : u'<' + m_w + QStringLiteral("b ") + m_w + QStringLiteral("val=\"0\"/><") + m_w +
                QStringLiteral("bCs ") + m_w + QStringLiteral("val=\"0\"/>");
    if (italic != format.styleItalic)
        emphasis += italic ? u'<' + m_w + QStringLiteral("i/><") + m_w + QStringLiteral("iCs/>")
                           : u'<' + m_w + QStringLiteral("i ") + m_w + QStringLiteral("val=\"0\"/><") + m_w +
                QStringLiteral("iCs ") + m_w + QStringLiteral("val=\"0\"/>");
    const QString content = head + emphasis + tail;
    if (content.isEmpty())
        return {};
    return u'<' + m_w + QStringLiteral("rPr>") + content + QStringLiteral("</") + m_w + QStringLiteral("rPr>");
}

// Puts the whole text into one run. Tabs and line feeds become elements, because inside w:t they
// would not be kept as a tab or a line break. Text a, tab, b gives a w:t, a w:tab and another w:t.
// Empty text gives no run at all, so no run with properties alone is left behind.
QString WriteBackSession::textRun(const QString &text, const QString &properties) const
{
    QString content, collected;
    // Has to run before each tab or break is added, or the element would come ahead of the text
    // that precedes it. Nothing is written for an empty stretch, as between two tabs in a row.
    const auto flush = [&] {
        if (!collected.isEmpty())
            content += u'<' + m_w + QStringLiteral("t xml:space=\"preserve\">") +
                XMLByteDocument::escapeText(collected) + QStringLiteral("</") + m_w + QStringLiteral("t>");
        collected.clear();
    };
    for (const QChar c : text) {
        if (c == u'\t') {
            flush();
            content += u'<' + m_w + QStringLiteral("tab/>");
        } else if (c == u'\n') {
            flush();
            content += u'<' + m_w + QStringLiteral("br/>");
        } else {
            collected += c;
        }
    }
    flush();
    if (content.isEmpty())
        return {};
    return u'<' + m_w + QStringLiteral("r>") + properties + content + QStringLiteral("</") + m_w + QStringLiteral("r>");
}

// Used where no existing reference shows how this document formats one. The style found by name
// comes first; without it, plain superscript at least sets the number apart from the text.
QString WriteBackSession::defaultReferenceRunProperties(Kind kind) const
{
    const auto style = styleIDNamed(kind == Kind::endnote ? QStringLiteral("endnote reference")
                                                          : QStringLiteral("footnote reference"));
    if (style)
        return u'<' + m_w + QStringLiteral("rPr><") + m_w + QStringLiteral("rStyle ") + m_w + QStringLiteral("val=\"") +
            XMLByteDocument::escapeText(*style) + QStringLiteral("\"/></") + m_w + QStringLiteral("rPr>");
    return u'<' + m_w + QStringLiteral("rPr><") + m_w + QStringLiteral("vertAlign ") + m_w +
        QStringLiteral("val=\"superscript\"/></") + m_w + QStringLiteral("rPr>");
}

// Adds the properties of the first footnote and first endnote reference found under the element.
// Kinds already in the map are left alone, and the walk stops once both are known.
void WriteBackSession::collectReferenceRunProperties(qsizetype under, QHash<Kind, QString> &found) const
{
    for (const qsizetype element : m_document.descendants(under)) {
        if (XMLByteDocument::localName(m_document.elements().at(std::size_t(element)).name) != u"r")
            continue;
        for (const auto &[kind, name] :
             {std::pair{Kind::footnote, u"footnoteReference"}, std::pair{Kind::endnote, u"endnoteReference"}}) {
            if (found.contains(kind) || !m_document.firstChild(element, name))
                continue;
            const auto rPr = m_document.firstChild(element, u"rPr");
            // An empty string records a reference run without properties. That is different from
            // having no entry: renderRuns tests for the key, and then writes the new reference
            // without properties too instead of using the default.
            found.insert(kind, rPr ? source(*rPr) : QString());
        }
        if (found.size() == 2)
            break;
    }
}

QHash<ImportedNote::Kind, QString> WriteBackSession::paragraphReferenceRunProperties(qsizetype paragraph) const
{
    QHash<Kind, QString> found;
    collectReferenceRunProperties(paragraph, found);
    // Only the kinds the paragraph does not show itself are filled in from the session, so its own
    // formatting comes first. A kind missing from both stays missing.
    for (auto it = m_referenceRunProperties.cbegin(); it != m_referenceRunProperties.cend(); ++it)
        if (!found.contains(it.key()))
            found.insert(it.key(), it.value());
    return found;
}

QHash<ImportedNote::Kind, QString> WriteBackSession::referencePropertiesFor(qsizetype templateNode) const
{
    // The paragraph's own reference runs replace the session's kind by kind.
    return paragraphReferenceRunProperties(templateNode);
}

// Turns the draft's pieces into runs in order. The list of figures is used up from the front, one
// entry for each placeholder, so it must be in the same order as the placeholders in the text.
// Notes are looked up by label in m_noteMap, which therefore has to be filled before the first
// call.
QString WriteBackSession::renderRuns(const QList<DocxMarkdown::Piece> &pieces, const RunFormat &format, bool heading,
                                     const QHash<Kind, QString> &referenceProperties, QStringList &figures)
{
    QString runs;
    for (const DocxMarkdown::Piece &piece : pieces) {
        switch (piece.kind) {
        case DocxMarkdown::Piece::Kind::text: {
            // In a heading the bold or italic of the base format stays on even where the draft
            // does not mark it. In other text the draft alone decides, so an original paragraph
            // that began with a bold word does not make all of the new text bold.
            const bool bold = heading ? piece.bold || format.bold : piece.bold;
            const bool italic = heading ? piece.italic || format.italic : piece.italic;
            runs += textRun(piece.text, runProperties(format, bold, italic));
            break;
        }
        case DocxMarkdown::Piece::Kind::placeholder:
            // The entry may be empty when the figure shares a run with the one before, and then
            // nothing more needs writing. Once the list is used up, the placeholder's words appear
            // as plain text.
            if (!figures.isEmpty())
                runs += figures.takeFirst();
            else
                runs += textRun(piece.text, runProperties(format, false, false));
            break;
        case DocxMarkdown::Piece::Kind::note: {
            const auto key = m_noteMap.constFind(piece.note);
            if (key == m_noteMap.cend()) {
                // The set is a member of the session, so a label used in several paragraphs is
                // reported once. The break leaves only the switch, and the pieces after this one
                // are still written.
                if (!m_warnedMissingNotes.contains(piece.note)) {
                    m_warnedMissingNotes.insert(piece.note);
                    m_summary.warnings.append(
                        QStringLiteral("[^%1] has no note text, so it was left out.").arg(piece.note));
                }
                break;
            }
            const QString properties = referenceProperties.contains(key->kind)
                ? referenceProperties.value(key->kind)
                : defaultReferenceRunProperties(key->kind);
            const QString element =
                key->kind == Kind::endnote ? QStringLiteral("endnoteReference") : QStringLiteral("footnoteReference");
            runs += u'<' + m_w + QStringLiteral("r>") + properties + u'<' + m_w + element + u' ' + m_w +
                QStringLiteral("id=\"") + XMLByteDocument::escapeText(key->id) + QStringLiteral("\"/></") + m_w +
                QStringLiteral("r>");
            break;
        }
        }
    }
    return runs;
}

// Builds one complete note with a single paragraph: properties, the note's own number mark, a
// space, then the text. Format and mark come from the first paragraph of the model note if there
// is one, else from the styles. openingTag is a finished tag with its brackets, while closingName
// is the bare element name.
QString WriteBackSession::noteElement(const XMLByteDocument *part, std::optional<qsizetype> model,
                                      const QString &openingTag, const QString &closingName, const QString &text,
                                      Kind kind)
{
    const QString markName = kind == Kind::endnote ? QStringLiteral("endnoteRef") : QStringLiteral("footnoteRef");
    QString properties, markRun;
    RunFormat format;
    const auto modelParagraph = part && model ? part->firstChild(*model, u"p") : std::nullopt;
    if (modelParagraph) {
        // Copies the model's paragraph properties without the record of tracked changes. A
        // self-closing tag or one left without children adds nothing, so properties stays empty.
        if (const auto pPr = part->firstChild(*modelParagraph, u"pPr")) {
            const auto &e = part->elements().at(std::size_t(*pPr));
            QString children;
            for (const qsizetype child : part->childElements(*pPr))
                if (XMLByteDocument::localName(part->elements().at(std::size_t(child)).name) != u"pPrChange")
                    children += source(*part, child);
            const QString tag = QString::fromUtf8(part->bytes().constData() + e.start, e.startTagEnd - e.start);
            if (!children.isEmpty() && !tag.endsWith(QStringLiteral("/>")))
                properties = tag + children + QStringLiteral("</") + e.name + u'>';
        }
        // The first run that holds the number mark is copied whole, so new notes show their number
        // just as the existing ones do.
        for (const qsizetype element : part->descendants(*modelParagraph)) {
            if (XMLByteDocument::localName(part->elements().at(std::size_t(element)).name) == u"r" &&
                part->firstChild(element, markName)) {
                markRun = source(*part, element);
                break;
            }
        }
        // The model lies in the notes part, and its element indexes mean nothing in the main
        // document, so the part is passed along.
        format = baseRunFormat(*part, *modelParagraph);
    } else {
        const auto style =
            styleIDNamed(kind == Kind::endnote ? QStringLiteral("endnote text") : QStringLiteral("footnote text"));
        if (style)
            properties = u'<' + m_w + QStringLiteral("pPr><") + m_w + QStringLiteral("pStyle ") + m_w +
                QStringLiteral("val=\"") + XMLByteDocument::escapeText(*style) + QStringLiteral("\"/></") + m_w +
                QStringLiteral("pPr>");
        format = styleFormat(style, false);
        format.bold = format.italic = false;
    }
    if (markRun.isEmpty())
        markRun = u'<' + m_w + QStringLiteral("r>") + defaultReferenceRunProperties(kind) + u'<' + m_w + markName +
            QStringLiteral("/></") + m_w + QStringLiteral("r>");
    // Separates the number from the text. It is a run of its own, so it takes the text's format
    // and not the raised format of the mark.
    const QString space = textRun(QStringLiteral(" "), runProperties(format, false, false));
    QList<DocxMarkdown::Piece> pieces;
    // Figures and further notes cannot be carried inside a note, so both become literal
    // characters; a reference to note 3 is written as [^3]. After this renderRuns meets only text,
    // which is why it can be given no reference properties and an empty figure list.
    for (const DocxMarkdown::Piece &piece : DocxMarkdown::pieces(text)) {
        if (piece.kind == DocxMarkdown::Piece::Kind::placeholder)
            pieces.append(DocxMarkdown::Piece::plain(piece.text));
        else if (piece.kind == DocxMarkdown::Piece::Kind::note)
            pieces.append(DocxMarkdown::Piece::plain(QStringLiteral("[^%1]").arg(piece.note)));
        else
            pieces.append(piece);
    }
    QStringList noFigures;
    const QString runs = renderRuns(pieces, format, false, {}, noFigures);
    return openingTag + u'<' + m_w + QStringLiteral("p>") + properties + markRun + space + runs + QStringLiteral("</") +
        m_w + QStringLiteral("p></") + closingName + u'>';
}

// Creates a whole footnotes or endnotes part for a document that lacks one, then ties it into the
// package. Three things must agree for Word to find the notes: the part itself, its content type
// and a relationship from the main document. The first goes to newParts; edits to existing parts
// go through replacements.
void WriteBackSession::addNotesPart(Kind kind, const QList<std::pair<NoteKey, QString>> &notes,
                                    QMap<QString, QByteArray> &replacements,
                                    QList<std::pair<QString, QByteArray>> &newParts)
{
    const QString root = kind == Kind::endnote ? QStringLiteral("endnotes") : QStringLiteral("footnotes");
    const QString element = kind == Kind::endnote ? QStringLiteral("endnote") : QStringLiteral("footnote");
    // The part the document's relationship names, or the usual name when
    // there is no such relationship; never a second entry of one name.
    const auto known = m_notesParts.constFind(kind);
    const bool related = known != m_notesParts.cend();
    const QString name = related ? known->name : QStringLiteral("word/") + root + QStringLiteral(".xml");
    // Both the original entries and the parts added so far are searched, since a package must not
    // hold two entries of one name. A name in use here means the existing part could not be worked
    // with, so it is left as it is and the notes are given up with a warning.
    const bool taken = std::any_of(m_archive.entries().begin(), m_archive.entries().end(),
                                   [&](const ZipArchive::Entry &e) { return e.name == name; }) ||
        std::any_of(newParts.begin(), newParts.end(), [&](const auto &p) { return p.first == name; });
    if (taken) {
        m_summary.warnings.append(QStringLiteral("New notes couldn't be added, because the original Word file's %1 "
                                                 "part couldn't be used; their references point nowhere.")
                                      .arg(root));
        return;
    }
    // The new part uses the same prefix as the main document, so the helpers that write m_w fit
    // both. The prefix w: loses its colon and gives xmlns:w; an empty prefix makes the namespace
    // the default one.
    const QString declaration = m_w.isEmpty()
        ? QStringLiteral("xmlns=\"%1\"").arg(wordMainNamespace)
        : QStringLiteral("xmlns:%1=\"%2\"").arg(m_w.chopped(1), wordMainNamespace);
    QString part = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + m_w + root +
        u' ' + declaration + u'>';
    // Word expects the two separator notes in the part. They take the ids -1 and 0, so the ids of
    // the real notes must not repeat these.
    const QString separatorName = m_w + element;
    part += u'<' + separatorName + u' ' + m_w + QStringLiteral("type=\"separator\" ") + m_w +
        QStringLiteral("id=\"-1\"><") + m_w + QStringLiteral("p><") + m_w + QStringLiteral("r><") + m_w +
        QStringLiteral("separator/></") + m_w + QStringLiteral("r></") + m_w + QStringLiteral("p></") + separatorName +
        u'>';
    part += u'<' + separatorName + u' ' + m_w + QStringLiteral("type=\"continuationSeparator\" ") + m_w +
        QStringLiteral("id=\"0\"><") + m_w + QStringLiteral("p><") + m_w + QStringLiteral("r><") + m_w +
        QStringLiteral("continuationSeparator/></") + m_w + QStringLiteral("r></") + m_w + QStringLiteral("p></") +
        separatorName + u'>';
    for (const auto &[key, text] : notes) {
        const QString tag = u'<' + separatorName + u' ' + m_w + QStringLiteral("id=\"") +
            XMLByteDocument::escapeText(key.id) + QStringLiteral("\">");
        // There is no existing note to copy from, so noteElement gets no part and no model and
        // falls back to the styles.
        part += noteElement(nullptr, std::nullopt, tag, separatorName, text, kind);
        ++m_summary.notesAdded;
    }
    part += QStringLiteral("</") + m_w + root + u'>';
    newParts.append({name, part.toUtf8()});
    // The package names a content type for each part, and without it Word cannot tell what the new
    // part holds.
    ensureContentType(name,
                      QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.%1+xml").arg(root),
                      replacements);

    if (related)
        return; // the relationship already names the part
    const QString type = officeRelationshipTypes + u'/' + root;
    QString capitalised = root;
    // The kind is part of the id, giving rIdScrivetFootnotes or rIdScrivetEndnotes, so the two can
    // stand in the same relationships part. The target has no folder because it is resolved from
    // the folder of the main document.
    capitalised[0] = capitalised.at(0).toUpper();
    const QString relationship = QStringLiteral("<Relationship Id=\"rIdScrivet%1\" Type=\"%2\" Target=\"%3.xml\"/>")
                                     .arg(capitalised, type, root);
    const bool hasRels = std::any_of(m_archive.entries().begin(), m_archive.entries().end(),
                                     [](const ZipArchive::Entry &e) { return e.name == documentRelationshipsPart; });
    if (hasRels) {
        // Footnotes and endnotes may both be added in one write. Their edits are stored under the
        // same key, so the second has to start from the result of the first or it would overwrite
        // it.
        const auto bytes = partBytes(documentRelationshipsPart, replacements);
        const auto text = bytes ? cleanUtf8(*bytes) : std::nullopt;
        // The notes part is already queued at this point and stays in the package; what is missing
        // is the link to it, hence the careful wording of the warning.
        if (!text) {
            m_summary.warnings.append(QStringLiteral("New notes may not show in Word, because the original Word file's "
                                                     "relationships couldn't be read."));
            return;
        }
        // The quote ends the match at the end of the type, so a longer type that starts the same
        // way does not count. A relationship of this type that already exists is left as the only
        // one.
        if (text->contains(type + u'"'))
            return;
        // The new entry goes just before the closing tag, which leaves the existing relationships
        // and their order untouched. Without such a tag the part is not changed.
        const qsizetype end = text->lastIndexOf(QStringLiteral("</Relationships>"));
        if (end < 0)
            return;
        QString updated = *text;
        updated.insert(end, relationship);
        replacements.insert(documentRelationshipsPart, updated.toUtf8());
        return;
    }
    // The original has no relationships for its main document, so the part is written from scratch
    // with this single entry, and its content type is registered like that of the notes.
    newParts.append(
        {documentRelationshipsPart,
         (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"") +
          packageRelationships + QStringLiteral("\">") + relationship + QStringLiteral("</Relationships>"))
             .toUtf8()});
    ensureContentType(documentRelationshipsPart,
                      QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"), replacements);
}

} // namespace scrivet
