// The words of the margin's feedback cards and the note as it is kept.

#include "composition/core/CompositionMargin.h"
#include "composition/core/FeedbackCardText.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"

#include <QTest>

using namespace scrivet;

// Covers the card wording as plain functions on records made in place, with no fixture, store or
// model, and ends with the two margin calls that write a note to a record.
class TestFeedbackCardText : public QObject {
    Q_OBJECT

private slots:
    // The four known categories are shown in capitals. Anything else, such as "pacing" or an empty
    // string, falls back to STRUCTURAL, so a card has a label whatever the record says.
    void categoryLabel_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("label");
        QTest::newRow("structural") << QStringLiteral("structural") << QStringLiteral("STRUCTURAL");
        QTest::newRow("argumentative") << QStringLiteral("argumentative") << QStringLiteral("ARGUMENTATIVE");
        QTest::newRow("tonal") << QStringLiteral("tonal") << QStringLiteral("TONAL");
        QTest::newRow("audience") << QStringLiteral("audience") << QStringLiteral("AUDIENCE");
        QTest::newRow("unknown") << QStringLiteral("pacing") << QStringLiteral("STRUCTURAL");
        QTest::newRow("empty") << QString() << QStringLiteral("STRUCTURAL");
    }

    void categoryLabel()
    {
        QFETCH(QString, raw);
        QFETCH(QString, label);
        QCOMPARE(FeedbackCardText::categoryLabel(raw), label);
    }

    // The index counts from 0 and the label from 1, so 0 gives ¶1 and 11 gives ¶12. Index 0 is a
    // real paragraph and must not be taken for a missing anchor, which gives no label.
    void anchorLabel()
    {
        QCOMPARE(FeedbackCardText::anchorLabel(std::nullopt), std::nullopt);
        QCOMPARE(FeedbackCardText::anchorLabel(0), std::optional(QStringLiteral("\u00B61")));
        QCOMPARE(FeedbackCardText::anchorLabel(11), std::optional(QStringLiteral("\u00B612")));
    }

    // The second text comes from the recommendation of a finding and from the reader impact of a
    // confirmation. Until that field is set there is none.
    void secondText()
    {
        CritiqueFinding finding;
        QCOMPARE(FeedbackCardText::secondText(finding), std::nullopt);
        finding.recommendation.set(QStringLiteral("Slow down."));
        QCOMPARE(FeedbackCardText::secondText(finding), std::optional(QStringLiteral("Slow down.")));
        CritiqueConfirmation confirmation;
        QCOMPARE(FeedbackCardText::secondText(confirmation), std::nullopt);
        confirmation.readerImpact.set(QStringLiteral("Sets expectations."));
        QCOMPARE(FeedbackCardText::secondText(confirmation), std::optional(QStringLiteral("Sets expectations.")));
    }

    // The critique cites paragraphs from 0; the cards and the editor's note
    // markers cite them as the writer counts them, once.
    void textsCiteTheWritersParagraphs()
    {
        CritiqueFinding finding;
        finding.summary.set(QStringLiteral("\u00B64 restates \u00B63."));
        finding.recommendation.set(QStringLiteral("Fold \u00B64\u2013\u00B65 into \u00B63."));
        // All numbers must be raised in one pass. Raising 3 to 4 and then 4 to 5 over the whole
        // text would turn both citations into ¶5.
        QCOMPARE(FeedbackCardText::summary(finding), QStringLiteral("\u00B65 restates \u00B64."));
        QCOMPARE(FeedbackCardText::recommendation(finding), QStringLiteral("Fold \u00B65\u2013\u00B66 into \u00B64."));
        // secondText must hand on the text already shifted by recommendation(): a second shift
        // would give ¶6–¶7 and ¶5.
        QCOMPARE(FeedbackCardText::secondText(finding), FeedbackCardText::recommendation(finding));
        CritiqueConfirmation confirmation;
        confirmation.summary.set(QStringLiteral("\u00B60 sets the claim."));
        confirmation.readerImpact.set(QStringLiteral("The reader trusts \u00B61."));
        QCOMPARE(FeedbackCardText::summary(confirmation), QStringLiteral("\u00B61 sets the claim."));
        QCOMPARE(FeedbackCardText::secondText(confirmation),
                 std::optional(QStringLiteral("The reader trusts \u00B62.")));
    }

    // White space is cut from both ends, while the line break inside "Ask\nthem" stays. A note
    // with nothing else in it becomes an absent value and not an empty string.
    void keptNote_data()
    {
        QTest::addColumn<QString>("typed");
        // Qt Test checks a row's value against the exact column type, so the rows pass
        // std::optional<QString> and not a bare QString.
        QTest::addColumn<std::optional<QString>>("kept");
        QTest::newRow("plain") << QStringLiteral("Ask the pilots") << std::optional(QStringLiteral("Ask the pilots"));
        QTest::newRow("padded") << QStringLiteral(" \n Ask\nthem \n") << std::optional(QStringLiteral("Ask\nthem"));
        QTest::newRow("blank") << QStringLiteral("  \n\t ") << std::optional<QString>();
        QTest::newRow("empty") << QString() << std::optional<QString>();
    }

    // The record keeps the note as it is typed, and forgets a blank one.
    void keptNote()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, kept);
        QCOMPARE(FeedbackCardText::keptNote(typed), kept);
        CritiqueFinding finding;
        // Both records start with an old note, so the blank rows prove that it is removed and not
        // merely left unwritten.
        finding.writerNote.set(QStringLiteral("old"));
        CompositionMargin::keepFindingNote(finding, typed);
        QCOMPARE(finding.writerNote(), kept);
        CritiqueConfirmation confirmation;
        confirmation.writerNote.set(QStringLiteral("old"));
        CompositionMargin::keepConfirmationNote(confirmation, typed);
        QCOMPARE(confirmation.writerNote(), kept);
    }
};

QTEST_GUILESS_MAIN(TestFeedbackCardText)
#include "tst_feedback_card_text.moc"
