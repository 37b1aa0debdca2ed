/*
 * Checks the three text helpers of PastedDraft with data tables. Qt Test pairs each slot with the
 * slot of the same name plus _data, calls the helper once per row and compares the result exactly.
 * The tables sit on the limits: 25 or 26 pieces in a lead-in line, 59 or 60 words and five or six
 * lines in a draft, 48 or 49 characters in a label. Rows share no state, so their order does not
 * matter.
 */
#include "SharedMetaTypes.h"
#include "discovery/PastedDraft.h"

#include <QTest>

using namespace scrivet;

namespace {

// Joins with single spaces, so the count equals the pieces a split on spaces gives, as long as the
// word itself holds no space. A count of zero gives an empty string.
QString words(int count, const QString &word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(word);
    return list.join(u' ');
}

// Ten lines of a poem, 35 words in all.
QString poem()
{
    QStringList lines;
    // Five lines of four words and five of three make 20 + 15 = 35. That is fewer than the 40
    // words refused on one line below, so the poem has to qualify by its lines.
    for (int i = 0; i < 10; ++i)
        lines.append(words(i < 5 ? 4 : 3, QStringLiteral("salt")));
    return lines.join(u'\n');
}

} // namespace

class TestPastedDraft : public QObject {
    Q_OBJECT

private slots:
    void stripLeadInLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Spaces after the colon do not hide it, and the remaining text is trimmed at both ends.
        QTest::newRow("lead-in") << "  Here's what I have so far:  \n\n  The draft.\n"
                                 << "The draft.";
        QTest::newRow("no newline") << "Here it is:"
                                    << "Here it is:";
        QTest::newRow("no colon") << "Here it is\nThe draft."
                                  << "Here it is\nThe draft.";
        // Removing the line would leave only blanks, so the input comes back untouched, trailing
        // whitespace included.
        QTest::newRow("nothing after") << "Here it is:\n \n"
                                       << "Here it is:\n \n";
        // The 24 words plus "end:" make 25 pieces, and the line is still removed. The next row
        // adds one piece and the whole text stays.
        QTest::newRow("25 pieces") << words(24) + QStringLiteral(" end:\nThe draft.") << "The draft.";
        QTest::newRow("26 pieces kept") << words(25) + QStringLiteral(" end:\nThe draft.")
                                        << words(25) + QStringLiteral(" end:\nThe draft.");
        QTest::newRow("30 words kept") << words(29) + QStringLiteral(" end:\nThe draft.")
                                       << words(29) + QStringLiteral(" end:\nThe draft.");
        QTest::newRow("tabs are not split") << "Here\tit\tis:\nThe draft."
                                            << "The draft.";
    }

    void stripLeadInLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PastedDraft::stripLeadInLine(text), expected);
    }

    void latestPastedDraft_data()
    {
        QTest::addColumn<QStringList>("writerTexts");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("none") << QStringList{} << std::optional<QString>();
        // The poem is expected without its first line, so the lead-in is stripped from what is
        // returned.
        QTest::newRow("poem after a lead-in")
            << QStringList{QStringLiteral("A short answer."), QStringLiteral("Here is my poem:\n") + poem()}
            << std::optional<QString>(poem());
        QTest::newRow("40 words on one line") << QStringList{words(40)} << std::optional<QString>();
        QTest::newRow("60 words on one line") << QStringList{words(60)} << std::optional<QString>(words(60));
        QTest::newRow("61 words, trimmed") << QStringList{QStringLiteral("\n ") + words(61) + QStringLiteral(" \n")}
                                           << std::optional<QString>(words(61));
        QTest::newRow("59 words") << QStringList{words(59)} << std::optional<QString>();
        QTest::newRow("six lines of 30 words") << QStringList{QStringList(6, words(5)).join(u'\n')}
                                               << std::optional<QString>(QStringList(6, words(5)).join(u'\n'));
        QTest::newRow("five lines of 50 words")
            << QStringList{QStringList(5, words(10)).join(u'\n')} << std::optional<QString>();
        // The 5 + 25 words match the accepted six-line row above, but only two lines hold text, so
        // nothing is returned.
        QTest::newRow("blank lines do not count")
            << QStringList{words(5) + QStringLiteral("\n  \n\n\t\n \n \n") + words(25)} << std::optional<QString>();
        // The list runs from oldest to newest; both long texts would qualify and the last one is
        // taken.
        QTest::newRow("the newest wins") << QStringList{words(70, QStringLiteral("old")), QStringLiteral("ok"),
                                                        words(65, QStringLiteral("new"))}
                                         << std::optional<QString>(words(65, QStringLiteral("new")));
        QTest::newRow("an older one when the newest is short")
            << QStringList{words(70, QStringLiteral("old")), QStringLiteral("ok")}
            << std::optional<QString>(words(70, QStringLiteral("old")));
    }

    void latestPastedDraft()
    {
        QFETCH(QStringList, writerTexts);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(PastedDraft::latestPastedDraft(writerTexts), expected);
    }

    void label_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("expected");
        const QString line48 = QString(48, u'a');
        QTest::newRow("48 characters whole")
            << QStringLiteral("\n\n  ") + line48 + QStringLiteral("  \nmore") << line48;
        // 47 letters plus the ellipsis make 48, so a cut label is no longer than the longest whole
        // one.
        QTest::newRow("49 cut to 47 and an ellipsis") << QString(49, u'b') << QString(47, u'b') + QChar(0x2026);
        // Each emoji is a surrogate pair, so this line has 96 QChars. Counting QChars would cut
        // it, perhaps through the middle of a pair.
        QTest::newRow("emoji count once")
            << QStringLiteral("\U0001F30A").repeated(48) << QStringLiteral("\U0001F30A").repeated(48);
        // Here a letter is two code points, e and a combining accent. Counting code points would
        // also cut too early or part an accent from its letter.
        QTest::newRow("accented letters count once")
            << QStringLiteral("e\u0301").repeated(49) << QStringLiteral("e\u0301").repeated(47) + QChar(0x2026);
        QTest::newRow("first non-empty line") << "   \n\t\nTitle\nBody"
                                              << "Title";
        QTest::newRow("empty") << " \n " << QString();
    }

    void label()
    {
        QFETCH(QString, draft);
        QFETCH(QString, expected);
        QCOMPARE(PastedDraft::pastedDraftLabel(draft), expected);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPastedDraft)
#include "tst_pasted_draft.moc"
