/*
 * Exercises choosing the reader of a critique: the picker with its detail line, the step-by-step
 * wizard, and the sheet that changes the reader of an existing reading. Picker and sheet both work
 * on the view model's recipient, so the tests compare that value after each step, while the wizard
 * hands its result to a callback. Blank text is a running theme: answers and fields holding only
 * whitespace have to behave as if they were absent. The order of calls carries meaning in the
 * longer tests, since each step starts from the state the one before left behind.
 */
#include "CritiqueTestSupport.h"
#include "critique/core/RecipientChoice.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using Shows = RecipientPickerModel::Shows;

namespace {

// Only a null string becomes an absent field. An empty or blank one is stored as given, which lets
// a row pass " " and test how blank text is treated.
Recipient person(const QString &relationship, const QString &cares = {}, const QString &prior = {},
                 const QString &prefs = {})
{
    Recipient r;
    const auto set = [](const QString &s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
    r.relationship = set(relationship);
    r.caresAbout = set(cares);
    r.priorContext = set(prior);
    r.communicationPreferences = set(prefs);
    return r;
}

const RecipientArchetype &hiringManager()
{
    for (const RecipientArchetype &a : builtInRecipientArchetypes()) {
        if (a.label == QStringLiteral("Hiring manager"))
            return a;
    }
    // If no archetype carries that label the first one is used, so the list must not be empty. The
    // row test further down expects the label in its text and would notice the switch.
    return builtInRecipientArchetypes().first();
}

} // namespace

class tst_recipient_choice : public QObject {
    Q_OBJECT

private slots:
    void detailLine_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<std::optional<QString>>("line");
        // What the reader cares about wins over the prior context "p", and its surrounding spaces
        // are trimmed.
        QTest::newRow("cares first") << person(QStringLiteral("Boss"), QStringLiteral(" Numbers "), QStringLiteral("p"))
                                     << std::optional<QString>(QStringLiteral("Numbers"));
        // A blank first choice is passed over, not shown as an empty line; with no prior context
        // either, the preference is what remains.
        QTest::newRow("only preference") << person(QStringLiteral("Boss"), QStringLiteral(" "), QString(),
                                                   QStringLiteral("Brief."))
                                         << std::optional<QString>(QStringLiteral("Brief."));
        // The relationship alone gives no detail line, so the result is absent, not empty.
        QTest::newRow("only relationship") << person(QStringLiteral("Boss")) << std::optional<QString>();
        Recipient shortOne = hiringManager().recipient();
        // The limit sits between these two rows: 140 characters come back untouched, while 141
        // become the first 140 plus an ellipsis.
        shortOne.archetypeConditioning = QString(140, QLatin1Char('x'));
        QTest::newRow("140 characters whole") << shortOne << std::optional<QString>(QString(140, QLatin1Char('x')));
        shortOne.archetypeConditioning = QString(141, QLatin1Char('y'));
        QTest::newRow("141 cut") << shortOne
                                 << std::optional<QString>(QString(140, QLatin1Char('y')) + QStringLiteral("\u2026"));
        // Characters are what a reader sees: a cut never splits a pair or a cluster.
        const QString face = QStringLiteral("\U0001F600");
        // Each of these emoji takes two UTF-16 units, so 140 of them have a QString size of 280. A
        // limit measured with size() would cut this row although it is within bounds.
        shortOne.archetypeConditioning = face.repeated(140);
        QTest::newRow("140 emoji whole") << shortOne << std::optional<QString>(face.repeated(140));
        shortOne.archetypeConditioning = face.repeated(141);
        QTest::newRow("141 emoji cut") << shortOne
                                       << std::optional<QString>(face.repeated(140) + QStringLiteral("\u2026"));
        // Here one visible character is two code points, a letter and a combining accent. Counting
        // code points would stop after 70 letters instead of 140.
        shortOne.archetypeConditioning = QStringLiteral("e\u0301").repeated(141);
        QTest::newRow("141 accented cut")
            << shortOne << std::optional<QString>(QStringLiteral("e\u0301").repeated(140) + QStringLiteral("\u2026"));
    }

