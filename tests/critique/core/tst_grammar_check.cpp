#include "CritiqueTestSupport.h"
#include "critique/core/CritiqueGrammarCheck.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

// A piece with one stored reading that does not record its grammar check,
// and the choice over it, its saves counted and a reading run switchable.
struct GrammarCheckEnv : CritiqueEnv {
    GrammarCheckEnv()
    {
        Project *p = piece();
        const QUuid id = newUuid();
        reading = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                    CritiqueResult::resultsFileName(id)));
        reading->draft.set(p->liveDrafts().first());
        reading->includedMechanics.set(std::nullopt);
        context().save();
        check = std::make_unique<CritiqueGrammarCheck>(
            CritiqueGrammarCheck::Sources{[p] { return p; }, [this] { return reading; }, [this] { return running; },
                                          [this] {
                                              ++saves;
                                              return context().save();
                                          }});
    }

    CritiqueResult *reading = nullptr;
    bool running = false;
    int saves = 0;
    std::unique_ptr<CritiqueGrammarCheck> check;
};

class tst_grammar_check : public QObject {
    Q_OBJECT

private slots:
    // Switching keeps the choice on the piece and notes, once, what the
    // newest reading was made with; the note tells the next reading will
    // differ, and says nothing while a reading runs.
    void theChoiceAndItsNote()
    {
        GrammarCheckEnv env;
        CritiqueGrammarCheck &check = *env.check;
        QVERIFY(!check.includeMechanics());
        QCOMPARE(check.noteState(), MechanicsNoteState::none);
        QSignalSpy changed(&check, &CritiqueGrammarCheck::changed);

        check.setIncludeMechanics(true);
        QVERIFY(check.includeMechanics());
        QCOMPARE(env.saves, 1);
        QCOMPARE(check.atReading(), (CritiqueGrammarCheck::AtReading{env.reading->id(), false}));
        QCOMPARE(check.latestReadingIncluded(), std::optional(false));
        QCOMPARE(check.noteState(), MechanicsNoteState::onForNextReading);
        QCOMPARE(changed.count(), 2);

        check.setIncludeMechanics(false);
        QCOMPARE(check.noteState(), MechanicsNoteState::none);
        check.setIncludeMechanics(true);
        QCOMPARE(check.atReading()->value, false);
        check.setIncludeMechanics(true);
        QCOMPARE(env.saves, 3);

        env.running = true;
        QCOMPARE(check.noteState(), MechanicsNoteState::none);
        // A reading that records its check is believed over the note.
        env.running = false;
        env.reading->includedMechanics.set(true);
        QCOMPARE(check.latestReadingIncluded(), std::optional(true));
        QCOMPARE(check.noteState(), MechanicsNoteState::none);
    }

    // Nothing is noted while a reading runs, nor without a reading.
    void nothingNotedWhileReading()
    {
        GrammarCheckEnv env;
        env.running = true;
        env.check->recordAtReading(true);
        QVERIFY(!env.check->atReading());
        env.running = false;
        env.reading = nullptr;
        env.check->recordAtReading(true);
        QVERIFY(!env.check->atReading());
        QCOMPARE(env.check->latestReadingIncluded(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_grammar_check)
#include "tst_grammar_check.moc"
