/*
 * Checks the path from a word frequency list to a verdict on generated text. A FrequencyCorpus
 * ranks words by line, rarity is computed from those ranks, and a Scorer blends rarity with a
 * syntax score into an elevation. That measure also gives the baseline of a writer's own turns,
 * and a list of elevations decides whether an attempt is accepted, made again or replaced by the
 * lowest one. The tests for the shared scorer use the list compiled into the program, read on the
 * work pool; the others build small lists in memory or in temporary folders.
 */
#include "HeldWordListRead.h"

#include "core/WorkPool.h"
#include "voice/engine/VoiceCeiling.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <optional>

using namespace scrivet;
using DecisionKind = VoiceCeiling::Decision::Kind;

namespace {

// Gives each elevation one attempt with a single paragraph that names its 1-based place, so {0.2,
// 0.1} yields "attempt 1" and "attempt 2". The paragraph that comes back from a decision then
// shows which attempt was chosen.
QList<VoiceCeiling::Attempt> attemptsWith(const QList<double> &elevations)
{
    QList<VoiceCeiling::Attempt> attempts;
    for (qsizetype i = 0; i < elevations.size(); ++i)
        attempts.append({{QStringLiteral("attempt %1").arg(i + 1)}, elevations.at(i)});
    return attempts;
}

// "word1" ... "wordN", each its own content word.
QString distinctWords(int count)
{
    QStringList words;
    // The words differ by letters, not digits, because digits split words. Index 0 gives "rivera",
    // 25 gives "riverz", and 26 starts the alphabet again with an added x, "riverax", so no word
    // repeats within one call. Two calls do give the same first words.
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("river%1").arg(QChar(u'a' + i % 26)) + QString(i / 26, u'x'));
    return words.join(u' ');
}

// Replaces what the file held, so a test can write the same path several times. The file is closed
// when this returns, which puts the bytes on disk before a load. A failed QVERIFY leaves only this
// helper: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestVoiceCeiling : public QObject {
    Q_OBJECT

