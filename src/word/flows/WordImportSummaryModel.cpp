/*
 * Computes the sheet's texts and counts once, at construction, leaving the academic toggle as the
 * one thing that can change. The toggle and the update flag together decide what answer() returns,
 * so a button that doesn't fit the current state gives the same result as Cancel.
 */
#include "word/flows/WordImportSummaryModel.h"

#include "word/flows/WordImportSummaryText.h"

namespace scrivet {

// m_asAcademicPaper reads m_isUpdate while initializing, so m_isUpdate must stay declared before
// it in the class.
WordImportSummaryModel::WordImportSummaryModel(const PendingWordImport &pending, std::optional<qint64> wordLimit,
                                               QObject *parent)
    : QObject(parent)
    , m_isUpdate(pending.mode.isUpdate())
    , m_asAcademicPaper(!m_isUpdate && WordImportSummaryText::startsAsAcademicPaper(pending.document.summary))
    , m_fileName(pending.filename)
    , m_changeLine(WordImportSummaryText::changeLine(pending))
    , m_replaceNote(WordImportSummaryText::replaceNote(pending))
    , m_overLimitLine(WordImportSummaryText::overLimitLine(pending.document.summary.academicWordCount, wordLimit))
    , m_setAsideItems(WordImportSummaryText::setAsideItems(pending.document))
    , m_mode(pending.mode)
{
    const ImportSummary &summary = pending.document.summary;
    m_countRows = {
        {QStringLiteral("Paragraphs"), QString::number(summary.paragraphCount)},
        {QStringLiteral("Headings"), QString::number(summary.headings.size())},
        {QStringLiteral("Notes"), QString::number(summary.noteCount)},
        {QStringLiteral("Tables"), QString::number(summary.tableCount)},
        {QStringLiteral("Words"), WordImportSummaryText::wordsValue(summary.academicWordCount, wordLimit)},
    };
}

QString WordImportSummaryModel::eyebrow() const
{
    return WordImportSummaryText::eyebrow(m_mode);
}

void WordImportSummaryModel::setAsAcademicPaper(bool on)
{
    // Ignoring an unchanged value also stops a toggle wired to the signal from calling back
    // without end.
    if (m_isUpdate || m_asAcademicPaper == on)
        return;
    m_asAcademicPaper = on;
    emit asAcademicPaperChanged(on);
}

WordImportSummaryModel::Answer WordImportSummaryModel::answer(Action action) const
{
    switch (action) {
    case Action::cancel: return {};
    case Action::replace: return {m_isUpdate, false, false};
    case Action::open: return {!m_isUpdate, !m_isUpdate && m_asAcademicPaper, false};
    // For a new piece with the toggle on, all three flags are true; with it off, or in update
    // mode, all are false and nothing is accepted.
    case Action::openWithBrief: return {showsOpenWithBrief(), showsOpenWithBrief(), showsOpenWithBrief()};
    }
    return {};
}

} // namespace scrivet
