// The writing backup's names and texts: stems, short ids, prompt headings,
// the piece's Markdown, version and final files, the README and dates.

#include "app/WritingBackupFormat.h"
#include "core/Text.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>

using namespace scrivet;
using Piece = WritingBackupPiece;

namespace {

// The times are in UTC and initTestCase sets the system zone to UTC, so the hour given here is the
// hour expected in the texts.
QDateTime backupAt(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 4), QTime(hour, minute), QTimeZone::utc());
}

// Written in capitals, while the expected short id is abcdef12, so the tests also show that ids
// are put into file names in lower case.
const QUuid pieceID = QUuid::fromString(QStringLiteral("{ABCDEF12-3456-7890-ABCD-EF1234567890}"));
const QUuid first = QUuid::fromString(QStringLiteral("{11111111-0000-0000-0000-000000000000}"));
const QUuid second = QUuid::fromString(QStringLiteral("{22222222-0000-0000-0000-000000000000}"));

// A piece with a title and a type but no prompts, paragraphs, drafts or seed text; each test adds
// just what it is about. Its 9:09 is the "last saved" time until something newer is added.
Piece piece(const QString &title = QStringLiteral("Letter home"))
{
    Piece p;
    p.id = pieceID;
    p.title = title;
    p.writingType = WritingType::letter;
    p.updatedAt = backupAt(9, 9);
    return p;
}

Piece::Paragraph paragraph(const QString &content, qint64 order, std::optional<QUuid> prompt = std::nullopt)
{
    // 8:00 is earlier than the piece's own 9:09, so a paragraph made here never moves the "last
    // saved" time.
    return {content, order, prompt, backupAt(8, 0)};
}

// The version also gives the body and the minutes: version 2 reads "Body 2", was saved at 8:02
// and, if final, made final at 10:02. A test can thus tell from the text which draft and which of
// its times was used. Versions must stay below 60.
Piece::Draft draft(qint64 version, std::optional<QUuid> prompt = std::nullopt, bool final = false)
{
    return {version, QStringLiteral("Body %1").arg(version), backupAt(8, int(version)),
            final ? std::optional(backupAt(10, int(version))) : std::nullopt, prompt};
}

QString repeated(const QString &unit, int times)
{
    // The unit may be several code units long, such as an emoji or a letter with its marks, which
    // QString's fill constructor cannot repeat.
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

} // namespace

class WritingBackupFormatTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // formatDate writes times in the system zone, so the zone is fixed once, before the first
        // test, and tzset makes the C library read the new value.
        qputenv("TZ", "UTC");
        ::tzset();
    }

    void fileStem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        // The colon, slash and question mark become spaces, runs of spaces shrink to one and the
        // ends are trimmed, which leaves "Notes draft 2 3".
        QTest::newRow("illegal characters and spaces")
            << QStringLiteral("  Notes: draft 2/3?  ") << QStringLiteral("Notes draft 2 3");
        QTest::newRow("empty") << QString() << QStringLiteral("Untitled");
        QTest::newRow("only dots") << QStringLiteral("....") << QStringLiteral("Untitled");
        QTest::newRow("only illegal") << QStringLiteral("/\\:*?\"<>|") << QStringLiteral("Untitled");
        // These characters are all allowed in a file name, but a stem without anything besides
        // punctuation still counts as empty.
        QTest::newRow("only punctuation") << QStringLiteral("!-!") << QStringLiteral("Untitled");
        QTest::newRow("white space") << QStringLiteral(" \t\n ") << QStringLiteral("Untitled");
        QTest::newRow("leading dot") << QStringLiteral(".hidden plan") << QStringLiteral("hidden plan");
        QTest::newRow("line breaks and controls")
            << QStringLiteral("One\u2028two\u0007three\u200bfour") << QStringLiteral("One two three four");
        // The cut after 80 characters keeps the 79 letters and the space; the space is then
        // trimmed, so the stem has 79 characters.
        QTest::newRow("cut at 80 leaves a space")
            << repeated(QStringLiteral("a"), 79) + QStringLiteral(" bcd") << repeated(QStringLiteral("a"), 79);
        QTest::newRow("80 kept whole") << repeated(QStringLiteral("b"), 80) << repeated(QStringLiteral("b"), 80);
        QTest::newRow("a mark alone counts") << QStringLiteral("\u0301") << QStringLiteral("\u0301");
    }
    void fileStem()
    {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        QCOMPARE(WritingBackupFormat::fileStem(title), stem);
    }

    // A title of long characters is cut in bytes as well, between characters,
    // so the names made from it stay under the file-name limit.
    void fileStemFitsAFileName_data()
    {
        // The units differ in bytes per character: the jamo syllable takes 9 bytes, the letter
        // with twelve marks 25 and the CJK character 3. Even the lightest title, 80 times 3, makes
        // 240 bytes.
        QTest::addColumn<QString>("unit");
        QTest::newRow("emoji with a skin tone") << QStringLiteral("\U0001F44D\U0001F3FDa");
        QTest::newRow("hangul jamo") << QStringLiteral("\u1100\u1161\u11A8");
        QTest::newRow("stacked marks") << QStringLiteral("e") + repeated(QStringLiteral("\u0301"), 12);
        QTest::newRow("CJK") << QStringLiteral("\u6f22");
    }
    void fileStemFitsAFileName()
    {
        QFETCH(QString, unit);
        const QString title = repeated(unit, 80);
        const QString stem = WritingBackupFormat::fileStem(title);
        QVERIFY(stem.toUtf8().size() <= WritingBackupFormat::maxStemBytes);
        // Guards against cutting far too much. The heaviest character here has 25 bytes, so a cut
        // between characters can come closer to the limit than 40 bytes.
        QVERIFY(stem.toUtf8().size() > WritingBackupFormat::maxStemBytes - 40);
        // The stem must equal the same number of whole characters taken from the title, so no
        // character was split and nothing was added.
        QCOMPARE(stem, text::graphemePrefix(title, text::graphemeCount(stem)));
        // The longest name made from a stem adds 21 bytes: the dot, two spaces, three bytes of
        // dash, eight digits, ".md" and ".tmp". A stem of up to 234 bytes therefore fits into 255.
        const QString temporary = QStringLiteral(".") + stem + QStringLiteral(" \u2014 abcdef12.md.tmp");
        QVERIFY(temporary.toUtf8().size() <= 255);
    }

    void shortIDAndBaseName()
    {
        QCOMPARE(WritingBackupFormat::shortID(pieceID), QStringLiteral("abcdef12"));
        QCOMPARE(WritingBackupFormat::baseName(piece(QStringLiteral("A/B"))), QStringLiteral("A B \u2014 abcdef12"));
        // The suffix depends on the id alone, so it stays the same when the piece gets a new
        // title.
        QCOMPARE(WritingBackupFormat::pieceFileSuffix(pieceID), QStringLiteral(" \u2014 abcdef12.md"));
    }

    void promptHeading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("heading");
        QTest::newRow("first non-empty line") << QStringLiteral("\n\nWhy now?\nMore") << QStringLiteral("Why now?");
        // The ellipsis counts towards the limit: 79 letters and the mark make 80 characters.
        QTest::newRow("81 cut") << repeated(QStringLiteral("x"), 81)
                                << repeated(QStringLiteral("x"), 79) + QStringLiteral("\u2026");
        QTest::newRow("80 whole") << repeated(QStringLiteral("y"), 80) << repeated(QStringLiteral("y"), 80);
        // With no non-empty line to choose, the text comes back unchanged.
        QTest::newRow("only breaks") << QStringLiteral("\n\n") << QStringLiteral("\n\n");
        QTest::newRow("not trimmed") << QStringLiteral("  Spaced ") << QStringLiteral("  Spaced ");
    }
    void promptHeading()
    {
        QFETCH(QString, text);
        QFETCH(QString, heading);
        QCOMPARE(WritingBackupFormat::promptHeading(text), heading);
    }

    void pieceTitleIsTrimmedOrUntitled()
    {
        QCOMPARE(WritingBackupFormat::pieceTitle(piece(QStringLiteral("  Hi \n"))), QStringLiteral("Hi"));
        QCOMPARE(WritingBackupFormat::pieceTitle(piece(QStringLiteral(" \n"))), QStringLiteral("Untitled"));
    }

    void pieceBody_data()
    {
        QTest::addColumn<Piece>("subject");
        QTest::addColumn<QString>("body");
        // Listed against their order numbers, so a body that followed the list instead of the
        // numbers would put Second before First.
        const QList<Piece::Prompt> two{{second, QStringLiteral("Second?"), 1}, {first, QStringLiteral("First?"), 0}};

        Piece onePrompt = piece();
        onePrompt.prompts = {{first, QStringLiteral("Only"), 0}};
        // With a single prompt the paragraphs' prompt ids play no part: A belongs to a prompt the
        // piece does not have and is still written, and the order numbers put it before B.
        onePrompt.paragraphs = {paragraph(QStringLiteral("B"), 1, first), paragraph(QStringLiteral("A"), 0, second)};
        QTest::newRow("one prompt: all paragraphs by order") << onePrompt << QStringLiteral("A\n\nB");

        Piece noPromptIDs = piece();
        noPromptIDs.prompts = two;
        noPromptIDs.paragraphs = {paragraph(QStringLiteral("A"), 0), paragraph(QStringLiteral("B"), 1)};
        QTest::newRow("two prompts, no prompt ids") << noPromptIDs << QStringLiteral("A\n\nB");

        Piece secondOnly = piece();
        secondOnly.prompts = two;
        // Once paragraphs are grouped under prompts, one whose prompt is not in the piece is left
        // out, and a prompt without paragraphs gets no heading.
        secondOnly.paragraphs = {paragraph(QStringLiteral("A"), 0, second),
                                 paragraph(QStringLiteral("Lost"), 1, QUuid::createUuid())};
        QTest::newRow("two prompts, all of the second") << secondOnly << QStringLiteral("## Second?\n\nA");

        Piece mixed = piece();
        mixed.prompts = two;
        // A paragraph without a prompt id is kept, unlike the one with an unknown id above, and
        // stands before the first heading.
        mixed.paragraphs = {paragraph(QStringLiteral("S"), 2, second), paragraph(QStringLiteral("F"), 1, first),
                            paragraph(QStringLiteral("Loose"), 0)};
        QTest::newRow("sections in prompt order")
            << mixed << QStringLiteral("Loose\n\n## First?\n\nF\n\n## Second?\n\nS");

        Piece draftsPerPrompt = piece();
        draftsPerPrompt.prompts = two;
        // The first prompt has versions 1 and 3, so its Body 3 is taken. The bodies follow the
        // prompts' order, not the versions, and have no headings.
        draftsPerPrompt.liveDrafts = {draft(2, second), draft(1, first), draft(3, first)};
        QTest::newRow("no paragraphs: latest draft of each prompt")
            << draftsPerPrompt << QStringLiteral("Body 3\n\nBody 2");

        Piece highestDraft = piece();
        // Without prompts in the piece, version 5 wins over 2 and 4 although it names a prompt.
        highestDraft.liveDrafts = {draft(2), draft(5, first), draft(4)};
        QTest::newRow("no paragraphs, one prompt: highest version") << highestDraft << QStringLiteral("Body 5");

        Piece seed = piece();
        seed.seedText = QStringLiteral("  a seed ");
        QTest::newRow("seed text untrimmed") << seed << QStringLiteral("  a seed ");
    }
    void pieceBody()
    {
        QFETCH(Piece, subject);
        QFETCH(QString, body);
        QCOMPARE(WritingBackupFormat::pieceBody(subject), std::optional(body));
    }

    void blankPieceHasNoDocument()
    {
        Piece blank = piece();
        // Seed text of white space alone does not count as writing, so a title by itself makes no
        // document.
        blank.seedText = QStringLiteral("  \n ");
        QCOMPARE(WritingBackupFormat::pieceDocument(blank), std::nullopt);
    }

    void pieceDocument()
    {
        Piece letter = piece();
        letter.paragraphs = {paragraph(QStringLiteral("Dear you,"), 0)};
        QCOMPARE(WritingBackupFormat::pieceDocument(letter),
                 std::optional(QStringLiteral("# Letter home\n\n*Letter \u00b7 last saved 4 Mar 2026, 9:09 AM \u00b7 a "
                                              "copy kept by Scrivet*\n\nDear you,\n")));

        // The "last saved" time is the newest among the piece and its paragraphs: 14:30 here beats
        // the piece's 9:09, while in the first document 9:09 beat the paragraph's 8:00.
        letter.paragraphs.append({QStringLiteral("Later"), 1, std::nullopt, backupAt(14, 30)});
        letter.finalDate = backupAt(12, 0);
        letter.writingType = WritingType::studentApplication;
        QCOMPARE(WritingBackupFormat::pieceDocument(letter),
                 std::optional(QStringLiteral("# Letter home\n\n*Application \u00b7 final 4 Mar 2026, 12:00 PM \u00b7 "
                                              "last saved 4 Mar 2026, 2:30 PM \u00b7 a copy kept by "
                                              "Scrivet*\n\nDear you,\n\nLater\n")));
    }

    void versionFiles_data()
    {
        QTest::addColumn<Piece>("subject");
        QTest::addColumn<QStringList>("names");

        Piece noPrompt = piece();
        noPrompt.prompts = {{first, QStringLiteral("A"), 0}, {second, QStringLiteral("B"), 1}};
        // No draft names a prompt, so the file names get no number even though the piece has two
        // prompts.
        noPrompt.liveDrafts = {draft(1), draft(2), draft(3), draft(4), draft(5)};
        QTest::newRow("three highest, no prefix") << noPrompt << QStringList{"v3.md", "v4.md", "v5.md"};

        Piece twoPrompts = piece();
        twoPrompts.prompts = {{first, QStringLiteral("A"), 0}, {second, QStringLiteral("B"), 1}};
        // The number is the prompt's order plus one. A final draft among the three highest is
        // written twice, as final and as its version.
        twoPrompts.liveDrafts = {draft(2, first, true), draft(4, second)};
        QTest::newRow("numbered by prompt") << twoPrompts << QStringList{"1-final.md", "1-v2.md", "2-v4.md"};

        Piece gone = piece();
        gone.prompts = {{first, QStringLiteral("A"), 0}};
        // Unlike a paragraph, a draft whose prompt is unknown is still written, under the number
        // 0.
        gone.liveDrafts = {draft(1, QUuid::createUuid()), draft(3, first)};
        QTest::newRow("missing prompt is 0") << gone << QStringList{"0-v1.md", "1-v3.md"};

        Piece finalOlder = piece();
        // Version 2 is not among the three highest, so there is no v2.md, but the final text is
        // written all the same.
        finalOlder.liveDrafts = {draft(2, std::nullopt, true), draft(3), draft(4), draft(5)};
        QTest::newRow("final kept beside three newer")
            << finalOlder << QStringList{"final.md", "v3.md", "v4.md", "v5.md"};

        QTest::newRow("no drafts") << piece() << QStringList{};
    }
    void versionFiles()
    {
        QFETCH(Piece, subject);
        QFETCH(QStringList, names);
        const QMap<QString, QString> files = WritingBackupFormat::versionFiles(subject);
        // QMap gives its keys sorted, so the expected names must be listed in that order, with
        // "final" before "v".
        QCOMPARE(files.keys(), names);
        for (const QString &name : names) {
            if (!name.contains(QStringLiteral("final")))
                QVERIFY(WritingBackupFormat::versionFileName().match(name).hasMatch());
            else
                QVERIFY(!WritingBackupFormat::versionFileName().match(name).hasMatch());
        }
    }

    void versionAndFinalTexts()
    {
        Piece finalOlder = piece();
        finalOlder.liveDrafts = {draft(2, std::nullopt, true), draft(3)};
        const QMap<QString, QString> files = WritingBackupFormat::versionFiles(finalOlder);
        QCOMPARE(files.value(QStringLiteral("v3.md")),
                 QStringLiteral("# Letter home \u2014 version 3\n\n*4 Mar 2026, 8:03 AM \u00b7 a copy kept by "
                                "Scrivet*\n\nBody 3\n"));
        // The final file shows when the draft was made final, 10:02, not when it was saved, 8:02.
        QCOMPARE(files.value(QStringLiteral("final.md")),
                 QStringLiteral("# Letter home \u2014 final (version 2)\n\n*made final 4 Mar 2026, 10:02 AM \u00b7 a "
                                "copy kept by Scrivet*\n\nBody 2\n"));
    }

    void versionFilePattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("v99") << QStringLiteral("v99.md") << true;
        QTest::newRow("numbered") << QStringLiteral("12-v3.md") << true;
        QTest::newRow("notes") << QStringLiteral("notes.md") << false;
        QTest::newRow("final") << QStringLiteral("1-final.md") << false;
        // The pattern has to cover the whole name, not just its start.
        QTest::newRow("suffix") << QStringLiteral("v3.md.bak") << false;
    }
    void versionFilePattern()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(WritingBackupFormat::versionFileName().match(name).hasMatch(), matches);
    }

    void readmeHasItsExactBytes()
    {
        const QByteArray readme = WritingBackupFormat::readmeText().toUtf8();
        // The size is counted in UTF-8 bytes. The text ends without a line break, so ten breaks
        // make eleven lines.
        QCOMPARE(readme.size(), 529);
        QCOMPARE(readme.count('\n'), 10);
        QVERIFY(readme.startsWith("Scrivet keeps a readable copy of your writing here.\n\nEach piece"));
        QVERIFY(readme.endsWith("not read back into Scrivet."));
    }

    void datesInTheSystemTimeZone()
    {
        // The clock has twelve hours; hours and days have no leading zero, but minutes keep
        // theirs.
        QCOMPARE(WritingBackupFormat::formatDate(backupAt(9, 9)), QStringLiteral("4 Mar 2026, 9:09 AM"));
        QCOMPARE(WritingBackupFormat::formatDate(backupAt(23, 45)), QStringLiteral("4 Mar 2026, 11:45 PM"));
    }
};

QTEST_GUILESS_MAIN(WritingBackupFormatTest)
#include "tst_writing_backup_format.moc"
