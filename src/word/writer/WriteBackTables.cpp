// Tables of the write-back: an original table updated cell by cell, a
// rebuilt cell, and a new table.

#include "word/writer/WriteBackSession.h"

#include <QRegularExpression>

namespace scrivet {

namespace {

// Blanks the number in every note reference so that texts differing only in note numbering compare
// equal: "see [^3]" and "see [^7]" both become "see [^]". The result serves comparison only; the
// text written to the file keeps its numbers.
QString neutralised(QString text)
{
    static const QRegularExpression pattern(QStringLiteral("\\[\\^[0-9]+\\]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return text.replace(pattern, QStringLiteral("[^]"));
}

} // namespace

// Compares the draft with the imported text cell by cell and replaces only the cells that differ,
// so the bytes of all other cells stay as they were. Each call raises exactly one of three
// counters: skipped, updated or kept.
void WriteBackSession::updateTable(const OriginalBlock &original, const NewBlock &block)
{
    QList<QList<qsizetype>> rows;
    // Only direct child rows are taken, so the rows of a table nested in a cell don't enter the
    // count.
    for (const qsizetype row : m_document.childElements(original.node, u"tr")) {
        // A row deleted with tracked changes was never imported, so it has no
        // place in the draft's table; it stays in the file untouched.
        const auto rowProperties = m_document.firstChild(row, u"trPr");
        if (rowProperties && m_document.firstChild(*rowProperties, u"del"))
            continue;
        const auto cells = m_document.childElements(row, u"tc");
        // A row without cells is left out here, so it must not count as a row in the draft either.
        if (!cells.isEmpty())
            rows.append(cells);
    }
    // Without cell text on both sides there is nothing to compare; the table counts as skipped,
    // with no warning.
    if (!original.cells || !block.cells) {
        ++m_summary.tablesSkipped;
        return;
    }
    qsizetype columns = 0;
    for (const auto &row : std::as_const(rows))
        columns = std::max(columns, row.size());
    const auto &draft = *block.cells;
    // Cells are matched purely by position, so the shape must agree first. Every draft row needs
    // the width of the widest original row: with original rows of 3 and 2 cells, each draft row
    // must have 3. The check against original.cells also keeps the at(r) lookups below in range.
    bool shapeMatches = draft.size() == rows.size() && draft.size() == original.cells->size();
    for (const QStringList &row : draft)
        shapeMatches = shapeMatches && row.size() == columns;
    if (!shapeMatches) {
        ++m_summary.tablesSkipped;
        m_summary.warnings.append(QStringLiteral(
            "A table's rows or columns changed, so the original table was kept as it was. Edit it in Word."));
        return;
    }
    bool replaced = false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &before = original.cells->at(r);
        // Stays empty unless the draft holds the earlier reading and its row count agrees; the
        // size test below then never matches against it.
        const QStringList earlier =
            original.readAsEarlier && original.earlierCells && original.earlierCells->size() == original.cells->size()
            ? original.earlierCells->at(r)
            : QStringList();
        for (qsizetype c = 0; c < columns; ++c) {
            const QString newText = draft.at(r).at(c);
            // An imported row may be shorter than the widest one; its absent cells read as empty,
            // so a blank draft cell there counts as unchanged.
            const QString oldText = c < before.size() ? before.at(c) : QString();
            if (neutralised(newText) == neutralised(oldText) ||
                (c < earlier.size() && neutralised(newText) == neutralised(earlier.at(c))))
                continue;
            // The draft is padded to full width, so a column may have no cell element in this row.
            // Such a change is only reported, and a table with no other changes still counts as
            // kept.
            if (c < rows.at(r).size()) {
                const qsizetype cell = rows.at(r).at(c);
                const auto &element = m_document.elements().at(std::size_t(cell));
                m_editor.replace({element.start, element.end}, rebuiltCell(cell, newText).toUtf8());
                replaced = true;
            } else {
                m_summary.warnings.append(
                    QStringLiteral("A table cell (row %1, column %2) spans merged cells and wasn't updated.")
                        .arg(r + 1)
                        .arg(c + 1));
            }
        }
    }
    if (replaced)
        ++m_summary.tablesUpdated;
    else
        ++m_summary.tablesKept;
}

// Returns the whole cell element with its start tag and properties kept and its content reduced to
// one paragraph. That paragraph takes its format from the cell's first direct paragraph, so any
// others merge into it.
QString WriteBackSession::rebuiltCell(qsizetype cell, const QString &text)
{
    const QString tag = startTag(cell);
    // A self-closing tag can't hold content, so an opening tag is built instead. m_w is put
    // directly before the local name and must therefore carry its own colon.
    const QString start = tag.endsWith(QStringLiteral("/>")) ? u'<' + m_w + QStringLiteral("tc>") : tag;
    const auto tcPr = m_document.firstChild(cell, u"tcPr");
    const QString cellProperties = tcPr ? source(*tcPr) : QString();
    if (m_document.firstChild(cell, u"tbl"))
        m_summary.warnings.append(
            QStringLiteral("A table cell held a nested table; the rewritten cell keeps only its text."));
    QString properties;
    RunFormat format;
    // These defaults apply only if the cell has no direct paragraph to supply its own.
    QHash<Kind, QString> references = m_referenceRunProperties;
    QStringList figures;
    const auto paragraphs = m_document.childElements(cell, u"p");
    if (!paragraphs.isEmpty()) {
        const qsizetype model = paragraphs.first();
        // The model paragraph keeps its own page break, if it had one.
        const auto pPr = m_document.firstChild(model, u"pPr");
        const bool ownBreak = pPr && m_document.firstChild(*pPr, u"pageBreakBefore");
        properties = paragraphProperties(model, ownBreak, false, std::nullopt);
        format = baseRunFormat(m_document, model);
        references = paragraphReferenceRunProperties(model);
        // Figures are gathered from all the old paragraphs, not just the model, because the
        // replacement drops every one of them.
        for (const qsizetype paragraph : paragraphs)
            collectFigures(paragraph, std::nullopt, figures);
    }
    const auto [opening, closing] = rangeMarkers(cell);
    const QString runs = renderRuns(DocxMarkdown::pieces(text), format, false, references, figures);
    const QString &name = m_document.elements().at(std::size_t(cell)).name;
    const QString closingName = name.startsWith(m_w) ? name : m_w + QStringLiteral("tc");
    // The paragraph is written even for empty text, since WordprocessingML requires a cell to hold
    // one.
    return start + cellProperties + u'<' + m_w + QStringLiteral("p>") + properties + opening.join(QString()) + runs +
        closing.join(QString()) + QStringLiteral("</") + m_w + QStringLiteral("p></") + closingName + u'>';
}

// Returns the markup of a bordered table and leaves inserting it to the caller. A block without
// cells yields one grid column and no rows.
QString WriteBackSession::newTable(const NewBlock &block)
{
    const QList<QStringList> rows = block.cells.value_or(QList<QStringList>());
    // Starting at 1 keeps the division below from dividing by zero.
    qsizetype columns = 1;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    // Integer division shares the total evenly and drops the remainder: 3 columns get 3120 each, 7
    // get 1337.
    const qsizetype width = columns > 9360 ? 0 : 9360 / columns;
    QList<OriginalBlock> paragraphs;
    for (const OriginalBlock &o : std::as_const(m_originals))
        if (o.category.kind == BlockCategory::Case::paragraph)
            paragraphs.append(o);
    // The block carries no position, so the search starts from the end of the body. With no
    // original paragraph at all, the default format is used.
    const auto nearest = nearestOriginal(paragraphs, bodyEndOffset());
    const RunFormat format = nearest ? baseRunFormat(m_document, nearest->node) : RunFormat();
    const QString w = m_w;
    QString xml = u'<' + w + QStringLiteral("tbl><") + w + QStringLiteral("tblPr><") + w + QStringLiteral("tblW ") + w +
        QStringLiteral("w=\"0\" ") + w + QStringLiteral("type=\"auto\"/><") + w + QStringLiteral("tblBorders>");
    // The schema fixes the order of these border elements, as it does tblPr before tblGrid before
    // the rows.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += u'<' + w + QLatin1String(side) + u' ' + w + QStringLiteral("val=\"single\" ") + w +
            QStringLiteral("sz=\"4\" ") + w + QStringLiteral("space=\"0\" ") + w + QStringLiteral("color=\"auto\"/>");
    xml += QStringLiteral("</") + w + QStringLiteral("tblBorders></") + w + QStringLiteral("tblPr><") + w +
        QStringLiteral("tblGrid>");
    for (qsizetype c = 0; c < columns; ++c)
        xml += u'<' + w + QStringLiteral("gridCol ") + w + QStringLiteral("w=\"%1\"/>").arg(width);
    xml += QStringLiteral("</") + w + QStringLiteral("tblGrid>");
    for (const QStringList &row : rows) {
        xml += u'<' + w + QStringLiteral("tr>");
        // Runs to the full column count, so a short row is padded with empty cells to fit the
        // grid.
        for (qsizetype c = 0; c < columns; ++c) {
            QStringList noFigures;
            const QString text = c < row.size() ? row.at(c) : QString();
            xml += u'<' + w + QStringLiteral("tc><") + w + QStringLiteral("tcPr><") + w + QStringLiteral("tcW ") + w +
                QStringLiteral("w=\"%1\" ").arg(width) + w + QStringLiteral("type=\"dxa\"/></") + w +
                QStringLiteral("tcPr><") + w + QStringLiteral("p>") +
                renderRuns(DocxMarkdown::pieces(text), format, false, m_referenceRunProperties, noFigures) +
                QStringLiteral("</") + w + QStringLiteral("p></") + w + QStringLiteral("tc>");
        }
        xml += QStringLiteral("</") + w + QStringLiteral("tr>");
    }
    return xml + QStringLiteral("</") + w + QStringLiteral("tbl>");
}

} // namespace scrivet
