/*
 * Checks the text that discussionTranscript() makes of a project's conversation turns. Each row of
 * lines_data() lists turns as plain values; lines() stores them as CompositionTurn objects in a
 * fresh store, links them to one project and compares the result. A null expected string stands
 * for no transcript at all.
 */
#include "critique/engine/DiscussionTranscript.h"

#include "core/Clock.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include "model/conversation/CompositionTurn.h"
#include <QTemporaryDir>

#include <QtTest>

using namespace scrivet;

struct Turn {
    QString speaker;
    QString text;
    qint64 order = 0;
    // Unset means the turn flags no passage; a row below checks that an empty excerpt is treated
    // the same way.
    std::optional<QString> excerpt;
};

class tst_transcript : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QList<Turn>>("turns");
        QTest::addColumn<QString>("expected"); // null: none
        QTest::newRow("no turns") << QList<Turn>{} << QString();
        // The turns are stored in the wrong order and must come out by their order value. An
        // unflagged turn keeps its text untouched, outer spaces and inner line break included,
        // hence the two spaces after the first label.
        QTest::newRow("plain turns by order")
            << QList<Turn>{{QStringLiteral("mentor"), QStringLiteral("Second"), 2, {}},
                           {QStringLiteral("writer"), QStringLiteral(" First\nline "), 1, {}}}
            << QStringLiteral("[WRITER]  First\nline \n[MENTOR] Second");
        // A flagged turn quotes the passage beside its label and puts the text on the next line,
        // without the spaces at its end. When the text is blank, as in the next row, that second
        // line is left out.
        QTest::newRow("flagged passage") << QList<Turn>{{QStringLiteral("writer"), QStringLiteral("  Why?  "), 1,
                                                         QStringLiteral("the bit")}}
                                         << QStringLiteral("[WRITER \u00B7 flagged passage] \"the bit\"\n  Why?");
        QTest::newRow("flagged passage, blank text")
            << QList<Turn>{{QStringLiteral("writer"), QStringLiteral("  "), 1, QStringLiteral("x")}}
            << QStringLiteral("[WRITER \u00B7 flagged passage] \"x\"");
        // An empty excerpt adds no mark, and a speaker other than the writer is labelled as the
        // mentor.
        QTest::newRow("empty excerpt, other speaker")
            << QList<Turn>{{QStringLiteral("coach"), QStringLiteral(" a "), 1, QString()}}
            << QStringLiteral("[MENTOR]  a ");
        // Twenty turns, stored backwards. Sixteen are kept, the ones with the highest order, so
        // the transcript starts at 5 and ends at 20.
        QList<Turn> many;
        for (int i = 20; i >= 1; --i)
            many.append({QStringLiteral("writer"), QString::number(i), i, {}});
        QStringList last;
        for (int i = 5; i <= 20; ++i)
            last.append(QStringLiteral("[WRITER] ") + QString::number(i));
        QTest::newRow("last sixteen") << many << last.join(QLatin1Char('\n'));
    }

    void lines()
    {
        QFETCH(QList<Turn>, turns);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        auto context = store::Context::open(dir.filePath(QStringLiteral("s.store")));
        Project *p = context->insert(std::make_unique<Project>(QStringLiteral("Piece"), QString(), std::nullopt,
                                                               std::nullopt, Phase::composition, clock));
        for (const Turn &turn : turns) {
            auto *t = context->insert(std::make_unique<CompositionTurn>(turn.speaker, turn.text, turn.order,
                                                                        std::nullopt, turn.excerpt, false, clock));
            t->project.set(p);
        }
        const std::optional<QString> transcript = discussionTranscript(*p);
        // A null QString has to be told apart from an empty one here: it asks for no transcript,
        // not for a blank one.
        if (expected.isNull())
            QCOMPARE(transcript, std::nullopt);
        else
            QCOMPARE(transcript, expected);
    }
};

QTEST_GUILESS_MAIN(tst_transcript)
#include "tst_transcript.moc"
