/*
 * Checks how a reader is picked for a critique: seeded from a paper's brief, set by the caller, or
 * read from a letter's addressee fields. The seeding tests build a paper whose brief document
 * carries a checklist, then ask separate choice objects what they hold and what they report for
 * that paper. The notification test needs no workspace and counts signals across repeated setter
 * calls. The addressee test calls a static lookup on a project, once per data row. Each test makes
 * its own objects, so the tests can run in any order.
 */
#include "WorkspaceFixture.h"
#include "core/RawEnum.h"
#include "critique/core/CritiqueReaderChoice.h"
#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefDocument.h"
#include "model/project/WritingType.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// A paper whose brief names its reader.
Project *paperWithBrief(WorkspaceFixture &env, BriefChecklist &checklist)
{
    Project *p = env.project(u"The Paper"_s);
    p->writingTypeRaw.set(rawValue(WritingType::academicPaper));
    // The checklist is filled through the caller's reference, so the test can build the expected
    // grader from the same data the document stores.
    checklist.requirements.push_back({u"R1"_s, u"Content"_s, u"State a claim."_s, false});
    checklist.reader = u"The course grader reads for a clear claim."_s;
    auto *doc = env.context().insert(std::make_unique<BriefDocument>(BriefRole::prompt, u"Assignment"_s,
                                                                     u"Write a paper."_s, std::nullopt, env.clock()));
    doc->project.set(p);
    doc->setExtractedChecklist(checklist);
    env.context().save();
    return p;
}

// Only the relationship is set, so two recipients made from the same text compare equal.
Recipient described(const QString &relationship)
{
    Recipient r;
    r.relationship = relationship;
    return r;
}

} // namespace

class TestCritiqueReaderChoice : public QObject {
    Q_OBJECT

private slots:
    // A paper with nothing chosen is seeded with its brief's grader; a reader
    // already chosen or described is kept.
    void seedingGivesAPaperItsGrader()
    {
        WorkspaceFixture env;
        BriefChecklist checklist;
        Project *paper = paperWithBrief(env, checklist);

        CritiqueReaderChoice seeded;
        seeded.seedRecipient(paper);
        QCOMPARE(seeded.recipient(), Recipient::briefGrader(checklist));

        CritiqueReaderChoice describedFirst;
        describedFirst.setRecipientContext(u"my tutor"_s);
        describedFirst.seedRecipient(paper);
        // Free text counts as a choice already made: seeding adds no recipient beside it, and the
        // text itself comes back as the reader.
        QCOMPARE(describedFirst.recipient(), std::nullopt);
        QCOMPARE(describedFirst.readerText(paper), u"my tutor"_s);

        CritiqueReaderChoice chosenFirst;
        chosenFirst.setRecipient(described(u"a friend"_s));
        chosenFirst.seedRecipient(paper);
        QCOMPARE(chosenFirst.recipient(), described(u"a friend"_s));
        QCOMPARE(chosenFirst.effectiveRecipient(paper), described(u"a friend"_s));

        // With no piece there is no brief to seed from, so the choice stays empty and every lookup
        // gives none.
        CritiqueReaderChoice noPiece;
        noPiece.seedRecipient(nullptr);
        QCOMPARE(noPiece.recipient(), std::nullopt);
        QCOMPARE(noPiece.effectiveRecipient(nullptr), std::nullopt);
        QCOMPARE(noPiece.readerText(nullptr), std::nullopt);
    }

    // Setting what is already there tells no one.
    void settersNotifyOnlyOnChange()
    {
        CritiqueReaderChoice choice;
        QSignalSpy recipient(&choice, &CritiqueReaderChoice::recipientChanged);
        QSignalSpy archetypes(&choice, &CritiqueReaderChoice::archetypesChanged);
        choice.setRecipient(described(u"a friend"_s));
        choice.setRecipient(described(u"a friend"_s));
        choice.setRecipientContext(u"my tutor"_s);
        choice.setRecipientContext(u"my tutor"_s);
        choice.setRecipientArchetypes(builtInRecipientArchetypes());
        choice.setRecipientArchetypes(builtInRecipientArchetypes());
        // Both reader setters report through this one signal: the first recipient and the first
        // context text make two, and their repeats add nothing.
        QCOMPARE(recipient.count(), 2);
        QCOMPARE(archetypes.count(), 1);
    }

    // A letter's named recipient, trimmed; none for other shapes or blanks.
    void namedRecipientDescriptor_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("named") << u"namedRecipient"_s << u"  Dr. Ames "_s << u"Dr. Ames"_s;
        QTest::newRow("blank") << u"namedRecipient"_s << u"   "_s << QString();
        // The descriptor is a usable name here, so only the shape can be what rules it out.
        QTest::newRow("other shape") << u"generalAudience"_s << u"Dr. Ames"_s << QString();
    }

    void namedRecipientDescriptor()
    {
        QFETCH(QString, shape);
        QFETCH(QString, descriptor);
        QFETCH(QString, expected);
        WorkspaceFixture env;
        Project *p = env.project(u"The Letter"_s);
        p->addresseeShapeRaw.set(shape);
        p->addresseeDescriptor.set(descriptor);
        const std::optional<QString> found = CritiqueReaderChoice::namedRecipientDescriptor(p);
        // An empty expectation becomes no value, so a result holding an empty string would fail
        // the blank row.
        QCOMPARE(found, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
        QCOMPARE(CritiqueReaderChoice::namedRecipientDescriptor(nullptr), std::nullopt);
    }
};

QTEST_MAIN(TestCritiqueReaderChoice)
#include "tst_reader_choice.moc"
