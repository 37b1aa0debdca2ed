#include "CompositionFixture.h"
#include "composition/core/CompositionDraftProposal.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionDraftProposal : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionDraftProposal proposal(model);
        CompositionDraftProposal::Proposal open;
        open.id = QUuid::createUuid();
        QVERIFY(proposal.setDraftProposal(open));
        QVERIFY(!proposal.setDraftProposal(open));
        open.intentLoading = true;
        QVERIFY(proposal.setDraftProposal(open));
        QVERIFY(proposal.setDraftProposal(std::nullopt));
    }

    // Scopes are counted on the buffer as it is: a number outside it names no words, heading marks are no words.
    void scopesCountTheBuffersWords()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        model.setEditorBuffer(QStringLiteral("# Title here\n\nOne two three.\n\nFour five."));
        CompositionDraftProposal proposal(model);
        QCOMPARE(proposal.wholePieceScope().words(), 7);
        QCOMPARE(proposal.paragraphScope(2).words(), 3);
        QCOMPARE(proposal.paragraphScope(2).paragraphs(), (ParagraphRange{2, 2}));
        QCOMPARE(proposal.paragraphScope(0).words(), 0);
        QCOMPARE(proposal.paragraphScope(4).words(), 0);
    }

    // The paragraph choices are the stored, non-blank records in their order, whatever order the store keeps.
    void paragraphChoicesAreTheStoredRecordsInOrder()
    {
        CompositionFixture f;
        Paragraph *second = f.paragraph(QStringLiteral("Second."), 2, f.first);
        f.paragraph(QStringLiteral("   "), 1, f.first);
        Paragraph *first = f.paragraph(QStringLiteral("First."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.draftProposalParagraphChoices(), (QList<Paragraph *>{first, second}));
    }

    // Through the room, which owns the proposal: a write tells the room's readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        CompositionViewModel::DraftProposal open;
        open.id = QUuid::createUuid();
        model.setDraftProposal(open);
        model.setDraftProposal(open);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(), CompositionViewModel::Field::draftProposal);
    }
};

QTEST_GUILESS_MAIN(TestCompositionDraftProposal)
#include "tst_composition_draft_proposal.moc"