private slots:
    void buildsRanksFromLines()
    {
        // Lines that are empty once trimmed take no rank, but a repeated word uses one up. "house"
        // is 1, "House" spends 2, the empty line is skipped and "river" is 3, while the size
        // counts the two distinct words.
        const FrequencyCorpus corpus =
            FrequencyCorpus::fromLines({QStringLiteral("house"), QStringLiteral("House"), QStringLiteral(""),
                                        QStringLiteral(" \t river\t "), QStringLiteral("   ")});
        QCOMPARE(corpus.rank(QStringLiteral("house")), 1);
        QCOMPARE(corpus.rank(QStringLiteral("river")), 3);
        QCOMPARE(corpus.size(), 2);
        // V = 2: the logarithm base falls back to 2, so river scores ln(2)/ln(2).
        QCOMPARE(VoiceCeiling::lexicalRarity(u"river", corpus).meanRarity, 1.0);
        QCOMPARE(VoiceCeiling::lexicalRarity(u"house", corpus).meanRarity, 0.0);
    }

    // Words repeated, in capitals, indented, or ending in a carriage return
    // are read as lines of text are, whether the list needed mending or not.
    void ranksTheLinesOfAFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("words");
        // A rank of 0 stands for a word the list lacks; real ranks start at 1.
        QTest::addColumn<QList<qint64>>("ranks");
        QTest::addColumn<qint64>("size");
        const QStringList houseRiver{QStringLiteral("house"), QStringLiteral("river"), QStringLiteral("stone")};
        QTest::newRow("plain") << QByteArray("house\nriver\nstone") << houseRiver << QList<qint64>{1, 2, 3} << 3LL;
        // The second "river" spends rank 3 and the blank line spends none, so "stone" is 4
        // although only three words are distinct.
        QTest::newRow("repeated words keep their first rank")
            << QByteArray("river\nhouse\nriver\n\nstone\nhouse\n") << houseRiver << QList<qint64>{2, 1, 4} << 3LL;
        QTest::newRow("capitals and spaces mended")
            << QByteArray("House\n river\t\nSTONE \nhouse\n") << houseRiver << QList<qint64>{1, 2, 3} << 3LL;
        // A carriage return is not stripped as spaces and tabs are. It stays part of the word, so
        // "house" is missing and "house\r" has rank 1.
        QTest::newRow("carriage returns kept")
            << QByteArray("house\r\nriver\r\n") << QStringList{QStringLiteral("house"), QStringLiteral("house\r")}
            << QList<qint64>{0, 1} << 2LL;
        // Lower-casing must reach beyond ASCII: the second line repeats the first and spends rank
        // 2, leaving 3 and 4 for the next words. Looking up "caf" guards against matching the
        // start of a longer word.
        QTest::newRow("accented words") << QByteArray("caf\xc3\xa9\nCAF\xc3\x89\nna\xc3\xafve\ncafe\n")
                                        << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve"),
                                                       QStringLiteral("cafe"), QStringLiteral("caf")}
                                        << QList<qint64>{1, 3, 4, 0} << 3LL;
    }

    // Sends the same bytes through both ways of building a list, from a file and from decoded
    // lines, and holds both to the same ranks and size. A change to the rules for one has to be
    // made to the other.
    void ranksTheLinesOfAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, words);
        QFETCH(QList<qint64>, ranks);
        QFETCH(qint64, size);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("word-frequency-en.txt")), bytes);
        const FrequencyCorpus loaded = FrequencyCorpus::load(folder.path());
        // Bytes ending in a line feed give an empty last string here, which is harmless because
        // empty lines take no rank.
        const FrequencyCorpus fromLines = FrequencyCorpus::fromLines(QString::fromUtf8(bytes).split(u'\n'));
        QCOMPARE(loaded.size(), size);
        QCOMPARE(fromLines.size(), size);
        for (qsizetype i = 0; i < words.size(); ++i) {
            QCOMPARE(loaded.rank(words.at(i)), ranks.at(i));
            QCOMPARE(fromLines.rank(words.at(i)), ranks.at(i));
            QCOMPARE(loaded.contains(words.at(i)), ranks.at(i) != 0);
        }
    }

    // The compiled-in list, word by word, ranks as a table of its decoded,
    // trimmed and lower-cased lines does, and lacks what the table lacks.
    void theShippedListRanksEveryWordAsItsLines()
    {
        QFile file(QStringLiteral(":/word-frequency-en.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QString, qint64> table;
        qint64 rank = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString word = line.trimmed().toLower();
            if (word.isEmpty())
                continue;
            // The rank goes up before the check for a repeat, so repeated words leave gaps in the
            // numbering, as they do in the corpus.
            ++rank;
            // The first place of a word must win; a plain insert would overwrite it with the later
            // rank.
            if (!table.contains(word))
                table.insert(word, rank);
        }
        const FrequencyCorpus corpus = FrequencyCorpus::load();
        QCOMPARE(corpus.size(), qint64(table.size()));
        // Mismatches are counted and compared once after the loop, so a failure reports how many
        // words differ but not which ones.
        qsizetype differing = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (corpus.rank(it.key()) != it.value())
                ++differing;
        }
        QCOMPARE(differing, 0);
        // Expected values come from the table, so a probe that happens to be in the list still
        // compares correctly. The empty string, "The" and " the" cannot be keys, since keys are
        // trimmed and lower-cased; rank must therefore take its argument as it stands and return
        // the given default.
        for (const QString &absent : {QString(), QStringLiteral("th"), QStringLiteral("thee\u00e9"),
                                      QStringLiteral("zzzzzzzzzzzzzz"), QStringLiteral("The"), QStringLiteral(" the")})
            QCOMPARE(corpus.rank(absent, -1), table.value(absent, -1));
    }

    // Walks one folder through four states: no file, bytes that are not UTF-8, blank lines only,
    // and a good list. The first two must throw with different kinds, while a list without words
    // loads normally.
    void loadsTheListFromAResourceFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        try {
            FrequencyCorpus::load(folder.path());
            QFAIL("a missing list loaded");
        } catch (const FrequencyCorpus::CorpusError &error) {
            QCOMPARE(error.kind(), FrequencyCorpus::CorpusError::Kind::resourceMissing);
        }

        // The bytes FF and FE cannot occur in UTF-8. The valid first line checks that one bad line
        // is enough to reject the whole list.
        writeFile(folder.filePath(QStringLiteral("word-frequency-en.txt")), QByteArray("the\n\xff\xfe\n"));
        try {
            FrequencyCorpus::load(folder.path());
            QFAIL("a list that is not UTF-8 loaded");
        } catch (const FrequencyCorpus::CorpusError &error) {
            QCOMPARE(error.kind(), FrequencyCorpus::CorpusError::Kind::unreadable);
        }

        writeFile(folder.filePath(QStringLiteral("word-frequency-en.txt")), QByteArray("\n\n"));
        const FrequencyCorpus empty = FrequencyCorpus::load(folder.path());
        QCOMPARE(empty.size(), 0);
        // With no words to rank against, the mean is 0, although a word missing from a filled list
        // scores 1 in scoresRarity.
        QCOMPARE(VoiceCeiling::lexicalRarity(u"unheard-of wonders", empty).meanRarity, 0.0);

        writeFile(folder.filePath(QStringLiteral("word-frequency-en.txt")), QByteArray("the\ncaf\xc3\xa9\n"));
        // The accented letter is two bytes in the file but one character in the lookup, so this
        // holds only if the bytes are decoded as UTF-8.
        QCOMPARE(FrequencyCorpus::load(folder.path()).rank(QStringLiteral("caf\u00e9")), 2);
    }

    // A list with no table at all, made empty or moved from, lacks every
    // word, as one read from an empty file does, and a scorer made empty
    // measures as one over such a list.
    void aListWithoutATableLacksEveryWord_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("made empty") << QStringLiteral("empty");
        QTest::newRow("moved from") << QStringLiteral("moved");
        QTest::newRow("moved from by assignment") << QStringLiteral("assigned");
    }

    void aListWithoutATableLacksEveryWord()
    {
        QFETCH(QString, made);
        FrequencyCorpus empty;
        FrequencyCorpus full = FrequencyCorpus::fromLines({QStringLiteral("house"), QStringLiteral("river")});
        // Stays unset in the "made empty" row, where nothing is moved and the check on the taker
        // is skipped.
        std::optional<FrequencyCorpus> taker;
        const FrequencyCorpus *list = &empty;
        if (made == u"moved") {
            // The source is looked at after the move on purpose: a list that has been moved from
            // must still answer lookups. Construction and assignment have separate rows because
            // they are separate operations of the class.
            taker.emplace(std::move(full));
            list = &full;
        } else if (made == u"assigned") {
            taker.emplace();
            *taker = std::move(full);
            list = &full;
        }
        if (taker)
            QCOMPARE(taker->rank(QStringLiteral("river")), 2);
        // The default of -1 tells a missing word from one with a rank, and it must come back for
        // the empty string too.
        for (const QString &word : {QStringLiteral("house"), QStringLiteral("river"), QString()})
            QCOMPARE(list->rank(word, -1), -1);
        QVERIFY(!list->contains(QStringLiteral("house")));
        const VoiceCeiling::Scorer scorer{};
        const VoiceCeiling::Scorer overNoLines{FrequencyCorpus::fromLines({})};
        QCOMPARE(scorer.composite(u"unheard-of wonders").contentWordCount,
                 overNoLines.composite(u"unheard-of wonders").contentWordCount);
        QCOMPARE(scorer.composite(u"unheard-of wonders").elevation,
                 overNoLines.composite(u"unheard-of wonders").elevation);
    }

    void sharedScorerUsesTheShippedList()
    {
        // Asking the future for its result blocks until the list has been read, so the pointer can
        // be used at once.
        const VoiceCeiling::Scorer *scorer = VoiceCeiling::sharedScorerRead().result();
        QVERIFY(scorer);
        QVERIFY(scorer->corpus.size() > 10000);
        // With the syntactic weight at 0 the elevation rests on word rarity alone, which is why
        // the comparison further down can speak of common and rare words.
        QCOMPARE(scorer->lexicalWeight, 1.0);
        QCOMPARE(scorer->syntacticWeight, 0.0);
        QVERIFY(scorer->corpus.rank(QStringLiteral("the")) < 10);
        // Common words score low, rare ones high.
        QVERIFY(scorer->composite(u"The good house").elevation < scorer
                                                                     ->composite(u"Perspicacious"
                                                                                 " lucubrations")
                                                                     .elevation);
    }

    // The list is read on the work pool. The main thread never waits for it
    // and has no scorer until it is read; a worker waits for it.
    void readsTheSharedListOnAWorker()
    {
        // The hold comes before the read is asked for, so that the read is still pending during
        // the checks up to release().
        test::HeldWordListRead held;
        const QFuture<const VoiceCeiling::Scorer *> read = VoiceCeiling::sharedScorerRead();
        // Asks from a pool thread while the read is held. This call has to wait, whereas the same
        // call on the main thread, just below, returns null at once.
        const QFuture<const VoiceCeiling::Scorer *> onWorker =
            QtConcurrent::run(workPool(), [] { return VoiceCeiling::sharedScorer(); });
        QCOMPARE(VoiceCeiling::sharedScorer(), nullptr);
        QVERIFY(!read.isFinished());

        held.release();
        // Waited for through the event loop: a wait on the future itself
        // would run a read still queued on this thread.
        QTRY_VERIFY(read.isFinished());
        const VoiceCeiling::Scorer *scorer = read.result();
        QVERIFY(scorer);
        QVERIFY(held.thread());
        QVERIFY(held.thread() != QThread::currentThread());
        // Fetching this result waits for the worker. The future, the worker and the later call on
        // the main thread must all give the same pointer, so there is one scorer and not a copy
        // per caller.
        QCOMPARE(onWorker.result(), scorer);
        QCOMPARE(VoiceCeiling::sharedScorer(), scorer);
    }

    void findsContentWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // The apostrophe splits the word and the single "t" is dropped, which leaves "don".
        // "e-mail" loses its "e" in the same way.
        QTest::newRow("contraction keeps its stem") << QStringLiteral("don't") << QStringList{QStringLiteral("don")};
        QTest::newRow("stop words only") << QStringLiteral("We'll be there, and so will I.") << QStringList();
        QTest::newRow("hyphen splits") << QStringLiteral("e-mail") << QStringList{QStringLiteral("mail")};
        QTest::newRow("lower-cased, digits split")
            << QStringLiteral("Rivers2Oceans ran")
            << QStringList{QStringLiteral("rivers"), QStringLiteral("oceans"), QStringLiteral("ran")};
        // The accents are combining marks, separate characters after their base letter. Treating
        // them as breaks would cut the second word into "nai" and "ve"; the marks also come back
        // as written, not composed into single letters.
        QTest::newRow("accents stay in the word")
            << QStringLiteral("Cafe\u0301 nai\u0308ve")
            << QStringList{QStringLiteral("cafe\u0301"), QStringLiteral("nai\u0308ve")};
        QTest::newRow("one-letter words dropped") << QStringLiteral("x y z") << QStringList();
    }

    void findsContentWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(VoiceCeiling::contentWords(text), words);
    }

    void scoresRarity()
    {
        const FrequencyCorpus corpus = FrequencyCorpus::fromLines(
            {QStringLiteral("house"), QStringLiteral("river"), QStringLiteral("stone"), QStringLiteral("tree")});
        // Text made up of stop words has no content words to average, so the mean must be 0 and
        // not the result of dividing by zero.
        const VoiceCeiling::Rarity none = VoiceCeiling::lexicalRarity(u"the and of", corpus);
        QCOMPARE(none.contentWordCount, 0);
        QCOMPARE(none.meanRarity, 0.0);
        // house 0, missing word 1, stone ln 3 / ln 4.
        const VoiceCeiling::Rarity mixed = VoiceCeiling::lexicalRarity(u"house zephyr stone", corpus);
        QCOMPARE(mixed.contentWordCount, 3);
        // The missing word counts in both the sum and the divisor: (0 + 1 + 0.792) / 3 is about
        // 0.597.
        QCOMPARE(mixed.meanRarity, (0.0 + 1.0 + std::log(3.0) / std::log(4.0)) / 3);
    }

    // This splitter is coarser than splitIntoSentences: it cuts at three dots even before a
    // lower-case letter and keeps one of the dots. Pieces without letters, such as "1." and "2.",
    // are dropped, while an ending without a terminator is kept.
    void splitsSentencesForSyntax()
    {
        QCOMPARE(VoiceCeiling::splitSentences(u"Wait... what?"),
                 (QStringList{QStringLiteral("Wait."), QStringLiteral("what?")}));
        QCOMPARE(VoiceCeiling::splitSentences(u"  1. 2. Go home  "), (QStringList{QStringLiteral("Go home")}));
    }

    // The score is the mean of two halves, each held between 0 and 1: (words per sentence - 8) /
    // 24 and (letters per word - 4) / 3. For 32 words of 7 letters that is 24/24 and 3/3, giving
    // 1.
    void scoresSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("score");
        QTest::newRow("nothing") << QString() << 0.0;
        QTest::newRow("numbers only") << QStringLiteral("12 34. 56!") << 0.0;
        // Three words a sentence and under three letters a word put both halves below zero, so
        // they must be clamped to 0.
        QTest::newRow("short words, short sentences") << QStringLiteral("The cat sat. It ran off.") << 0.0;
        // 32 words of 7 letters: both halves at 1.
        QTest::newRow("long sentence of long words")
            << (QStringList(32, QStringLiteral("letters")).join(u' ') + u'.') << 1.0;
        // 20 words of 5.5 letters: (12/24 + 1.5/3) / 2.
        QTest::newRow("halfway") << (QStringList(10, QStringLiteral("abcde abcdef")).join(u' ') + u'.') << 0.5;
    }

    void scoresSyntax()
    {
        QFETCH(QString, text);
        QFETCH(double, score);
        // QCOMPARE allows doubles a tiny relative difference, which vanishes when 0 is expected;
        // those rows need an exact 0.
        QCOMPARE(VoiceCeiling::syntacticScore(text), score);
    }

    void blendsTheComposite()
    {
        const FrequencyCorpus corpus =
            FrequencyCorpus::fromLines({QStringLiteral("house"), QStringLiteral("river"), QStringLiteral("stone")});
        // "letters" is not in the list, so its rarity is 1, and the text has the shape that scores
        // 1 for syntax. Both parts are at their top, so the blend shows whether the sum is divided
        // by the total weight.
        const QString text = QStringList(32, QStringLiteral("letters")).join(u' ') + u'.';
        const VoiceCeiling::Scorer half{corpus, 1.0, 1.0};
        QCOMPARE(half.composite(text).elevation, (1.0 + 1.0) / 2);
        QCOMPARE(half.composite(text).contentWordCount, 32);
        // The weights add up to 0, so dividing by their sum has to be avoided and the elevation is
        // 0.
        const VoiceCeiling::Scorer weightless{corpus, 0.0, 0.0};
        QCOMPARE(weightless.composite(text).elevation, 0.0);
        // "cat" is missing from the list and would raise the rarity, so a result of 0 shows that a
        // part with weight 0 adds nothing.
        const VoiceCeiling::Scorer syntaxOnly{corpus, 0.0, 2.0};
        QCOMPARE(syntaxOnly.composite(u"The cat sat.").elevation, 0.0);
    }

    void measuresTheRegisterBaseline()
    {
        const VoiceCeiling::Scorer scorer{
            FrequencyCorpus::fromLines({QStringLiteral("house"), QStringLiteral("stone"), QStringLiteral("tree")}), 1.0,
            0.0};
        const QString mentorWords = distinctWords(50);
        // The writer has 20 + 19 = 39 content words, one short of the 40 asked for. The mentor's
        // 50 would more than fill the gap, so the missing result shows that only the writer's
        // turns count. The second writer turn repeats words of the first, and the repeats count
        // again.
        const QList<VoiceCeiling::Turn> thin{
            {InterviewSpeaker::mentor, mentorWords},
            {InterviewSpeaker::writer, distinctWords(20)},
            {InterviewSpeaker::writer, distinctWords(19)},
        };
        QCOMPARE(VoiceCeiling::registerBaseline(thin, 40, &scorer), std::nullopt);

        QList<VoiceCeiling::Turn> enough = thin;
        // One more word reaches the minimum of 40 exactly. The 39 words missing from the list
        // score 1 each and "house", at rank 1, scores 0, hence 39/40.
        enough.append({InterviewSpeaker::writer, QStringLiteral("house")});
        QCOMPARE(VoiceCeiling::registerBaseline(enough, 40, &scorer), std::optional(39.0 / 40.0));
        // Enough words are not sufficient: without a scorer there is no baseline either.
        QCOMPARE(VoiceCeiling::registerBaseline(enough, 40, nullptr), std::nullopt);
    }

    // The rows fix a ceiling of 0.08, itself still accepted. A latest attempt above it asks for
    // another while there are one or two attempts; from the third on, the lowest one is taken
    // instead.
    void decides_data()
    {
        QTest::addColumn<QList<double>>("elevations");
        QTest::addColumn<DecisionKind>("kind");
        QTest::addColumn<int>("chosen"); // 1-based attempt whose paragraphs come back, 0 for none

        // An empty list is accepted with no paragraphs, so accepting does not imply that there is
        // text to use.
        QTest::newRow("no attempts") << QList<double>{} << DecisionKind::accept << 0;
        QTest::newRow("low enough") << QList<double>{0.05} << DecisionKind::accept << 1;
        QTest::newRow("exactly at the ceiling") << QList<double>{0.08} << DecisionKind::accept << 1;
        QTest::newRow("below the baseline") << QList<double>{-0.3} << DecisionKind::accept << 1;
        QTest::newRow("too high once") << QList<double>{0.2} << DecisionKind::regenerate << 0;
        QTest::newRow("too high twice") << QList<double>{0.2, 0.1} << DecisionKind::regenerate << 0;
        // The lowest elevation is 0.1, so the second attempt comes back and not the latest.
        QTest::newRow("third falls back to the lowest") << QList<double>{0.2, 0.1, 0.15} << DecisionKind::fallBack << 2;
        // The third attempt is tested against the ceiling before any falling back, so 0.07 is
        // accepted in its own right.
        QTest::newRow("third good enough") << QList<double>{0.2, 0.1, 0.07} << DecisionKind::accept << 3;
        QTest::newRow("ties go to the oldest") << QList<double>{0.1, 0.1, 0.1} << DecisionKind::fallBack << 1;
        // The limit is "three or more", not "exactly three": a fourth attempt above the ceiling
        // still settles on the lowest, 0.2, and asks for no more.
        QTest::newRow("fourth attempt still settles")
            << QList<double>{0.3, 0.2, 0.4, 0.25} << DecisionKind::fallBack << 2;
    }

    void decides()
    {
        QFETCH(QList<double>, elevations);
        QFETCH(DecisionKind, kind);
        QFETCH(int, chosen);
        const QList<VoiceCeiling::Attempt> attempts = attemptsWith(elevations);
        const VoiceCeiling::Decision decision = VoiceCeiling::decide(attempts);
        QCOMPARE(decision.kind, kind);
        // The case of 0 has to be taken apart first, because chosen - 1 would otherwise index the
        // list at -1.
        QCOMPARE(decision.paragraphs, chosen == 0 ? QStringList() : attempts.at(chosen - 1).paragraphs);
    }
};

QTEST_GUILESS_MAIN(TestVoiceCeiling)
#include "tst_voice_ceiling.moc"
