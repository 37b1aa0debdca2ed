/*
 * Turns the element events of a Word part into paragraphs and tables, or into lists of paragraphs
 * by note key. Text passes from a run into the open paragraph, which on closing goes to the body,
 * to the current cell of the outermost table or to the open note. A stack of element names gives
 * each element its context, and a skip depth silences whole subtrees. The style sheet is held by
 * reference and must outlive the parser. State is not reset between parts, so each part needs a
 * new parser.
 */
#include "word/reader/WordContentParser.h"

#include "word/markdown/DocxMarkdown.h"

namespace scrivet {

namespace {

// Definitions and references build their keys here, so that a reference with id 2 and its footnote
// both yield "footnote:2".
QString noteKey(QStringView kindWord, const std::optional<QString> &id)
{
    return kindWord.toString() + u':' + id.value_or(QString());
}

// The suffix covers elements such as w:pPrChange, which holds a w:pPr of its own; read as current,
// the old style or numbering in it would overwrite the new one.
bool isTrackedRemoval(QStringView name)
{
    return name.endsWith(u"Change") || name == u"del" || name == u"moveFrom";
}

} // namespace

WordContentParser::WordContentParser(Mode mode, const DocxStyleSheet &styles) : m_mode(mode), m_styles(styles)
{
}

bool WordContentParser::parse(const QByteArray &bytes)
{
    return WordXmlParser::run(bytes, *this);
}

// 1 is the parent of the open element, 2 its grandparent.
QStringView WordContentParser::ancestor(qsizetype generation) const
{
    // The open element is the last entry. With three names on the stack, generation 1 is index 1
    // and generation 3 gives -1, hence an empty view.
    const qsizetype at = m_stack.size() - 1 - generation;
    return at >= 0 ? QStringView(m_stack[at]) : QStringView();
}

void WordContentParser::startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes)
{
    const QStringView name = WordXmlParser::localName(qualifiedName);
    m_stack.append(name.toString());
    // The name is pushed even while skipping, because endElement finds the end of the skipped
    // subtree by the stack's size.
    if (m_skipDepth)
        return;
    const QStringView parent = ancestor(1);
    const QStringView grandparent = ancestor(2);

    if (isTrackedRemoval(name)) {
        m_sawTrackedChanges = true;
        // A deletion mark in a row's properties deletes the whole row.
        if (name == u"del" && parent == u"trPr" && grandparent == u"tr" && m_tableDepth == 1)
            m_rowDeleted = true;
        skip();
    } else if (name == u"ins" || name == u"moveTo") {
        // The content of an insertion is read like any other; it wraps whole runs, so the parent
        // tests on a run's children still hold.
        m_sawTrackedChanges = true;
    } else if (name == u"Fallback" || name == u"sdtPr" || name == u"sdtEndPr" || name == u"instrText" ||
               name == u"delInstrText") {
        // The fallback repeats, for older readers, what the preferred choice already holds;
        // reading both would import the content twice.
        skip();
    } else if (name == u"drawing" || name == u"pict" || name == u"object") {
        addPlaceholder(DocxMarkdown::figurePlaceholder());
        ++m_figureCount;
        // Skipping the subtree also keeps the paragraphs of a text box inside the drawing from
        // replacing the paragraph that is still open.
        skip();
    } else if (name == u"oMath" || name == u"oMathPara") {
        addPlaceholder(DocxMarkdown::equationPlaceholder());
        ++m_equationCount;
        // An equation paragraph is skipped together with the equations inside it, so it counts
        // once.
        skip();
    } else if (name == u"sectPr") {
        // Section properties inside a paragraph mark the last paragraph of a section. Those at the
        // end of the body have another parent and set no break.
        if (parent == u"pPr" && m_paragraph)
            m_paragraph->pageBreakAfter = true;
        skip();
    } else if ((name == u"footnote" || name == u"endnote") && m_mode.notes) {
        // Separator entries are the rules Word draws above notes, not notes of the text, so they
        // get no key.
        const QString type = wordAttribute(u"type", attributes).value_or(QString());
        if (type == u"separator" || type == u"continuationSeparator" || type == u"continuationNotice") {
            skip();
        } else {
            m_noteKey = noteKey(name, wordAttribute(u"id", attributes));
            m_noteParagraphs.clear();
        }
    } else if (name == u"p") {
        m_paragraph = ParsedParagraph();
    } else if (name == u"pStyle" && parent == u"pPr") {
        if (m_paragraph)
            m_paragraph->styleID = wordAttribute(u"val", attributes);
    } else if (name == u"numId" && parent == u"numPr" && grandparent == u"pPr") {
        if (m_paragraph)
            m_paragraph->numID = wordAttribute(u"val", attributes);
    } else if (name == u"ilvl" && parent == u"numPr" && grandparent == u"pPr") {
        if (m_paragraph)
            m_paragraph->numLevel = integerValue(wordAttribute(u"val", attributes));
    } else if (name == u"jc" && parent == u"pPr") {
        if (m_paragraph)
            m_paragraph->centered = wordAttribute(u"val", attributes) == u"center";
    } else if (name == u"pageBreakBefore" && parent == u"pPr") {
        if (m_paragraph && onOffValue(attributes))
            m_paragraph->pageBreakBefore = true;
    } else if (name == u"r") {
        // Unset means the run does not state the property, and the styles decide; an explicit
        // "off" must stay distinct from that.
        m_runBold.reset();
        m_runItalic.reset();
        m_runStyle.reset();
    } else if (name == u"rStyle" && parent == u"rPr" && grandparent == u"r") {
        // The grandparent test matters because w:rPr also occurs inside w:pPr, where it formats
        // the paragraph mark and not the text.
        m_runStyle = wordAttribute(u"val", attributes);
    } else if (name == u"b" && parent == u"rPr" && grandparent == u"r") {
        m_runBold = onOffValue(attributes);
    } else if (name == u"i" && parent == u"rPr" && grandparent == u"r") {
        m_runItalic = onOffValue(attributes);
    } else if (name == u"t" && parent == u"r") {
        // The local name carries no prefix, so the qualified name is needed to keep math text out.
        if (!qualifiedName.startsWith(u"m:"))
            m_inText = true;
    } else if ((name == u"tab" || name == u"ptab") && parent == u"r") {
        appendText(u"\t");
    } else if ((name == u"br" || name == u"cr") && parent == u"r") {
        const auto type = wordAttribute(u"type", attributes);
        if (type == u"page")
            markPageBreak();
        else if (type == u"column")
            appendText(u" ");
        else
            appendText(u"\n");
    } else if (name == u"noBreakHyphen" && parent == u"r") {
        appendText(u"-");
    } else if (name == u"sym" && parent == u"r") {
        if (const auto symbol = symbolCharacter(attributes))
            appendText(*symbol);
    } else if ((name == u"footnoteReference" || name == u"endnoteReference") && parent == u"r") {
        const auto id = wordAttribute(u"id", attributes);
        // References inside a note are dropped, so a note's paragraphs hold no note keys.
        if (!m_mode.notes && id && m_paragraph)
            m_paragraph->segments.append(
                Segment::noteReference(noteKey(name == u"footnoteReference" ? u"footnote" : u"endnote", id)));
    } else if (name == u"tbl") {
        // Nested tables raise the depth, but their rows and cells are not opened, so their
        // paragraphs land in the outer cell.
        if (++m_tableDepth == 1)
            m_table = {};
    } else if (name == u"tr") {
        if (m_tableDepth == 1) {
            m_table.rows.append(ParsedTable::Row());
            m_rowDeleted = false;
        }
    } else if (name == u"tc") {
        if (m_tableDepth == 1 && !m_table.rows.isEmpty())
            m_table.rows.last().append(ParsedTable::Cell());
    }
}

