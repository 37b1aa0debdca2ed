/*
 * Composes the names and Markdown texts of a piece's backup from a WritingBackupPiece.
 * pieceDocument asks pieceBody for the writing, which comes from paragraphs, else drafts, else the
 * seed text, and puts a title and a line of dates above it. versionFiles does the same for saved
 * drafts, grouped by prompt, and returns a map from file name to text. fileStem turns a title into
 * a name, and the short id put after it lets a file be matched again once the title has changed.
 * Prompts are sorted by orderIndex first, because their position becomes the number in a version's
 * file name.
 */
#include "app/WritingBackupFormat.h"

#include "core/Text.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <algorithm>

namespace scrivet::WritingBackupFormat {

namespace {

const QString emDashSeparator = QStringLiteral(" \u2014 ");
// Closes the italics that callers open with an asterisk and adds the blank line, so the text
// before it must hold that asterisk and the body can follow directly.
const QString keptByScrivet = QStringLiteral(" \u00b7 a copy kept by Scrivet*\n\n");
const QString untitled = QStringLiteral("Untitled");

// Covers line feed, vertical tab, form feed and carriage return (0x0a to 0x0d), next line, and the
// Unicode line and paragraph separators. A carriage return with a line feed counts as two breaks,
// so callers have to expect an empty line between them.
bool isLineBreak(char32_t c)
{
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isIllegalInName(char32_t c)
{
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|': return true;
    default: break;
    }
    const QChar::Category category = QChar::category(c);
    // The line break test is needed for U+2028 and U+2029, whose categories are separators and not
    // control characters. Format characters include the zero-width joiner, so an emoji joined from
    // several parts comes out as those parts with spaces between.
    return isLineBreak(c) || category == QChar::Other_Control || category == QChar::Other_Format;
}

// Step 1 and 2: illegal characters become spaces, then white-space runs one
// space, with none at either end.
QString spacedOut(QStringView title)
{
    QString replaced;
    replaced.reserve(title.size());
    // Going by whole code points keeps a surrogate pair together, so a character outside the basic
    // plane is tested and copied as one.
    for (const char32_t c : title.toUcs4()) {
        if (isIllegalInName(c))
            replaced.append(u' ');
        else
            replaced.append(QStringView(QChar::fromUcs4(c)));
    }
    // The title "Tea: a/b" is "Tea  a b" by now; it gives the words Tea, a and b and joins to "Tea
    // a b". Empty words are not stored, so no space is left at the ends.
    QStringList words;
    QString word;
    for (const char32_t c : replaced.toUcs4()) {
        if (QChar::isSpace(c)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(QStringView(QChar::fromUcs4(c)));
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

// The longest prefix of whole characters whose UTF-8 form fits in `bytes`.
QString bytePrefix(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype used = 0;
    qsizetype start = 0;
    // Adds up bytes one grapheme at a time and moves `end` only once a grapheme has fitted. With
    // 200 bytes and characters of 3 bytes each, 66 take 198 and the 67th brings the sum to 201, so
    // the cut falls after the 66th.
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        used += QStringView(text).sliced(start, next - start).toUtf8().size();
        if (used > bytes)
            break;
        end = next;
        start = next;
    }
    return text.first(end);
}

bool isSpaceOrTab(QChar c)
{
    // The category takes in every Unicode space separator, so a no-break space is trimmed too.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// Tells a usable title from one of punctuation or symbols alone, such as "!!!", for which fileStem
// falls back to the untitled stem.
bool hasLetterMarkOrDigit(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            return true;
    }
    return false;
}

QStringList nonEmptyLines(QStringView text)
{
    QStringList lines;
    QString line;
    for (const char32_t c : text.toUcs4()) {
        if (isLineBreak(c)) {
            if (!line.isEmpty())
                lines.append(std::exchange(line, QString()));
        } else {
            line.append(QStringView(QChar::fromUcs4(c)));
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Takes the list by value, so the piece itself stays unsorted. The stable sort leaves records with
// the same orderIndex in their stored order, which keeps the text the same from run to run.
template <typename T>
QList<T> byOrderIndex(QList<T> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const T &a, const T &b) { return a.orderIndex < b.orderIndex; });
    return records;
}

QString joinedParagraphs(const QList<WritingBackupPiece::Paragraph> &paragraphs)
{
    QStringList contents;
    contents.reserve(paragraphs.size());
    for (const auto &paragraph : paragraphs)
        contents.append(paragraph.content);
    return contents.join(QStringLiteral("\n\n"));
}

// Both lists must come sorted, as pieceBody passes them. With fewer than two prompts a heading
// would tell nothing, so the paragraphs are simply joined; otherwise those without a prompt come
// first with no heading, then one section for each prompt that has paragraphs.
QString bodyFromParagraphs(const QList<WritingBackupPiece::Prompt> &prompts,
                           const QList<WritingBackupPiece::Paragraph> &paragraphs)
{
    if (prompts.size() < 2)
        return joinedParagraphs(paragraphs);
    QStringList sections;
    QList<WritingBackupPiece::Paragraph> withoutPrompt;
    for (const auto &paragraph : paragraphs) {
        if (!paragraph.promptID)
            withoutPrompt.append(paragraph);
    }
    if (!withoutPrompt.isEmpty())
        sections.append(joinedParagraphs(withoutPrompt));
    for (const auto &prompt : prompts) {
        QList<WritingBackupPiece::Paragraph> ofPrompt;
        for (const auto &paragraph : paragraphs) {
            if (paragraph.promptID == prompt.id)
                ofPrompt.append(paragraph);
        }
        if (!ofPrompt.isEmpty())
            sections.append(QStringLiteral("## ") + promptHeading(prompt.text) + QStringLiteral("\n\n") +
                            joinedParagraphs(ofPrompt));
    }
    return sections.join(QStringLiteral("\n\n"));
}

// The live draft of the group with the highest version; the first stored on a tie.
const WritingBackupPiece::Draft *latestDraft(const QList<WritingBackupPiece::Draft> &drafts,
                                             const std::optional<QUuid> &promptID, bool anyPrompt)
{
    // The result points into the caller's list, so it may be used only while that list lives
    // unchanged.
    const WritingBackupPiece::Draft *latest = nullptr;
    for (const auto &draft : drafts) {
        // anyPrompt is a flag of its own because an empty promptID already has a meaning: it
        // matches the drafts that have no prompt.
        if ((anyPrompt || draft.promptID == promptID) && (!latest || draft.version > latest->version))
            latest = &draft;
    }
    return latest;
}

// With fewer than two prompts the highest version of all drafts is taken, whichever prompt it
// names. With more, each prompt gives its own latest draft, in prompt order and without headings.
// The seed text steps in only when no draft was found; a draft with an empty body counts as found.
QString bodyFromDrafts(const WritingBackupPiece &piece, const QList<WritingBackupPiece::Prompt> &prompts)
{
    QStringList bodies;
    if (prompts.size() < 2) {
        if (const auto *draft = latestDraft(piece.liveDrafts, std::nullopt, true))
            bodies.append(draft->body);
    } else {
        for (const auto &prompt : prompts) {
            if (const auto *draft = latestDraft(piece.liveDrafts, prompt.id, false))
                bodies.append(draft->body);
        }
    }
    return bodies.isEmpty() ? piece.seedText : bodies.join(QStringLiteral("\n\n"));
}

} // namespace

QString fileStem(QStringView title)
{
    QString stem = spacedOut(title);
    // The title " ..notes" is "..notes" after the spacing step, so two dots are counted and
    // "notes" is left.
    qsizetype dots = 0;
    while (dots < stem.size() && stem.at(dots) == u'.')
        ++dots;
    stem.remove(0, dots);
    // The byte limit is the tighter one for long titles in scripts with three bytes a character,
    // where 80 characters would take 240 bytes.
    stem = bytePrefix(text::graphemePrefix(stem, 80), maxStemBytes);
    // Needed again here: a cut can end on a space, and ". Tea" has lost its dot and now starts
    // with one.
    stem = trimmedSpacesAndTabs(stem);
    return stem.isEmpty() || !hasLetterMarkOrDigit(stem) ? untitled : stem;
}

// These are the hexadecimal digits before the id's first hyphen.
QString shortID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).left(8).toLower();
}

QString baseName(const WritingBackupPiece &piece)
{
    return fileStem(piece.title) + versionsFolderSuffix(piece.id);
}

QString pieceFileSuffix(const QUuid &id)
{
    return versionsFolderSuffix(id) + QStringLiteral(".md");
}

// Both the names that are written and the endings searched for are built from this one, so they
// stay in step. With another format, files already in the folder would no longer be recognised.
QString versionsFolderSuffix(const QUuid &id)
{
    return emDashSeparator + shortID(id);
}

QString pieceTitle(const WritingBackupPiece &piece)
{
    const QString title = text::trimmed(piece.title);
    return title.isEmpty() ? untitled : title;
}

QString promptHeading(QStringView promptText)
{
    const QStringList lines = nonEmptyLines(promptText);
    // Text that is empty or made up only of line breaks has no line to offer and is returned as it
    // is.
    const QString heading = lines.isEmpty() ? promptText.toString() : lines.first();
    // A heading of 80 characters stays whole; one of 81 becomes its first 79 and the ellipsis, 80
    // in all.
    if (text::graphemeCount(heading) > 80)
        return text::graphemePrefix(heading, 79) + QStringLiteral("\u2026");
    return heading;
}

std::optional<QString> nonBlank(const QString &text)
{
    if (text::isBlank(text))
        return std::nullopt;
    return text;
}

std::optional<QString> pieceBody(const WritingBackupPiece &piece)
{
    const QList<WritingBackupPiece::Prompt> prompts = byOrderIndex(piece.prompts);
    const QList<WritingBackupPiece::Paragraph> paragraphs = byOrderIndex(piece.paragraphs);
    // The choice rests on whether paragraph records exist, not on what they contain.
    const QString text =
        paragraphs.isEmpty() ? bodyFromDrafts(piece, prompts) : bodyFromParagraphs(prompts, paragraphs);
    return nonBlank(text);
}

QDateTime lastSavedDate(const WritingBackupPiece &piece)
{
    QDateTime latest = piece.updatedAt;
    for (const auto &paragraph : piece.paragraphs)
        latest = std::max(latest, paragraph.updatedAt);
    return latest;
}

std::optional<QString> pieceDocument(const WritingBackupPiece &piece)
{
    const std::optional<QString> body = pieceBody(piece);
    if (!body)
        return std::nullopt;
    QString facts = QStringLiteral("*") + displayName(piece.writingType);
    if (piece.finalDate)
        facts += QStringLiteral(" \u00b7 final ") + formatDate(*piece.finalDate);
    facts += QStringLiteral(" \u00b7 last saved ") + formatDate(lastSavedDate(piece)) + keptByScrivet;
    return QStringLiteral("# ") + pieceTitle(piece) + QStringLiteral("\n\n") + facts + *body + u'\n';
}

// A vector searched from the start keeps the groups in order of first appearance, which a sorted
// map would lose. Drafts without a prompt share the group whose key is empty.
std::vector<std::pair<std::optional<QUuid>, QList<WritingBackupPiece::Draft>>>
draftsByPrompt(const QList<WritingBackupPiece::Draft> &drafts)
{
    std::vector<std::pair<std::optional<QUuid>, QList<WritingBackupPiece::Draft>>> groups;
    for (const auto &draft : drafts) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto &candidate) { return candidate.first == draft.promptID; });
        if (group == groups.end())
            groups.push_back({draft.promptID, {draft}});
        else
            group->second.append(draft);
    }
    return groups;
}

