/*
 * Checks how one short quote and its source label are chosen for a project, and how the quote is
 * cut from a longer body. The tests insert records through small helpers, advance the clock where
 * age matters, then ask for the quote. Together they fix the order in which sources are tried: the
 * newest harvest, the earliest pinned note, a draft that is not trashed, and without a draft the
 * scaffold or the Composition paragraphs. The excerpt tests call the cutting function directly and
 * need no records.
 */
#include "RecordStoreFixture.h"

#include "core/Text.h"
#include "design/core/FragmentQuote.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Prompt.h"

#include <QTest>

using namespace scrivet;

class FragmentQuoteTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RecordStore> m_store;
    // Points to the project made by the current store, so it must be set again whenever the store
    // is replaced.
    Project *m_project = nullptr;

    // The thread under test is stored second but has the higher score, 0.9 against 0.2. Each test
    // that expects its text therefore also checks that the strongest thread is picked, not the
    // first in the list.
    DiscoveryHarvestRecord *harvest(const QString &element)
    {
        NarrativeHarvest narrative;
        narrative.surpriseThreads = {{QStringLiteral("weaker"), 0.2, {}}, {element, 0.9, {}}};
        return m_store->context().insert(std::make_unique<DiscoveryHarvestRecord>(
            DiscoveryHarvest{narrative}, Mode::narrative, std::nullopt, m_project, m_store->clock()));
    }

    WorkingNote *note(const QString &text, bool pinned)
    {
        WorkingNote::Material material;
        material.text = text;
        material.pinned = pinned;
        auto *n = m_store->context().insert(std::make_unique<WorkingNote>(material, m_store->clock()));
        n->project.set(m_project);
        return n;
    }

    Draft *draft(const QString &body, qint64 version)
    {
        auto *d =
            m_store->context().insert(std::make_unique<Draft>(DraftKind::fullDraft, body, version, m_store->clock()));
        d->project.set(m_project);
        return d;
    }

    AssemblyBlock *block(AssemblyBlockKind kind, const QString &content, qint64 orderIndex)
    {
        auto *b = m_store->context().insert(std::make_unique<AssemblyBlock>(
            AssemblyBlock::Content{kind, content, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, orderIndex,
            std::nullopt, m_store->clock()));
        b->project.set(m_project);
        return b;
    }

    // Records inserted without a call to this between them share one time, which
    // sameTimeTakesTheFirstStored depends on. Call it between inserts when a test needs one record
    // to be newer.
    void later() { m_store->clock().advance(60'000); }

    std::optional<FragmentQuote> quote() const { return FragmentQuote::forProject(*m_project); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so records and clock changes
    // do not carry over from one to the next.
    void init()
    {
        m_store = std::make_unique<test::RecordStore>();
        m_project = m_store->newProject();
    }

    void nothingGivesNone() { QCOMPARE(quote(), std::nullopt); }

    void newestHarvestWins()
    {
        harvest(QStringLiteral("older thread"));
        later();
        harvest(QStringLiteral("  newest thread \n"));
        note(QStringLiteral("pinned"), true);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The expected text has lost the spaces and line break around the stored
        // thread.
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("newest thread"), QStringLiteral("from Discovery")}));
    }

    void sameTimeTakesTheFirstStored()
    {
        harvest(QStringLiteral("first"));
        harvest(QStringLiteral("second"));
        QCOMPARE(quote()->text, QStringLiteral("first"));
    }

    // An undecodable or blank newest harvest passes to the notes; older
    // harvests are never tried.
    void badNewestHarvestPassesOn()
    {
        harvest(QStringLiteral("older good thread"));
        later();
        // The record is inserted with valid content first and its stored bytes are replaced
        // afterwards, so it stays the newest harvest while its content cannot be decoded.
        harvest(QStringLiteral("x"))->harvestJSON.set(QByteArray("not json"));
        note(QStringLiteral("the pinned note"), true);
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("the pinned note"), QStringLiteral("Pinned note")}));
    }

    void blankThreadPassesOn()
    {
        harvest(QStringLiteral("  \n "));
        draft(QStringLiteral("Body here."), 2);
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("Body here."), QStringLiteral("Draft 2")}));
    }

    void earliestPinnedNoteOnly()
    {
        note(QStringLiteral("unpinned"), false);
        later();
        note(QStringLiteral("earlier"), true);
        later();
        // This note is both newer and longer than the expected one, so choosing by latest time or
        // by length would fail here.
        note(QStringLiteral("a much longer later pinned note"), true);
        QCOMPARE(quote()->text, QStringLiteral("earlier"));
    }

    void blankEarliestNoteFallsToTheDraft()
    {
        note(QStringLiteral("   "), true);
        later();
        // A second pinned note with usable text is present, yet the draft is expected: only the
        // earliest pinned note is tried, and its blank text does not lead on to the next note.
        note(QStringLiteral("later"), true);
        draft(QStringLiteral("Opening line."), 3);
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("Opening line."), QStringLiteral("Draft 3")}));
    }

    void trashedDraftIsNeverQuoted()
    {
        draft(QStringLiteral("Kept."), 1);
        later();
        // The trashed draft has the later time and the higher version, so it would win if
        // deletedAt were ignored.
        draft(QStringLiteral("Trashed."), 2)->deletedAt.set(m_store->clock().now());
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("Kept."), QStringLiteral("Draft 1")}));
    }

    // A piece built in Assembly and never drafted shows the first line the
    // writer put in its scaffold; a draft, once there is one, comes first.
    void aScaffoldGivesTheWritersFirstLine()
    {
        // The blocks are inserted out of order. By orderIndex the prompt comes first, but its
        // words are not the writer's, so the quote comes from the writeHere block at 1 and not
        // from the one at 2, which was stored first.
        block(AssemblyBlockKind::writeHere, QStringLiteral("Then the dryer stopped."), 2);
        block(AssemblyBlockKind::prompt, QStringLiteral("Open on the room."), 0);
        block(AssemblyBlockKind::writeHere, QStringLiteral("  At the laundromat my mother *folded* sheets."), 1);
        QCOMPARE(
            quote(),
            (FragmentQuote{QStringLiteral("At the laundromat my mother folded sheets."), QStringLiteral("Scaffold")}));
        draft(QStringLiteral("Opening line."), 1);
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("Opening line."), QStringLiteral("Draft 1")}));
    }

    // A piece moved on from Assembly, its scaffold holding none of the
    // writer's words, shows the first line of the draft that landed in
    // Composition, prompt by prompt, until it has a version of its own.
    void aPieceInCompositionGivesItsFirstParagraph()
    {
        block(AssemblyBlockKind::prompt, QStringLiteral("Open on the room."), 0);
        block(AssemblyBlockKind::writeHere, QString(), 1);
        // The prompt with order 1 is stored before the one with order 0, so storage order gives
        // the wrong first prompt.
        auto *second = m_store->context().insert(std::make_unique<Prompt>(
            QStringLiteral("And after?"), std::nullopt, 1, Phase::composition, m_project, m_store->clock()));
        auto *first = m_store->context().insert(std::make_unique<Prompt>(
            QStringLiteral("Where?"), std::nullopt, 0, Phase::composition, m_project, m_store->clock()));
        const auto paragraph = [&](const QString &content, qint64 orderIndex, const Prompt *prompt) {
            auto *p = m_store->context().insert(std::make_unique<Paragraph>(content, orderIndex, m_store->clock()));
            p->promptID.set(prompt->id());
            p->project.set(m_project);
        };
        // This paragraph has the lowest orderIndex of the three but belongs to the second prompt.
        // Sorting paragraphs by their own index alone would quote it; prompts must be ordered
        // first, then the paragraphs within each.
        paragraph(QStringLiteral("Years later the shop was gone."), 0, second);
        paragraph(QStringLiteral("The dryers turned all night."), 2, first);
        paragraph(QStringLiteral("At the laundromat my mother *folded* sheets. She hummed."), 1, first);
        QCOMPARE(quote(),
                 (FragmentQuote{QStringLiteral("At the laundromat my mother folded sheets."),
                                QStringLiteral("Composition")}));
        draft(QStringLiteral("Opening line."), 1);
        QCOMPARE(quote(), (FragmentQuote{QStringLiteral("Opening line."), QStringLiteral("Draft 1")}));
    }

    void markupOnlyDraftGivesNone()
    {
        draft(QStringLiteral("*** ##"), 1);
        QCOMPARE(quote(), std::nullopt);
    }

    void excerpts_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("excerpt");

        // 139 letters and a different last one make 140, so a cut that loses the last character
        // shows up in the comparison.
        const QString words140 = QString(139, u'a') + u'b';
        QTest::newRow("markup and first sentence") << "## Opening\n\nSome *bold* words here. More follows."
                                                   << "Opening Some bold words here.";
        QTest::newRow("placeholder") << "Dear {{name}}, thanks"
                                     << "Dear , thanks";
        // The first full stop ends the sentence even with no space after it, so "e.g." is cut
        // after "e.".
        QTest::newRow("abbreviation ends it") << "See e.g. the list"
                                              << "See e.";
        QTest::newRow("exactly 140") << words140 << words140;
        QTest::newRow("141 without a space") << (words140 + u'c') << (words140 + u'\u2026');
        // The 140 limit does not apply to a body whose first sentence has an end: these 500
        // characters come back whole and without an ellipsis.
        QTest::newRow("long sentence whole") << (QString(499, u'w') + u'.') << (QString(499, u'w') + u'.');
        QTest::newRow("only markup") << "*** ##"
                                     << "";
        QTest::newRow("question mark") << "Why? Because."
                                       << "Why?";
        QTest::newRow("backticks and quotes") << "> `code` _x_"
                                              << "code x";
        // Escaped markup characters are the writer's own characters.
        QTest::newRow("escaped asterisks") << "Multiply 5\\*3\\*2 *now*. More."
                                           << "Multiply 5*3*2 now.";
        QTest::newRow("escaped backslashes") << "Save to C:\\\\Courses\\\\Essay"
                                             << "Save to C:\\Courses\\Essay";
        QTest::newRow("escaped opening hash") << "\\#1 priority \\> all"
                                              << "#1 priority > all";
        // Long drafts: the first sentence is looked for in the opening first.
        QTest::newRow("long draft, early sentence")
            << (QStringLiteral("First *one*. ") + QStringLiteral("word ").repeated(4000)) << "First one.";
        QTest::newRow("long draft, sentence past the opening")
            << (QString(5000, u'w') + u'.') << (QString(5000, u'w') + u'.');
        // The placeholder takes up units 4090 to 4096 and has a full stop inside. It must be
        // removed whole before the sentence end is looked for, or the stop in "x.y" could end the
        // quote.
        QTest::newRow("placeholder across the opening's end")
            << (QString(4090, u'a') + QStringLiteral("{{x.y}} end. More."))
            << (QString(4090, u'a') + QStringLiteral(" end."));
    }

    void excerpts()
    {
        QFETCH(QString, body);
        QFETCH(QString, excerpt);
        const auto result = FragmentQuote::excerpt(body);
        QCOMPARE(result.value_or(QString()), excerpt);
        // An empty expected text means no excerpt at all. The line above cannot tell a missing
        // result from an empty string, so this one does.
        QCOMPARE(result.has_value(), !excerpt.isEmpty());
    }

    void longBodyCutsAtTheLastSpace()
    {
        QString body;
        while (body.size() < 200)
            body += QStringLiteral("word ");
        const QString result = *FragmentQuote::excerpt(body);
        QVERIFY(result.endsWith(u'\u2026'));
        // At most 140 characters of the body and the ellipsis. The check after it drops the
        // ellipsis and expects a whole word, with no space left before the cut.
        QVERIFY(result.size() <= 141);
        QVERIFY(result.chopped(1).endsWith(QStringLiteral("word")));
        // Graphemes, not code units: 141 flags are cut to 140 whole ones.
        QString flags;
        // Each flag is two code points and four UTF-16 units but one grapheme, so counting units
        // would stop after 35 flags.
        for (int i = 0; i < 141; ++i)
            flags += QStringLiteral("\U0001F1EB\U0001F1F7");
        QCOMPARE(text::graphemeCount(FragmentQuote::excerpt(flags)->chopped(1)), 140);
    }
};

QTEST_MAIN(FragmentQuoteTest)
#include "tst_fragment_quote.moc"
