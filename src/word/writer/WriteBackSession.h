#pragma once

#include "word/markdown/DocxMarkdown.h"
#include "word/reader/DocxStyleSheet.h"
#include "word/reader/ImportedDocument.h"
#include "word/writer/DocxWriter.h"
#include "word/xml/XMLByteDocument.h"
#include "word/xml/XMLByteEditor.h"
#include "word/zip/ZipArchive.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <optional>

namespace scrivet {

// Kind of a body block for the alignment: headings pair with headings,
// paragraphs with paragraphs, tables with tables.
struct BlockCategory {
    enum class Case { heading, paragraph, table };
    Case kind = Case::paragraph;
    int level = 0;

    static BlockCategory heading(int level) { return {Case::heading, level}; }
    static BlockCategory paragraph() { return {}; }
    static BlockCategory table() { return {Case::table, 0}; }
    bool compatible(const BlockCategory &other) const { return kind == other.kind; }
    bool operator==(const BlockCategory &) const = default;
};

// One note of the original package.
struct NoteKey {
    ImportedNote::Kind kind = ImportedNote::Kind::footnote;
    QString id;
    bool operator==(const NoteKey &) const = default;
};

inline size_t qHash(const NoteKey &key, size_t seed = 0)
{
    return qHashMulti(seed, ImportedNote::kindWord(key.kind), key.id);
}

struct OriginalBlock {
    ImportedBlock block;
    qsizetype node = 0;
    BlockCategory category;
    QList<NoteKey> noteKeys;
    std::optional<QList<QStringList>> cells;
    // The block as imports before literal escapes wrote it, when that
    // differs, and whether the draft holds that reading.
    std::optional<QString> earlierMarkdown;
    std::optional<QList<QStringList>> earlierCells;
    bool readAsEarlier = false;
};

struct NewBlock {
    QString markdown;
    BlockCategory category;
    QString content;
    bool quote = false;
    std::optional<QList<QStringList>> cells;
    QList<int> noteNumbers;
};

struct WriteOp {
    enum class Kind { keep, revise, remove, add };
    Kind kind = Kind::keep;
    int original = -1;
    int added = -1;

    static WriteOp keep(int o, int n) { return {Kind::keep, o, n}; }
    static WriteOp revise(int o, int n) { return {Kind::revise, o, n}; }
    static WriteOp remove(int o) { return {Kind::remove, o, -1}; }
    static WriteOp add(int n) { return {Kind::add, -1, n}; }
    bool operator==(const WriteOp &) const = default;
};

// The base run format of an original paragraph.
struct RunFormat {
    QList<std::pair<QString, QString>> properties; // (local name, source text)
    bool styleBold = false;
    bool styleItalic = false;
    bool bold = false;
    bool italic = false;
};

// One write of a draft back into a copy of the writer's original package.
// Created, rendered once and dropped; confined to its caller's thread.
class WriteBackSession {
public:
    // Throws DocxWriter::WriteError.
    WriteBackSession(const QByteArray &original, ImportedDocument imported, const QString &markdown);

    // Throws DocxWriter::WriteError or XMLByteDocument::ParseError.
    DocxWriter::Output render();

    // Queries shared by the rewriting routines (exposed for the tests).
    qsizetype bodyEndOffset() const;
    bool categoriesCompatible(int original, int added) const;
    static std::optional<QString> rawAttributeValue(const QString &name, const QString &tagText);
    const QString &prefix() const { return m_w; }
    const DocxWriteSummary &summary() const { return m_summary; }
    const QList<WriteOp> &ops() const { return m_ops; }

    // Parts the writer may rewrite: where the notes of a kind live, found
    // through the document's relationships.
    struct NotesPart {
        QString name;
        std::optional<XMLByteDocument> document;
    };

private:
    using Kind = ImportedNote::Kind;

    // Blocks and alignment.
    QList<qsizetype> bodyBlockElements() const;
    void collectOriginals(const QList<qsizetype> &elements);
    void collectNewBlocks();
    void collectEarlierForms();
    void alignBlocks();
    void pairChangeRuns();
    void spliceBody();

