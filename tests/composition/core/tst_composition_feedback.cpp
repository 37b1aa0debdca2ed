/*
 * Checks what the room's margin shows of stored critique records: findings, confirmations, the
 * headline, groups, flagged paragraphs and the pointer to an earlier reading, and also the
 * discussion queue and working notes. A test inserts records through FeedbackFixture, stamped in
 * minutes of day 1, then calls loaded(), which opens a room that reads them. Records added later
 * show up through a reload call or when tracked work ends, so the order of insert, load and reload
 * matters. The expected lists follow from the minutes and numbers handed to the helpers.
 */
#include "CompositionFixture.h"

#include "composition/core/CritiqueTabText.h"
#include "critique/engine/CritiqueReadingWork.h"
#include "model/project/Draft.h"
#include "workspace/PieceModelWork.h"

#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/discovery/WorkingNote.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

// A piece with a reading of its newest draft and passage findings, made at
// minutes of day 1.
struct FeedbackFixture : CompositionFixture {
    FeedbackFixture() : CompositionFixture(QStringLiteral("studentSchoolAssignment")) { }

    Draft *draftAt(int minute) { return workspaceFixture.draft(piece, first->id(), minute, minute); }
    // Without a recipient the headline comes from the argument, so a test that passes neither gets
    // "The argument." as its headline.
    CritiqueResult *reading(Draft *draft, int minute, std::optional<QString> recipient = std::nullopt,
                            const QString &argument = QStringLiteral("The argument."))
    {
        CritiqueResult::Reading r;
        r.centralArgument = argument;
        r.recipientSimulation = std::move(recipient);
        auto *result = context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), r, WorkspaceFixture::at(1, minute), QStringLiteral("r.json")));
        // The link to the draft decides whether the reading counts as the newest draft's or as an
        // earlier one.
        result->draft.set(draft);
        return result;
    }
    // A null reading makes a passage finding, which belongs to the piece itself; otherwise the
    // finding belongs to that reading and lands in the holistic group. The anchor counts
    // paragraphs from 0.
    CritiqueFinding *finding(CritiqueResult *reading, qint64 number, int minute,
                             std::optional<qint64> anchor = std::nullopt, bool pinned = false)
    {
        CritiqueFinding::Observation o;
        o.number = number;
        o.paragraphAnchor = anchor;
        o.summary = QStringLiteral("Finding %1").arg(number);
        auto *f = context().insert(
            std::make_unique<CritiqueFinding>(QUuid::createUuid(), o, WorkspaceFixture::at(1, minute)));
        f->isPinned.set(pinned);
        // Exactly one of the two owners is set, and the tests rely on this to tell holistic cards
        // from passage cards.
        if (reading)
            f->critique.set(reading);
        else
            f->project.set(piece);
        return f;
    }
    CritiqueConfirmation *confirmation(CritiqueResult *reading, qint64 number, int minute)
    {
        CritiqueConfirmation::Observation o;
        o.number = number;
        auto *c = context().insert(
            std::make_unique<CritiqueConfirmation>(QUuid::createUuid(), o, WorkspaceFixture::at(1, minute)));
        c->critique.set(reading);
        return c;
    }
    // Call this after inserting the records, since the room takes them up as it appears. It also
    // moves the clock to minute 120, which overrides the per-record times that the queue and notes
    // tests set before it.
    CompositionViewModel &loaded()
    {
        clock().set(WorkspaceFixture::at(1, 120));
        return appear();
    }
};