    void detailLine()
    {
        QFETCH(Recipient, recipient);
        QFETCH(std::optional<QString>, line);
        QCOMPARE(RecipientPickerModel::detailLine(recipient), line);
    }

    void hiringManagerRow()
    {
        const Recipient r = hiringManager().recipient();
        QCOMPARE(r.readingAsLine(), QStringLiteral("Reading as Hiring manager"));
        // States the premise of the next check: the ellipsis is only due because the built-in text
        // is longer than the limit.
        QVERIFY(hiringManager().conditioning.size() > 140);
        QVERIFY(RecipientPickerModel::detailLine(r)->endsWith(QStringLiteral("\u2026")));
        QVERIFY(!RecipientPickerModel::offersEdit(r));
    }

    // Picking, clearing, editing and completing; the edited reader stays the
    // view model's until the wizard completes.
    void pickerKeepsTheReaderWhileEdited()
    {
        CritiqueEnv env;
        env.piece();
        CritiqueViewModel &vm = env.make();
        RecipientPickerModel picker(vm);
        QCOMPARE(picker.shows(), Shows::archetypeGrid);
        picker.selectArchetype(hiringManager());
        QCOMPARE(picker.shows(), Shows::selectedRow);
        picker.clear();
        QVERIFY(!vm.recipient());
        QCOMPARE(picker.shows(), Shows::archetypeGrid);

        const Recipient advisor = person(QStringLiteral("My advisor"), QStringLiteral("Rigour"));
        // The advisor is set on the view model directly, so the picker has to take its state from
        // there and not from its own earlier picks.
        vm.setRecipient(advisor);
        QVERIFY(RecipientPickerModel::offersEdit(advisor));
        picker.edit(advisor);
        QCOMPARE(vm.recipient(), advisor);
        QCOMPARE(picker.shows(), Shows::wizard);
        QCOMPARE(picker.mode(), RecipientPickerModel::Mode::custom);
        // The identity is built from the edited reader's prompt context, which ties a wizard to
        // the person being edited; once the edit completes it goes back to "new".
        QCOMPARE(picker.wizardIdentity(), QStringLiteral("edit-") + *advisor.promptContext());
        // A reading started meanwhile reads as the advisor.
        QCOMPARE(vm.effectiveRecipient(), advisor);

        // Picking an archetype meanwhile leaves the edited person held.
        picker.setMode(RecipientPickerModel::Mode::archetype);
        picker.selectArchetype(hiringManager());
        QCOMPARE(picker.shows(), Shows::selectedRow);
        // Clearing empties the view model's recipient but not the held edit, so returning to
        // custom mode still finds the advisor.
        picker.clear();
        picker.setMode(RecipientPickerModel::Mode::custom);
        QCOMPARE(picker.editing(), advisor);

        const Recipient finished = person(QStringLiteral("My advisor"), QStringLiteral("Method"));
        // Completing does two things that must go together: the new reader replaces the view
        // model's, and the held one is let go. A held reader left behind would keep the wizard
        // open.
        picker.complete(finished);
        QCOMPARE(vm.recipient(), finished);
        QVERIFY(!picker.editing());
        QCOMPARE(picker.wizardIdentity(), QStringLiteral("new"));
        QCOMPARE(picker.shows(), Shows::selectedRow);
    }

