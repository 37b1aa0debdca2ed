/*
 * Puts an edited markdown text back into the Word file it was imported from, changing only the
 * parts that need it. DocxWriter::write imports the original again and hands the result to a
 * WriteBackSession, whose constructor opens the package, the styles and the notes parts. render
 * then drives the rest in a fixed order: originals and draft paragraphs become two lists, their
 * alignment becomes m_ops, note numbers are tied to note keys, and edits are gathered as byte
 * ranges in m_editor. The edited parts are checked, packed together with copies of the untouched
 * entries, and the finished package is read once more before it is returned.
 */
#include "word/writer/WriteBackSession.h"

#include "core/Text.h"
#include "library/diff/ParagraphDiff.h"
#include "word/reader/DocxReader.h"
#include "word/reader/EarlierImportDraft.h"
#include "word/reader/StyleSheetParser.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace scrivet {

namespace {

using WriteError = DocxWriter::WriteError;

const QString documentPartName = QStringLiteral("word/document.xml");
const QString documentRelationshipsName = QStringLiteral("word/_rels/document.xml.rels");
const QString contentTypesPart = QStringLiteral("[Content_Types].xml");
const QString relationshipTypesUri =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Turns the archive's own error into a WriteError, so that the constructor's initialiser list can
// open the package without a try block of its own.
ZipArchive openArchive(const QByteArray &bytes)
{
    try {
        return ZipArchive(bytes);
    } catch (const ZipArchive::ZipError &error) {
        throw WriteError::unreadableOriginal(error.description());
    }
}

// The byte editor and the element table read ASCII-compatible bytes: a part
// in UTF-16 (or UTF-32) that is to be edited is refused as malformed.
bool isAsciiCompatible(const QByteArray &bytes)
{
    // The length is capped because first() must not be asked for more bytes than there are. Byte
    // order marks are caught by the next test; UTF-16 without one shows as a NUL near the start,
    // since "<" is then stored as 3C 00 or 00 3C. Empty input passes here and is left to the
    // parser.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4));
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false;
    return !head.contains('\0');
}

// Keeps two outcomes apart: an empty optional lets the caller decide what an absent part means,
// while an entry that fails to unpack stops the write with the part's name.
std::optional<QByteArray> readPart(const ZipArchive &archive, const QString &name)
{
    try {
        return archive.entryDataNamed(name);
    } catch (const ZipArchive::ZipError &) {
        throw WriteError::malformedPart(name);
    }
}

XMLByteDocument parsePart(const QByteArray &bytes, const QString &name)
{
    // The encoding is tested before parsing because offsets from this parse are later used to cut
    // and insert UTF-8 bytes. Both failures are reported alike, as a damaged part.
    if (!isAsciiCompatible(bytes))
        throw WriteError::malformedPart(name);
    try {
        return XMLByteDocument(bytes);
    } catch (const XMLByteDocument::ParseError &) {
        throw WriteError::malformedPart(name);
    }
}

// The main part is the one part whose absence ends the write; styles and notes may be missing.
XMLByteDocument openDocument(const ZipArchive &archive)
{
    const auto bytes = readPart(archive, documentPartName);
    if (!bytes)
        throw WriteError::unreadableOriginal(QStringLiteral("It has no word/document.xml."));
    return parsePart(*bytes, documentPartName);
}

// Text of a part when it is clean UTF-8 without NUL bytes.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    if (!isAsciiCompatible(bytes))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // The bytes are decoded while the result is being turned into a QString, so the error flag can
    // be asked only after that statement.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The package path a document relationship's target names.
QString resolvedTarget(const QString &target)
{
    // Zip entry names have no leading slash, and relative targets start from the folder of
    // document.xml. So "/word/footnotes.xml" and "footnotes.xml" both give "word/footnotes.xml",
    // and "../notes.xml" gives "notes.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("word/") + target);
}

// Sorts one draft paragraph into heading, table or plain paragraph, tried in that order.
// noteNumbers keeps the order of the references in the text, repeats included, because matchNotes
// pairs them by position with the original's noteKeys.
NewBlock newBlock(const QString &paragraph)
{
    NewBlock block;
    block.markdown = paragraph;
    if (const auto heading = DocxMarkdown::heading(paragraph)) {
        block.category = BlockCategory::heading(heading->level);
        block.content = heading->text;
        block.noteNumbers = DocxMarkdown::noteNumbers(block.content);
    } else if (const auto rows = DocxMarkdown::tableRows(paragraph)) {
        block.category = BlockCategory::table();
        block.content = paragraph;
        block.cells = rows;
        // A table's references are gathered cell by cell, row after row, so their order is the
        // reading order of the cells.
        for (const QStringList &row : *rows)
            for (const QString &cell : row)
                for (const auto &piece : DocxMarkdown::pieces(cell))
                    if (piece.kind == DocxMarkdown::Piece::Kind::note)
                        block.noteNumbers.append(piece.note);
    } else {
        block.category = BlockCategory::paragraph();
        if (paragraph.startsWith(u'>')) {
            block.quote = true;
            QStringList lines = paragraph.split(u'\n');
            // One level of quoting is taken off each line: "> a" and ">a" both become "a", while
            // "> > a" becomes "> a". A continuation line without the mark stays in the quote and
            // loses at most one leading space.
            for (QString &line : lines) {
                if (line.startsWith(u'>'))
                    line.remove(0, 1);
                if (line.startsWith(u' '))
                    line.remove(0, 1);
            }
            block.content = lines.join(u'\n');
        } else {
            block.content = paragraph;
        }
        block.noteNumbers = DocxMarkdown::noteNumbers(block.content);
    }
    return block;
}

bool entryExists(const ZipArchive &archive, const QString &name)
{
    return std::any_of(archive.entries().begin(), archive.entries().end(),
                       [&](const ZipArchive::Entry &e) { return e.name == name; });
}

} // namespace

