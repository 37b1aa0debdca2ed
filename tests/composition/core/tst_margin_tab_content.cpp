// The words and rows of the margin's discovery and material tabs and the
// brief tab's actions, without a screen.

#include "CompositionFixture.h"
#include "composition/core/DiscoveryTabText.h"
#include "composition/core/MarginBriefTabText.h"
#include "composition/core/MaterialTabText.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Inserts a note dated to the given day and linked to the piece. The context takes ownership, and
// the returned pointer is for reading. Nothing is saved here; a test that shows the room saves
// first.
WorkingNote *note(CompositionFixture &f, const QString &text, int day, bool pinned = false,
                  std::optional<QString> dimension = std::nullopt)
{
    // The clock is set before the note is made, because the note takes its time from it and the
    // list is sorted newest first.
    f.clock().set(WorkspaceFixture::at(day));
    WorkingNote::Material material;
    material.text = text;
    material.pinned = pinned;
    auto *n = f.context().insert(std::make_unique<WorkingNote>(material, f.clock()));
    n->dimensionRaw.set(dimension);
    n->project.set(f.piece);
    return n;
}

// Reduces notes to their texts, so a wrong order shows up in the failure message as readable words
// and not as pointers.
QStringList texts(const QList<WorkingNote *> &notes)
{
    QStringList list;
    for (const WorkingNote *n : notes)
        list.append(n->text());
    return list;
}

} // namespace