class TestCompositionFeedback : public QObject {
    Q_OBJECT

private slots:
    // Mixes two drafts, a dismissed finding and passage findings in one piece. By date the live
    // ones run passage (5), early (11), late (12), sameTime (12); the last two tie, and the
    // reading's finding goes first.
    void showsTheNewestDraftsReading()
    {
        FeedbackFixture f;
        Draft *older = f.draftAt(1);
        CritiqueResult *oldReading = f.reading(older, 2);
        f.finding(oldReading, 1, 2);
        Draft *newest = f.draftAt(10);
        CritiqueResult *reading = f.reading(newest, 11, QStringLiteral("  A reader's view.\n"));
        CritiqueFinding *late = f.finding(reading, 1, 12);
        CritiqueFinding *early = f.finding(reading, 2, 11);
        // The only pinned and anchored finding here is also dismissed, so it must be absent from
        // the findings and must leave no paragraph flagged.
        CritiqueFinding *dismissed = f.finding(reading, 3, 11, 4, true);
        dismissed->dismissedAt.set(WorkspaceFixture::at(1, 13));
        CritiqueFinding *passage = f.finding(nullptr, 1, 5);
        CritiqueFinding *sameTime = f.finding(nullptr, 2, 12);
        // Inserted as 2, then 1, with equal times, so only sorting by number can put confirmation
        // 1 first.
        f.confirmation(reading, 2, 11);
        f.confirmation(reading, 1, 11);
        CompositionViewModel &model = f.loaded();

        // Reading findings come first on equal dates.
        QCOMPARE(model.critiqueFindings(), (QList<CritiqueFinding *>{passage, early, late, sameTime}));
        QCOMPARE(model.critiqueConfirmations().size(), 2);
        QCOMPARE(model.critiqueConfirmations().first()->number(), 1);
        // The recipient text was stored with blanks around it and a line break at its end; the
        // headline comes back trimmed.
        QCOMPARE(model.critiqueHeadline(), QStringLiteral("A reader's view."));
        QVERIFY(model.flaggedParagraphs().isEmpty());

        // The passage session (minute 5) is older than the reading's cards.
        const QList<CompositionViewModel::FeedbackGroup> groups = model.feedbackGroups();
        // The two passage findings have no session, so each is a group of its own: minute 5, then
        // the holistic group dated 11, then minute 12.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).title, QStringLiteral("Passage feedback"));
        QCOMPARE(groups.at(1).id, QStringLiteral("holistic"));
        QCOMPARE(groups.at(1).title, QStringLiteral("Holistic critique"));
        // Inside the group the order is by number, not date: late is number 1 and early number 2,
        // the reverse of their order in critiqueFindings().
        QCOMPARE(groups.at(1).findings, (QList<CritiqueFinding *>{late, early}));
        QCOMPARE(groups.at(1).earliestCreatedAt, WorkspaceFixture::at(1, 11));
        QVERIFY(groups.at(1).subtitle);
    }

    void readsTheHeadline_data()
    {
        QTest::addColumn<std::optional<QString>>("recipient");
        QTest::addColumn<std::optional<QString>>("headline");
        QTest::newRow("recipient") << std::optional<QString>(u"Seen."_qs) << std::optional<QString>(u"Seen."_qs);
        // A recipient text that is present but blank gives no headline at all; it does not fall
        // back to the argument.
        QTest::newRow("blank recipient") << std::optional<QString>(u"  "_qs) << std::optional<QString>();
        QTest::newRow("argument") << std::optional<QString>() << std::optional<QString>(u"The argument."_qs);
    }
    void readsTheHeadline()
    {
        QFETCH(std::optional<QString>, recipient);
        QFETCH(std::optional<QString>, headline);
        FeedbackFixture f;
        CritiqueResult *reading = f.reading(f.draftAt(1), 2, recipient);
        // Dismissing the reading's one finding empties the margin but leaves the headline, which
        // belongs to the reading and not to its findings.
        f.finding(reading, 1, 2)->dismissedAt.set(WorkspaceFixture::at(1, 3));
        CompositionViewModel &model = f.loaded();
        QCOMPARE(model.critiqueHeadline(), headline);
        QVERIFY(model.feedbackGroups().isEmpty()); // everything dismissed: no holistic group
    }

    // No reading of an older draft is shown, even when the newest has none.
    void showsNothingOfAnOlderDraft()
    {
        FeedbackFixture f;
        // Pinned and anchored at paragraph 0, so this finding would show up in the findings and in
        // the flags alike if the older draft leaked through.
        f.finding(f.reading(f.draftAt(1), 2), 1, 2, 0, true);
        f.draftAt(5);
        CompositionViewModel &model = f.loaded();
        QVERIFY(model.critiqueFindings().isEmpty());
        QCOMPARE(model.critiqueHeadline(), std::nullopt);
        QVERIFY(model.flaggedParagraphs().isEmpty());
    }

