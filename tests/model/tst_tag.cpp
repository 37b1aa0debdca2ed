/*
 * Checks a Tag's colour handling and its two-way link with Project. The colour tests work on plain
 * Tag objects in memory. The link test opens one store file three times in a row, so that what it
 * reads after the first block comes from what was saved.
 */
#include "model/project/Tag.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

class TagTest : public QObject {
    Q_OBJECT

private:
    // A fixed UTC instant keeps creation times independent of the machine's clock and time zone.
    const QDateTime m_now{QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()};

private slots:
    void color_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<TagColor>("color");
        QTest::newRow("plum") << std::optional<QString>("plum") << TagColor::plum;
        // Absent, empty and unlisted texts all read as neutral, and matching is case-sensitive, so
        // "Green" is not green.
        QTest::newRow("absent") << std::optional<QString>() << TagColor::neutral;
        QTest::newRow("empty") << std::optional<QString>("") << TagColor::neutral;
        QTest::newRow("letter case") << std::optional<QString>("Green") << TagColor::neutral;
        QTest::newRow("unlisted") << std::optional<QString>("red") << TagColor::neutral;
    }

    void color()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(TagColor, color);
        Tag tag;
        // Setting the raw text directly allows values that no TagColor could produce.
        tag.colorRaw.set(raw);
        QCOMPARE(tag.color(), color);
    }

    void initialiserStoresTheRawColour()
    {
        const QUuid id = QUuid::createUuid();
        Tag tag(id, QStringLiteral("essays"), TagColor::plum, m_now);
        QCOMPARE(tag.id(), id);
        QCOMPARE(tag.colorRaw(), QStringLiteral("plum"));
        QCOMPARE(tag.color(), TagColor::plum);
        QCOMPARE(tag.createdAt(), m_now);
        QVERIFY(tag.projects().isEmpty());
    }

    void bothSidesOfTheLinkAgree()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.store"));
        ManualClock clock(m_now);
        // Declared outside the blocks because the object pointers are tied to their context; the
        // ids are what carry over to the next one.
        QUuid tagId, keptId;
        {
            auto context = store::Context::open(path);
            auto *tag = context->insert(std::make_unique<Tag>(newUuid(), QStringLiteral("t"), TagColor::green, m_now));
            auto *one = context->insert(std::make_unique<Project>(QStringLiteral("1"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::discovery, clock));
            auto *two = context->insert(std::make_unique<Project>(QStringLiteral("2"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::discovery, clock));
            // One link is made from the project and the other from the tag. Both must be visible
            // from the opposite side at once, before any save.
            one->tags.insert(tag);
            tag->projects.insert(two);
            QCOMPARE(tag->projects(), (QList<Project *>{one, two}));
            QCOMPARE(two->tags(), QList<Tag *>{tag});
            one->tags.insert(tag); // already there: no second link
            QCOMPARE(tag->projects().size(), 2);
            QVERIFY(context->save());
            // Removing a project takes it out of the tag's list straight away; the save that
            // follows makes this last.
            context->remove(one);
            QCOMPARE(tag->projects(), QList<Project *>{two});
            QVERIFY(context->save());
            tagId = tag->id();
            keptId = two->id();
        }
        {
            auto context = store::Context::open(path);
            auto *tag = context->object<Tag>(tagId);
            auto *kept = context->object<Project>(keptId);
            QCOMPARE(tag->projects(), QList<Project *>{kept});
            // The same rule from the other end: removing the tag empties the project's list, but
            // the project itself stays.
            context->remove(tag);
            QVERIFY(kept->tags().isEmpty());
            QVERIFY(context->save());
        }
        // A third opening proves that the tag's removal reached the file.
        auto context = store::Context::open(path);
        QVERIFY(context->object<Project>(keptId)->tags().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TagTest)
#include "tst_tag.moc"