QString DocxWriter::WriteError::errorDescription() const
{
    switch (kind) {
    case Kind::unreadableOriginal: return QStringLiteral("Scrivet couldn't read the original Word file. ") + text;
    case Kind::malformedPart:
        return QStringLiteral("The original Word file appears to be damaged (") + text +
            QStringLiteral(" couldn't be read).");
    case Kind::invalidOutput: return QStringLiteral("The exported file didn't check out, so it wasn't saved. ") + text;
    case Kind::structureMismatch:
        return QStringLiteral("The original Word file's layout couldn't be matched to the text in Scrivet, so "
                              "nothing was written.");
    case Kind::emptyBody: return QStringLiteral("There's no text to export.");
    }
    return {};
}

// Errors from reading the original are turned into WriteError here, whether the reader or the zip
// layer raised them, so both reach the user as an unreadable original. The import is then moved
// into the session, which works on the same bytes.
DocxWriter::Output DocxWriter::write(const QByteArray &original, const QString &markdown)
{
    ImportedDocument imported;
    try {
        imported = DocxReader::read(original, QStringLiteral("the original"));
    } catch (const DocxReader::ReadError &error) {
        throw WriteError::unreadableOriginal(error.errorDescription());
    } catch (const ZipArchive::ZipError &error) {
        throw WriteError::unreadableOriginal(error.description());
    }
    WriteBackSession session(original, std::move(imported), markdown);
    return session.render();
}