// The tab functions take the model or a single note and return plain values, so the tests compare
// these directly. Tests that need stored notes or turns insert and save them before the room
// appears.
class TestMarginTabContent : public QObject {
    Q_OBJECT

private slots:
    // The match is exact, case included: "argument" gives ARG, while "Argument" is unknown.
    // Unknown, empty and absent values all give an empty string.
    void dimensionAbbreviations_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("argument") << std::optional<QString>("argument") << "ARG";
        QTest::newRow("tension") << std::optional<QString>("tension") << "TEN";
        QTest::newRow("voice") << std::optional<QString>("voice") << "VOI";
        QTest::newRow("audience") << std::optional<QString>("audience") << "AUD";
        QTest::newRow("structure") << std::optional<QString>("structure") << "STR";
        QTest::newRow("context") << std::optional<QString>("context") << "CON";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        QTest::newRow("unknown") << std::optional<QString>("Argument") << "";
        QTest::newRow("absent") << std::optional<QString>() << "";
    }
    void dimensionAbbreviations()
    {
        QFETCH(std::optional<QString>, raw);
        // QTEST fetches the "shown" column itself and compares with it, which is why just the
        // input has a QFETCH.
        QTEST(MaterialTabText::dimensionAbbreviation(raw), "shown");
    }

    // Turns carry the speaker's label and a flag that is true for the mentor and false for the
    // writer.
    void theDiscoveryTranscript()
    {
        CompositionFixture f;
        auto turn = [&](InterviewSpeaker speaker, const QString &text, qint64 order) {
            auto *t = f.context().insert(
                std::make_unique<InterviewTurn>(speaker, text, order, std::optional(f.first->id()), f.clock()));
            t->project.set(f.piece);
            return t;
        };
        // Stored out of order: the transcript follows the interview's order.
        InterviewTurn *answer = turn(InterviewSpeaker::writer, QStringLiteral("The quay, at dawn."), 1);
        InterviewTurn *question = turn(InterviewSpeaker::mentor, QStringLiteral("Where does it start?"), 0);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE(DiscoveryTabText::turns(model),
                 (QList<DiscoveryTabText::Turn>{
                     {question->id(), QStringLiteral("SCRIVET"), true, QStringLiteral("Where does it start?")},
                     {answer->id(), QStringLiteral("YOU"), false, QStringLiteral("The quay, at dawn.")}}));
        QCOMPARE(DiscoveryTabText::emptyText(), QStringLiteral("No discovery turns yet."));
    }

    // Pinned first, then newest; ranking keeps that order between equals.
    void theMaterialList()
    {
        // Days 1 to 4 give the notes different ages, and just the one from day 3 is pinned. It
        // leads the unranked list although the note from day 4 is newer.
        CompositionFixture f;
        note(f, QStringLiteral("Harbor bells at dawn ring for the pilots."), 1);
        note(f, QStringLiteral("The pilots read tide tables."), 2);
        note(f, QStringLiteral("Bread at dinner."), 3, true, QStringLiteral("voice"));
        note(f, QStringLiteral("Harbor pilots trust bells."), 4);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();

        MaterialTabText::Content content = MaterialTabText::content(model);
        QVERIFY(!content.ranked);
        QCOMPARE(texts(content.notes),
                 (QStringList{"Bread at dinner.", "Harbor pilots trust bells.", "The pilots read tide tables.",
                              "Harbor bells at dawn ring for the pilots."}));

        // Every word of the short note is in the long anchor: it scores 1.
        model.setMaterialRankAnchor(QStringLiteral("Every morning the harbor pilots trust the bells more than "
                                                   "the clock, and the town listens to them."));
        // Leaving out "the", the notes share 4, 3, 1 and 0 words with the anchor, in the order
        // expected below. The pinned note shares none and drops to the end, so the score outweighs
        // the pin.
        content = MaterialTabText::content(model);
        QVERIFY(content.ranked);
        QCOMPARE(texts(content.notes),
                 (QStringList{"Harbor pilots trust bells.", "Harbor bells at dawn ring for the pilots.",
                              "The pilots read tide tables.", "Bread at dinner."}));

        // Only stop words and short words: every note scores 0, the order
        // stays, the heading still shows.
        model.setMaterialRankAnchor(QStringLiteral("It is as if we had to go on and on."));
        content = MaterialTabText::content(model);
        // Being ranked depends on an anchor being set, not on a note matching it.
        QVERIFY(content.ranked);
        QCOMPARE(texts(content.notes),
                 (QStringList{"Bread at dinner.", "Harbor pilots trust bells.", "The pilots read tide tables.",
                              "Harbor bells at dawn ring for the pilots."}));

        // Showing all clears the anchor on the model, and with it the ranking, so the next
        // content() call is back to the plain order.
        MaterialTabText::showAll(model);
        QCOMPARE(model.materialRankAnchor(), std::nullopt);
        QVERIFY(!MaterialTabText::content(model).ranked);
    }

    void aMaterialRow()
    {
        CompositionFixture f;
        // Neither note is saved and no room is shown, because row() reads what it needs from the
        // note itself. The plain one has no dimension, so its label is empty.
        WorkingNote *plain = note(f, QStringLiteral("Plain."), 1);
        WorkingNote *pinned = note(f, QStringLiteral("Pinned."), 2, true, QStringLiteral("audience"));
        QCOMPARE(MaterialTabText::row(*plain), (MaterialTabText::Row{plain->id(), false, QString(), "Plain."}));
        QCOMPARE(MaterialTabText::row(*pinned), (MaterialTabText::Row{pinned->id(), true, "AUD", "Pinned."}));
        QCOMPARE(MaterialTabText::relatedHeading(), QStringLiteral("RELATED TO THE PARAGRAPH YOU'RE ON"));
        QCOMPARE(MaterialTabText::emptyText(), QStringLiteral("No working notes for this piece yet."));
    }

    // Choosing the same paragraph twice highlights it twice.
    void theBriefTabsActions()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        // The starting value is read first so that the test counts steps and doesn't depend on
        // where the count begins.
        const int nonce = model.highlightNonce();
        MarginBriefTabText::selectParagraph(model, 2);
        MarginBriefTabText::selectParagraph(model, 2);
        QCOMPARE(model.highlightNonce(), nonce + 2);
        // The target carries the nonce. Two choices of paragraph 2 thus give different values, and
        // the second can be noticed as a new highlight.
        QCOMPARE(model.editorHighlight(),
                 std::optional(CompositionViewModel::EditorHighlightTarget{2, std::nullopt, nonce + 2, false}));

        const QUuid document = QUuid::createUuid();
        MarginBriefTabText::openSheet(model, document);
        QVERIFY(model.briefSheetPresented());
        QCOMPARE(model.briefSheetDocumentID(), std::optional(document));
        // The sheet is closed and then opened with no document. The id from the first opening must
        // be gone, or the sheet would show the earlier document.
        model.setBriefSheetPresented(false);
        MarginBriefTabText::openSheet(model, std::nullopt);
        QVERIFY(model.briefSheetPresented());
        QCOMPARE(model.briefSheetDocumentID(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMarginTabContent)
#include "tst_margin_tab_content.moc"