    // The headline cites paragraphs as the writer counts them.
    void theHeadlineCitesTheWritersParagraphs()
    {
        FeedbackFixture f;
        f.finding(f.reading(f.draftAt(1), 2, u"By \u00B60 the reader trusts it; \u00B63\u2013\u00B64 lose them."_qs), 1,
                  2);
        CompositionViewModel &model = f.loaded();
        // Stored citations count from 0 and shown ones from 1, at both ends of a range: 0 becomes
        // 1, and 3 to 4 becomes 4 to 5.
        QCOMPARE(model.critiqueHeadline(), u"By \u00B61 the reader trusts it; \u00B64\u2013\u00B65 lose them."_qs);
    }

    // Keeping a version leaves the reading with the version it read: the
    // margin says so at once, and its way there opens that reading in the
    // Critique room.
    void aKeptVersionTellsWhereTheReadingWent()
    {
        FeedbackFixture f;
        f.paragraph(QStringLiteral("The harbor keeps its own time."), 0, f.first);
        CritiqueResult *reading = f.reading(f.draftAt(1), 2);
        f.finding(reading, 1, 2);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.loaded();
        QCOMPARE(model.feedbackGroups().size(), 1);
        QCOMPARE(model.earlierReading(), std::nullopt);
        QCOMPARE(CritiqueTabText::earlierReadingLine(model), std::nullopt);

        // Attached after loading, so it records only what saveAsVersion() causes.
        QSignalSpy changed(&model, &CompositionViewModel::changed);
        model.saveAsVersion();
        QVERIFY(model.feedbackGroups().isEmpty());
        // The 1 is the number of the version that was read, which earlierReadingLine() prints as
        // v1.
        const CompositionViewModel::EarlierReading earlier{reading->id(), 1};
        QCOMPARE(model.earlierReading(), std::optional(earlier));
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &arguments) {
            return arguments.at(0).value<CompositionViewModel::Field>() == CompositionViewModel::Field::earlierReading;
        }));
        QCOMPARE(CritiqueTabText::earlierReadingLine(model),
                 std::optional(QStringLiteral("The last reading was of v1. This version hasn't been read yet.")));

        CritiqueTabText::openEarlierReading(model);
        QCOMPARE(f.workspace().location(), WorkspaceLocation::critique);
        // Taking the pending reading also clears it: the first call gives the id, and the second
        // finds nothing, so a later visit does not open the same reading again.
        QCOMPARE(f.workspace().takePendingCritiqueReading(*f.piece), std::optional(reading->id()));
        QCOMPARE(f.workspace().takePendingCritiqueReading(*f.piece), std::nullopt);
    }

    // Only a whole-paper reading is told of, and only while the newest
    // version has none of its own.
    void theEarlierReadingIsTheLastWholePaperOne()
    {
        FeedbackFixture f;
        CritiqueResult *whole = f.reading(f.draftAt(1), 2);
        // Having a scope marks a reading as one of a section, even with an empty JSON object. It
        // is newer than the whole-paper one, so choosing by date alone would pick it wrongly.
        f.reading(f.draftAt(3), 4)->sectionScopeJSON.set(QStringLiteral("{}"));
        Draft *newest = f.draftAt(5);
        CompositionViewModel &model = f.loaded();
        QCOMPARE(model.earlierReading(), std::optional(CompositionViewModel::EarlierReading{whole->id(), 1}));
        // Once the newest draft has its own whole-paper reading, the pointer to the earlier one
        // must go. The room is already loaded, so it needs the reload below to notice.
        f.finding(f.reading(newest, 6), 1, 6);
        model.reloadCritiqueFeedback(*f.piece);
        QCOMPARE(model.earlierReading(), std::nullopt);
    }

    // A reading the writer started in the Critique room shows as running in
    // the margin of a room opened meanwhile, and lands there when it ends.
    void aCritiqueRoomReadingRunsAndLandsInTheMargin()
    {
        FeedbackFixture f;
        Draft *draft = f.draftAt(1);
        QPromise<void> reading;
        reading.start();
        // Stands in for a reading started elsewhere. The work kind carries the prompt's id, which
        // lets the room tell a reading of its own prompt from one of another.
        f.workspace().pieceWork().track(f.piece->id(), reading.future(),
                                        pieceWorkKind(critiqueReadingWork, f.first->id()));
        CompositionViewModel &model = f.loaded();
        QVERIFY(model.critiqueRoomReading());
        QVERIFY(model.feedbackGroups().isEmpty());

        // The result is stored and saved before the promise finishes, because the end of the work
        // is what makes the room look for new records; no reload is called here.
        f.finding(f.reading(draft, 130), 1, 130);
        QVERIFY(f.context().save());
        QSignalSpy ended(&f.workspace().pieceWork(), &PieceModelWork::workEnded);
        reading.finish();
        // QSignalSpy::wait() counts only a signal that arrives while it waits, so the test depends
        // on workEnded coming through the event loop and not from inside finish().
        QVERIFY(ended.wait());
        QVERIFY(!model.critiqueRoomReading());
        QCOMPARE(model.feedbackGroups().size(), 1);
    }

    // A reading of another prompt of the piece is not this room's.
    void aCritiqueRoomReadingOfAnotherPromptIsNotShown()
    {
        FeedbackFixture f;
        QPromise<void> reading;
        reading.start();
        // Same piece and same kind of work as in the test above, but keyed to the second prompt
        // while the room shows the first.
        f.workspace().pieceWork().track(f.piece->id(), reading.future(),
                                        pieceWorkKind(critiqueReadingWork, f.second->id()));
        QVERIFY(!f.loaded().critiqueRoomReading());
        // Finished by hand, since a QPromise destroyed while still running cancels its future.
        reading.finish();
    }

    // Findings that share a session id become one group; those without one stand alone. The
    // minutes 10, 20 and 30 fix the order of the three groups.
    void groupsPassageFindingsBySession()
    {
        FeedbackFixture f;
        const QUuid session = QUuid::createUuid();
        QList<CritiqueFinding *> findings;
        // Equal times leave the number to set the order. The list holds numbers 3, 1, 2, so sorted
        // it reads at(1), at(2), at(0).
        for (qint64 number : {3, 1, 2}) {
            CritiqueFinding *finding = f.finding(nullptr, number, 10);
            finding->passageSessionID.set(session);
            // Only number 1 gets 81 characters, one over the limit, so the ellipsis expected below
            // also proves that the subtitle quotes the lowest-numbered finding and not the first
            // inserted.
            finding->quotedSubstring.set(QString(number == 1 ? 81 : 80, u'q'));
            findings.append(finding);
        }
        CritiqueFinding *alone = f.finding(nullptr, 1, 20);
        // Exactly 80 characters is the longest quote shown whole: no ellipsis may follow it.
        alone->quotedSubstring.set(QString(80, u'x'));
        f.finding(nullptr, 1, 30); // a second lone finding, without a quote
        CompositionViewModel &model = f.loaded();
        const QList<CompositionViewModel::FeedbackGroup> groups = model.feedbackGroups();
        QCOMPARE(groups.size(), 3);
        // The group id is the session's UUID in upper case without braces, so a comparison with
        // Qt's default form would fail.
        QCOMPARE(groups.at(0).id, session.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(groups.at(0).findings, (QList<CritiqueFinding *>{findings.at(1), findings.at(2), findings.at(0)}));
        QVERIFY(groups.at(0).subtitle->endsWith(u" \u00B7 "_qs + QString(80, u'q') + u"\u2026"_qs));
        QVERIFY(groups.at(1).subtitle->endsWith(u" \u00B7 "_qs + QString(80, u'x')));
        // With no quote to show, the separating dot is left out too.
        QVERIFY(!groups.at(2).subtitle->contains(u'\u00B7'));
        QVERIFY(groups.at(0).confirmations.isEmpty());
    }

    // A finding without a session forms a group of its own, named the same
    // on every reload, so the margin keeps that group and its cards.
    void aLoneFindingKeepsItsGroupAcrossReloads()
    {
        FeedbackFixture f;
        CritiqueFinding *first = f.finding(nullptr, 1, 10);
        CritiqueFinding *second = f.finding(nullptr, 2, 20);
        CompositionViewModel &model = f.loaded();
        // Reads the ids afresh on each call, so the lists before and after the reload can be
        // compared.
        const auto ids = [&model] {
            QStringList names;
            for (const CompositionViewModel::FeedbackGroup &group : model.feedbackGroups())
                names.append(group.id);
            return names;
        };
        const QStringList before = ids();
        QCOMPARE(before.size(), 2);
        QVERIFY(before.at(0) != before.at(1));
        QCOMPARE(model.feedbackGroups().at(0).findings, QList<CritiqueFinding *>{first});
        QCOMPARE(model.feedbackGroups().at(1).findings, QList<CritiqueFinding *>{second});
        model.reloadCritiqueFeedback(*f.piece);
        QCOMPARE(ids(), before);
    }

    // A paragraph is flagged only by a finding that is pinned, anchored and not dismissed, whether
    // it comes from the reading or from a passage.
    void flagsPinnedAnchoredLiveFindings()
    {
        FeedbackFixture f;
        CritiqueResult *reading = f.reading(f.draftAt(1), 2);
        // Two findings on paragraph 3 give one flag. Of the next three, one has no anchor, one is
        // not pinned and one is dismissed, so none of them adds a flag.
        f.finding(reading, 1, 2, 3, true);
        f.finding(reading, 2, 2, 3, true);
        f.finding(reading, 3, 2, std::nullopt, true);
        f.finding(reading, 4, 2, 5, false);
        f.finding(reading, 5, 2, 6, true)->dismissedAt.set(WorkspaceFixture::at(1, 3));
        f.finding(nullptr, 1, 2, 7, true);
        CompositionViewModel &model = f.loaded();
        QCOMPARE(model.flaggedParagraphs(), (QSet<int>{3, 7}));
        // Six findings less the dismissed one: lacking a pin or an anchor keeps a finding out of
        // the flags, not out of the list.
        QCOMPARE(model.critiqueFindings().size(), 5);
    }

    void keepsTheQueueAndPrunesTheSelection()
    {
        FeedbackFixture f;
        QList<DiscussionQueueItem *> items;
        // Inserted out of order. Each item takes its time from the clock, which is why the clock
        // is set first, and the queue comes back oldest first: 10, 20, 30.
        for (int minute : {30, 10, 20}) {
            f.clock().set(WorkspaceFixture::at(1, minute));
            auto *item = f.context().insert(std::make_unique<DiscussionQueueItem>(
                DiscussionQueueItem::Entry{DiscussionQueueItem::SourceKind::passage, std::nullopt, u"s"_qs, u"c"_qs,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                f.clock()));
            item->project.set(f.piece);
            items.append(item);
        }
        CompositionViewModel &model = f.loaded();
        QCOMPARE(model.discussionQueue(), (QList<DiscussionQueueItem *>{items.at(1), items.at(2), items.at(0)}));
        // Selects the items of minutes 30 and 10; after the first is removed and the queue
        // reloaded, only the id of the remaining one may stay selected.
        model.setSelectedQueueItemIDs({items.at(0)->id(), items.at(1)->id()});
        f.context().remove(items.at(0));
        model.reloadDiscussionQueue(*f.piece);
        QCOMPARE(model.selectedQueueItemIDs(), QSet<QUuid>{items.at(1)->id()});
    }

    // The same notes are listed in two orders: pinnedNotes() goes by score, workingNotes() by pin
    // and then by date.
    void ordersWorkingNotes()
    {
        FeedbackFixture f;
        const auto note = [&](const QString &text, bool pinned, std::optional<double> score, int minute) {
            f.clock().set(WorkspaceFixture::at(1, minute));
            WorkingNote::Material material;
            material.text = text;
            material.pinned = pinned;
            material.surpriseScore = score;
            auto *n = f.context().insert(std::make_unique<WorkingNote>(material, f.clock()));
            n->project.set(f.piece);
            return n;
        };
        WorkingNote *none = note(u"none"_qs, true, std::nullopt, 5);
        WorkingNote *minusOne = note(u"minus one"_qs, true, -1.0, 4);
        WorkingNote *zero = note(u"zero"_qs, true, 0.0, 1);
        WorkingNote *high = note(u"high"_qs, true, 0.2, 2);
        WorkingNote *fresh = note(u"fresh unpinned"_qs, false, std::nullopt, 9);
        CompositionViewModel &model = f.loaded();
        // Highest score first: 0.2, then 0.0. The note without a score ranks below 0.0, so a
        // lacking score is not read as zero, and it precedes the -1.0 note made a minute earlier.
        QCOMPARE(model.pinnedNotes(), (QList<WorkingNote *>{high, zero, none, minusOne}));
        // Pinned notes come first, newest to oldest (minutes 5, 4, 2, 1). The unpinned note
        // follows although it is the newest, at minute 9.
        QCOMPARE(model.workingNotes(), (QList<WorkingNote *>{none, minusOne, high, zero, fresh}));
    }
};

QTEST_MAIN(TestCompositionFeedback)
#include "tst_composition_feedback.moc"
