/*
 * Checks the text helpers against tables of expected values and, for clusters, against Qt's
 * QTextBoundaryFinder on random texts. Counting, cutting and truncating go by grapheme cluster,
 * not by UTF-16 unit. The three trims differ in which characters they take, and paragraphs and
 * words are split at different separators. The common prefix has to be found before the common
 * suffix, which takes its length as a limit; changedStretch joins the two into the stretch that
 * differs. The last tests cover the FNV-1a hash and its hex form.
 */
#include "core/Text.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace scrivet;

class TestText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // The number of clusters asked of graphemePrefix; it may be more than the text holds.
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("plain") << "abcdef" << 6 << 3 << "abc";
        QTest::newRow("empty") << "" << 0 << 3 << "";
        QTest::newRow("cut longer than text") << "ab" << 2 << 5 << "ab";
        // Five units but three clusters: a cut after the first must take the mark with its e.
        QTest::newRow("combining mark stays with its letter")
            << QStringLiteral("e\u0301te\u0301") << 3 << 1 << QStringLiteral("e\u0301");
        QTest::newRow("emoji outside the BMP")
            << QStringLiteral("\U0001F600\U0001F601x") << 3 << 1 << QStringLiteral("\U0001F600");
        // Regional indicators pair off into flags from the left, so four code points in eight
        // units are two clusters, and the cut falls after four units.
        QTest::newRow("flag is one cluster") << QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5") << 2 << 1
                                             << QStringLiteral("\U0001F1EB\U0001F1F7");
        QTest::newRow("family joined by ZWJ") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467!") << 2 << 1
                                              << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("CRLF is one cluster") << QStringLiteral("a\r\nb") << 3 << 2 << QStringLiteral("a\r\n");
        // Nothing here joins its neighbour, so sixteen units count as sixteen: the soft hyphen
        // stands alone, and the two line feeds are two.
        QTest::newRow("Latin with a soft hyphen, a no-break space and a tab")
            << QStringLiteral("na\u00EFve\u00ADly\u00A0\u0163\tend\n\n") << 16 << 3 << QStringLiteral("na\u00EF");
        // 302 units make 301 clusters. The mark comes at the very end, so a count that runs
        // through plain letters one by one must still look past the last of them.
        QTest::newRow("a combining mark after plain text")
            << QString(QString(300, u'a') + QStringLiteral("e\u0301")) << 301 << 301
            << QString(QString(300, u'a') + QStringLiteral("e\u0301"));
        QTest::newRow("a lone carriage return") << QStringLiteral("a\rb") << 3 << 2 << QStringLiteral("a\r");
        QTest::newRow("curly quotes, a dash and an ellipsis")
            << QStringLiteral("\u2018It\u2019s\u2019 \u2014 so\u2026") << 12 << 4 << QStringLiteral("\u2018It\u2019");
        QTest::newRow("a combining mark on a quotation mark")
            << QStringLiteral("a\u2019\u0301b") << 3 << 2 << QStringLiteral("a\u2019\u0301");
        QTest::newRow("a combining mark after a long stretch of plain text")
            << QString(QString(200, u'a') + QStringLiteral("e\u0301") + QString(100, u'b')) << 301 << 201
            << QString(QString(200, u'a') + QStringLiteral("e\u0301"));
        // Each long cluster is 41 units, so two clusters take 82 of the 83 units. The place of a
        // cut cannot be guessed from a small number of units per cluster.
        QTest::newRow("clusters longer than a few units each")
            << QString(u'x' + QString(40, u'\u0301') + u'y' + QString(40, u'\u0301') + u'z') << 3 << 2
            << QString(u'x' + QString(40, u'\u0301') + u'y' + QString(40, u'\u0301'));
    }

    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, cut);
        QFETCH(QString, prefix);
        QCOMPARE(text::graphemeCount(text), count);
        QCOMPARE(text::graphemePrefix(text, cut), prefix);
    }

    // Texts made at random of letters, quotation marks, line breaks, marks,
    // joiners, emoji, flags, Hangul and Devanagari count and cut as the
    // boundary finder counts them over the whole text.
    void graphemesAsTheBoundaryFinderCounts()
    {
        const QStringList pieces{u"a"_qs,          u" "_qs,      u"\r"_qs,     u"\n"_qs,           u"\u0301"_qs,
                                 u"\u200D"_qs,     u"\u2019"_qs, u"\u2014"_qs, u"\u00A9"_qs,       u"\U0001F468"_qs,
                                 u"\U0001F1EB"_qs, u"\u1100"_qs, u"\u1161"_qs, u"\u0915\u094D"_qs, u"\u0600"_qs,
                                 u"\u0903"_qs,     u"\u2028"_qs, u"\uFE0F"_qs, u"\u00E9"_qs,       u"\u2764"_qs};
        // The seed is fixed, so each run makes the same texts and a failure comes back when run
        // again.
        QRandomGenerator random(62);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = random.bounded(40);
            // About one step in three takes a piece from the list and the others add a plain a, so
            // odd characters stand between stretches of letters. A length of 0 gives the empty
            // text too.
            for (int i = 0; i < length; ++i)
                text += random.bounded(3) == 0 ? pieces.at(random.bounded(int(pieces.size()))) : u"a"_qs;
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            qsizetype expected = 0;
            // The finder starts at 0, so every move before the -1 at the end passes exactly one
            // cluster.
            while (finder.toNextBoundary() != -1)
                ++expected;
            QCOMPARE(text::graphemeCount(text), expected);
            // A cut keeps whole clusters, however far the finder had to read.
            const qsizetype cut = random.bounded(int(expected) + 2);
            // The first finder has run to its end, so the cut is counted out with a new one. The
            // cut goes from 0 to one more than the clusters there are.
            QTextBoundaryFinder cuts(QTextBoundaryFinder::Grapheme, text);
            qsizetype end = 0;
            for (qsizetype i = 0; i < cut; ++i) {
                const qsizetype next = cuts.toNextBoundary();
                if (next == -1)
                    break;
                end = next;
            }
            QCOMPARE(text::graphemePrefix(text, cut), text.first(end));
        }
    }

    void truncation()
    {
        QCOMPARE(text::truncated(u"abc", 3), QStringLiteral("abc"));
        // Three clusters are kept and the ellipsis comes on top, so the result is longer than the
        // limit by one. At exactly the limit, as above, nothing is added.
        QCOMPARE(text::truncated(u"abcd", 3), QStringLiteral("abc\u2026"));
        QCOMPARE(text::truncated(QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5"), 1),
                 QStringLiteral("\U0001F1EB\U0001F1F7\u2026"));
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        // Takes spaces, tabs and other space characters such as the no-break space, but stops at
        // the first line break from either end; the last column takes nothing but spaces and tabs.
        QTest::addColumn<QString>("withinLine");
        QTest::addColumn<QString>("ofSpacesAndTabs");
        // Only the one leading space goes in the last two columns: the line feed behind it and the
        // one at the other end stop the trim.
        QTest::newRow("spaces and line breaks") << " \n\t a b \r\n"
                                                << "a b"
                                                << "\n\t a b \r\n"
                                                << "\n\t a b \r\n";
        QTest::newRow("spaces and tabs") << " \t a b\t "
                                         << "a b"
                                         << "a b"
                                         << "a b";
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0a\u3000") << "a"
                                                         << "a" << QStringLiteral("\u00A0a\u3000");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("\u2028a\u2029") << "a" << QStringLiteral("\u2028a\u2029")
            << QStringLiteral("\u2028a\u2029");
        QTest::newRow("next line, vertical tab and form feed")
            << QStringLiteral("\u0085\va\f") << "a" << QStringLiteral("\u0085\va\f") << QStringLiteral("\u0085\va\f");
        QTest::newRow("zero-width space is not white space") << QStringLiteral("\u200Ba") << QStringLiteral("\u200Ba")
                                                             << QStringLiteral("\u200Ba") << QStringLiteral("\u200Ba");
        QTest::newRow("only white space") << " \n "
                                          << ""
                                          << "\n"
                                          << "\n";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }

    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QFETCH(QString, withinLine);
        QFETCH(QString, ofSpacesAndTabs);
        QCOMPARE(text::trimmed(text), trimmed);
        // Blank means that trimmed would leave nothing, so the two have to agree on what white
        // space is.
        QCOMPARE(text::isBlank(text), trimmed.isEmpty());
        QCOMPARE(text::trimmedWithinLine(text).toString(), withinLine);
        QCOMPARE(text::trimmedOfSpacesAndTabs(text).toString(), ofSpacesAndTabs);
    }

    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blank lines") << QStringLiteral("\n\n \n\n") << QStringList();
        QTest::newRow("two, trimmed") << QStringLiteral("  one\ntwo \n\n\n\tthree\n")
                                      << QStringList{"one\ntwo", "three"};
        // A break is two line feeds side by side; the space between them here keeps the text one
        // paragraph.
        QTest::newRow("a line of spaces is not a blank line")
            << QStringLiteral("one\n \ntwo") << QStringList{"one\n \ntwo"};
        QTest::newRow("runs of line feeds") << QStringLiteral("\n\n\na\n\n\n\nb\n\n\n") << QStringList{"a", "b"};
        QTest::newRow("a line feed at each end") << QStringLiteral("\na\nb\n") << QStringList{"a\nb"};
    }

    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(text::splitIntoParagraphs(text), paragraphs);
        // The break search answers as a search for "\n\n" does, from anywhere.
        for (qsizetype from = 0; from <= text.size() + 1; ++from)
            QCOMPARE(text::nextParagraphBreak(text, from), text.indexOf(QStringLiteral("\n\n"), from));
    }

    void commonEnds_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qsizetype>("prefix");
        QTest::addColumn<qsizetype>("suffix");
        const QString longText = QString(700, u'x') + QStringLiteral("middle") + QString(700, u'y');
        QTest::newRow("equal") << longText << longText << longText.size() << qsizetype(0);
        // The text has 1406 units. The first 703 are shared, and the 703 after the inserted mark
        // are the common end.
        QTest::newRow("one letter typed in the middle")
            << longText << QString(longText).insert(703, u'!') << qsizetype(703) << longText.size() - 703;
        QTest::newRow("a letter replaced near the start")
            << longText << QString(longText).replace(3, 1, u'z') << qsizetype(3) << longText.size() - 4;
        // Counted by itself the common end would be 600 as well, and the same letters would be
        // taken twice. The prefix passed in leaves none for it, and the stretch is 300 letters
        // added at 600.
        QTest::newRow("a run repeated: the ends do not overlap")
            << QString(600, u'a') << QString(900, u'a') << qsizetype(600) << qsizetype(0);
        QTest::newRow("empty") << QString() << QStringLiteral("abc") << qsizetype(0) << qsizetype(0);
        // Long enough for the largest blocks; the change falls inside one.
        const QString longer = QString(150001, u'p') + QStringLiteral("change") + QString(150003, u's');
        QTest::newRow("a letter replaced deep in a long text")
            << longer << QString(longer).replace(150002, 1, u'!') << qsizetype(150002) << longer.size() - 150003;
        QTest::newRow("a paragraph added at the top of a long text")
            << longer << QStringLiteral("New.\n\n") + longer << qsizetype(0) << longer.size();
        QTest::newRow("a long text and its own start")
            << longer << longer.first(200000) << qsizetype(200000) << qsizetype(0);
        QTest::newRow("nothing shared") << QStringLiteral("abc") << QStringLiteral("xyz") << qsizetype(0)
                                        << qsizetype(0);
    }

    // The common start, and the common end past it, of two texts, and the
    // stretch that differs.
    void commonEnds()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(qsizetype, prefix);
        QFETCH(qsizetype, suffix);
        QCOMPARE(text::commonPrefixLength(a, b), prefix);
        QCOMPARE(text::commonSuffixLength(a, b, prefix), suffix);
        QCOMPARE(text::commonPrefixLength(b, a), prefix);
        QCOMPARE(text::commonSuffixLength(b, a, prefix), suffix);
        // The stretch between them, put in place of the old one, makes the new text.
        const text::ChangedStretch changed = text::changedStretch(a, b);
        QCOMPARE(changed.at, prefix);
        QCOMPARE(changed.removed, a.size() - prefix - suffix);
        QCOMPARE(changed.added, b.size() - prefix - suffix);
        // The stretch must be enough to turn a into b. For the letter typed in the middle that is
        // nothing removed and one unit added at 703.
        QCOMPARE(QString(a).replace(changed.at, changed.removed, b.sliced(changed.at, changed.added)), b);
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("only separators") << QStringLiteral(" \t\r\n\u2028\u3000") << QStringList();
        QTest::newRow("spaces, a tab and a trailing line feed")
            << QStringLiteral("  two\twords \n") << QStringList{"two", "words"};
        QTest::newRow("a no-break space separates")
            << QStringLiteral("one\u00A0two\u202Fthree") << QStringList{"one", "two", "three"};
        QTest::newRow("line breaks of every kind") << QStringLiteral("a\rb\vc\fd\u0085e\u2028f\u2029g\r\nh")
                                                   << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
        // Only white space separates, so the dash between spaces is a word and the commas stay
        // where they are.
        QTest::newRow("punctuation stays with its word") << QStringLiteral("Well — it's done, isn't it?")
                                                         << QStringList{"Well", "—", "it's", "done,", "isn't", "it?"};
        // A combining mark belongs to the space before it: the pair is one
        // character, and it separates.
        QTest::newRow("a mark on a space") << QStringLiteral("a \u0301b") << QStringList{"a", "b"};
        QTest::newRow("characters of several scalars") << QStringLiteral("cafe\u0301 \U0001F469\u200D\U0001F4BB!")
                                                       << QStringList{"cafe\u0301", "\U0001F469\u200D\U0001F4BB!"};
        QTest::newRow("zero-width space joins") << QStringLiteral("one\u200Btwo") << QStringList{"one\u200Btwo"};
    }

    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(text::splitIntoWords(text), words);
    }

    void missing()
    {
        // Text counts as missing when there is none and also when it is blank; white space around
        // a letter does not matter.
        QVERIFY(text::isMissing(std::nullopt));
        QVERIFY(text::isMissing(QStringLiteral(" \n")));
        QVERIFY(!text::isMissing(QStringLiteral(" x ")));
    }

    void fnv1a_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        // With no bytes to mix in, the hash is the starting value of 64-bit FNV-1a.
        QTest::newRow("empty") << QByteArray() << "cbf29ce484222325";
        QTest::newRow("abc") << QByteArray("abc") << "e71fa2190541574b";
        QTest::newRow("a") << QByteArray("a") << "af63dc4c8601ec8c";
        // The letter is the two bytes C3 A9 in UTF-8. The expected hex is made from fnv1a64
        // itself, so this row compares the two functions with each other.
        QTest::newRow("UTF-8 bytes") << QStringLiteral("\u00e9").toUtf8()
                                     << QString::number(text::fnv1a64("\xc3\xa9"), 16);
    }

    void fnv1a()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        QCOMPARE(text::fnv1a64Hex(bytes), hex);
    }

    void fnvHexHasNoLeadingZeros()
    {
        // Search a short input whose hash has a leading zero nibble.
        for (int i = 0; i < 1000; ++i) {
            const QByteArray bytes = QByteArray::number(i);
            // Sixteen hex digits hold 64 bits, so a hash below 2^60 has a zero as its first digit,
            // which the hex form must leave out. About one input in sixteen is that small.
            if (text::fnv1a64(bytes) < (quint64(1) << 60)) {
                QVERIFY(!text::fnv1a64Hex(bytes).startsWith(u'0'));
                QVERIFY(text::fnv1a64Hex(bytes).size() < 16);
                return;
            }
        }
        // Without this the test would pass although no such hash had been checked.
        QFAIL("no short input with a small hash found");
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
