#include "../WordPackages.h"
#include "PlainSql.h"
#include "WordFlowFixture.h"
#include "app/ImportedOriginalStore.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "design/core/ManuscriptDisplay.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/reader/DocxReader.h"
#include "workspace/WorkspaceLaunch.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QString fileName = QStringLiteral("Essay.docx");

QByteArray original()
{
    using namespace wordtest;
    return docx(p(QStringLiteral("Multiply 5*3*2 now.")) + p(QStringLiteral("Path C:\\new\\*")) +
                QStringLiteral("<w:p><w:r><w:t>Roses</w:t><w:br/><w:t>are red</w:t></w:r></w:p>") +
                p(QStringLiteral("Use a*b here.")));
}

// A paragraph whose readings differ, and one of them again with a footnote
// whose readings differ.
QByteArray notedOriginal()
{
    using namespace wordtest;
    return docx(p(QStringLiteral("Multiply 5*3*2 now.")) +
                    QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Path C:\\new\\* old</w:t></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"),
                QStringLiteral("<w:footnote w:id=\"1\"><w:p><w:r><w:t>See 2*3.</w:t></w:r></w:p></w:footnote>"));
}

// The paragraphs as the import before literal escapes stored them, the
// writer's edit of the last one since included.
const QStringList storedEarlier{QStringLiteral("Multiply 5*3*2 now."), QStringLiteral("Path C:\\new\\*"),
                                QStringLiteral("Roses are red"), QStringLiteral("Use a*b here, *really*.")};

// The paragraphs of original() as the import before literal escapes stored
// them, untouched, and as they are brought.
const QStringList importedEarlier{QStringLiteral("Multiply 5*3*2 now."), QStringLiteral("Path C:\\new\\*"),
                                  QStringLiteral("Roses are red"), QStringLiteral("Use a*b here.")};
const QStringList importedBrought{QStringLiteral("Multiply 5\\*3\\*2 now."), QStringLiteral("Path C:\\\\new\\\\\\*"),
                                  QStringLiteral("Roses\nare red"), QStringLiteral("Use a\\*b here.")};

