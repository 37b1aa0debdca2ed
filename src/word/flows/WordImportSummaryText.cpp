/*
 * Turns a pending import and its summary counts into the sheet's sentences, without keeping state.
 * Lines that don't apply come back as nullopt, and the set-aside list gains an entry just for what
 * the summary reports. Numbers in the "Words" value follow the default locale through grouped,
 * while counted and the over-limit line print plain digits.
 */
#include "word/flows/WordImportSummaryText.h"

#include "core/Text.h"

#include <QLocale>

namespace scrivet::WordImportSummaryText {

namespace {

// An empty paragraph counts as blank, because all_of is true over no characters. Other white
// space, such as a no-break space, does not.
bool isBlankOfSpacesAndTabs(const QString &paragraph)
{
    return std::all_of(paragraph.cbegin(), paragraph.cend(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QString frontMatterItem(const ImportedDocument &document)
{
    QString item = QStringLiteral("Front matter set aside: ") +
        counted(document.summary.frontMatterParagraphCount, QStringLiteral("paragraph"));
    // Looks for the first paragraph with something to quote. If all are blank, the quotation is
    // left out and the sentence keeps just its count, which comes from the summary and not from
    // this list.
    const auto first = std::find_if(document.frontMatter.cbegin(), document.frontMatter.cend(),
                                    [](const QString &p) { return !isBlankOfSpacesAndTabs(p); });
    if (first != document.frontMatter.cend())
        item += QStringLiteral(" (starting \u201C") + text::graphemePrefix(*first, 60) + QStringLiteral("\u201D)");
    return item + QStringLiteral(". Critique won't read it; it's kept with the piece.");
}

} // namespace

QString eyebrow(const PendingWordImport::Mode &mode)
{
    return mode.isUpdate() ? QStringLiteral("UPDATE FROM WORD") : QStringLiteral("OPEN A WORD FILE");
}

bool startsAsAcademicPaper(const ImportSummary &summary)
{
    // One note is enough by itself. Without notes, two headings give false and three give true.
    return summary.noteCount > 0 || summary.headings.size() > 2;
}

std::optional<QString> changeLine(const PendingWordImport &pending)
{
    if (!pending.mode.isUpdate() || !pending.changeSummary)
        return std::nullopt;
    return QStringLiteral("What changes: ") + *pending.changeSummary;
}

std::optional<QString> replaceNote(const PendingWordImport &pending)
{
    // get_if both tests for update mode and reaches the version number. A current version of 3
    // reads "v3"; without a number the sentence says "a version".
    const auto *update = std::get_if<PendingWordImport::Mode::Update>(&pending.mode.value);
    if (!update)
        return std::nullopt;
    const QString version = update->currentVersion ? QStringLiteral("v") + QString::number(*update->currentVersion)
                                                   : QStringLiteral("a version");
    return QStringLiteral("This replaces the text in Scrivet with the file's text, as a new version. The current "
                          "text stays in Versions as ") +
        version + QLatin1Char('.');
}

QString grouped(qsizetype number)
{
    // The cast selects one toString overload, whatever integer type qsizetype is on the platform.
    // In US English, 12345 becomes "12,345".
    return QLocale().toString(static_cast<qlonglong>(number));
}

QString wordsValue(qsizetype words, std::optional<qint64> wordLimit)
{
    QString value = grouped(words);
    if (wordLimit)
        value += QStringLiteral(" / ") + grouped(*wordLimit);
    return value;
}

std::optional<QString> overLimitLine(qsizetype words, std::optional<qint64> wordLimit)
{
    // Reaching the limit exactly is not over it: 1500 words against 1500 gives nothing, while 1512
    // gives "12 words over the limit."
    if (!wordLimit || *wordLimit >= words)
        return std::nullopt;
    return QString::number(words - *wordLimit) + QStringLiteral(" words over the limit.");
}

// Zero takes the plural, as in "0 notes". The plural is a bare "s", so pass nouns that form it
// that way.
QString counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QStringList setAsideItems(const ImportedDocument &document)
{
    const ImportSummary &summary = document.summary;
    QStringList items;
    // The checks are independent, so one file can produce several items, and their order here is
    // the order shown.
    if (summary.frontMatterParagraphCount >= 1)
        items << frontMatterItem(document);
    if (summary.hasTrackedChanges)
        items << QStringLiteral(
            "The file had tracked changes. Scrivet took the text as if every change were accepted.");
    if (summary.omittedFigureCount > 0)
        items << counted(summary.omittedFigureCount, QStringLiteral("figure")) +
                QStringLiteral(" left out, marked [figure omitted] in the text.");
    if (summary.omittedEquationCount > 0)
        items << counted(summary.omittedEquationCount, QStringLiteral("equation")) +
                QStringLiteral(" left out, marked [equation omitted] in the text.");
    if (summary.unreferencedNoteCount > 0)
        items << counted(summary.unreferencedNoteCount, QStringLiteral("note")) +
                QStringLiteral(" never cited in the body, not imported.");
    if (summary.joinedMultiParagraphNoteCount > 0)
        items << counted(summary.joinedMultiParagraphNoteCount, QStringLiteral("note")) +
                QStringLiteral(" with several paragraphs joined into one.");
    return items;
}

} // namespace scrivet::WordImportSummaryText