void WordContentParser::endElement(QStringView qualifiedName)
{
    const QStringView name = WordXmlParser::localName(qualifiedName);
    if (m_skipDepth) {
        // The skipped element is still on the stack here. If it was opened at size 5, its children
        // end at 6 or more, and its own end at 5 lifts the skip.
        if (*m_skipDepth == m_stack.size())
            m_skipDepth.reset();
    } else if (name == u"t") {
        m_inText = false;
    } else if (name == u"p") {
        closeParagraph();
    } else if (name == u"tr") {
        // The row is removed at its end, since its cells are still read after the deletion mark in
        // its properties.
        if (m_tableDepth == 1 && m_rowDeleted && !m_table.rows.isEmpty())
            m_table.rows.removeLast();
        if (m_tableDepth == 1)
            m_rowDeleted = false;
    } else if (name == u"tbl") {
        // In a note part the table is discarded, but its paragraphs have already joined the note.
        if (!m_mode.notes && m_tableDepth == 1)
            m_elements.emplace_back(std::move(m_table));
        m_tableDepth = std::max(0, m_tableDepth - 1);
    } else if ((name == u"footnote" || name == u"endnote") && m_mode.notes && m_noteKey) {
        // A repeated key keeps its first place in the order, while its paragraphs are replaced by
        // the later ones.
        if (!m_notes.contains(*m_noteKey))
            m_noteOrder.append(*m_noteKey);
        m_notes.insert(*m_noteKey, std::move(m_noteParagraphs));
        m_noteParagraphs.clear();
        m_noteKey.reset();
    }
    if (!m_stack.isEmpty())
        m_stack.removeLast();
}

