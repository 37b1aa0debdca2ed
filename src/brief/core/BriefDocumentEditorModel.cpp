/*
 * Holds an editable draft of one brief document beside the stored document and moves values
 * between the two. Setters change only the draft and emit changed(); save() and flushPending()
 * copy the draft into the document, and revert() copies the document back over it. Page count,
 * token estimate, page suggestion and formatted blocks are all worked out from the draft text, so
 * they follow unsaved edits. The suggestion and the blocks are cached against revision numbers and
 * rebuilt on the next read after a revision moves.
 */
#include "brief/core/BriefDocumentEditorModel.h"

#include "brief/core/BriefWording.h"
#include "brief/engine/PageSuggestion.h"
#include "core/Text.h"
#include "model/brief/BriefDocument.h"
#include "model/brief/PageSelection.h"

#include <QLocale>

namespace scrivet {

namespace {

// Strips only spaces and tabs, so a line break at either end stays. "\t 3-5 " gives "3-5"; for an
// all-blank text begin reaches end, the second loop never runs and the result is empty.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// Members initialize in declaration order, so m_document must be declared before m_selection,
// which reads it through storedSelection(), and m_text before m_pages. A document whose text is
// blank opens in editing mode.
BriefDocumentEditorModel::BriefDocumentEditorModel(BriefDocument &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_id(document.id())
    , m_title(document.title())
    , m_role(document.role())
    , m_text(document.text())
    , m_selection(storedSelection())
    , m_editingText(document.text().trimmed().isEmpty())
    , m_pages(m_text)
{
}

// No stored selection becomes an empty string, so an untouched draft compares equal to it in
// hasChanges().
QString BriefDocumentEditorModel::storedSelection() const
{
    return m_document.selectedPages().value_or(QString());
}

void BriefDocumentEditorModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void BriefDocumentEditorModel::setRole(BriefRole role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit changed();
}

void BriefDocumentEditorModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    replaceText(text);
    emit changed();
}

void BriefDocumentEditorModel::replaceText(const QString &text)
{
    // Must run before the assignment below, because it needs the old text as well as the new one.
    m_pages.replace(m_text, text);
    m_text = text;
    // Marks the cached blocks and outline as stale; blocks() rebuilds them when next asked.
    ++m_textRevision;
}

void BriefDocumentEditorModel::setSelection(const QString &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit changed();
}

void BriefDocumentEditorModel::setEditingText(bool editing)
{
    if (m_editingText == editing)
        return;
    m_editingText = editing;
    emit changed();
}

bool BriefDocumentEditorModel::hasChanges() const
{
    return m_title != m_document.title() || m_role != m_document.role() || m_text != m_document.text() ||
        m_selection != storedSelection();
}

bool BriefDocumentEditorModel::selectionIsValid() const
{
    // A blank selection is valid and means the whole document.
    if (trimmedSpacesAndTabs(m_selection).isEmpty())
        return true;
    return pages::parsePageSelection(m_selection, pageCount()).has_value();
}

qint64 BriefDocumentEditorModel::pageCount() const
{
    return m_pages.pageCount();
}

const std::optional<QString> &BriefDocumentEditorModel::suggestedSelection() const
{
    // The suggestion and the glossary pages come from one computation and share this revision
    // check, so both are refreshed together.
    if (m_suggestionRevision != m_pages.leadsRevision()) {
        m_suggestionRevision = m_pages.leadsRevision();
        pages::PageSuggestion suggestion = pages::pageSuggestion(m_pages.leads());
        m_suggestion = std::move(suggestion.selection);
        m_glossaryPages = std::move(suggestion.glossaryPages);
    }
    return m_suggestion;
}

const std::vector<qint64> &BriefDocumentEditorModel::glossaryPages() const
{
    // Called for its side effect: it refreshes m_glossaryPages if the page leads have changed.
    suggestedSelection();
    return m_glossaryPages;
}

qint64 BriefDocumentEditorModel::estimatedTokens() const
{
    // Stays empty for a blank selection and for one that doesn't parse; both then count the words
    // of every page.
    std::optional<std::vector<qint64>> chosen;
    if (!trimmedSpacesAndTabs(m_selection).isEmpty())
        chosen = pages::parsePageSelection(m_selection, pageCount());
    return briefWording::tokensForWords(chosen ? m_pages.wordCount(*chosen) : m_pages.wordCount());
}

const std::vector<BriefTextLayout::Block> &BriefDocumentEditorModel::blocks() const
{
    if (m_layoutRevision != m_textRevision) {
        m_layoutRevision = m_textRevision;
        m_blocks = BriefTextLayout::blocks(m_text);
        // Built from the new m_blocks, so it has to follow their assignment.
        m_outline = BriefTextLayout::outline(m_blocks);
    }
    return m_blocks;
}

const std::vector<BriefTextLayout::OutlineEntry> &BriefDocumentEditorModel::outline() const
{
    blocks();
    return m_outline;
}

std::optional<QString> BriefDocumentEditorModel::sourceLine() const
{
    const std::optional<QString> source = m_document.sourceFilename();
    if (!source)
        return std::nullopt;
    return QStringLiteral("From ") + *source;
}

QString BriefDocumentEditorModel::pagesPlaceholder() const
{
    // Unlike the token figures, the count has no locale grouping: 1200 pages read "All 1200".
    return QStringLiteral("All ") + QString::number(pageCount());
}

QString BriefDocumentEditorModel::tokensText() const
{
    return QStringLiteral("\u2248") + QLocale().toString(estimatedTokens()) + QStringLiteral(" tokens");
}

QString BriefDocumentEditorModel::invalidPagesText() const
{
    return QStringLiteral("Write pages like 13-66,73-79. This document has pages 1\u2013") +
        QString::number(pageCount()) + QLatin1Char('.');
}

QString BriefDocumentEditorModel::suggestionText() const
{
    // Meant for when suggestedSelection() has a value; without one the page part is empty.
    return QStringLiteral("Suggested: ") + suggestedSelection().value_or(QString()) +
        QStringLiteral(", leaving out front matter, contents, notes, and bibliography.");
}

QString BriefDocumentEditorModel::glossaryText() const
{
    return QStringLiteral("Glossary on pp. ") + pages::formatPageSelection(glossaryPages()) +
        QStringLiteral(". Its terms go to the advisor in place of the whole document.");
}

QString BriefDocumentEditorModel::tokenWarningText() const
{
    return QStringLiteral("Every reading includes this, about ") + QLocale().toString(estimatedTokens()) +
        QStringLiteral(" tokens. Choose fewer pages to make readings faster and cheaper.");
}

QString BriefDocumentEditorModel::documentNote() const
{
    return m_editingText ? QStringLiteral("Plain text, as Claude reads it.")
                         : QStringLiteral("Formatted for reading. Claude reads the plain text.");
}

QString BriefDocumentEditorModel::removalTitle() const
{
    // Names the document by its stored title, not by an unsaved draft title.
    return briefWording::removalTitle(m_document.title());
}

QString BriefDocumentEditorModel::removalMessage()
{
    return QStringLiteral("Readings will no longer see it. The original file isn't touched.");
}

QString BriefDocumentEditorModel::noTextYet()
{
    return QStringLiteral("No text yet. Choose Edit text to paste or type it.");
}

void BriefDocumentEditorModel::revert()
{
    m_title = m_document.title();
    m_role = m_document.role();
    // Equal text is left alone, which keeps the page data and the cached blocks valid.
    if (m_text != m_document.text())
        replaceText(m_document.text());
    m_selection = storedSelection();
    emit changed();
}

bool BriefDocumentEditorModel::writeFields(bool includeSelection)
{
    // Compared before the writes below, which would make the draft and the document equal. The
    // title is left out, so an edit to the title alone is stored but returns false.
    const bool changed = m_text != m_document.text() || m_role != m_document.role() ||
        (includeSelection && m_selection != storedSelection());
    m_document.title.set(text::trimmed(m_title));
    m_document.setRole(m_role);
    m_document.text.set(m_text);
    if (includeSelection) {
        const QString trimmed = trimmedSpacesAndTabs(m_selection);
        // A blank selection is stored as no value, the form storedSelection() turns back into an
        // empty string.
        m_document.selectedPages.set(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    }
    return changed;
}

bool BriefDocumentEditorModel::save()
{
    const bool changed = writeFields(true);
    // The local bool hides the signal of the same name, hence this->.
    emit this->changed();
    return changed;
}

// Returns nothing when no edit is pending, otherwise what writeFields() reports. An invalid
// selection, such as one half typed, stays in the draft while the other fields are stored. Unlike
// save(), it doesn't emit changed().
std::optional<bool> BriefDocumentEditorModel::flushPending()
{
    if (!hasChanges())
        return std::nullopt;
    return writeFields(selectionIsValid());
}

} // namespace scrivet