QMap<QString, QString> versionFiles(const WritingBackupPiece &piece)
{
    const QList<WritingBackupPiece::Prompt> prompts = byOrderIndex(piece.prompts);
    const auto groups = draftsByPrompt(piece.liveDrafts);
    // What counts is how many groups have drafts, not how many prompts there are: with three
    // prompts and drafts for only one, the files are still named like "v2.md".
    const bool numbered = groups.size() >= 2;
    const QString title = pieceTitle(piece);
    QMap<QString, QString> files;
    for (const auto &[promptID, drafts] : groups) {
        // The number is the prompt's position counted from 1, so version 4 of the second prompt
        // becomes "2-v4.md". It stays 0 for drafts without a prompt or with one not in the list;
        // such groups can meet on a name, and the first keeps it.
        qsizetype number = 0;
        for (qsizetype i = 0; promptID && i < prompts.size(); ++i) {
            if (prompts.at(i).id == *promptID) {
                number = i + 1;
                break;
            }
        }
        const QString prefix = numbered ? QString::number(number) + u'-' : QString();
        QList<WritingBackupPiece::Draft> newestFirst = drafts;
        std::stable_sort(newestFirst.begin(), newestFirst.end(),
                         [](const auto &a, const auto &b) { return a.version > b.version; });
        // Of versions 1 to 5 this takes 5, 4 and 3. The minimum is needed because first() must not
        // be asked for more than the list holds.
        for (const auto &draft : newestFirst.first(std::min<qsizetype>(3, newestFirst.size()))) {
            // On two drafts with one version, the first one met keeps the name.
            const QString name = prefix + u'v' + QString::number(draft.version) + QStringLiteral(".md");
            if (files.contains(name))
                continue;
            files.insert(name,
                         QStringLiteral("# ") + title + QStringLiteral(" \u2014 version ") +
                             QString::number(draft.version) + QStringLiteral("\n\n*") + formatDate(draft.createdAt) +
                             keptByScrivet + draft.body + u'\n');
        }
        // Looks through all drafts of the group, not just the three newest, so an older final
        // draft still gets its file. The highest finalized version wins.
        const WritingBackupPiece::Draft *final = nullptr;
        for (const auto &draft : drafts) {
            if (draft.finalizedAt && (!final || draft.version > final->version))
                final = &draft;
        }
        if (!final)
            continue;
        const QString name =
            numbered ? QString::number(number) + QStringLiteral("-final.md") : QStringLiteral("final.md");
        if (files.contains(name))
            continue;
        files.insert(name,
                     QStringLiteral("# ") + title + QStringLiteral(" \u2014 final (version ") +
                         QString::number(final->version) + QStringLiteral(")\n\n*made final ") +
                         formatDate(*final->finalizedAt) + keptByScrivet + final->body + u'\n');
    }
    return files;
}

