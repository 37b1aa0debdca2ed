/*
 * Checks how text is cut into sentences, how an ending abbreviation or terminator is recognised,
 * and how a sentence is cut further at inner marks. The tests come in pairs: a slot ending in
 * _data fills a table, and Qt Test runs the slot of the same name once per row. Rows share no
 * state, so they can be added or reordered freely. The column names and types must match the
 * QFETCH lines of the paired slot.
 */
#include "voice/engine/SentenceSplit.h"

#include <QTest>

using namespace scrivet;

class TestSentenceSplit : public QObject {
    Q_OBJECT

private slots:
    // The flag is true only in rows whose text stops without a terminator. Text that yields no
    // sentence at all has nothing unfinished, so it expects false.
    void splitsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::addColumn<bool>("lastIsUnfinished");

        QTest::newRow("empty") << QString() << QStringList() << false;
        QTest::newRow("only white space") << QStringLiteral("  \n\t \n ") << QStringList() << false;
        // The stop after "Dr" is followed by a space and a capital, just like a real sentence end,
        // so the abbreviation alone decides that the pieces belong together.
        QTest::newRow("title abbreviation rejoined")
            << QStringLiteral("Dr. Smith arrived. He sat.")
            << QStringList{QStringLiteral("Dr. Smith arrived."), QStringLiteral("He sat.")} << false;
        QTest::newRow("initial rejoined") << QStringLiteral("We met J. Doe at noon.")
                                          << QStringList{QStringLiteral("We met J. Doe at noon.")} << false;
        // Joining has to go on after the first success: "Prof.", "J." and "R." each end in a stop,
        // and the sentence ends only at "Tolkien."
        QTest::newRow("run of abbreviations keeps joining")
            << QStringLiteral("Ask Prof. J. R. Tolkien. He knows.")
            << QStringList{QStringLiteral("Ask Prof. J. R. Tolkien."), QStringLiteral("He knows.")} << false;
        // "U.S." has the shape of an abbreviation but does not join, so the capital in "Then"
        // starts a new sentence.
        QTest::newRow("country initials end the sentence")
            << QStringLiteral("We left the U.S. Then we came back.")
            << QStringList{QStringLiteral("We left the U.S."), QStringLiteral("Then we came back.")} << false;
        // A run of marks is one ending; cutting after the question mark would leave "!" as a piece
        // of its own.
        QTest::newRow("interrobang") << QStringLiteral("Really?! Yes.")
                                     << QStringList{QStringLiteral("Really?!"), QStringLiteral("Yes.")} << false;
        QTest::newRow("three dots and a capital")
            << QStringLiteral("Wait... Then it rang.")
            << QStringList{QStringLiteral("Wait..."), QStringLiteral("Then it rang.")} << false;
        // Differs from the row above only in the letter after the dots: a lower-case one continues
        // the sentence.
        QTest::newRow("three dots and lower case")
            << QStringLiteral("Wait... then it rang.") << QStringList{QStringLiteral("Wait... then it rang.")} << false;
        QTest::newRow("ellipsis character")
            << QStringLiteral("Wait\u2026 Then it rang.")
            << QStringList{QStringLiteral("Wait\u2026"), QStringLiteral("Then it rang.")} << false;
        // The cut falls after the closing quote, not after the exclamation mark, or the quote
        // would open the next sentence.
        QTest::newRow("closing quote stays with its sentence")
            << QStringLiteral("\u201CGo!\u201D She ran.")
            << QStringList{QStringLiteral("\u201CGo!\u201D"), QStringLiteral("She ran.")} << false;
        QTest::newRow("unfinished") << QStringLiteral("I think so") << QStringList{QStringLiteral("I think so")}
                                    << true;
        QTest::newRow("finished") << QStringLiteral("I think so.") << QStringList{QStringLiteral("I think so.")}
                                  << false;
        // The last character is a bracket, so the flag is right only if closers are passed over
        // when looking for the terminator.
        QTest::newRow("closing bracket skipped")
            << QStringLiteral("(I think so.)") << QStringList{QStringLiteral("(I think so.)")} << false;
        QTest::newRow("five finished and a fragment")
            << QStringLiteral("One. Two. Three. Four. Five. And then")
            << QStringList{QStringLiteral("One."),  QStringLiteral("Two."),  QStringLiteral("Three."),
                           QStringLiteral("Four."), QStringLiteral("Five."), QStringLiteral("And then")}
            << true;
        // Outer spaces and the blank line between sentences must not appear in the pieces.
        QTest::newRow("sentences trimmed across lines")
            << QStringLiteral("  First line.\n\nSecond line!  ")
            << QStringList{QStringLiteral("First line."), QStringLiteral("Second line!")} << false;
    }

    // QCOMPARE leaves the slot at the first mismatch, so the flag is not compared when the
    // sentence lists differ.
    void splitsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QFETCH(bool, lastIsUnfinished);
        const SentenceSplit split = splitIntoSentences(text);
        QCOMPARE(split.sentences, sentences);
        QCOMPARE(split.lastIsUnfinished, lastIsUnfinished);
    }

    // These answers agree with the joins in splitsText_data: "Dr." and "J." are true and join
    // there, while "U.S." is false and splits.
    void recognisesAbbreviations_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("expected");
        QTest::newRow("title") << QStringLiteral("Ask Dr.") << true;
        // Case is ignored for titles but matters for single letters: "J." is an initial, "b." two
        // rows down is not.
        QTest::newRow("title in capitals") << QStringLiteral("ASK DR.") << true;
        QTest::newRow("dotted abbreviation") << QStringLiteral("Bring fruit, e.g.") << true;
        QTest::newRow("initial") << QStringLiteral("We met J.") << true;
        QTest::newRow("lower-case single letter") << QStringLiteral("Plan b.") << false;
        QTest::newRow("country initials") << QStringLiteral("We left the U.S.") << false;
        QTest::newRow("ordinary word") << QStringLiteral("He sat.") << false;
        QTest::newRow("no full stop") << QStringLiteral("Ask Dr") << false;
        QTest::newRow("only a full stop") << QStringLiteral(".") << false;
        // A line feed must bound the last word as a space does, otherwise the word looked up would
        // be "line\nSt."
        QTest::newRow("word after a line feed") << QStringLiteral("line\nSt.") << true;
    }

    void recognisesAbbreviations()
    {
        QFETCH(QString, sentence);
        QFETCH(bool, expected);
        QCOMPARE(endsWithAbbreviation(sentence), expected);
    }

    // In these rows a cut needs a question or exclamation mark, any closers after it, exactly one
    // space and then a capital. A single full stop does not cut, unlike in splitIntoSentences.
    void splitsInsideSentences_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("question then capital")
            << QStringLiteral("Why? Because.") << QStringList{QStringLiteral("Why?"), QStringLiteral("Because.")};
        QTest::newRow("lone full stop never splits")
            << QStringLiteral("One. Two.") << QStringList{QStringLiteral("One. Two.")};
        // Two closers in a row, a quote and a bracket, stay with the piece before the cut.
        QTest::newRow("closers then capital")
            << QStringLiteral("He said \"Stop!\") Then left.")
            << QStringList{QStringLiteral("He said \"Stop!\")"), QStringLiteral("Then left.")};
        QTest::newRow("three dots without a space")
            << QStringLiteral("Wait...Then it rang.") << QStringList{QStringLiteral("Wait...Then it rang.")};
        QTest::newRow("terminator at the end") << QStringLiteral("Stop!") << QStringList{QStringLiteral("Stop!")};
        QTest::newRow("two spaces do not split")
            << QStringLiteral("Stop!  Then go.") << QStringList{QStringLiteral("Stop!  Then go.")};
    }

    void splitsInsideSentences()
    {
        QFETCH(QString, sentence);
        QFETCH(QStringList, pieces);
        QCOMPARE(splitInnerSentences(sentence), pieces);
    }

    // Closing quotes, brackets and trailing spaces are passed over before the last mark is
    // examined; a line feed is not.
    void findsTerminators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("full stop") << QStringLiteral("Done.") << true;
        QTest::newRow("ellipsis") << QStringLiteral("Done\u2026") << true;
        QTest::newRow("curly quote after") << QStringLiteral("\u201CDone!\u201D") << true;
        QTest::newRow("several closers") << QStringLiteral("(\"Done?\")  ") << true;
        QTest::newRow("no terminator") << QStringLiteral("Done") << false;
        // Passing over closers uses up the whole text here, so the search must stop at its start
        // and answer false.
        QTest::newRow("only closers") << QStringLiteral("\")") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("line break after is not trimmed") << QStringLiteral("Done.\n") << false;
    }

    void findsTerminators()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(endsWithTerminator(text), expected);
    }
};

// The class is declared in this source file, so the moc output has to be included below it for the
// test to link.
QTEST_GUILESS_MAIN(TestSentenceSplit)
#include "tst_sentence_split.moc"