    // Walks all four steps. step() counts from 0 while the progress text counts from 1, so step 3
    // is the last. The path is 0, 1, 2, back to 1, then 2 and 3.
    void wizardSteps()
    {
        std::optional<Recipient> handed;
        RecipientWizardModel wizard(std::nullopt, std::nullopt, [&](const Recipient &r) { handed = r; });
        wizard.prefill();
        QCOMPARE(wizard.progressText(), QStringLiteral("Step 1 of 4"));
        QVERIFY(!wizard.showsBack());
        QCOMPARE(wizard.skipLabel(), QStringLiteral("Skip this"));
        QCOMPARE(wizard.nextLabel(), QStringLiteral("Next"));
        QCOMPARE(wizard.currentAnswer(), QString());
        wizard.advance();
        wizard.setCurrentAnswer(QStringLiteral("We met twice."));
        wizard.advance(); // "Skip this" keeps the answer
        QCOMPARE(wizard.step(), 2);
        wizard.back();
        QCOMPARE(wizard.currentAnswer(), QStringLiteral("We met twice."));
        // The answer has to be emptied again here, or the check on the last step would not meet
        // four blank answers and the wizard would finish early.
        wizard.setCurrentAnswer(QString());
        wizard.advance();
        wizard.advance();
        QVERIFY(wizard.isLastStep());
        QCOMPARE(wizard.skipLabel(), QStringLiteral("Skip"));
        QCOMPARE(wizard.nextLabel(), QStringLiteral("Done"));
        // Every answer blank: nothing happens.
        wizard.setCurrentAnswer(QStringLiteral(" \n "));
        QVERIFY(!wizard.advance());
        QVERIFY(!handed);
        QCOMPARE(wizard.step(), 3);
        // Line breaks around the answer are trimmed before it is handed over. One answer that is
        // not blank is enough to finish.
        wizard.setCurrentAnswer(QStringLiteral("\n\nDirect, please.\n"));
        QVERIFY(wizard.advance());
        QVERIFY(handed);
        QCOMPARE(handed->kind, Recipient::Kind::custom);
        QCOMPARE(handed->communicationPreferences, QStringLiteral("Direct, please."));
        // Steps left blank arrive as absent fields, not as empty strings.
        QVERIFY(!handed->relationship && !handed->priorContext && !handed->caresAbout && !handed->origin);
    }

    void wizardPrefill_data()
    {
        QTest::addColumn<std::optional<QString>>("suggestion");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("relationship");
        QTest::addColumn<QString>("cares");
        QTest::newRow("suggestion") << std::optional<QString>(QStringLiteral("Dr. Ames")) << false
                                    << QStringLiteral("Dr. Ames") << QString();
        // The edited reader has no relationship because a null string was passed for it, so the
        // suggestion fills that gap while the reader's own "Method" is kept.
        QTest::newRow("edited, empty relationship") << std::optional<QString>(QStringLiteral("Dr. Ames")) << true
                                                    << QStringLiteral("Dr. Ames") << QStringLiteral("Method");
        QTest::newRow("none") << std::optional<QString>() << false << QString() << QString();
    }

    void wizardPrefill()
    {
        QFETCH(std::optional<QString>, suggestion);
        QFETCH(bool, editing);
        QFETCH(QString, relationship);
        QFETCH(QString, cares);
        const std::optional<Recipient> initial =
            editing ? std::optional<Recipient>(person(QString(), QStringLiteral("Method"))) : std::nullopt;
        RecipientWizardModel wizard(suggestion, initial, {});
        wizard.prefill();
        QCOMPARE(wizard.answer(0), relationship);
        QCOMPARE(wizard.answer(2), cares);
        // Stands for what the writer types; a second prefill must not overwrite it.
        wizard.setAnswer(0, QStringLiteral("typed"));
        wizard.prefill(); // once per wizard
        QCOMPARE(wizard.answer(0), QStringLiteral("typed"));

        // A relationship the edited reader already has wins over the suggestion.
        RecipientWizardModel set(QStringLiteral("Dr. Ames"), person(QStringLiteral("My boss")), {});
        set.prefill();
        QCOMPARE(set.answer(0), QStringLiteral("My boss"));
    }