// The document is read out of m_archive, so the class must declare m_archive before m_document:
// members are initialised in declaration order. In the body text "\r\n" is replaced before a lone
// "\r"; the other way round each Windows line end would become two line breaks and split
// paragraphs.
WriteBackSession::WriteBackSession(const QByteArray &original, ImportedDocument imported, const QString &markdown)
    : m_original(original)
    , m_archive(openArchive(original))
    , m_imported(std::move(imported))
    , m_body(QString(markdown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'))
    , m_document(openDocument(m_archive))
{
    if (const auto styles = readPart(m_archive, QStringLiteral("word/styles.xml"))) {
        // A style sheet that doesn't parse counts as one without styles and doesn't stop the
        // write.
        m_styles.styles = StyleSheetParser::parse(*styles).value_or(QHash<QString, DocxStyleSheet::Style>());
        for (auto it = m_styles.styles.cbegin(); it != m_styles.styles.cend(); ++it)
            m_styleIDs.insert(it.key());
    }

    // Where each kind of note lives: the part the document's relationship
    // names, else the usual name when the package holds it.
    QHash<Kind, QString> related;
    // The relationships only help to find the notes parts. If they don't parse, the error is
    // dropped and the usual names below are tried.
    if (const auto rels = readPart(m_archive, documentRelationshipsName)) {
        try {
            const XMLByteDocument relsDocument(*rels);
            for (const qsizetype r : relsDocument.descendants(*relsDocument.root())) {
                const auto type = relsDocument.attributeValue(u"Type", r);
                const auto target = relsDocument.attributeValue(u"Target", r);
                // A relationship without a TargetMode is internal and passes this test. An
                // external target lies outside the package, so it can't name a part to edit.
                if (!type || !target || relsDocument.attributeValue(u"TargetMode", r) == QStringLiteral("External"))
                    continue;
                // The first relationship of a kind wins; later ones of the same kind are passed
                // over.
                if (*type == relationshipTypesUri + QStringLiteral("/footnotes") && !related.contains(Kind::footnote))
                    related.insert(Kind::footnote, resolvedTarget(*target));
                if (*type == relationshipTypesUri + QStringLiteral("/endnotes") && !related.contains(Kind::endnote))
                    related.insert(Kind::endnote, resolvedTarget(*target));
            }
        } catch (const XMLByteDocument::ParseError &) {
        }
    }
    for (const auto &[name, kind] : {std::pair{QStringLiteral("word/footnotes.xml"), Kind::footnote},
                                     std::pair{QStringLiteral("word/endnotes.xml"), Kind::endnote}}) {
        const QString partName = related.value(kind, name);
        const auto entry = std::find_if(m_archive.entries().begin(), m_archive.entries().end(),
                                        [&](const ZipArchive::Entry &e) { return e.name == partName; });
        if (entry == m_archive.entries().end()) {
            // A part that a relationship names but the package lacks is recorded by name with no
            // document, and rewriteNotesPart then treats it like a part still to be added. With
            // neither relationship nor entry, nothing is recorded for the kind.
            if (related.contains(kind))
                m_notesParts.insert(kind, NotesPart{partName, std::nullopt});
            continue;
        }
        QByteArray bytes;
        try {
            bytes = m_archive.entryData(*entry);
        } catch (const ZipArchive::ZipError &) {
            throw WriteError::malformedPart(partName);
        }
        m_notesParts.insert(kind, NotesPart{partName, parsePart(bytes, partName)});
    }

    // The prefix is taken from the root's own name, colon included, so that new tags match the
    // file: "w:document" gives "w:", and a plain "document" in a default namespace gives an empty
    // prefix.
    if (const auto root = m_document.root()) {
        const QString &name = m_document.elements().at(std::size_t(*root)).name;
        const qsizetype colon = name.indexOf(u':');
        m_w = colon < 0 ? QString() : name.left(colon + 1);
    } else {
        m_w = QStringLiteral("w:");
    }
}

// Gives the place for additions when no original block can serve as an anchor. The body's own
// section properties have to stay its last child, so text goes in front of them; without them it
// goes just before the body's end tag.
qsizetype WriteBackSession::bodyEndOffset() const
{
    const auto root = m_document.root();
    if (!root)
        return m_document.bytes().size();
    const auto body = m_document.firstChild(*root, u"body");
    if (!body)
        return m_document.bytes().size();
    if (const auto sectPr = m_document.firstChild(*body, u"sectPr"))
        return m_document.elements().at(std::size_t(*sectPr)).start;
    return m_document.elements().at(std::size_t(*body)).contentEnd;
}

bool WriteBackSession::categoriesCompatible(int original, int added) const
{
    return m_originals.at(original).category.compatible(m_blocks.at(added).category);
}

// Reads an attribute straight from the text of a start tag, as written: entities are not decoded,
// and only double quotes with no space around "=" are matched. What must precede the name keeps
// "id" from matching inside "w:rsid", while "w:id" is still found through its colon. The name is
// escaped, so characters special to a pattern count literally.
std::optional<QString> WriteBackSession::rawAttributeValue(const QString &name, const QString &tagText)
{
    // XML separates attributes with ASCII white space only.
    const QRegularExpression pattern(QStringLiteral("(?:^|[ \\t\\r\\n:])") + QRegularExpression::escape(name) +
                                         QStringLiteral("=\"([^\"]*)\""),
                                     QRegularExpression::UseUnicodePropertiesOption);
    const auto match = pattern.match(tagText);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Lists the paragraphs and tables of the body in document order. The positions must agree with the
// reader's, since ImportedBlock::sourceIndex is an index into this list. A body holding a
// paragraph, a content control with two paragraphs and a table gives four elements.
QList<qsizetype> WriteBackSession::bodyBlockElements() const
{
    // These subtrees are left out whole: deleted or moved-away text, the second copy of alternate
    // content, properties, drawings, formulas and field codes. A paragraph inside one of them
    // would shift the index of each later block.
    static const QSet<QString> skipped{
        QStringLiteral("del"),         QStringLiteral("moveFrom"),  QStringLiteral("Fallback"),
        QStringLiteral("sdtPr"),       QStringLiteral("sdtEndPr"),  QStringLiteral("sectPr"),
        QStringLiteral("drawing"),     QStringLiteral("pict"),      QStringLiteral("object"),
        QStringLiteral("oMath"),       QStringLiteral("oMathPara"), QStringLiteral("instrText"),
        QStringLiteral("delInstrText")};
    QList<qsizetype> found;
    const auto root = m_document.root();
    if (!root)
        return found;
    const auto body = m_document.firstChild(*root, u"body");
    if (!body)
        return found;
    std::vector<qsizetype> pending;
    const auto push = [&](qsizetype parent) {
        // Children go onto the stack last to first, so that the first child is popped first and
        // the walk stays in document order.
        const auto &children = m_document.elements().at(std::size_t(parent)).children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    };
    push(*body);
    while (!pending.empty()) {
        const qsizetype next = pending.back();
        pending.pop_back();
        const QStringView local = XMLByteDocument::localName(m_document.elements().at(std::size_t(next)).name);
        // Names ending in "Change", such as pPrChange, hold the former properties of a tracked
        // change, not present content.
        if (local.endsWith(u"Change") || skipped.contains(local.toString()))
            continue;
        // A paragraph or table is taken as one unit and not entered, so paragraphs in table cells
        // are not counted. Other elements are wrappers and are searched further.
        if (local == u"p" || local == u"tbl")
            found.append(next);
        else
            push(next);
    }
    return found;
}

// Joins each imported block to its element in the document and to the notes it refers to. It needs
// the index check in render to have passed, because sourceIndex is used without a further test.
void WriteBackSession::collectOriginals(const QList<qsizetype> &elements)
{
    for (const ImportedNote &note : m_imported.notes)
        m_originalNoteText.insert({note.kind, note.sourceID}, note.markdown);
    for (const ImportedBlock &block : m_imported.blocks) {
        OriginalBlock original;
        original.block = block;
        switch (block.kind.kind) {
        case ImportedBlock::Kind::Case::heading: original.category = BlockCategory::heading(block.kind.level); break;
        case ImportedBlock::Kind::Case::table:
            original.category = BlockCategory::table();
            original.cells = DocxMarkdown::tableRows(block.markdown);
            break;
        case ImportedBlock::Kind::Case::paragraph: original.category = BlockCategory::paragraph(); break;
        }
        for (const int number : DocxMarkdown::noteNumbers(block.markdown)) {
            // Note numbers in the imported markdown count from 1 through m_imported.notes, so
            // number 1 is notes.at(0). A number beyond the list gets no key.
            if (number >= 1 && number <= m_imported.notes.size()) {
                const ImportedNote &note = m_imported.notes.at(number - 1);
                original.noteKeys.append({note.kind, note.sourceID});
            }
        }
        original.node = elements.at(block.sourceIndex);
        m_originals.append(std::move(original));
    }

    const auto root = m_document.root();
    if (!root)
        return;
    collectReferenceRunProperties(*root, m_referenceRunProperties);
}

// Splits the draft into blocks for the body and note definitions, which are kept apart by number
// and produce no block of their own.
void WriteBackSession::collectNewBlocks()
{
    const QStringList paragraphs = text::splitIntoParagraphs(m_body);
    if (paragraphs.isEmpty())
        throw WriteError::emptyBody();
    for (const QString &paragraph : paragraphs) {
        if (auto definition = DocxMarkdown::noteDefinition(paragraph)) {
            // When a number is defined twice, the first definition counts and the later one is
            // dropped.
            if (!m_noteDefinitions.contains(definition->number))
                m_noteDefinitions.insert(definition->number, std::move(definition->text));
            continue;
        }
        m_blocks.append(newBlock(paragraph));
    }
}

// A draft stored by an import before literal escapes holds the original's
// blocks and notes as that import read them: unescaped, a line break as a
// space. The original is read that way too when the draft lacks some block
// or note as it reads now and the two readings can differ: only escapes,
// line breaks and table cells make them differ. The draft counts as stored
// so by the rule the launch brings such drafts by (EarlierImportDraft);
// then a block or note is known in either reading, and an edit that happens
// to give the other reading of a paragraph in a draft of the current
// reading stays an edit.
void WriteBackSession::collectEarlierForms()
{
    QSet<QString> drafted;
    // Note numbers are taken out before comparing, because notes added or removed in the draft
    // renumber the references without changing the paragraph.
    for (const NewBlock &block : std::as_const(m_blocks))
        drafted.insert(DocxMarkdown::withoutNoteNumbers(block.markdown));
    QSet<QString> definitions;
    for (const QString &definition : std::as_const(m_noteDefinitions))
        definitions.insert(definition);
    const bool allDrafted = std::all_of(m_originals.cbegin(), m_originals.cend(),
                                        [&](const OriginalBlock &o) {
                                            return drafted.contains(DocxMarkdown::withoutNoteNumbers(o.block.markdown));
                                        }) &&
        std::all_of(m_imported.notes.cbegin(), m_imported.notes.cend(),
                    [&](const ImportedNote &note) { return definitions.contains(note.markdown); });
    const auto mayDiffer = [](const QString &markdown) { return markdown.contains(u'\\') || markdown.contains(u'\n'); };
    const bool readingsMayDiffer =
        std::any_of(m_originals.cbegin(), m_originals.cend(),
                    [&](const OriginalBlock &o) {
                        return o.category.kind == BlockCategory::Case::table || mayDiffer(o.block.markdown);
                    }) ||
        std::any_of(m_imported.notes.cbegin(), m_imported.notes.cend(),
                    [&](const ImportedNote &note) { return mayDiffer(note.markdown); });
    // The cheap tests come first: reading the whole package a second time is worth it only when
    // something is absent from the draft and the two readings could account for it.
    if (allDrafted || !readingsMayDiffer)
        return;

    ImportedDocument earlier;
    try {
        earlier = DocxReader::read(m_original, QStringLiteral("the original"), ImportForm::beforeLiteralEscapes);
    } catch (const DocxReader::ReadError &) {
        // The earlier reading is only a help for matching. If it fails, the write goes on with the
        // current reading alone.
        return;
    }
    if (!EarlierImportDraft(earlier, m_imported).isEarlierForm(text::splitIntoParagraphs(m_body)))
        return;

    // The two readings are paired by index, so they must give the same blocks in the same order
    // and differ only in their markdown.
    for (qsizetype i = 0; i < earlier.blocks.size(); ++i) {
        OriginalBlock &original = m_originals[i];
        QString &markdown = earlier.blocks[i].markdown;
        if (markdown == original.block.markdown)
            continue;
        if (original.category.kind == BlockCategory::Case::table)
            original.earlierCells = DocxMarkdown::tableRows(markdown);
        // The earlier reading is used for alignment only if the current one is not in the draft.
        // The text is moved away on the next line, so the table rows above have to be taken from
        // it first.
        original.readAsEarlier = !drafted.contains(DocxMarkdown::withoutNoteNumbers(original.block.markdown));
        original.earlierMarkdown = std::move(markdown);
    }
    for (qsizetype i = 0; i < earlier.notes.size(); ++i) {
        const ImportedNote &note = m_imported.notes.at(i);
        // Only notes whose two readings differ are stored, so finding a key in m_earlierNoteText
        // means there is a second text to accept.
        if (earlier.notes.at(i).markdown != note.markdown)
            m_earlierNoteText.insert({note.kind, note.sourceID}, earlier.notes.at(i).markdown);
    }
}

// Compares originals and draft blocks without their note numbers and turns the result into
// operations in document order. matchNotes looks at the references later and may still change a
// keep into a revise.
void WriteBackSession::alignBlocks()
{
    QStringList left, right;
    // readAsEarlier is set only together with earlierMarkdown, so the optional holds a value
    // whenever it is read here.
    for (const OriginalBlock &original : m_originals)
        left.append(DocxMarkdown::withoutNoteNumbers(original.readAsEarlier ? *original.earlierMarkdown
                                                                            : original.block.markdown));
    for (const NewBlock &block : m_blocks)
        right.append(DocxMarkdown::withoutNoteNumbers(block.markdown));
    const auto pairs = ParagraphDiff::align(left, right);
    for (const auto &pair : pairs) {
        switch (pair.kind) {
        case ParagraphDiff::HunkKind::identical:
        case ParagraphDiff::HunkKind::modified: {
            if (!pair.leftIndex || !pair.rightIndex)
                break;
            const int o = *pair.leftIndex, n = *pair.rightIndex;
            // Exactly equal text is kept whatever the categories say: the
            // original's bytes already say it best.
            if (left.at(o) == right.at(n))
                m_ops.append(WriteOp::keep(o, n));
            else if (categoriesCompatible(o, n))
                m_ops.append(WriteOp::revise(o, n));
            else
                m_ops.append({WriteOp::remove(o), WriteOp::add(n)});
            break;
        }
        case ParagraphDiff::HunkKind::added:
            if (pair.rightIndex)
                m_ops.append(WriteOp::add(*pair.rightIndex));
            break;
        case ParagraphDiff::HunkKind::removed:
            if (pair.leftIndex)
                m_ops.append(WriteOp::remove(*pair.leftIndex));
            break;
        }
    }
    pairChangeRuns();
    // A block kept in its earlier reading takes its note references as the
    // current reading has them: text that only looks like a reference is
    // escaped there.
    for (const WriteOp &op : std::as_const(m_ops)) {
        // noteKeys were taken from the current reading. Without this step the counts could differ,
        // and matchNotes would turn an unchanged block into a revised one.
        if (op.kind != WriteOp::Kind::keep || !m_originals.at(op.original).readAsEarlier)
            continue;
        NewBlock &block = m_blocks[op.added];
        block.noteNumbers =
            newBlock(DocxMarkdown::withNoteNumbersOf(m_originals.at(op.original).block.markdown, block.markdown))
                .noteNumbers;
    }
}

// Turns a run of removals and additions into revisions, so that rewritten paragraphs are edited in
// place. Remove 3, remove 4, add 5, add 6 becomes revise 3 to 5 and 4 to 6. Two removals with one
// addition stay as they are, because nothing tells which of the two the new text replaces.
void WriteBackSession::pairChangeRuns()
{
    QList<WriteOp> result;
    qsizetype k = 0;
    while (k < m_ops.size()) {
        if (m_ops.at(k).kind == WriteOp::Kind::keep || m_ops.at(k).kind == WriteOp::Kind::revise) {
            result.append(m_ops.at(k++));
            continue;
        }
        QList<int> removed, added;
        const qsizetype first = k;
        // The run starts at a remove or an add, so this loop takes at least one operation and the
        // outer loop moves on.
        for (; k < m_ops.size(); ++k) {
            if (m_ops.at(k).kind == WriteOp::Kind::remove)
                removed.append(m_ops.at(k).original);
            else if (m_ops.at(k).kind == WriteOp::Kind::add)
                added.append(m_ops.at(k).added);
            else
                break;
        }
        bool pairs = removed.size() == added.size();
        // It is all or nothing: one incompatible pair leaves the whole run as it was, in its old
        // order.
        for (qsizetype i = 0; pairs && i < removed.size(); ++i)
            pairs = categoriesCompatible(removed.at(i), added.at(i));
        if (pairs) {
            for (qsizetype i = 0; i < removed.size(); ++i)
                result.append(WriteOp::revise(removed.at(i), added.at(i)));
        } else {
            result.append(m_ops.mid(first, k - first));
        }
    }
    m_ops = result;
}

// Turns the operations into edits on m_editor. Offsets refer to the document's original bytes
// throughout, which works because the edits are applied together later, in render. Kept blocks
// cause no edit, apart from one whose page break moves.
void WriteBackSession::spliceBody()
{
    if (m_ops.isEmpty())
        return;
    const auto firstOriginal =
        std::find_if(m_ops.begin(), m_ops.end(), [](const WriteOp &op) { return op.kind != WriteOp::Kind::add; });
    // Blocks added ahead of the first original go where that original starts, even if it is itself
    // revised or removed. If the operations hold additions only, they go to the end of the body.
    const qsizetype anchor = firstOriginal == m_ops.end()
        ? bodyEndOffset()
        : m_document.elements().at(std::size_t(m_originals.at(firstOriginal->original).node)).start;

    // When a new paragraph comes before an original that starts a new page, the break has to move
    // to the new paragraph; otherwise the new text would stay on the page before. A table put in
    // front doesn't take the break over.
    if (m_ops.first().kind == WriteOp::Kind::add &&
        m_blocks.at(m_ops.first().added).category.kind != BlockCategory::Case::table && firstOriginal != m_ops.end()) {
        const qsizetype node = m_originals.at(firstOriginal->original).node;
        if (XMLByteDocument::localName(m_document.elements().at(std::size_t(node)).name) == u"p") {
            if (const auto pPr = m_document.firstChild(node, u"pPr")) {
                if (const auto pageBreak = m_document.firstChild(*pPr, u"pageBreakBefore")) {
                    const QString value = m_document.attributeValue(u"val", *pageBreak).value_or(QString()).toLower();
                    static const QStringList off{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("off"),
                                                 QStringLiteral("none")};
                    // An on/off property without a value is on. So a bare pageBreakBefore moves,
                    // and one with val "0" or "false" does not.
                    if (!off.contains(value) || !m_document.attributeValue(u"val", *pageBreak))
                        m_pageBreakMovedFrom = node;
                }
            }
        }
    }

    // cursor is the end of the last original dealt with, and additions go there. Several additions
    // in a row share one offset, so the order in which they are inserted must be the order in
    // which they come out.
    qsizetype cursor = anchor;
    bool noOriginalYet = true;
    bool firstAddition = true;
    const auto range = [&](qsizetype node) {
        const auto &element = m_document.elements().at(std::size_t(node));
        return XMLByteEditor::Range{element.start, element.end};
    };
    for (const WriteOp &op : std::as_const(m_ops)) {
        if (op.kind == WriteOp::Kind::add) {
            const NewBlock &block = m_blocks.at(op.added);
            const qsizetype offset = noOriginalYet ? anchor : cursor;
            if (block.category.kind == BlockCategory::Case::table) {
                ++m_summary.tablesAdded;
                m_editor.insert(offset, newTable(block).toUtf8());
            } else {
                ++m_summary.paragraphsAdded;
                // Only the first addition takes over the page break. If a break was moved, that
                // first addition is a paragraph, as the test above required.
                m_editor.insert(offset, newParagraph(block, offset, firstAddition && m_pageBreakMovedFrom).toUtf8());
            }
            firstAddition = false;
            continue;
        }
        const OriginalBlock &original = m_originals.at(op.original);
        const bool table = original.category.kind == BlockCategory::Case::table;
        switch (op.kind) {
        case WriteOp::Kind::keep:
            if (table) {
                ++m_summary.tablesKept;
            } else {
                ++m_summary.paragraphsKept;
                // The paragraph that lost its page break keeps its text but gets its properties
                // written anew; otherwise both it and the new paragraph would start a page. It
                // still counts as kept.
                if (m_pageBreakMovedFrom == original.node) {
                    if (const auto pPr = m_document.firstChild(original.node, u"pPr"))
                        m_editor.replace(range(*pPr),
                                         paragraphProperties(original.node, false, true, std::nullopt).toUtf8());
                }
            }
            break;
        case WriteOp::Kind::revise:
            if (table) {
                updateTable(original, m_blocks.at(op.added));
            } else {
                ++m_summary.paragraphsRevised;
                m_editor.replace(range(original.node), revisedParagraph(original, m_blocks.at(op.added)).toUtf8());
            }
            break;
        case WriteOp::Kind::remove:
            if (table)
                ++m_summary.tablesRemoved;
            else
                ++m_summary.paragraphsRemoved;
            m_editor.replace(range(original.node), removedParagraph(original.node).toUtf8());
            break;
        case WriteOp::Kind::add: break;
        }
        // The cursor passes a removed block too. With keep A, remove B, add X, the text of X goes
        // in at the end of B's old range, not at its start, so it can't fall inside the range
        // being replaced.
        cursor = m_document.elements().at(std::size_t(original.node)).end;
        noOriginalYet = false;
    }
}

// Runs the session once. The collecting steps fill the lists that alignBlocks compares, and
// matchNotes must come before spliceBody because it can still turn a kept block into a revised
// one.
DocxWriter::Output WriteBackSession::render()
{
    const QList<qsizetype> elements = bodyBlockElements();
    // The reader and bodyBlockElements walk the body separately. If their counts differ or an
    // index falls outside the list, edits would land on the wrong paragraphs, so the write stops
    // before the first edit is made.
    if (elements.size() != m_imported.sourceElementCount ||
        std::any_of(m_imported.blocks.begin(), m_imported.blocks.end(),
                    [&](const ImportedBlock &b) { return b.sourceIndex < 0 || b.sourceIndex >= elements.size(); }))
        throw WriteError::structureMismatch();
    collectOriginals(elements);
    collectNewBlocks();
    collectEarlierForms();
    alignBlocks();
    matchNotes();
    spliceBody();

    QMap<QString, QByteArray> replacements;
    QList<std::pair<QString, QByteArray>> newParts;
    std::optional<XMLByteDocument> written;
    if (!m_editor.isEmpty()) {
        const QByteArray edited = m_editor.apply(m_document.bytes());
        replacements.insert(documentPartName, edited);
        written.emplace(edited);
    }
    // References are read from the document as it will be written, not from the original, so a
    // note whose last reference went with its text can be dropped from its part. Without edits,
    // the original document is the one written.
    const auto references = noteReferenceIDs(written ? *written : m_document);
    rewriteNotesPart(Kind::footnote, references.value(Kind::footnote), replacements, newParts);
    rewriteNotesPart(Kind::endnote, references.value(Kind::endnote), replacements, newParts);
    checkWritten(replacements, newParts);

    QList<ZipArchive::WritableEntry> entries;
    entries.reserve(m_archive.entries().size() + newParts.size());
    // Entries keep the order of the original package. Replaced parts take their old place, and new
    // parts follow at the end.
    for (const ZipArchive::Entry &entry : m_archive.entries()) {
        if (const auto replaced = replacements.constFind(entry.name); replaced != replacements.cend()) {
            entries.append({entry.name, *replaced, true, std::nullopt});
            continue;
        }
        try {
            entries.append(m_archive.copiedEntry(entry));
        } catch (const ZipArchive::ZipError &error) {
            // A failure to copy is laid to the original, while failures in packing and rereading
            // below are laid to the export.
            throw WriteError::unreadableOriginal(error.description());
        }
    }
    for (const auto &[name, bytes] : std::as_const(newParts))
        entries.append({name, bytes, true, std::nullopt});
    QByteArray data;
    try {
        data = ZipArchive::write(entries);
    } catch (const ZipArchive::ZipError &error) {
        throw WriteError::invalidOutput(error.description());
    }
    try {
        // The result of this read is not used. It only has to succeed, so that a package the
        // reader itself can't open is not returned.
        DocxReader::read(data, QStringLiteral("the export"));
    } catch (const DocxReader::ReadError &error) {
        throw WriteError::invalidOutput(error.errorDescription());
    } catch (const ZipArchive::ZipError &error) {
        throw WriteError::invalidOutput(error.description());
    }
    return {data, m_summary};
}

// Replacements made earlier in the same write come first, so a second change to a part builds on
// the first and doesn't overwrite it. Unlike readPart, an entry that can't be unpacked counts as
// absent here.
std::optional<QByteArray> WriteBackSession::partBytes(const QString &name,
                                                      QMap<QString, QByteArray> &replacements) const
{
    if (replacements.contains(name))
        return replacements.value(name);
    try {
        return m_archive.entryDataNamed(name);
    } catch (const ZipArchive::ZipError &) {
        return std::nullopt;
    }
}

// Declares the type of a part in the package's content types, unless it already has one. If the
// list is absent, unreadable or lacks the expected end tag, nothing changes here; where the
// package has such a list, checkWritten then refuses a new part left without a type.
void WriteBackSession::ensureContentType(const QString &part, const QString &contentType,
                                         QMap<QString, QByteArray> &replacements)
{
    const auto bytes = partBytes(contentTypesPart, replacements);
    const auto text = bytes ? utf8Text(*bytes) : std::nullopt;
    if (!text)
        return;
    if (text->contains(QStringLiteral("PartName=\"/") + part + u'"', Qt::CaseInsensitive))
        return;
    const QString extension = part.section(u'.', -1);
    // A default for the extension is enough for a part such as "word/_rels/footnotes.xml.rels",
    // whose extension is "rels". An .xml part gets its own entry even if "xml" has a default,
    // because that default can't tell one kind of part from another.
    if (!part.endsWith(QStringLiteral(".xml")) &&
        text->contains(QStringLiteral("Extension=\"") + extension + u'"', Qt::CaseInsensitive))
        return;
    const qsizetype end = text->lastIndexOf(QStringLiteral("</Types>"));
    if (end < 0)
        return;
    QString updated = *text;
    // Both values are filled in by one arg call, so a percent sign in the part name is not taken
    // for the second placeholder.
    updated.insert(end,
                   QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                       .arg(XMLByteDocument::escapeText(part), contentType));
    replacements.insert(contentTypesPart, updated.toUtf8());
}

// Every part the write replaced or added must be well-formed XML with its
// namespaces declared, and every added part needs a content type.
void WriteBackSession::checkWritten(QMap<QString, QByteArray> replacements,
                                    const QList<std::pair<QString, QByteArray>> &newParts) const
{
    const auto check = [](const QString &name, const QByteArray &bytes) {
        QXmlStreamReader reader(bytes);
        // atEnd is also true after an error, so the loop ends at the first one. The reader handles
        // namespaces by default and reports an undeclared prefix as an error, which catches markup
        // copied or built with the wrong prefix.
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            throw WriteError::invalidOutput(
                DocxReader::ReadError::malformedPart(QStringLiteral("the export"), name).errorDescription());
    };
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        check(it.key(), it.value());
    // A package without a content-types part was never a valid package;
    // there is nothing to give the new parts a type in.
    const bool hasTypes = entryExists(m_archive, contentTypesPart);
    // The content types are taken as they will be written: the replaced text if there is one, else
    // the original's.
    const QString types = QString::fromUtf8(
        replacements.value(contentTypesPart, partBytes(contentTypesPart, replacements).value_or(QByteArray())));
    for (const auto &[name, bytes] : newParts) {
        check(name, bytes);
        const bool typed = !hasTypes ||
            types.contains(QStringLiteral("PartName=\"/") + name + u'"', Qt::CaseInsensitive) ||
            (name.endsWith(QStringLiteral(".rels")) &&
             types.contains(QStringLiteral("Extension=\"rels\""), Qt::CaseInsensitive));
        if (!typed)
            throw WriteError::invalidOutput(
                DocxReader::ReadError::malformedPart(QStringLiteral("the export"), name).errorDescription());
    }
}

// Notes ----------------------------------------------------------------------

bool WriteBackSession::noteMappingFits(int number, const NoteKey &key) const
{
    const auto mapped = m_noteMap.constFind(number);
    const auto claimed = m_claimed.constFind(key);
    return (mapped == m_noteMap.cend() || *mapped == key) && (claimed == m_claimed.cend() || *claimed == number);
}

// The two maps are the two directions of one relation and have to be filled together, or
// noteMappingFits would look at only half of it.
void WriteBackSession::recordNote(int number, const NoteKey &key)
{
    m_noteMap.insert(number, key);
    m_claimed.insert(key, number);
}

// Gives each number once, in order of first appearance: blocks with 2, 1 and 2, 3 give 2, 1, 3.
// New notes receive their IDs in this order.
QList<int> WriteBackSession::draftNoteNumbers() const
{
    QList<int> numbers;
    QSet<int> seen;
    for (const NewBlock &block : m_blocks)
        for (const int number : block.noteNumbers)
            if (!seen.contains(number)) {
                seen.insert(number);
                numbers.append(number);
            }
    return numbers;
}

// Gives one more than the largest ID in the part, and at least 1. The separator entries count too:
// IDs -1, 0 and 4 give 5, and -1 and 0 alone give 1. IDs that are not numbers are ignored.
int WriteBackSession::nextNoteID(Kind kind) const
{
    const auto part = m_notesParts.constFind(kind);
    if (part == m_notesParts.cend() || !part->document || !part->document->root())
        return 1;
    const XMLByteDocument &document = *part->document;
    qint64 largest = 0;
    bool any = false;
    for (const qsizetype child : document.childElements(*document.root())) {
        const auto attributes = document.attributes(child);
        std::optional<QString> id;
        if (attributes.contains(QStringLiteral("w:id"))) {
            id = attributes.value(QStringLiteral("w:id"));
        } else {
            // If the attribute isn't written with the usual prefix, an id under another prefix or
            // none is taken.
            for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
                if (it.key() == u"id" || it.key().endsWith(QStringLiteral(":id")))
                    id = it.value();
        }
        bool ok = false;
        const qint64 value = id ? id->toLongLong(&ok) : 0;
        if (ok) {
            largest = any ? std::max(largest, value) : value;
            any = true;
        }
    }
    return int(std::max<qint64>(1, any ? largest + 1 : 1));
}

// IDs are kept apart by kind, because footnote 2 and endnote 2 are different notes. The walk
// doesn't skip tracked deletions, so a note referred to only from deleted text still counts as
// referenced.
QHash<ImportedNote::Kind, QSet<QString>> WriteBackSession::noteReferenceIDs(const XMLByteDocument &document) const
{
    QHash<Kind, QSet<QString>> ids;
    if (!document.root())
        return ids;
    for (const qsizetype element : document.descendants(*document.root())) {
        const QStringView local = XMLByteDocument::localName(document.elements().at(std::size_t(element)).name);
        const bool footnote = local == u"footnoteReference";
        if (!footnote && local != u"endnoteReference")
            continue;
        if (const auto id = document.attributeValue(u"id", element))
            ids[footnote ? Kind::footnote : Kind::endnote].insert(*id);
    }
    return ids;
}

// Ties each defined note number in the draft to an original note or to a new one. The steps go
// from the surest evidence to the weakest, and the later ones take only numbers and notes that are
// still free, so their order decides which match wins.
void WriteBackSession::matchNotes()
{
    // 1. Kept blocks tie the draft's numbers to the notes their references
    // already point to.
    for (WriteOp &op : m_ops) {
        if (op.kind != WriteOp::Kind::keep)
            continue;
        const auto &keys = m_originals.at(op.original).noteKeys;
        const auto &numbers = m_blocks.at(op.added).noteNumbers;
        bool fits = keys.size() == numbers.size();
        for (qsizetype k = 0; fits && k < keys.size(); ++k)
            fits = noteMappingFits(numbers.at(k), keys.at(k));
        // A repeated number must fit the pairs recorded before it too.
        if (fits) {
            // noteMappingFits sees only pairs already recorded, not those of this block. If the
            // draft has 1 and 1 where the original has notes A and B, each pair fits alone, and
            // only this trial map shows the conflict.
            QMap<int, NoteKey> trial;
            for (qsizetype k = 0; fits && k < keys.size(); ++k) {
                if (trial.contains(numbers.at(k)) && trial.value(numbers.at(k)) != keys.at(k))
                    fits = false;
                trial.insert(numbers.at(k), keys.at(k));
            }
        }
        if (fits) {
            for (qsizetype k = 0; k < keys.size(); ++k)
                recordNote(numbers.at(k), keys.at(k));
        } else {
            // The text is unchanged but its references no longer fit the original notes, so the
            // original bytes can't stand and the block is written anew.
            op.kind = WriteOp::Kind::revise;
        }
    }
    // 2. By text.
    const auto normalised = [](const QString &text) {
        static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
        // White space is evened out, so a note whose lines were only wrapped differently still
        // finds its original: "a", a line break and "b" match "a b".
        return text.split(space, Qt::SkipEmptyParts).join(u' ');
    };
    const QList<int> numbers = draftNoteNumbers();
    for (const int number : numbers) {
        // A number without a definition has no text to write, so it gets no note in this step or
        // the later ones.
        if (m_noteMap.contains(number) || !m_noteDefinitions.contains(number))
            continue;
        const QString definition = normalised(m_noteDefinitions.value(number));
        for (const ImportedNote &note : std::as_const(m_imported.notes)) {
            const NoteKey key{note.kind, note.sourceID};
            const auto earlier = m_earlierNoteText.constFind(key);
            // A note already claimed is passed over. Two draft notes with the same text therefore
            // take two originals with that text in turn, not the same one twice.
            if (!m_claimed.contains(key) &&
                (normalised(note.markdown) == definition ||
                 (earlier != m_earlierNoteText.cend() && normalised(*earlier) == definition))) {
                recordNote(number, key);
                break;
            }
        }
    }
    // 3. By position in revised blocks.
    for (const WriteOp &op : std::as_const(m_ops)) {
        if (op.kind != WriteOp::Kind::revise)
            continue;
        const auto &keys = m_originals.at(op.original).noteKeys;
        const auto &blockNumbers = m_blocks.at(op.added).noteNumbers;
        // If the text of a note was rewritten, its place in the block is the clue left: the first
        // reference takes the block's first note, and so on. Such a note is then revised in place
        // and not replaced by a new one. References beyond the original's count go on to step 4.
        for (qsizetype k = 0; k < blockNumbers.size() && k < keys.size(); ++k) {
            const int number = blockNumbers.at(k);
            if (!m_noteMap.contains(number) && m_noteDefinitions.contains(number) && !m_claimed.contains(keys.at(k)))
                recordNote(number, keys.at(k));
        }
    }
    // 4. New notes, always footnotes.
    int next = nextNoteID(Kind::footnote);
    for (const int number : numbers) {
        if (m_noteMap.contains(number) || !m_noteDefinitions.contains(number))
            continue;
        const NoteKey key{Kind::footnote, QString::number(next++)};
        recordNote(number, key);
        m_addedNotes.append({key, m_noteDefinitions.value(number)});
    }
    // 5. Changed texts.
    for (auto it = m_noteMap.cbegin(); it != m_noteMap.cend(); ++it) {
        if (!m_noteDefinitions.contains(it.key()) || !m_originalNoteText.contains(*it))
            continue;
        const QString definition = m_noteDefinitions.value(it.key());
        // The comparison is exact, unlike the one in step 2, so a change in white space alone
        // still rewrites the note. A text equal to the earlier reading is no change, and the
        // original's formatting stays. Notes from step 4 have no original text and were passed
        // over above.
        if (m_originalNoteText.value(*it) != definition &&
            !(m_earlierNoteText.contains(*it) && m_earlierNoteText.value(*it) == definition))
            m_revisedNotes.insert(*it, definition);
    }
}

// Brings one notes part in line with the written document: unreferenced notes go, changed ones are
// rewritten, and new ones are added at the end. Only notes the reader imported are removed or
// rewritten; others in the part keep their bytes.
void WriteBackSession::rewriteNotesPart(Kind kind, const QSet<QString> &referenced,
                                        QMap<QString, QByteArray> &replacements,
                                        QList<std::pair<QString, QByteArray>> &newParts)
{
    QSet<QString> originalIDs;
    for (const ImportedNote &note : std::as_const(m_imported.notes))
        if (note.kind == kind)
            originalIDs.insert(note.sourceID);
    QList<std::pair<NoteKey, QString>> added;
    for (const auto &note : std::as_const(m_addedNotes))
        if (note.first.kind == kind)
            added.append(note);

    const auto part = m_notesParts.constFind(kind);
    // Without a parsed part there is nothing to revise or remove, so a part is made only if there
    // are new notes to hold.
    if (part == m_notesParts.cend() || !part->document || !part->document->root()) {
        if (!added.isEmpty())
            addNotesPart(kind, added, replacements, newParts);
        return;
    }
    const XMLByteDocument &document = *part->document;
    const QString kindName = ImportedNote::kindWord(kind);
    QList<qsizetype> notes;
    for (const qsizetype child : document.childElements(*document.root(), kindName)) {
        const auto type = document.attributeValue(u"type", child);
        // Separators carry a type of their own and must stay, so only ordinary notes are listed.
        // Requiring an ID here is what lets the code below read it without a test.
        if ((!type || *type == u"normal") && document.attributeValue(u"id", child))
            notes.append(child);
    }
    // New notes are modelled on an existing one, preferably the first that was imported, else the
    // first ordinary note. In a part without ordinary notes the model stays empty.
    std::optional<qsizetype> model;
    for (const qsizetype note : notes)
        if (!model && originalIDs.contains(*document.attributeValue(u"id", note)))
            model = note;
    if (!model && !notes.isEmpty())
        model = notes.first();

    XMLByteEditor editor;
    for (const qsizetype note : notes) {
        const QString id = *document.attributeValue(u"id", note);
        if (!originalIDs.contains(id))
            continue;
        const auto &element = document.elements().at(std::size_t(note));
        const NoteKey key{kind, id};
        // This test comes before the one for changed text: a note that was edited but is no longer
        // referred to is removed, not rewritten.
        if (!referenced.contains(id)) {
            editor.replace({element.start, element.end}, {});
            ++m_summary.notesRemoved;
        } else if (m_revisedNotes.contains(key)) {
            // The start tag is reused byte for byte, so the note keeps its ID and its other
            // attributes while the content is replaced.
            const QString tag =
                QString::fromUtf8(document.bytes().mid(element.start, element.startTagEnd - element.start));
            editor.replace({element.start, element.end},
                           noteElement(&document, note, tag, element.name, m_revisedNotes.value(key), kind).toUtf8());
            ++m_summary.notesRevised;
        } else {
            ++m_summary.notesKept;
        }
    }
    // New notes go just before the root's end tag, one after another at the same offset, in the
    // order of their IDs.
    const qsizetype rootEnd = document.elements().at(std::size_t(*document.root())).contentEnd;
    for (const auto &[key, text] : std::as_const(added)) {
        const QString tag = u'<' + m_w + kindName + u' ' + m_w + QStringLiteral("id=\"") +
            XMLByteDocument::escapeText(key.id) + QStringLiteral("\">");
        editor.insert(rootEnd, noteElement(&document, model, tag, m_w + kindName, text, kind).toUtf8());
        ++m_summary.notesAdded;
    }
    // With no edits the part is not listed as replaced, and render copies the original entry.
    if (!editor.isEmpty())
        replacements.insert(part->name, editor.apply(document.bytes()));
}

} // namespace scrivet