void WordContentParser::closeParagraph()
{
    if (!m_paragraph)
        return;
    ParsedParagraph paragraph = std::move(*m_paragraph);
    m_paragraph.reset();
    if (m_mode.notes) {
        m_noteParagraphs.append(std::move(paragraph));
    } else if (m_tableDepth < 1) {
        m_elements.emplace_back(std::move(paragraph));
    } else if (!m_table.rows.isEmpty() && !m_table.rows.last().isEmpty()) {
        // A paragraph inside a table but outside any cell has nowhere to go and is dropped.
        m_table.rows.last().last().append(std::move(paragraph));
    }
}

void WordContentParser::characters(QStringView text)
{
    if (!m_inText || m_skipDepth)
        return;
    // A line end inside a text element is white space; only a break element
    // breaks the line.
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        appendText(text);
        return;
    }
    QString flat = text.toString();
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    appendText(flat);
}

// Resolves one property by precedence: the run's own value, then the run style's chain, then the
// paragraph style's chain, then off. A run that states bold off thus stays plain in a bold style.
// The open paragraph is read without a check, so the caller must make sure there is one.
bool WordContentParser::effective(std::optional<bool> run, std::optional<bool> DocxStyleSheet::Style::*property) const
{
    if (run)
        return *run;
    for (const auto *style : m_styles.chain(m_runStyle)) {
        if (style->*property)
            return *(style->*property);
    }
    for (const auto *style : m_styles.chain(m_paragraph->styleID)) {
        if (style->*property)
            return *(style->*property);
    }
    return false;
}

void WordContentParser::appendText(QStringView text)
{
    if (!m_paragraph || text.isEmpty())
        return;
    const bool bold = effective(m_runBold, &DocxStyleSheet::Style::bold);
    const bool italic = effective(m_runItalic, &DocxStyleSheet::Style::italic);
    QList<Segment> &segments = m_paragraph->segments;
    // Word often splits a word over several runs. "Hel" and "lo" with equal emphasis become one
    // segment "Hello", while a note reference or placeholder between them starts a new one.
    if (!segments.isEmpty() && segments.last().kind == Segment::Kind::text && segments.last().bold == bold &&
        segments.last().italic == italic)
        segments.last().value.append(text);
    else
        segments.append(Segment::text(text.toString(), bold, italic));
}

void WordContentParser::addPlaceholder(const QString &text)
{
    if (m_paragraph)
        m_paragraph->segments.append(Segment::placeholder(text));
}

void WordContentParser::markPageBreak()
{
    if (!m_paragraph)
        return;
    // Judged by the text read so far: a break before any visible text belongs ahead of the
    // paragraph, a later one behind it.
    if (m_paragraph->hasVisibleText())
        m_paragraph->pageBreakAfter = true;
    else
        m_paragraph->pageBreakBefore = true;
}

} // namespace scrivet
