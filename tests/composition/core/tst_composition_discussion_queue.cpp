/*
 * Checks how a piece's discussion queue is ordered, how its selection is pruned and when its
 * setters report a change. The first test saves items through the fixture and works on the view
 * model, so a reload has real records to read; the second builds a queue directly on the model and
 * looks at the setters' return values.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionDiscussionQueue.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/project/Project.h"

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionDiscussionQueue : public QObject {
    Q_OBJECT

    static DiscussionQueueItem *queued(CompositionFixture &f, const QString &passage, qint64 createdAt)
    {
        // The item gets the clock at construction, so the time is set first; the values 30 and 10
        // make one item older than the other.
        f.clock().set(WorkspaceFixture::at(createdAt));
        auto entry = DiscussionQueueItem::entryForPassage(passage, QString());
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // can't do, so it sits in a void lambda.
        [&] { QVERIFY(entry.has_value()); }();
        auto *item = f.context().insert(std::make_unique<DiscussionQueueItem>(std::move(*entry), f.clock()));
        item->project.set(f.piece);
        return item;
    }

private slots:
    // Through the room, which owns its queue: the queue reads oldest first whatever order the store keeps, and the
    // selection forgets items that left the queue.
    void reloadOrdersAndPrunesTheSelection()
    {
        CompositionFixture f;
        // The newer item goes in first, so insertion order alone would not give the expected
        // {early, late}.
        DiscussionQueueItem *late = queued(f, QStringLiteral("The storm came at night."), 30);
        DiscussionQueueItem *early = queued(f, QStringLiteral("The harbor was quiet."), 10);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.build();
        model.toggleQueueSelection(*late);
        QVERIFY(model.selectedQueueItemIDs().contains(late->id()));
        const QUuid gone = QUuid::createUuid();
        // An id that belongs to no item joins a real one, so the reload has one to drop and one to
        // keep.
        model.setSelectedQueueItemIDs({late->id(), gone});

        model.reloadDiscussionQueue(*f.piece);
        QCOMPARE(model.discussionQueue(), (QList<DiscussionQueueItem *>{early, late}));
        QCOMPARE(model.selectedQueueItemIDs(), QSet<QUuid>{late->id()});

        model.toggleQueueSelection(*late);
        QVERIFY(model.selectedQueueItemIDs().isEmpty());
    }

    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionDiscussionQueue queue(model);
        QVERIFY(queue.setQueueTrayCollapsed(true));
        QVERIFY(!queue.setQueueTrayCollapsed(true));
        QVERIFY(!queue.setDiscussionQueue({}));
        const QUuid id = QUuid::createUuid();
        QVERIFY(queue.setSelectedQueueItemIDs({id}));
        QVERIFY(!queue.setSelectedQueueItemIDs({id}));
    }
};

QTEST_GUILESS_MAIN(TestCompositionDiscussionQueue)
#include "tst_composition_discussion_queue.moc"