QStringList contents(const Project &project)
{
    QList<Paragraph *> paragraphs = project.paragraphs();
    std::sort(paragraphs.begin(), paragraphs.end(),
              [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    QStringList texts;
    for (const Paragraph *paragraph : std::as_const(paragraphs))
        texts.append(paragraph->content());
    return texts;
}

} // namespace

class TestEarlierWordImport : public QObject {
    Q_OBJECT

    // A piece the earlier import filled: its paragraphs, its first version
    // and its kept original.
    Project *earlierPiece(WordFlowFixture &f, const QStringList &stored = storedEarlier,
                          const QByteArray &kept = original())
    {
        Project *piece = f.project(QStringLiteral("Essay"));
        piece->importedSourceFilename.set(fileName);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            Paragraph *paragraph = f.paragraph(piece, stored.at(i));
            paragraph->orderIndex.set(i);
        }
        f.draft(piece, std::nullopt, 1, 1)->body.set(stored.join(QStringLiteral("\n\n")));
        ImportedOriginalStore(f.importsFolder()).save(kept, fileName, std::nullopt, piece->id());
        return piece;
    }

private slots:
    // Opened after the launch, the draft shows the document's characters,
    // and words added at the end of a paragraph reach the Word file beside
    // them as they stand.
    void aDraftOfTheEarlierImportIsShownEditedAndExported()
    {
        WordFlowFixture f;
        Project *piece = earlierPiece(f);
        f.workspace().launch().bringWordImportsToCurrentForm();

        const QStringList brought = contents(*piece);
        QCOMPARE(brought,
                 (QStringList{QStringLiteral("Multiply 5\\*3\\*2 now."), QStringLiteral("Path C:\\\\new\\\\\\*"),
                              QStringLiteral("Roses\nare red"), QStringLiteral("Use a*b here, \\*really*.")}));
        QCOMPARE(piece->latestDraft(std::nullopt)->body(), *piece->compositionText(std::nullopt));
        QVERIFY(piece->importedDraftCurrent());
        QCOMPARE(ManuscriptDisplay(brought.at(0)).text, QStringLiteral("Multiply 5*3*2 now."));
        QCOMPARE(ManuscriptDisplay(brought.at(1)).text, QStringLiteral("Path C:\\new\\*"));

        QStringList edited = brought;
        edited[0] += QStringLiteral(" Fast.");
        edited[1] += QStringLiteral(" ok");
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        const PreparedWordExport prepared = wordExport.prepareWordExport(
            *piece, edited.join(QStringLiteral("\n\n")), ImportedOriginalStore::Original{original(), std::nullopt});
        const ImportedDocument exported = DocxReader::read(prepared.output.data, QStringLiteral("the export"));
        QCOMPARE(exported.blocks.size(), 4);
        QCOMPARE(exported.blocks.at(0).markdown, edited.at(0));
        QCOMPARE(exported.blocks.at(1).markdown, edited.at(1));
        QCOMPARE(exported.blocks.at(2).markdown, edited.at(2));
    }

    // Every paragraph of a stored draft shows the characters the writer saw
    // under the earlier import, in the piece and in its versions alike, and
    // the Word file exported without an edit holds them: an untouched one
    // the document's, one the writer changed (backslashes then text) the
    // writer's, whatever the notes were renumbered to.
    void aDraftKeepsTheCharactersTheWriterSaw_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("brought");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as imported") << QStringList{u"Multiply 5*3*2 now."_qs, u"Path C:\\new\\* old[^1]"_qs,
                                                    u"[^1]: See 2*3."_qs}
                                     << QStringList{u"Multiply 5\\*3\\*2 now."_qs, u"Path C:\\\\new\\\\\\* old[^1]"_qs,
                                                    u"[^1]: See 2\\*3."_qs}
                                     << u"Path C:\\new\\* old1"_qs;
        QTest::newRow("a paragraph changed then")
            << QStringList{u"Multiply 5*3*2 now."_qs, u"Path C:\\new\\* older[^1]"_qs, u"[^1]: See 2*3."_qs}
            << QStringList{u"Multiply 5\\*3\\*2 now."_qs, u"Path C:\\\\new\\\\\\* older[^1]"_qs, u"[^1]: See 2\\*3."_qs}
            << u"Path C:\\new\\* older1"_qs;
        QTest::newRow("notes renumbered")
            << QStringList{u"Multiply 5*3*2 now."_qs, u"Mine[^1]."_qs, u"Path C:\\new\\* old[^2]"_qs,
                           u"[^1]: Added."_qs, u"[^2]: See 2*3."_qs}
            << QStringList{u"Multiply 5\\*3\\*2 now."_qs, u"Mine[^1]."_qs, u"Path C:\\\\new\\\\\\* old[^2]"_qs,
                           u"[^1]: Added."_qs, u"[^2]: See 2\\*3."_qs}
            << u"Path C:\\new\\* old2"_qs;
    }

    void aDraftKeepsTheCharactersTheWriterSaw()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, brought);
        QFETCH(QString, shown);
        WordFlowFixture f;
        Project *piece = earlierPiece(f, stored, notedOriginal());
        QVERIFY(f.context().save());
        f.workspace().launch().bringWordImportsToCurrentForm();

        QCOMPARE(contents(*piece), brought);
        QCOMPARE(piece->latestDraft(std::nullopt)->body(), brought.join(QStringLiteral("\n\n")));
        const QString path = *std::find_if(brought.cbegin(), brought.cend(),
                                           [](const QString &paragraph) { return paragraph.startsWith(u"Path"); });
        QCOMPARE(ManuscriptDisplay(path).text, shown);

        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        const PreparedWordExport prepared =
            wordExport.prepareWordExport(*piece, *piece->compositionText(std::nullopt),
                                         ImportedOriginalStore::Original{notedOriginal(), std::nullopt});
        QCOMPARE(DocxReader::read(prepared.output.data, QStringLiteral("the export")).bodyMarkdown,
                 brought.join(QStringLiteral("\n\n")));
    }

    // The draft is brought once: a paragraph the writer later types in what
    // happens to be the earlier reading stays at the next launch.
    void aDraftIsBroughtOnce()
    {
        WordFlowFixture f;
        Project *piece = earlierPiece(f);
        f.workspace().launch().bringWordImportsToCurrentForm();
        f.context().save();
        for (Paragraph *paragraph : piece->paragraphs())
            paragraph->content.set(storedEarlier.at(paragraph->orderIndex()));
        f.context().save();
        f.workspace().launch().bringWordImportsToCurrentForm();
        QVERIFY(!f.context().hasChanges());
        QCOMPARE(contents(*piece), storedEarlier);
    }

    // A piece left for a later launch, then edited in the room: what the
    // writer typed shows as typed once a launch reads the original, in the
    // piece and in the version saved of it, and the import's paragraphs
    // around it are brought all the same.
    void textTypedWhileAPieceWaitsStaysAsTyped_data()
    {
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("after the imported paragraphs") << qsizetype(4);
        QTest::newRow("between them") << qsizetype(1);
    }

    void textTypedWhileAPieceWaitsStaysAsTyped()
    {
        QFETCH(qsizetype, at);
        WordFlowFixture f;
        Project *piece = earlierPiece(f, importedEarlier);
        ImportedOriginalStore(f.importsFolder()).remove(piece->id());
        QVERIFY(f.context().save());
        f.workspace().launch().bringWordImportsToCurrentForm();
        QVERIFY(!piece->importedDraftCurrent());

        // "Saved to C:\new, 5*3 times." as the editor keeps it: both as text.
        const QString typed = QStringLiteral("Saved to C:\\\\new, 5\\*3 times.");
        QCOMPARE(ManuscriptDisplay(typed).text, QStringLiteral("Saved to C:\\new, 5*3 times."));
        QStringList edited = importedEarlier;
        edited.insert(at, typed);
        {
            RememberedMarginTabs tabs;
            f.workspace().setActiveProject(piece);
            CompositionViewModel room(f.context(), {}, tabs, f.clock());
            room.setWorkspace(&f.workspace());
            room.onAppear();
            room.setEditorBuffer(edited.join(QStringLiteral("\n\n")));
            room.editorBufferDidChange();
            room.saveAsVersion();
            QCOMPARE(piece->latestDraft(std::nullopt)->version(), 2);
        }
        ImportedOriginalStore(f.importsFolder()).save(original(), fileName, std::nullopt, piece->id());
        piece = f.reopened(piece);
        f.workspace().setImportedOriginalsDirectory(f.importsFolder());
        f.workspace().launch().bringWordImportsToCurrentForm();

        QStringList brought = importedBrought;
        brought.insert(at, typed);
        QCOMPARE(contents(*piece), brought);
        QCOMPARE(piece->latestDraft(std::nullopt)->body(), brought.join(QStringLiteral("\n\n")));
        QCOMPARE(piece->latestDraft(std::nullopt)->version(), 2);
        for (const Draft *version : piece->drafts()) {
            if (version->version() == 1)
                QCOMPARE(version->body(), importedBrought.join(QStringLiteral("\n\n")));
        }
        QVERIFY(piece->importedDraftCurrent());
    }

    // A piece that waited in a store an earlier build wrote, and that the
    // writer typed into there: a paragraph made after the import shows as
    // typed where that build kept escapes (it knew which drafts were
    // current), and as it showed then where a backslash was still text.
    void textTypedUnderAnEarlierBuildShowsAsItWasTyped_data()
    {
        QTest::addColumn<QStringList>("columnsThen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("with escapes") << QStringList{u"importedDraftEdited"_qs}
                                      << QStringLiteral("Saved to C:\\\\new, 5\\*3 times.");
        QTest::newRow("before escapes") << QStringList{u"importedDraftEdited"_qs, u"importedDraftCurrent"_qs}
                                        << QStringLiteral("Saved to C:\\\\\\\\new, 5\\\\\\*3 times.");
    }

    void textTypedUnderAnEarlierBuildShowsAsItWasTyped()
    {
        QFETCH(QStringList, columnsThen);
        QFETCH(QString, stored);
        WordFlowFixture f;
        Project *piece = earlierPiece(f, importedEarlier);
        const QString typed = QStringLiteral("Saved to C:\\\\new, 5\\*3 times.");
        f.clock().set(WorkspaceFixture::at(2));
        f.paragraph(piece, typed)->orderIndex.set(importedEarlier.size());
        QVERIFY(f.context().save());
        {
            PlainSql older(f.path());
            for (const QString &column : std::as_const(columnsThen))
                QVERIFY(older.exec(QStringLiteral("ALTER TABLE Project DROP COLUMN ") + column));
        }
        piece = f.reopened(piece);
        f.workspace().setImportedOriginalsDirectory(f.importsFolder());
        f.workspace().launch().bringWordImportsToCurrentForm();

        QCOMPARE(contents(*piece), importedBrought + QStringList{stored});
        QVERIFY(piece->importedDraftCurrent());
    }

    // Without its kept original a piece is left for a later launch.
    void aPieceWithoutItsOriginalWaits()
    {
        WordFlowFixture f;
        Project *piece = earlierPiece(f);
        ImportedOriginalStore(f.importsFolder()).remove(piece->id());
        f.context().save();
        f.workspace().launch().bringWordImportsToCurrentForm();
        QVERIFY(!f.context().hasChanges());
        QVERIFY(!piece->importedDraftCurrent());
        QCOMPARE(contents(*piece), storedEarlier);
    }
};

QTEST_MAIN(TestEarlierWordImport)
#include "tst_earlier_word_import.moc"