    void canApply_data()
    {
        QTest::addColumn<std::optional<QString>>("reading");
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<bool>("differ");
        const std::optional<QString> none;
        QTest::newRow("absent, absent") << none << none << false;
        QTest::newRow("absent, present") << none << std::optional<QString>(QStringLiteral("A")) << true;
        QTest::newRow("present, absent") << std::optional<QString>(QStringLiteral("A")) << none << true;
        QTest::newRow("equal") << std::optional<QString>(QStringLiteral("A"))
                               << std::optional<QString>(QStringLiteral("A")) << false;
        QTest::newRow("different") << std::optional<QString>(QStringLiteral("A"))
                                   << std::optional<QString>(QStringLiteral("B")) << true;
        // The blank text is not null, so a reader is really built with a blank relationship; it
        // still has to compare as no reader at all.
        QTest::newRow("blank counts as absent") << std::optional<QString>(QStringLiteral("  ")) << none << false;
    }

    void canApply()
    {
        QFETCH(std::optional<QString>, reading);
        QFETCH(std::optional<QString>, picked);
        QFETCH(bool, differ);
        const auto make = [](const std::optional<QString> &text) {
            return text ? std::optional<Recipient>(person(*text)) : std::nullopt;
        };
        QCOMPARE(ChangeRecipientModel::readersDiffer(make(reading), make(picked)), differ);
    }

    // The sheet opens on the reading's reader, undoes every edit on cancel,
    // and applies only when a reading can start.
    void changeRecipientSheet()
    {
        CritiqueEnv env;
        env.piece();
        CritiqueViewModel &vm = env.make();
        // A reading needs draft text to start, so without this line canApply() would stay false
        // for a reason other than the reader.
        vm.setDraftBody(threeParagraphs);
        const Recipient before = person(QStringLiteral("Before"));
        const Recipient readingReader = person(QStringLiteral("The reading's"));
        vm.setRecipient(before);
        {
            ChangeRecipientModel sheet(vm, readingReader);
            sheet.appear();
            QCOMPARE(vm.recipient(), readingReader);
            // Appearing has just made the view model's reader the same as the reading's, so there
            // is no difference to apply yet.
            QVERIFY(!sheet.canApply());
            vm.setRecipient(hiringManager().recipient());
            QVERIFY(sheet.canApply());
            sheet.disappear();
            QCOMPARE(vm.recipient(), before);
        }
        {
            // No reading can start (blank draft): applying starts nothing.
            vm.setDraftBody(QStringLiteral("  "));
            ChangeRecipientModel sheet(vm, readingReader);
            sheet.appear();
            // The picked reader differs from the reading's, which leaves the blank draft as the
            // only thing that can hold applying back.
            vm.setRecipient(hiringManager().recipient());
            QVERIFY(!sheet.canApply());
            QVERIFY(!sheet.apply());
            QCOMPARE(vm.phase().kind, CritiqueViewModel::Phase::Kind::idle);
            sheet.disappear();
            QCOMPARE(vm.recipient(), before);
        }
        {
            vm.setDraftBody(threeParagraphs);
            // The reply is queued before apply() because applying starts the request at once.
            env.llm.server.enqueue(readingReply(readingDeltas()));
            ChangeRecipientModel sheet(vm, std::nullopt);
            sheet.appear();
            QCOMPARE(vm.recipient(), before); // the reading had none
            // No reader on the reading and one in the view model count as different, so applying
            // is open without any new pick.
            QVERIFY(sheet.canApply());
            QVERIFY(sheet.apply());
            QCOMPARE(vm.phase().kind, CritiqueViewModel::Phase::Kind::streaming);
            QCOMPARE(vm.runRecipient(), before);
            sheet.disappear();
            QCOMPARE(vm.recipient(), before);
            // Lets the streamed reply run to its end before the environment goes out of scope.
            QVERIFY(env.waitIdle());
        }
    }
};

QTEST_GUILESS_MAIN(tst_recipient_choice)
#include "tst_recipient_choice.moc"