const QRegularExpression &versionFileName()
{
    // "final.md" and "2-final.md" do not match, as a v and digits must stand before ".md", so a
    // cleanup going by this pattern leaves final files in place.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+-)?v[0-9]+\\.md$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString formatDate(const QDateTime &date)
{
    // The fixed locale keeps month names and AM or PM in English whatever the system's language;
    // only the time zone follows the system.
    static const QLocale posix(QLocale::English, QLocale::UnitedStates);
    return posix.toString(date.toTimeZone(QTimeZone::systemTimeZone()), QStringLiteral("d MMM yyyy, h:mm AP"));
}

// The text speaks of three saved versions, the limit set in versionFiles, so the two have to
// change together.
QString readmeText()
{
    return QStringLiteral("Scrivet keeps a readable copy of your writing here.\n"
                          "\n"
                          "Each piece is one Markdown file, named with its title and a short ID.\n"
                          "Scrivet updates a piece's file a few seconds after you stop typing.\n"
                          "The versions folder holds the three most recent saved versions of\n"
                          "each piece.\n"
                          "\n"
                          "These files are copies. Your writing also lives inside Scrivet.\n"
                          "Scrivet never deletes a piece's file here, even if you delete the\n"
                          "piece in the app, so you can tidy this folder yourself at any time.\n"
                          "Edits you make to these files are not read back into Scrivet.");
}

} // namespace scrivet::WritingBackupFormat
