/*
 * Checks how the editor's text becomes stored paragraph records and how it is read back. A test
 * types through CompositionFixture, then lets the 300 ms debounce pass on the manual clock or
 * commits directly, and compares the records, the model's state and the log lines, often after
 * reopening the store. Around that path lie the exceptions: growth that is refused, saves that
 * fail, text owed to a prompt that is no longer open, and records that share a position. Log
 * captures are mostly opened after the room appears, because loading writes a line of its own.
 */
#include "CompositionFixture.h"

#include "PlainSql.h"
#include "app/ConversationExport.h"
#include "app/WritingBackupFormat.h"
#include "composition/core/DraftActionsMenu.h"
#include "composition/core/ParagraphDiagnostics.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"
#include "model/project/DraftKind.h"
#include "model/project/MintTrigger.h"
#include "model/project/ParagraphOrder.h"
#include "workspace/MentorPresenceController.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// `count` distinct paragraphs, from `from`.
QString paragraphs(int count, int from = 1)
{
    // Numbering can start later, so one call can continue another without repeating a text:
    // paragraphs(20, 9) runs from Paragraph 9 to Paragraph 28.
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("Paragraph %1 of the draft.").arg(i));
    return list.join(QStringLiteral("\n\n"));
}

// Must match the room's sentence word for word. The first number is the count stored, the second
// the count typed.
const QString growthSentence = QStringLiteral(
    "Draft would expand from %1 to %2 paragraphs in one save \u2014 that's not a normal edit, so it wasn't saved. Keep "
    "it if you meant it, or go back to your last save.");
const QString failedSaveSentence =
    QStringLiteral("Your last edit couldn't be saved yet. It's kept here and saved with your next change.");

// The paragraphs' section of the conversation export.
QString exportedParagraphs(const Project &piece)
{
    // A fixed export time, so the text does not depend on when the test runs.
    const QString markdown = conversationExportMarkdown(piece, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()));
    const QString heading = QStringLiteral("## Composition draft (paragraphs)");
    const qsizetype from = markdown.indexOf(heading);
    if (from < 0)
        return QString();
    // The section ends at the next second-level heading, looked for after its own. Without one,
    // the length of -1 takes everything to the end of the export.
    const qsizetype to = markdown.indexOf(QStringLiteral("\n## "), from + heading.size());
    return markdown.mid(from, to < 0 ? -1 : to - from).trimmed();
}

// The export's section for paragraphs numbered from 1 in their order.
QString numberedParagraphs(const QStringList &contents)
{
    QStringList lines{QStringLiteral("## Composition draft (paragraphs)")};
    // Numbers come from the place in the list, never from the stored order values, which may have
    // gaps.
    for (qsizetype i = 0; i < contents.size(); ++i)
        lines.append(QStringLiteral("**\u00b6 %1**\n\n%2").arg(QString::number(i + 1), contents.at(i)));
    return lines.join(QStringLiteral("\n\n"));
}

// The paragraph records the saves wrote: inserted, updated, deleted.
QList<int> paragraphWrites(const QSignalSpy &saves)
{
    // The list is indexed by the change's kind as an integer, so it relies on the store declaring
    // inserted, updated and deleted in that order. Counts add up over all the saves the spy saw.
    QList<int> writes{0, 0, 0};
    for (const QList<QVariant> &save : saves) {
        const auto changes = save.at(0).value<store::ChangeSet>();
        for (const store::Change &change : changes.changes()) {
            // A commit may save other records as well, the piece with its new edit time for one.
            // Only paragraphs are counted.
            if (change.entity == &Paragraph::staticEntity())
                ++writes[int(change.kind)];
        }
    }
    return writes;
}

const QStringList fourParagraphs{u"One."_qs, u"Two."_qs, u"Three."_qs, u"Four."_qs};

} // namespace

