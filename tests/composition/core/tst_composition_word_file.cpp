/*
 * Checks the Word file state of the composition room at two levels: directly on a
 * CompositionWordFile, whose setters return whether the value changed, and through the
 * CompositionViewModel, which turns such a change into a changed signal naming the field. The
 * second test sets a source file name, a phase and a review phase, then expects both levels to
 * agree on whether an update from Word is possible.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionWordFile.h"
#include "model/project/Project.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Field = CompositionViewModel::Field;

// The spy keeps one argument list per emission, with the changed field first. Counting by field
// keeps signals for other fields out of the result.
int changesOf(const QSignalSpy &spy, Field field)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        count += arguments.at(0).value<Field>() == field ? 1 : 0;
    return count;
}

} // namespace

class TestCompositionWordFile : public QObject {
    Q_OBJECT

private slots:
    // The Word file's state reports only real changes, and the room tells
    // its readers once for each.
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionWordFile file(model);
        QVERIFY(file.setWordImportError(QStringLiteral("Couldn't read that file.")));
        QVERIFY(!file.setWordImportError(QStringLiteral("Couldn't read that file.")));
        // Clearing a value that was set is a change; the two calls below clear what is already
        // empty and so report none.
        QVERIFY(file.setWordImportError(std::nullopt));
        QVERIFY(!file.setPendingWordImport(std::nullopt));
        QVERIFY(!file.setImportClassificationTask(std::nullopt));

        // The spy starts here, so it records just the calls on the model. Of the three error
        // calls, the first sets, the second repeats and the third clears, which makes 2 signals.
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setWordImportError(QStringLiteral("That file has no text to bring in."));
        model.setWordImportError(QStringLiteral("That file has no text to bring in."));
        model.setWordImportError(std::nullopt);
        model.setPendingWordImport(std::nullopt);
        QCOMPARE(changesOf(spy, Field::wordImportError), 2);
        QCOMPARE(changesOf(spy, Field::pendingWordImport), 0);
        QCOMPARE(model.wordImportError(), std::nullopt);
    }

    // An update needs a source file, a ready phase and a review that is neither being written nor
    // open. A failed review doesn't block it. The phases travel as int and are cast back in the
    // test.
    void canUpdateFromWord_data()
    {
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("reviewPhase");
        QTest::addColumn<bool>("expected");
        using Phase = CompositionViewModel::Phase::Kind;
        using Review = CompositionViewModel::ReviewPhase::Kind;
        QTest::newRow("no source file") << false << int(Phase::ready) << int(Review::building) << false;
        QTest::newRow("source, room ready") << true << int(Phase::ready) << int(Review::building) << true;
        QTest::newRow("source, review failed") << true << int(Phase::ready) << int(Review::failed) << true;
        QTest::newRow("draft being written") << true << int(Phase::generating) << int(Review::building) << false;
        QTest::newRow("review being written") << true << int(Phase::ready) << int(Review::generating) << false;
        QTest::newRow("review open") << true << int(Phase::ready) << int(Review::reviewing) << false;
    }

    void canUpdateFromWord()
    {
        QFETCH(bool, hasSource);
        QFETCH(int, phase);
        QFETCH(int, reviewPhase);
        QFETCH(bool, expected);
        CompositionFixture f;
        // The file name is stored on the piece before the model is built, so the model starts out
        // with it.
        if (hasSource)
            f.piece->importedSourceFilename.set(QStringLiteral("Harbor.docx"));
        CompositionViewModel &model = f.build();
        model.setPhase({CompositionViewModel::Phase::Kind(phase), {}});
        model.setReviewPhase({CompositionViewModel::ReviewPhase::Kind(reviewPhase), {}});
        QCOMPARE(CompositionWordFile(model).canUpdateFromWord(), expected);
        QCOMPARE(model.canUpdateFromWord(), expected);
    }
};

QTEST_GUILESS_MAIN(TestCompositionWordFile)
#include "tst_composition_word_file.moc"
