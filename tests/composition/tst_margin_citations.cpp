// The critique cites paragraphs as it counts them, from 0. A finding of a
// reading shown in the margin, queued, discussed and exported cites them as
// the writer counts them, from 1, in every place it goes.

#include "DiscussionPartsFixture.h"
#include "Screenshot.h"
#include "app/ConversationExport.h"
#include "composition/CritiqueTab.h"
#include "composition/DiscussionQueueTray.h"
#include "composition/FeedbackCard.h"
#include "composition/FeedbackCardParts_p.h"
#include "design/FeedbackCardActions.h"
#include "design/ScrivetFonts.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Six paragraphs, so the critique's indices run from 0 to 5 and the writer's numbers from 1 to 6.
// Index 4 is "The clock is late, and nobody minds.", the writer's ¶5, and index 3 is "Nobody minds
// the clock.", the writer's ¶4.
const QStringList harborParagraphs = {
    QStringLiteral("The harbor keeps its own time."),        QStringLiteral("The pilots trust the bell."),
    QStringLiteral("The clock on the quay is always late."), QStringLiteral("Nobody minds the clock."),
    QStringLiteral("The clock is late, and nobody minds."),  QStringLiteral("In the end the town listens.")};

// A reading of the newest draft with one finding anchored at the fifth
// paragraph (index 4), whose prose cites ¶4 and ¶3 in the critique's count.
CritiqueFinding *readingWithFinding(DiscussionPartsFixture &f)
{
    // The fixture's model must already be open, since its feedback is reloaded at the end and the
    // draft hangs on the fixture's piece and prompt.
    Draft *draft = f.draft(f.piece, f.prompt->id(), 1, 10);
    CritiqueResult::Reading reading;
    reading.centralArgument = QStringLiteral("The town runs on the bell.");
    reading.recipientSimulation = QStringLiteral("By \u00B64 the reader has heard this.");
    auto *result = f.context().insert(std::make_unique<CritiqueResult>(
        QUuid::createUuid(), reading, WorkspaceFixture::at(1, 11), QStringLiteral("r.json")));
    // The chain runs from finding to reading to draft. The links are set once each object is in
    // the context, and the save and reload come last so that the open model finds the whole chain.
    result->draft.set(draft);
    CritiqueFinding::Observation observation;
    observation.number = 1;
    observation.category = FindingCategory::structural;
    observation.paragraphAnchor = 4;
    observation.summary = QStringLiteral("\u00B64 restates \u00B63.");
    observation.readerImpact = QStringLiteral("The reader skims \u00B64.");
    observation.recommendation = QStringLiteral("Fold \u00B64 into \u00B63.");
    auto *finding = f.context().insert(
        std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, WorkspaceFixture::at(1, 11)));
    finding->critique.set(result);
    // The note cites ¶4 on purpose: a renumbering that also reached the writer's words would turn
    // it into ¶5 and show up in the export and the message.
    finding->writerNote.set(QStringLiteral("Keep \u00B64?"));
    f.context().save();
    f.model->reloadCritiqueFeedback(*f.piece);
    return finding;
}

// A missing label gives an empty string, so the caller's comparison fails and prints the text it
// wanted instead of crashing on a null pointer.
QString labelText(QWidget *within, const char *name)
{
    auto *label = within->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// The export's queue section, from its heading to the end.
QString queueSection(const QString &markdown)
{
    // indexOf gives -1 when the heading is missing. The empty string returned then makes each
    // later contains() check fail.
    const qsizetype at = markdown.indexOf(QStringLiteral("## Discussion queue"));
    return at < 0 ? QString() : markdown.mid(at);
}

} // namespace

class TestMarginCitations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void aQueuedFindingCitesTheWritersParagraphs()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(harborParagraphs);
        // The finding is added after the room's model is open, so what the model shows next comes
        // from the reload. The stored "By ¶4" has to reach the headline as "By ¶5".
        CritiqueFinding *finding = readingWithFinding(f);
        QCOMPARE(model.critiqueHeadline(), std::optional(QStringLiteral("By \u00B65 the reader has heard this.")));

        auto *tab = new CritiqueTab(model);
        // Padded as the margin pads it.
        tab->setContentsMargins(22, 22, 22, 22);
        auto host = marginHost(tab, 400);
        FeedbackCard *card = tab->card(finding->id());
        QVERIFY(card);
        QCOMPARE(card->summary()->text(), QStringLiteral("\u00B65 restates \u00B64."));
        QCOMPARE(card->findChild<detail::MarginClampedText *>(QStringLiteral("feedbackCardSecondText"))->text(),
                 QStringLiteral("Fold \u00B65 into \u00B64."));
        QCOMPARE(labelText(card->header(), "feedbackCardAnchor"), QStringLiteral("\u00B65"));
        screenshot(host.get(), QStringLiteral("composition-margin-citations-card"));

        // The click on the chip is what puts the finding in the queue. Events are drained before
        // the queue is read, and the tray is built only afterwards, from a queue that already
        // holds the item.
        QTest::mouseClick(card->actions()->discussionChip(), Qt::LeftButton);
        drainEvents();
        QCOMPARE(model.discussionQueue().size(), 1);
        const DiscussionQueueItem *item = model.discussionQueue().first();

        auto *tray = new DiscussionQueueTray(model);
        auto trayHost = marginHost(tray);
        QWidget *trayCard = tray->cardFor(item->id());
        QVERIFY(trayCard);
        // Two forms are checked on the same card: the paragraph label, "¶ 5" with a space, and the
        // citations inside the prose, "¶5" and "¶4" without one.
        QCOMPARE(labelText(trayCard, "queueItemParagraph"), QStringLiteral("\u00B6 5"));
        QCOMPARE(trayCard->findChild<detail::MarginClampedText *>(QStringLiteral("queueItemSummary"))->text(),
                 QStringLiteral("\u00B65 restates \u00B64."));
        screenshot(trayHost.get(), QStringLiteral("composition-margin-citations-tray"));

        const QString exported = queueSection(conversationExportMarkdown(*f.piece, f.clock().now()));
        QVERIFY2(exported.contains(QStringLiteral("\u00B6 5** \u2014 \u00B65 restates \u00B64.\n")),
                 qPrintable(exported));
        // The writer's own note is theirs: it stays as written.
        QVERIFY(exported.contains(QStringLiteral("_Your note_: Keep \u00B64?")));

        // The reply is scripted before the click, because the click sends the message and starts
        // the mentor's answer.
        f.scriptReply(QStringLiteral("Fold it."));
        auto *discuss = trayCard->findChild<QAbstractButton *>(QStringLiteral("queueItemDiscussButton"));
        QTest::mouseClick(discuss, Qt::LeftButton, {}, discuss->rect().center());
        drainEvents();
        // The first turn is the message made from the queued item: a heading with category,
        // paragraph and summary, then the summary again, the impact, the recommendation and the
        // note. The critique's 4 and 3 read 5 and 4 throughout, while the note keeps its 4.
        QCOMPARE(
            model.conversationTurns().first()->text(),
            QStringLiteral("[STRUCTURAL \u00B7 \u00B6 5] \u00B65 restates \u00B64.\n\n\u00B65 restates \u00B64.\n\n"
                           "Reader impact: The reader skims \u00B65.\n\nRecommendation: Fold \u00B65 into "
                           "\u00B64.\n\nMy note: Keep \u00B64?"));
        // The test waits for the reply to end, so that the fixture and the widgets are not torn
        // down in the middle of a stream.
        QTRY_VERIFY(!model.conversationStreaming());
    }
};

QTEST_MAIN(TestMarginCitations)
#include "tst_margin_citations.moc"