class TestCompositionBuffer : public QObject {
    Q_OBJECT

private slots:
    // The limit on growth depends on what is stored. From 2 paragraphs, 7 pass and 8 are refused;
    // from 10, 29 pass and 30 are refused. So 19 more are accepted at one size where 6 more are
    // too many at another.
    void guardsTheParagraphCount_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("typed");
        QTest::addColumn<bool>("allowGrowth");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("canKeep");
        QTest::newRow("2 to 8") << 2 << 8 << false << growthSentence.arg(u"2"_qs, u"8"_qs) << true;
        QTest::newRow("2 to 7") << 2 << 7 << false << QString() << false;
        QTest::newRow("10 to 29") << 10 << 29 << false << QString() << false;
        QTest::newRow("10 to 30") << 10 << 30 << false << growthSentence.arg(u"10"_qs, u"30"_qs) << true;
        // A prompt with nothing stored has no growth to measure, so a first draft of 1000
        // paragraphs is saved without any permission.
        QTest::newRow("0 to 1000") << 0 << 1000 << false << QString() << false;
        QTest::newRow("5 to 40 pasted") << 5 << 40 << true << QString() << false;
        // One paragraph above 1000 is refused even with the paste's permission, and this refusal
        // can't be kept by the writer.
        QTest::newRow("1001 pasted") << 0 << 1001 << true
                                     << QStringLiteral("Draft looks corrupted (1001 paragraphs) \u2014 not saving. Go "
                                                       "back to your last save, or reload the project.")
                                     << false;
    }
    void guardsTheParagraphCount()
    {
        QFETCH(int, existing);
        QFETCH(int, typed);
        QFETCH(bool, allowGrowth);
        QFETCH(QString, refusal);
        QFETCH(bool, canKeep);
        CompositionFixture f;
        // The stored texts equal the first ones typed, so an accepted edit reuses all of them and
        // deletes none. For "10 to 29" the log then reads reused=10 and fresh=19.
        for (int i = 0; i < existing; ++i)
            f.paragraph(QStringLiteral("Paragraph %1 of the draft.").arg(i + 1), i, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        LogCapture log;
        if (allowGrowth)
            model.setAllowGrowthOnce(true);
        f.type(paragraphs(typed));
        f.wait(300ms);
        QCOMPARE(model.commitError().value_or(QString()), refusal);
        QCOMPARE(model.canKeepRefusedEdit(), canKeep);
        // The permission lasts for one commit, whether that commit was accepted or refused.
        QVERIFY(!model.allowGrowthOnce());
        QCOMPARE(f.stored(f.first).size(), refusal.isEmpty() ? typed : existing);
        const QList<LogLine> lines = log.all(QStringLiteral("paragraph-diag"));
        QVERIFY(!lines.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(lines.last().text,
                     QStringLiteral("commitBufferExit final=%1 reused=%2 fresh=%3 deleted=0 "
                                    "circuitBroken=false")
                         .arg(QString::number(typed), QString::number(existing), QString::number(typed - existing)));
            QCOMPARE(lines.last().type, QtInfoMsg);
        } else {
            // On a refusal, final is the count that stays stored, not the count typed: "2 to 8"
            // logs final=2. Such a line is critical, while an accepted commit logs as information.
            QCOMPARE(lines.last().text,
                     QStringLiteral("commitBufferExit final=%1 reused=0 fresh=0 deleted=0 circuitBroken=true")
                         .arg(QString::number(existing)));
            QCOMPARE(lines.last().type, QtCriticalMsg);
        }
    }

    // "Keep it" lets one growth through; the next growth is guarded again.
    void keepingARefusedEditPassesOnce()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Paragraph 1 of the draft."), 0, f.first);
        f.paragraph(QStringLiteral("Paragraph 2 of the draft."), 1, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        f.type(paragraphs(8));
        f.wait(300ms);
        QVERIFY(model.canKeepRefusedEdit());
        // Commits at once: the eight paragraphs are stored with no move of the clock.
        model.keepRefusedEdit();
        QCOMPARE(model.commitError(), std::nullopt);
        QCOMPARE(f.stored(f.first).size(), 8);
        // 8 paragraphs and 20 more make 28, which is too much growth from 8. It is refused because
        // the permission given by keeping the first edit is already used up.
        f.type(paragraphs(8) + u"\n\n"_qs + paragraphs(20, 9));
        f.wait(300ms);
        QCOMPARE(model.commitError(), growthSentence.arg(u"8"_qs, u"28"_qs));
    }

    // The rebuilt text comes from the stored records in the order of their positions. They are
    // inserted second one first, so reading them in record order would give the wrong text.
    void goingBackToTheLastSaveRebuildsTheBuffer()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Second."), 1, f.first);
        f.paragraph(QStringLiteral("First."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        f.type(paragraphs(9));
        f.wait(300ms);
        QVERIFY(model.commitError());
        model.revertToLastSave();
        QCOMPARE(model.editorBuffer(), QStringLiteral("First.\n\nSecond."));
        QCOMPARE(model.commitError(), std::nullopt);
        QVERIFY(!model.hasStandingRefusal());
    }

    // Records are reused by exact text, moved without rewriting, and an
    // edited paragraph becomes a new record of the writer's.
    void matchesParagraphsByExactText()
    {
        CompositionFixture f;
        // Marked as assembled by the AI, to show below that a move keeps a record's origin and an
        // edit does not.
        Paragraph *a = f.paragraph(QStringLiteral("Alpha."), 0, f.first, ParagraphOrigin::aiAssembled);
        Paragraph *b = f.paragraph(QStringLiteral("Beta."), 1, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        LogCapture log;

        // Moves the clock on, so that a record written by the next commit can be told from one
        // left alone by its update time.
        f.clock().advance(60'000);
        f.type(QStringLiteral("Beta.\n\nAlpha."));
        f.wait(300ms);
        QCOMPARE(model.paragraphs(), (QList<Paragraph *>{b, a}));
        QVERIFY(b->orderIndex() < a->orderIndex());
        QCOMPARE(a->updatedAt(), f.clock().now());
        QCOMPARE(a->originRaw(), QStringLiteral("aiAssembled"));
        QCOMPARE(log.texts(u"paragraph-diag"_qs).last(),
                 QStringLiteral("commitBufferExit final=2 reused=2 fresh=0 deleted=0 circuitBroken=false"));

        // One changed character is enough to miss the exact match. "Alpha." is dropped and
        // "Alpha!" is a new record of the writer's, with the open prompt's id, while Beta keeps
        // its record.
        f.type(QStringLiteral("Beta.\n\nAlpha!"));
        f.wait(300ms);
        QCOMPARE(model.paragraphs().size(), 2);
        QCOMPARE(model.paragraphs().first(), b);
        QCOMPARE(model.paragraphs().last()->content(), QStringLiteral("Alpha!"));
        QCOMPARE(model.paragraphs().last()->originRaw(), QStringLiteral("writerOriginal"));
        QCOMPARE(model.paragraphs().last()->promptID(), f.first->id());

        // One stored record can serve only one paragraph. The first "Beta." takes it, the other
        // two become new records, and "Alpha!" has no match left: reused=1, fresh=2, deleted=1.
        f.type(QStringLiteral("Beta.\n\nBeta.\n\nBeta."));
        f.wait(300ms);
        QCOMPARE(model.paragraphs().first(), b);
        QCOMPARE(log.texts(u"paragraph-diag"_qs).last(),
                 QStringLiteral("commitBufferExit final=3 reused=1 fresh=2 deleted=1 circuitBroken=false"));

        // Emptying the editor is a normal edit: it deletes the prompt's records and is not
        // refused.
        f.type(QString());
        f.wait(300ms);
        QVERIFY(model.paragraphs().isEmpty());
        QVERIFY(f.stored(f.first).isEmpty());
    }

    // A commit waits for 300 ms without a key. Until then it is pending, and the workspace holds a
    // flush that can run it early.
    void debouncesTyping()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        const int before = model.commitCount();
        f.type(QStringLiteral("One."));
        f.wait(200ms);
        f.type(QStringLiteral("One. Two."));
        f.wait(200ms);
        // The clock stands at 400 ms. The first key's commit would have run at 300 ms, but the
        // second key at 200 ms replaced it, so the commit is due at 500 ms.
        QCOMPARE(model.commitCount(), before);
        QVERIFY(model.hasPendingCommit());
        f.wait(100ms);
        QCOMPARE(model.commitCount(), before + 1);
        QCOMPARE(f.stored(f.first), QStringList{u"One. Two."_qs});
        QVERIFY(!f.workspace().pendingEditFlush());

        // Back to the saved text: nothing is owed.
        f.type(QStringLiteral("One. Two. Three."));
        // No time has passed since the line above, so the pending commit is withdrawn because the
        // text equals what is saved, not because it has run.
        f.type(QStringLiteral("One. Two."));
        QVERIFY(!model.hasPendingCommit());
        QVERIFY(!f.workspace().pendingEditFlush());
    }

    // Each key replaces the commit's wait and the analyses' waits: the ones
    // it replaces are withdrawn from the clock, not left to wake it.
    void typingKeepsOneWaitPerTask()
    {
        CompositionFixture f;
        f.appear();
        f.type(QStringLiteral("O"));
        // Counts the waits that a single key leaves, whatever tasks they belong to. The test
        // compares with this number instead of a fixed one, so it holds when a key starts more or
        // fewer tasks.
        const qsizetype afterOneKey = f.workspaceFixture.waits().pendingCount();
        QVERIFY(afterOneKey > 0);
        QString typed = QStringLiteral("O");
        // The clock does not move during these keys, so none of the waits can end by running. The
        // count stays level only if each replaced wait is removed.
        for (const QChar key : QStringLiteral("ne. Two. Three.")) {
            typed += key;
            f.type(typed);
        }
        QCOMPARE(f.workspaceFixture.waits().pendingCount(), afterOneKey);
        f.wait(300ms);
        QCOMPARE(f.stored(f.first), QStringList{typed});
    }

    // Fingerprints of the text are logged only when the diagnostics preference is on. Without it
    // the entry line has the counts alone, and the load line shows a dash.
    void writesDiagnostics_data()
    {
        QTest::addColumn<bool>("fingerprints");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");
        QTest::newRow("off") << false << QStringLiteral("abc\n\ndef")
                             << QStringLiteral("commitBufferEntry chunks=2 existing=3");
        QTest::newRow("on") << true << QStringLiteral("abc")
                            << QStringLiteral("commitBufferEntry chunks=1 existing=3 chunkFP=3:1:%1 existingFP=%2");
        // An empty buffer has no chunk to fingerprint, so this row leaves out the first marker and
        // has only the second to fill.
        QTest::newRow("on, empty") << true << QString()
                                   << QStringLiteral("commitBufferEntry chunks=0 existing=3 chunkFP= existingFP=%2");
    }
    void writesDiagnostics()
    {
        QFETCH(bool, fingerprints);
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        CompositionFixture f;
        for (int i = 0; i < 3; ++i)
            f.paragraph(QStringLiteral("Stored %1.").arg(i), i, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // Set after the room has opened, so the preference has to be read when a line is written,
        // not once at the start.
        if (fingerprints)
            f.workspaceFixture.preferences().setValue(QStringLiteral("diagnostics.composition"), true);
        LogCapture log;
        f.type(typed);
        f.wait(300ms);
        const QString existing = text::textFingerprints({u"Stored 0."_qs, u"Stored 1."_qs, u"Stored 2."_qs});
        // QString::arg fills the lowest marker still there. With both markers present the chunk's
        // fingerprint must come first, and a row with only %2 takes the existing fingerprints in a
        // single call.
        if (entry.contains(u"%1"))
            entry = entry.arg(text::paragraphFingerprint(u"abc"), existing);
        else if (entry.contains(u"%2"))
            entry = entry.arg(existing);
        QCOMPARE(log.texts(u"paragraph-diag"_qs).first(), entry);

        log.clear();
        // Loads again after the commit, so the line describes the text just typed: two paragraphs
        // in the "off" row, none in the "on, empty" row.
        model.loadFromProject(*f.piece);
        const QStringList texts = text::splitIntoParagraphs(typed);
        QCOMPARE(log.texts(u"paragraph-diag"_qs),
                 QStringList{QStringLiteral("loadFromProject paragraphs=%1 fp=%2")
                                 .arg(QString::number(texts.size()),
                                      fingerprints ? text::textFingerprints(texts) : QStringLiteral("-"))});
    }

    // Opening a piece writes its paragraph line only where the logging
    // rules ask for it: the application's output stays quiet otherwise.
    void openingWritesItsLineOnlyWhenAskedFor_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("lines");
        // With no rules at all the line must stay silent, so the category's own default has to
        // leave information lines off.
        QTest::newRow("no rules") << QString() << QStringList();
        QTest::newRow("debug lines off") << QStringLiteral("*.debug=false") << QStringList();
        QTest::newRow("asked for") << QStringLiteral("scrivet.composition.paragraph-diag.info=true")
                                   << QStringList{u"loadFromProject paragraphs=1 fp=-"_qs};
    }
    void openingWritesItsLineOnlyWhenAskedFor()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, lines);
        CompositionFixture f;
        f.paragraph(QStringLiteral("Stored."), 0, f.first);
        QVERIFY(f.context().save());
        // Has to come after the fixture, whose constructor turns on all composition categories.
        // Rules belong to the whole process, and the next fixture sets its own again.
        QLoggingCategory::setFilterRules(rules);
        // Opened before the room appears, because the line in question is written while the piece
        // loads.
        LogCapture log;
        f.appear();
        QCOMPARE(log.texts(u"paragraph-diag"_qs), lines);
    }

    // Loading takes exactly the open prompt's records, and all of them
    // without a prompt.
    void loadsThePromptsParagraphs()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Second prompt's."), 0, f.second);
        f.paragraph(QStringLiteral("No prompt's."), 0, nullptr);
        QVERIFY(f.context().save());
        LogCapture log;
        CompositionViewModel &model = f.appear();
        QVERIFY(model.paragraphs().isEmpty());
        QCOMPARE(model.editorBuffer(), QString());
        QCOMPARE(model.baselineBuffer(), QString());
        QCOMPARE(model.lastCommittedBuffer(), QString());
        // The buffer remembers the piece and prompt it was loaded for. A later commit writes
        // there, whatever prompt is active by then.
        QCOMPARE(model.bufferOwner(), (PieceScope{f.piece->id(), f.first->id()}));
        QCOMPARE(log.texts(u"paragraph-diag"_qs), QStringList{u"loadFromProject paragraphs=0 fp=-"_qs});

        f.type(QStringLiteral("Mine."));
        f.wait(300ms);
        // Saving the open prompt's text leaves a paragraph without a prompt alone, though it
        // belongs to the same piece.
        QCOMPARE(f.stored(nullptr), QStringList{u"No prompt's."_qs});

        // With no active prompt the load takes the whole piece: the second prompt's paragraph, the
        // one without a prompt and the one just typed make three.
        f.workspace().setActivePrompt(nullptr);
        model.loadFromProject(*f.piece);
        QCOMPARE(model.paragraphs().size(), 3);
    }

    // Records left at one position are repaired after the text as it stood
    // is kept as a version; repeated words, scene breaks included, stay.
    void repairsOnlyRecordsAtOnePosition()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("river"), 0, f.first);
        f.paragraph(QStringLiteral("* * *"), 1, f.first);
        f.paragraph(QStringLiteral("* * *"), 2, f.first);
        f.paragraph(QStringLiteral("river"), 3, f.first);
        f.paragraph(QStringLiteral("The older, longer text at five."), 5, f.first);
        // Makes the second record at position 5 newer. The repair keeps the newest record of a
        // position, even when the older text is longer.
        f.clock().advance(1000);
        f.paragraph(QStringLiteral("Newer at five."), 5, f.first);
        QVERIFY(f.context().save());
        LogCapture log;
        CompositionViewModel &model = f.appear();
        QCOMPARE(f.stored(f.first),
                 (QStringList{u"river"_qs, u"* * *"_qs, u"* * *"_qs, u"river"_qs, u"Newer at five."_qs}));
        QCOMPARE(model.editorBuffer(), QStringLiteral("river\n\n* * *\n\n* * *\n\nriver\n\nNewer at five."));
        // Six records were stored and two share position 5, so one goes and five remain. This line
        // comes before the one for the load, since the repair is part of loading.
        QCOMPARE(log.texts(u"paragraph-diag"_qs).first(),
                 QStringLiteral("collapsedDuplicates project=Harbor removed=1 remaining=5"));
        const Draft *kept = f.piece->latestDraft(f.first->id());
        QVERIFY(kept);
        QCOMPARE(kept->draftKind(), DraftKind::pastedDraft);
        QCOMPARE(kept->mintTrigger(), std::nullopt);
        // The version was made before the repair, so it still has the text whose record was
        // removed. Nothing the writer wrote is lost by the repair.
        QVERIFY(kept->body().contains(u"The older, longer text at five."));
        QList<qint64> orderIndexes;
        for (const Paragraph *paragraph : model.paragraphs())
            orderIndexes.append(paragraph->orderIndex());
        // Position 4 stays empty: the repair removes a record and does not number the others
        // afresh.
        QCOMPARE(orderIndexes, (QList<qint64>{0, 1, 2, 3, 5}));

        // Reopened: the repeated lines are still there.
        CompositionViewModel &again = f.reopenAndAppear();
        QCOMPARE(again.editorBuffer(), QStringLiteral("river\n\n* * *\n\n* * *\n\nriver\n\nNewer at five."));
    }

    // A gap between positions is normal and needs no repair. The values stay as stored, no version
    // is made, and the first log line is not one about a repair.
    void leavesGapsWhenNothingIsRepaired()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("a"), 0, f.first);
        f.paragraph(QStringLiteral("b"), 2, f.first);
        f.paragraph(QStringLiteral("c"), 5, f.first);
        QVERIFY(f.context().save());
        LogCapture log;
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.paragraphs().last()->orderIndex(), 5);
        QVERIFY(!f.piece->latestDraft(f.first->id()));
        QVERIFY(!log.texts(u"paragraph-diag"_qs).first().startsWith(u"collapsed"));
    }

    // Paragraphs stored with consecutive values, with gaps, or with uneven
    // gaps and in any record order read alike: in the editor, the backup's
    // Markdown and the export, numbered from 1.
    void readsConsecutiveAndGappedValuesAlike_data()
    {
        QTest::addColumn<QList<qint64>>("orderIndexes");
        QTest::newRow("consecutive") << QList<qint64>{0, 1, 2, 3};
        QTest::newRow("gapped") << QList<qint64>{ParagraphOrder::spaced(0), ParagraphOrder::spaced(1),
                                                 ParagraphOrder::spaced(2), ParagraphOrder::spaced(3)};
        // Only the order of the values counts: 3, 40, 41 and 9000 must read as paragraphs 1 to 4.
        QTest::newRow("uneven gaps") << QList<qint64>{3, 40, 41, 9000};
    }
    void readsConsecutiveAndGappedValuesAlike()
    {
        QFETCH(QList<qint64>, orderIndexes);
        CompositionFixture f;
        // Inserts the records out of order, so a reader that follows record order instead of
        // position would fail in all rows.
        for (const qsizetype i : {2, 0, 3, 1})
            f.paragraph(fourParagraphs.at(i), orderIndexes.at(i), f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        const QString text = fourParagraphs.join(u"\n\n"_qs);
        QCOMPARE(model.editorBuffer(), text);
        QCOMPARE(f.piece->compositionText(f.first->id()), std::optional(text));
        // The backup puts the prompt's title above the text as a heading, which the editor's own
        // text does not have.
        QCOMPARE(WritingBackupFormat::pieceBody(WritingBackupPiece::of(*f.piece)),
                 std::optional(u"## First prompt\n\n"_qs + text));
        QCOMPARE(exportedParagraphs(*f.piece), numberedParagraphs(fourParagraphs));
    }

    // A commit writes the records of the paragraphs that changed and no
    // other: a new paragraph anywhere between gapped values is one insertion.
    // Consecutive values leave room only at the end, so a paragraph added
    // above the last is the one commit that numbers the draft afresh.
    void writesOnlyTheParagraphsThatChanged_data()
    {
        QTest::addColumn<QList<qint64>>("orderIndexes");
        QTest::addColumn<QStringList>("typed");
        // Paragraph records inserted, updated, deleted.
        QTest::addColumn<QList<int>>("writes");
        const QList<qint64> gapped{ParagraphOrder::spaced(0), ParagraphOrder::spaced(1), ParagraphOrder::spaced(2),
                                   ParagraphOrder::spaced(3)};
        const QList<qint64> consecutive{0, 1, 2, 3};
        const QString added = QStringLiteral("A new paragraph.");
        const QStringList top = QStringList{added} + fourParagraphs;
        const QStringList middle{u"One."_qs, u"Two."_qs, added, u"Three."_qs, u"Four."_qs};
        const QStringList end = fourParagraphs + QStringList{added};
        QTest::newRow("gapped, new at the top") << gapped << top << QList<int>{1, 0, 0};
        QTest::newRow("gapped, new in the middle") << gapped << middle << QList<int>{1, 0, 0};
        QTest::newRow("gapped, new at the end") << gapped << end << QList<int>{1, 0, 0};
        // An edit is one insertion and one deletion, never an update, because records are matched
        // by exact text.
        QTest::newRow("gapped, one edited")
            << gapped << QStringList{u"One."_qs, u"Two!"_qs, u"Three."_qs, u"Four."_qs} << QList<int>{1, 0, 1};
        QTest::newRow("gapped, one deleted")
            << gapped << QStringList{u"One."_qs, u"Three."_qs, u"Four."_qs} << QList<int>{0, 0, 1};
        // The three others keep their values, and only the moved record gets a new one, below the
        // first.
        QTest::newRow("gapped, last moved to the top")
            << gapped << QStringList{u"Four."_qs, u"One."_qs, u"Two."_qs, u"Three."_qs} << QList<int>{0, 1, 0};
        // Moving either paragraph past the other is enough to swap them, so one update does it.
        QTest::newRow("gapped, two swapped")
            << gapped << QStringList{u"Two."_qs, u"One."_qs, u"Three."_qs, u"Four."_qs} << QList<int>{0, 1, 0};
        QTest::newRow("gapped, one written again")
            << gapped << QStringList{u"One."_qs, u"Two."_qs, u"Two."_qs, u"Three."_qs, u"Four."_qs}
            << QList<int>{1, 0, 0};
        // Past the last value there is always room, so even consecutive values take a paragraph at
        // the end without touching the rest.
        QTest::newRow("consecutive, new at the end") << consecutive << end << QList<int>{1, 0, 0};
        // No whole number fits between neighbours such as 1 and 2, so the draft is numbered
        // afresh: one insertion and an update of all four stored records.
        QTest::newRow("consecutive, new at the top") << consecutive << top << QList<int>{1, 4, 0};
        QTest::newRow("consecutive, new in the middle") << consecutive << middle << QList<int>{1, 4, 0};
    }
    void writesOnlyTheParagraphsThatChanged()
    {
        QFETCH(QList<qint64>, orderIndexes);
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, writes);
        CompositionFixture f;
        for (qsizetype i = 0; i < fourParagraphs.size(); ++i)
            f.paragraph(fourParagraphs.at(i), orderIndexes.at(i), f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // Starts after the room has appeared, so the saves of the setup are not counted.
        QSignalSpy saves(&f.context(), &store::Context::didSave);
        const QString text = typed.join(u"\n\n"_qs);
        f.type(text);
        // Commits directly, without the debounce. The spy then holds the writes of this commit and
        // of nothing that ran on the clock.
        model.commitEditorBuffer();
        QCOMPARE(paragraphWrites(saves), writes);
        QCOMPARE(f.stored(f.first), typed);
        QCOMPARE(WritingBackupFormat::pieceBody(WritingBackupPiece::of(*f.piece)),
                 std::optional(u"## First prompt\n\n"_qs + text));
        QCOMPARE(exportedParagraphs(*f.piece), numberedParagraphs(typed));

        // Reopened, the draft reads as it was typed.
        QCOMPARE(f.reopenAndAppear().editorBuffer(), text);
    }

    // Commits after edits anywhere store exactly the buffer's paragraphs, and
    // the reopened piece reads them back: edits at both ends and the middle
    // at once, breaks made and unmade, blank pieces, repeated paragraphs.
    void storesExactlyTheBufferAfterEachEdit_data()
    {
        QTest::addColumn<QStringList>("buffers");
        QTest::newRow("both ends and the middle") << QStringList{
            u"One.\n\nTwo.\n\nThree.\n\nFour.\n\nFive."_qs, u"Zero. One.\n\nTwo.\n\nThree!\n\nFour.\n\nFive. Six."_qs,
            u"New.\n\nZero. One.\n\nTwo.\n\nThree!\n\nFour.\n\nFive. Six.\n\nEnd."_qs,
            u"Zero. One.\n\nFour.\n\nFive. Six."_qs};
        QTest::newRow("breaks made and unmade")
            << QStringList{u"One two.\n\nThree."_qs, u"One\n\ntwo.\n\nThree."_qs, u"One two.\n\nThree."_qs,
                           u"One two.\nThree."_qs, u"One two.\n\n\nThree."_qs};
        // Blank lines, spaces and a tab change from buffer to buffer while the paragraphs between
        // them stay nearly the same, so the stored list must not pick up a blank record.
        QTest::newRow("blank pieces and spaces")
            << QStringList{u"One.\n\n\n\nTwo.\n\n   \n\nThree.  "_qs, u"  One.\n\n\nTwo.\n\n   \n\nThree."_qs,
                           u"\n\nOne.\n\n\n\n\nTwo.\n\n"_qs, u"One.\n\nTwo.\n\n\t\n\nThree."_qs};
        // Equal texts can't be told apart by matching, so adding, removing and changing one of
        // them must still leave the right number in the right order.
        QTest::newRow("a repeated paragraph")
            << QStringList{u"Same.\n\nOther.\n\nSame."_qs, u"Same.\n\nSame.\n\nOther.\n\nSame."_qs,
                           u"Other.\n\nSame."_qs, u"Same.\n\nOther.\n\nSame!"_qs};
        QTest::newRow("carriage returns") << QStringList{
            u"One.\r\n\r\nTwo.\r\n\r\nThree."_qs, u"One.\r\n\r\nTwo!\r\n\r\nThree."_qs, u"One.\r\n\nTwo!\r\n\r\n"_qs};
    }
    void storesExactlyTheBufferAfterEachEdit()
    {
        QFETCH(QStringList, buffers);
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        for (const QString &buffer : buffers) {
            f.type(buffer);
            model.commitEditorBuffer();
            // The expected list comes from the same splitter the application has, so the rows test
            // that records agree with it through a chain of edits, not how it splits. The model's
            // own list is compared as well, since it could drift from the store.
            QCOMPARE(f.stored(f.first), text::splitIntoParagraphs(buffer));
            QStringList held;
            for (const Paragraph *paragraph : model.paragraphs())
                held.append(paragraph->content());
            QCOMPARE(held, text::splitIntoParagraphs(buffer));
        }

        // Reopening joins the paragraphs with one blank line. Extra blank lines and spaces from
        // the typed buffer are not stored, so the text compared is the normalised one.
        QCOMPARE(f.reopenAndAppear().editorBuffer(), text::splitIntoParagraphs(buffers.last()).join(u"\n\n"_qs));
    }

    // Typing owed to prompt A lands in A however the switch to B happens:
    // the workspace's flush, the commit's own wake-up after the switch, or
    // the load for B.
    void commitsIntoTheOwnerAfterASwitch_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("flush on switch") << QStringLiteral("flush");
        QTest::newRow("wake-up after switch") << QStringLiteral("wake");
        QTest::newRow("load after switch") << QStringLiteral("load");
    }
    void commitsIntoTheOwnerAfterASwitch()
    {
        QFETCH(QString, order);
        CompositionFixture f;
        f.paragraph(QStringLiteral("B's paragraph."), 0, f.second);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        LogCapture log;
        f.type(QStringLiteral("Typed into A."));
        // Puts a registration of the fixture's in place of the room's, so the switch below can't
        // commit the typing. The text is then still owed when prompt B becomes active.
        if (order != QStringLiteral("flush")) // someone else's flush displaced ours
            f.workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&f, {}});
        f.workspace().setActivePrompt(f.second);
        // The debounce ends after the switch but before the load, so the commit runs with B active
        // and A's text still in the buffer.
        if (order == QStringLiteral("wake"))
            f.wait(300ms);
        model.loadFromProject(*f.piece);
        // Gives a leftover wake-up the chance to run after the load. If it still did, it must not
        // write A's text into B.
        f.wait(300ms);
        QCOMPARE(f.stored(f.first), QStringList{u"Typed into A."_qs});
        QCOMPARE(f.stored(f.second), QStringList{u"B's paragraph."_qs});
        QCOMPARE(model.editorBuffer(), QStringLiteral("B's paragraph."));
        QCOMPARE(model.commitError(), std::nullopt);
        QVERIFY(!log.texts(u"paragraph-diag"_qs).join(u'\n').contains(u"commitRefusedStaleOwner"));
        f.workspaceFixture.reopen();
        // Two records in the whole store: the typed text was saved once, and not a second time by
        // another of the three ways.
        QCOMPARE(f.workspaceFixture.context().fetch<Paragraph>().size(), 2);
    }

    // A buffer whose prompt was deleted has nowhere to go: refused, silently.
    void refusesWhenTheOwnerIsGone()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        f.type(QStringLiteral("Typed into A."));
        model.setAllowGrowthOnce(false);
        // The typing is still owed when its prompt goes, so the commit below finds no owner for
        // it.
        f.context().remove(f.first);
        LogCapture log;
        model.commitEditorBuffer();
        // The whole log is compared: the refusal is its only line, so the commit stops before it
        // writes its entry line or looks at any paragraph.
        QCOMPARE(log.texts(u"paragraph-diag"_qs),
                 QStringList{u"commitRefusedStaleOwner \u2014 buffer belongs to a piece or prompt that is no longer "
                             "open; not saved"_qs});
        QCOMPARE(log.all(u"paragraph-diag"_qs).first().type, QtCriticalMsg);
        QCOMPARE(model.commitError(), std::nullopt);
    }

    // A save that fails is not dropped: the banner says so, the commit stays
    // owed and registered, and quitting after the lock is gone writes it.
    void keepsAFailedSaveOwed()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        PlainConnection other(f.workspaceFixture.path());
        // A second connection takes SQLite's write lock and keeps it, so the room's save fails
        // while the store file itself is sound.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        f.type(QStringLiteral("Words the writer typed."));
        f.wait(300ms);
        QCOMPARE(model.commitError(), failedSaveSentence);
        // This is no refused growth, so there is nothing for the writer to approve. The text is
        // owed and waits for the next chance to save.
        QCOMPARE(model.canKeepRefusedEdit(), false);
        // The committed text must not move forward on a failed save, or the model would take the
        // words as saved and stop owing them.
        QCOMPARE(model.lastCommittedBuffer(), QString());
        QVERIFY(f.workspace().pendingEditFlush());
        QCOMPARE(f.workspace().pendingEditFlush()->owner, &model);

        // Typing back to the last saved text still owes the save.
        f.type(QStringLiteral("Words the writer typed."));
        // The buffer is unchanged since the failed save, and the flush is still registered: having
        // tried once does not count as saved.
        QVERIFY(f.workspace().pendingEditFlush());

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        // Quitting runs the flush the room left with the workspace. The lock was given up just
        // before, so this time the save goes through.
        f.workspace().applicationWillTerminate();
        QCOMPARE(model.commitError(), std::nullopt);
        QCOMPARE(model.lastCommittedBuffer(), QStringLiteral("Words the writer typed."));
        QVERIFY(!f.workspace().pendingEditFlush());
        // The room works on the open store, so it goes before the store is closed and opened
        // again.
        f.model.reset();
        f.workspaceFixture.reopen();
        QCOMPARE(f.context().fetch<Paragraph>().first()->content(), QStringLiteral("Words the writer typed."));
    }

    // Refused text survives quitting, leaving and a reopen as a version of
    // its prompt, kept once per text; the paragraphs stay as they were.
    void keepsRefusedTextAsAVersion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit") << QStringLiteral("quit");
        QTest::newRow("leave") << QStringLiteral("leave");
        QTest::newRow("switch prompt") << QStringLiteral("switch");
    }
    void keepsRefusedTextAsAVersion()
    {
        QFETCH(QString, how);
        CompositionFixture f;
        f.paragraph(QStringLiteral("Paragraph 1 of the draft."), 0, f.first);
        f.paragraph(QStringLiteral("Paragraph 2 of the draft."), 1, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // Growth from 2 to 9 paragraphs is over the limit, so the commit is refused and the text
        // exists only in the buffer.
        f.type(paragraphs(9));
        f.wait(300ms);
        // Closing the sentence hides it but decides nothing: the refusal stands and the text is
        // still owed.
        model.dismissCommitError();
        QVERIFY(model.hasStandingRefusal());
        QVERIFY(f.workspace().pendingEditFlush());

        if (how == QStringLiteral("quit")) {
            // Quitting twice on purpose. The second flush meets the same refused text and must not
            // make a second version of it, as the count of one draft shows below.
            f.workspace().applicationWillTerminate();
            f.workspace().applicationWillTerminate();
        } else if (how == QStringLiteral("leave")) {
            model.flushOnDisappear();
            model.flushOnDisappear();
        } else {
            f.workspace().setActivePrompt(f.second);
            model.loadFromProject(*f.piece);
        }
        QCOMPARE(f.workspace().draftVersionToastMessage(), QStringLiteral("Unsaved text kept as v1 in Versions"));
        QCOMPARE(f.stored(f.first).size(), 2);

        f.model.reset();
        // Copied while the prompt is still there, since the pointer belongs to the store that is
        // about to be reopened.
        const QUuid promptID = f.first->id();
        f.workspaceFixture.reopen();
        const QList<Draft *> drafts = f.context().fetch<Draft>();
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts.first()->body(), paragraphs(9));
        // The version belongs to the prompt the text was typed for, also in the row where another
        // prompt was active by the time of the load.
        QCOMPARE(drafts.first()->promptID(), promptID);
        QCOMPARE(drafts.first()->draftKind(), DraftKind::pastedDraft);
        QCOMPARE(drafts.first()->mintTrigger(), std::nullopt);
        QCOMPARE(f.context().fetch<Paragraph>().size(), 2);
    }

    // A commit that changes the paragraphs (an edit, a move, a deletion)
    // stamps the piece's last edit, so it is the piece a relaunch resumes;
    // one that changes nothing, or is refused, leaves it.
    void anEditStampsThePiece_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stamps");
        QTest::newRow("edited") << QStringLiteral("First.\n\nSecond, changed.") << true;
        QTest::newRow("moved") << QStringLiteral("Second.\n\nFirst.") << true;
        QTest::newRow("deleted") << QStringLiteral("First.") << true;
        // The split paragraphs equal the stored ones once the spacing is gone, so this commit has
        // nothing to change.
        QTest::newRow("only spacing") << QStringLiteral("First.\n\n\n\n  Second.  ") << false;
        QTest::newRow("refused") << paragraphs(9) << false;
    }
    void anEditStampsThePiece()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stamps);
        CompositionFixture f;
        f.paragraph(QStringLiteral("First."), 0, f.first);
        f.paragraph(QStringLiteral("Second."), 1, f.first);
        const QDateTime opened = f.piece->updatedAt();
        // A second piece that is the most recent at the start. It loses that place only if the
        // edit stamps the first piece, which makes the stamp visible through the workspace as
        // well.
        Project *other = f.workspaceFixture.project(QStringLiteral("Other"), 2);
        auto *otherParagraph =
            f.context().insert(std::make_unique<Paragraph>(QStringLiteral("Its own."), 0, f.clock()));
        otherParagraph->project.set(other);
        QVERIFY(f.context().save());
        f.appear();
        // Eight minutes later, so a new stamp can't be mistaken for the one the piece had when it
        // was opened.
        f.clock().advance(8 * 60 * 1000);
        f.type(typed);
        f.wait(300ms);
        QCOMPARE(f.piece->updatedAt(), stamps ? f.clock().now() : opened);
        QCOMPARE(f.workspace().mostRecentProject(), stamps ? f.piece : other);
        f.model.reset();
        const QUuid pieceID = f.piece->id();
        f.workspaceFixture.reopen();
        QCOMPARE(f.context().object<Project>(pieceID)->updatedAt(), stamps ? f.clock().now() : opened);
    }

    // A pasted document too long to be a draft is refused and kept as a
    // version in the store at once. While the same refusal stands, typing
    // only brings its sentence and that version up to date: no commit runs
    // over the text again, and a crash loses no more than the debounce.
    // Going back to the saved text lifts it.
    void aCorruptedPasteIsKeptAtOnce()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Paragraph 1 of the draft."), 0, f.first);
        f.paragraph(QStringLiteral("Paragraph 2 of the draft."), 1, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        const QString saved = model.editorBuffer();
        // One paragraph and 1832 more, numbered from 2, make 1833, well above the 1000 a draft may
        // have.
        const QString corrupted = QStringLiteral("Paragraph 1 of the draft.\n\n") + paragraphs(1832, 2);
        const QString refusal = QStringLiteral("Draft looks corrupted (%1 paragraphs) \u2014 not saving. Go back to "
                                               "your last save, or reload the project.");

        model.setAllowGrowthOnce(true);
        f.type(corrupted);
        // The clock has not moved: with the paste's permission set, typing commits at once instead
        // of waiting for the debounce.
        QCOMPARE(model.commitError(), refusal.arg(u"1833"_qs));
        QVERIFY(model.hasStandingRefusal());
        QCOMPARE(f.workspace().draftVersionToastMessage(), QStringLiteral("Unsaved text kept as v1 in Versions"));
        // Reads the store file over a connection of its own, so it sees what is really saved and
        // not what the room holds in memory.
        PlainSql store(f.workspaceFixture.path());
        QCOMPARE(store.texts(QStringLiteral("SELECT body FROM Draft")), QStringList{corrupted});

        LogCapture log;
        f.type(corrupted + u" And a word."_qs);
        f.wait(300ms);
        model.dismissCommitError();
        // Built from the pasted text, not from the edit with the extra word, so it has 1833
        // paragraphs and one more. The sentence closed above comes back with 1834.
        f.type(corrupted + u"\n\nOne more paragraph."_qs);
        f.wait(300ms);
        QCOMPARE(model.commitError(), refusal.arg(u"1834"_qs));
        QVERIFY(log.texts(u"paragraph-diag"_qs).isEmpty());
        QVERIFY(f.workspace().pendingEditFlush());
        // Still one row: the version made at the paste is brought up to date, so typing on does
        // not fill the list of versions.
        QCOMPARE(store.rows(QStringLiteral("Draft")), 1);
        QCOMPARE(store.texts(QStringLiteral("SELECT body FROM Draft")),
                 QStringList{corrupted + u"\n\nOne more paragraph."_qs});
        QCOMPARE(f.workspace().draftVersionToastMessage(), QStringLiteral("Unsaved text kept as v1 in Versions"));
        QCOMPARE(f.stored(f.first).size(), 2);

        // A paste does not get past this guard either.
        model.setAllowGrowthOnce(true);
        f.type(corrupted + u"\n\nPasted."_qs);
        // The permission is used up although the text was refused, so it can't let a later edit
        // through.
        QVERIFY(!model.allowGrowthOnce());
        QVERIFY(model.hasStandingRefusal());

        f.type(saved);
        f.wait(300ms);
        QCOMPARE(model.commitError(), std::nullopt);
        QVERIFY(!model.hasStandingRefusal());
        QVERIFY(!f.workspace().pendingEditFlush());
        // The log was empty before the paste above. The paste and the return to the saved text
        // together add only two lines.
        QCOMPARE(log.texts(u"paragraph-diag"_qs).size(), 2);
        QCOMPARE(store.rows(QStringLiteral("Draft")), 1);
    }

    // The refusal's sentence closed, then one step back to the saved text
    // (an undo): the refusal lifts, and the actions it held come back.
    void returningToTheSavedTextLiftsAClosedRefusal()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Paragraph 1 of the draft."), 0, f.first);
        f.paragraph(QStringLiteral("Paragraph 2 of the draft."), 1, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        const QString saved = model.editorBuffer();
        f.type(paragraphs(9));
        f.wait(300ms);
        QVERIFY(model.hasStandingRefusal());
        // While the refusal stands, sending to critique is held back and its tooltip tells the
        // writer to settle the unsaved edit first.
        QCOMPARE(sendToCritiqueState(DraftActionsFacts::of(model, f.piece)).toolTip, resolveUnsavedEditFirst());
        model.dismissCommitError();

        f.type(saved);
        f.wait(300ms);
        // Closing the sentence left the refusal in place, so it is the return to the saved text
        // that lifts it, along with the offer to keep the edit.
        QVERIFY(!model.hasStandingRefusal());
        QCOMPARE(model.commitError(), std::nullopt);
        QVERIFY(!model.canKeepRefusedEdit());
        QVERIFY(!f.workspace().pendingEditFlush());
        const DraftActionsFacts facts = DraftActionsFacts::of(model, f.piece);
        QVERIFY(sendToCritiqueState(facts).enabled);
        for (const DraftActionsEntry &entry : draftActionsMenu(facts)) {
            if (entry.action == DraftAction::saveAsVersion || entry.action == DraftAction::startNewVersion)
                QVERIFY(entry.enabled);
        }
        QCOMPARE(f.stored(f.first).size(), 2);
    }

    // A room torn down with typing still owed writes it first.
    void writesOwedTypingWhenTornDown()
    {
        CompositionFixture f;
        f.appear();
        // The clock stays still, so the debounce never ends and only the teardown can have written
        // these words.
        f.type(QStringLiteral("Last words."));
        f.model.reset();
        // A registration left behind would name a room that no longer exists, so it has to be
        // withdrawn with the room.
        QVERIFY(!f.workspace().pendingEditFlush());
        QCOMPARE(f.stored(f.first), QStringList{u"Last words."_qs});
    }

    // Calls the diagnostics directly, with no room open. The first two counts are the lengths of
    // the lists passed in, the other three are logged as given, and the final text gets a
    // fingerprint only with the preference on.
    void writesTheReviewLine()
    {
        CompositionFixture f;
        LogCapture log;
        ParagraphDiagnostics::reviewApplyComposed(&f.workspaceFixture.preferences(), {u"a"_qs, u"b"_qs}, {u"a"_qs}, 1,
                                                  2, 3);
        f.workspaceFixture.preferences().setValue(QStringLiteral("diagnostics.composition"), true);
        ParagraphDiagnostics::reviewApplyComposed(&f.workspaceFixture.preferences(), {u"a"_qs}, {u"abc"_qs}, 0, 0, 0);
        QCOMPARE(
            log.texts(u"paragraph-diag"_qs),
            (QStringList{u"reviewApplyComposed original=2 final=1 applied=1 rejected=2 skippedStale=3 finalFP=-"_qs,
                         u"reviewApplyComposed original=1 final=1 applied=0 rejected=0 skippedStale=0 finalFP="_qs +
                             text::textFingerprints({u"abc"_qs})}));
    }

    // Leaving the room commits owed typing, cancels the reply and the drafting, and ends a phase
    // that would otherwise show as running for good. With paragraphs the room is ready; without
    // them the interrupted drafting shows as failed, so the writer can try again.
    void flushOnDisappearCommitsAndStopsWhatSpins_data()
    {
        QTest::addColumn<bool>("withParagraphs");
        QTest::addColumn<CompositionViewModel::Phase>("phase");
        QTest::newRow("paragraphs exist") << true << CompositionViewModel::Phase::ready();
        QTest::newRow("no paragraphs") << false
                                       << CompositionViewModel::Phase::failed(
                                              QStringLiteral("Drafting was interrupted \u2014 try again."));
    }
    void flushOnDisappearCommitsAndStopsWhatSpins()
    {
        QFETCH(bool, withParagraphs);
        QFETCH(CompositionViewModel::Phase, phase);
        CompositionFixture f;
        if (withParagraphs)
            f.paragraph(QStringLiteral("Kept."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        MentorPresenceController presence;
        model.setPresenceController(&presence);
        presence.setMode(MentorPresenceMode::thinking);
        // Tasks with no work behind them. They can't finish by themselves, so if they end
        // cancelled it is the flush that did it.
        const CompositionTask reply = CompositionTask::start();
        const CompositionTask drafting = CompositionTask::start();
        model.setConversationTask(reply);
        model.setConversationStreaming(true);
        model.setGenerationTask(drafting);
        model.setPhase(CompositionViewModel::Phase::generating());
        if (withParagraphs)
            f.type(QStringLiteral("Kept.\n\nAnd more."));

        model.flushOnDisappear();
        // No time has passed since the typing, so the paragraphs are stored by the flush and not
        // by the debounce.
        if (withParagraphs)
            QCOMPARE(f.stored(f.first), (QStringList{u"Kept."_qs, u"And more."_qs}));
        QVERIFY(reply.isCancelled());
        QVERIFY(drafting.isCancelled());
        // Cancelling is not enough: the model must let go of both tasks too, or it would still
        // look busy when the room is opened again.
        QCOMPARE(model.conversationTask(), std::nullopt);
        QCOMPARE(model.generationTask(), std::nullopt);
        QCOMPARE(model.rescuePollTask(), std::nullopt);
        QVERIFY(!model.conversationStreaming());
        QCOMPARE(presence.mode(), MentorPresenceMode::listening);
        QCOMPARE(model.phase(), phase);
    }
};

QTEST_MAIN(TestCompositionBuffer)
#include "tst_composition_buffer.moc"