    // Paragraphs.
    QString source(qsizetype element) const;
    QString source(const XMLByteDocument &document, qsizetype element) const;
    QString startTag(qsizetype element) const;
    QString paragraphProperties(qsizetype node, bool pageBreak, bool keepSectionBreak,
                                const std::optional<QString> &styleID) const;
    std::optional<QString> headingStyleID(int level) const;
    QString quoteIndented(const QString &properties) const;
    static QString warningExcerpt(const QString &text);
    void collectFigures(qsizetype element, std::optional<qsizetype> run, QStringList &figures) const;
    std::pair<QStringList, QStringList> rangeMarkers(qsizetype node) const;
    void warnFlattened(qsizetype node, const NewBlock &block);
    std::optional<OriginalBlock> nearestOriginal(const QList<OriginalBlock> &candidates, qsizetype offset) const;
    QString revisedParagraph(const OriginalBlock &original, const NewBlock &block);
    QString newParagraph(const NewBlock &block, qsizetype offset, bool pageBreak);
    QString removedParagraph(qsizetype node);

    // Runs and notes.
    RunFormat baseRunFormat(const XMLByteDocument &document, qsizetype paragraph) const;
    RunFormat styleFormat(const std::optional<QString> &styleID, bool boldFallback) const;
    std::optional<QString> styleIDNamed(const QString &name) const;
    QString runProperties(const RunFormat &format, bool bold, bool italic) const;
    QString textRun(const QString &text, const QString &runProperties) const;
    QString defaultReferenceRunProperties(Kind kind) const;
    // Adds the run properties of the first footnote and endnote reference
    // runs below `under` for each kind `found` does not hold yet.
    void collectReferenceRunProperties(qsizetype under, QHash<Kind, QString> &found) const;
    QHash<Kind, QString> paragraphReferenceRunProperties(qsizetype paragraph) const;
    QHash<Kind, QString> referencePropertiesFor(qsizetype template_) const;
    QString renderRuns(const QList<DocxMarkdown::Piece> &pieces, const RunFormat &format, bool heading,
                       const QHash<Kind, QString> &referenceProperties, QStringList &figures);
    QString noteElement(const XMLByteDocument *part, std::optional<qsizetype> model, const QString &openingTag,
                        const QString &closingName, const QString &text, Kind kind);
    void addNotesPart(Kind kind, const QList<std::pair<NoteKey, QString>> &notes,
                      QMap<QString, QByteArray> &replacements, QList<std::pair<QString, QByteArray>> &newParts);

    // Notes.
    void matchNotes();
    bool noteMappingFits(int number, const NoteKey &key) const;
    void recordNote(int number, const NoteKey &key);
    QList<int> draftNoteNumbers() const;
    int nextNoteID(Kind kind) const;
    QHash<Kind, QSet<QString>> noteReferenceIDs(const XMLByteDocument &document) const;
    void rewriteNotesPart(Kind kind, const QSet<QString> &referenced, QMap<QString, QByteArray> &replacements,
                          QList<std::pair<QString, QByteArray>> &newParts);

    // Tables.
    void updateTable(const OriginalBlock &original, const NewBlock &block);
    QString rebuiltCell(qsizetype cell, const QString &text);
    QString newTable(const NewBlock &block);

    // Package.
    std::optional<QByteArray> partBytes(const QString &name, QMap<QString, QByteArray> &replacements) const;
    void ensureContentType(const QString &part, const QString &contentType, QMap<QString, QByteArray> &replacements);
    void checkWritten(QMap<QString, QByteArray> replacements,
                      const QList<std::pair<QString, QByteArray>> &newParts) const;

    QByteArray m_original;
    ZipArchive m_archive;
    ImportedDocument m_imported;
    QString m_body;
    XMLByteDocument m_document;
    DocxStyleSheet m_styles;
    QSet<QString> m_styleIDs;
    QString m_w;
    DocxWriteSummary m_summary;
    XMLByteEditor m_editor;
    QList<OriginalBlock> m_originals;
    QList<NewBlock> m_blocks;
    QList<WriteOp> m_ops;
    QMap<int, QString> m_noteDefinitions;
    QHash<NoteKey, QString> m_originalNoteText;
    // The notes as imports before literal escapes wrote them, where that
    // differs and the draft was stored so.
    QHash<NoteKey, QString> m_earlierNoteText;
    QMap<int, NoteKey> m_noteMap;
    QHash<NoteKey, int> m_claimed;
    QHash<NoteKey, QString> m_revisedNotes;
    QList<std::pair<NoteKey, QString>> m_addedNotes;
    QHash<Kind, NotesPart> m_notesParts;
    QSet<int> m_warnedMissingNotes;
    QHash<Kind, QString> m_referenceRunProperties;
    std::optional<qsizetype> m_pageBreakMovedFrom;
};

} // namespace scrivet
