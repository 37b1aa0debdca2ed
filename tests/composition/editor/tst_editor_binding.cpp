#include "CompositionFixture.h"
#include "PreeditEvent.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "core/Text.h"
#include "model/project/Paragraph.h"

#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The editor on the view model's buffer, with its controller answering the
// view model's highlight requests, as the room builds them.
struct Room {
    CompositionFixture fixture;
    CompositionViewModel &model = fixture.appear();
    EditorController controller;
    std::unique_ptr<CompositionEditorView> editor;

    Room()
    {
        controller.followHighlightRequests(model);
        editor = std::make_unique<CompositionEditorView>(model, controller);
        editor->resize(700, 500);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }
};

} // namespace

class EditorBindingTest : public QObject {
    Q_OBJECT

private slots:
    void typingWritesTheViewModelsBuffer()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("Harbor light."));
        QCOMPARE(room.editor->toRawText(), QStringLiteral("Harbor light."));
        room.editor->placeCaret(6);
        QTest::keyClicks(room.editor.get(), QStringLiteral("s"));
        QCOMPARE(room.model.editorBuffer(), QStringLiteral("Harbors light."));
    }

    // The room reads the text the editor shows and keeps none of its own
    // between keys: a second reference would make every keystroke copy the
    // whole draft before changing it.
    void typingChangesTheBufferInPlace()
    {
        Room room;
        QStringList paragraphs;
        for (int i = 0; i < 40; ++i)
            paragraphs.append(QStringLiteral("Paragraph %1 of the harbor draft.").arg(i));
        const QString draft = paragraphs.join(QStringLiteral("\n\n"));
        room.model.setEditorBuffer(draft);
        const qsizetype middle = draft.indexOf(QStringLiteral("Paragraph 20"));
        room.editor->placeCaret(middle);
        // The first key makes the text room to grow in.
        QTest::keyClick(room.editor.get(), 'A');
        const QChar *storage = room.model.editorBuffer().constData();
        const QString typed = QStringLiteral("t the quay, ");
        // A worker still reading an earlier text can cost one copy; a copy
        // at every key is the fault.
        int moved = 0;
        for (const QChar key : typed) {
            QTest::keyClick(room.editor.get(), key.toLatin1());
            if (room.model.editorBuffer().constData() != storage) {
                ++moved;
                storage = room.model.editorBuffer().constData();
            }
        }
        QVERIFY2(moved <= 1, qPrintable(QString::number(moved)));
        QCOMPARE(room.model.editorBuffer(), QString(draft).insert(middle, QStringLiteral("A") + typed));
        QCOMPARE(room.editor->text().constData(), storage);
    }

    // A commit keeps no copy of the text either: the keys after each commit
    // still change the one string in place, and every commit stores the
    // paragraphs the text has then, new ones and joined ones too.
    void commitsBetweenKeysKeepNoCopy()
    {
        Room room;
        QStringList paragraphs;
        for (int i = 0; i < 40; ++i)
            paragraphs.append(QStringLiteral("Paragraph %1 of the harbor draft.").arg(i));
        const QString draft = paragraphs.join(QStringLiteral("\n\n"));
        room.model.setEditorBuffer(draft);
        room.model.commitEditorBuffer();
        const qsizetype middle = draft.indexOf(QStringLiteral("Paragraph 20"));
        room.editor->placeCaret(middle);
        QTest::keyClick(room.editor.get(), 'A');
        const QChar *storage = room.model.editorBuffer().constData();
        int moved = 0;
        const QString typed = QStringLiteral("t the quay,\n\nthen home\b\b\b\b\b\b\b");
        for (const QChar key : typed) {
            room.model.commitEditorBuffer();
            QVERIFY(!room.model.hasPendingCommit());
            QStringList stored;
            for (const Paragraph *paragraph : room.model.paragraphs())
                stored.append(paragraph->content());
            QCOMPARE(stored, text::splitIntoParagraphs(room.model.editorBuffer()));
            if (key == u'\n')
                QTest::keyClick(room.editor.get(), Qt::Key_Return);
            else if (key == u'\b')
                QTest::keyClick(room.editor.get(), Qt::Key_Backspace);
            else
                QTest::keyClick(room.editor.get(), key.toLatin1());
            if (room.model.editorBuffer().constData() != storage) {
                ++moved;
                storage = room.model.editorBuffer().constData();
            }
        }
        QVERIFY2(moved <= 1, qPrintable(QString::number(moved)));
        QCOMPARE(room.model.editorBuffer(), QString(draft).insert(middle, QStringLiteral("At the quay,\n\nth")));
        room.model.commitEditorBuffer();
        QCOMPARE(room.model.paragraphs().size(), paragraphs.size() + 1);
    }

    // An input method's preedit changes how a paragraph looks, not the
    // text: its updates leave the buffer where it is and the edits known,
    // in the last paragraph too, and the commit string lands as typed.
    void inputMethodTypingKeepsNoCopy_data()
    {
        QTest::addColumn<QString>("ending"); // after the draft's 40 paragraphs
        QTest::addColumn<QString>("before"); // the caret before it; at the end when empty
        QTest::addColumn<QStringList>("preedits");
        QTest::addColumn<QString>("commit"); // none: the preedit is cancelled

        const QStringList pinyin{QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("ni h"),
                                 QStringLiteral("ni hao")};
        QTest::newRow("the middle of a paragraph")
            << QString() << QStringLiteral("harbor draft.\n\nParagraph 21") << pinyin << QStringLiteral("你好");
        QTest::newRow("the end of the last paragraph") << QString() << QString() << pinyin << QStringLiteral("你好");
        QTest::newRow("an empty last paragraph")
            << QStringLiteral("\n\n") << QString()
            << QStringList{QStringLiteral("ㅎ"), QStringLiteral("하"), QStringLiteral("한")} << QStringLiteral("한");
        QTest::newRow("the start of the last paragraph")
            << QString() << QStringLiteral("Paragraph 39")
            << QStringList{QStringLiteral("k"), QStringLiteral("か"), QStringLiteral("かい")} << QStringLiteral("海");
        QTest::newRow("cancelled at the end") << QString() << QString() << pinyin << QString();
        QTest::newRow("cancelled in the middle")
            << QString() << QStringLiteral("harbor draft.\n\nParagraph 21") << pinyin << QString();
    }

    void inputMethodTypingKeepsNoCopy()
    {
        QFETCH(QString, ending);
        QFETCH(QString, before);
        QFETCH(QStringList, preedits);
        QFETCH(QString, commit);

        Room room;
        QStringList paragraphs;
        for (int i = 0; i < 40; ++i)
            paragraphs.append(QStringLiteral("Paragraph %1 of the harbor draft.").arg(i));
        const QString draft = paragraphs.join(QStringLiteral("\n\n")) + ending;
        room.model.setEditorBuffer(draft);
        room.model.commitEditorBuffer();
        const qsizetype at = before.isEmpty() ? draft.size() : draft.indexOf(before);
        room.editor->placeCaret(at);
        // A key first, so the text has room to grow in, then taken back.
        QTest::keyClick(room.editor.get(), 'A');
        QTest::keyClick(room.editor.get(), Qt::Key_Backspace);
        const QChar *storage = room.model.editorBuffer().constData();
        const quint64 revision = room.model.editorBufferRevision();

        for (const QString &preedit : preedits) {
            QInputMethodEvent update = preeditEvent(preedit);
            QCoreApplication::sendEvent(room.editor.get(), &update);
            QCOMPARE(room.model.editorBuffer().constData(), storage);
            QCOMPARE(room.model.editorBuffer(), draft);
            QVERIFY(room.model.editorBufferChangedSince(revision));
        }
        QInputMethodEvent end;
        end.setCommitString(commit);
        QCoreApplication::sendEvent(room.editor.get(), &end);

        const QString typed = QString(draft).insert(at, commit);
        QCOMPARE(room.model.editorBuffer(), typed);
        QCOMPARE(room.editor->toRawText(), typed);
        QCOMPARE(room.editor->textCursor().position(), at + commit.size());
        const std::optional<text::ChangedStretch> change = room.model.editorBufferChangedSince(revision);
        QVERIFY(change);
        QCOMPARE(change->removed, qsizetype(0));
        QCOMPARE(change->added, commit.size());
        if (!commit.isEmpty())
            QCOMPARE(change->at, at);
        room.model.commitEditorBuffer();
        QStringList stored;
        for (const Paragraph *paragraph : room.model.paragraphs())
            stored.append(paragraph->content());
        QCOMPARE(stored, text::splitIntoParagraphs(typed));
    }

    // A preedit in a heading leaves the heading styled as one, its markup
    // marked as markup.
    void aPreeditKeepsTheParagraphsLook()
    {
        Room room;
        const QString draft = QStringLiteral("The sea was calm.\n\n## The quay");
        room.model.setEditorBuffer(draft);
        room.editor->placeCaret(draft.size());
        const QTextBlock heading = room.editor->document()->lastBlock();
        const auto markup = [&heading] {
            for (const QTextLayout::FormatRange &range : heading.layout()->formats()) {
                if (range.start == 0 && range.format.boolProperty(ManuscriptEditorStyler::syntaxProperty))
                    return true;
            }
            return false;
        };
        QVERIFY(markup());
        QInputMethodEvent update = preeditEvent(QStringLiteral("ni"));
        QCoreApplication::sendEvent(room.editor.get(), &update);
        QVERIFY(markup());
    }

    // Keys that bring the text back to the last commit's leave nothing owed;
    // any other change owes a commit.
    void keysBackToTheCommittedTextOweNothing_data()
    {
        QTest::addColumn<qsizetype>("selected");
        QTest::addColumn<QString>("keys"); // \b for Backspace
        QTest::addColumn<bool>("owed");

        QTest::newRow("a letter typed and taken back") << qsizetype(0) << QStringLiteral("x\b") << false;
        QTest::newRow("a letter typed over with itself") << qsizetype(1) << QStringLiteral("P") << false;
        QTest::newRow("a word deleted and typed again") << qsizetype(9) << QStringLiteral("\bParagraph") << false;
        QTest::newRow("a letter typed over with another") << qsizetype(1) << QStringLiteral("Q") << true;
        QTest::newRow("two letters typed, one taken back") << qsizetype(0) << QStringLiteral("xy\b") << true;
    }

    void keysBackToTheCommittedTextOweNothing()
    {
        QFETCH(qsizetype, selected);
        QFETCH(QString, keys);
        QFETCH(bool, owed);

        Room room;
        const QString draft = QStringLiteral("The sea was calm.\n\nParagraph two of it.\n\nThe end.");
        room.model.setEditorBuffer(draft);
        room.model.commitEditorBuffer();
        const qsizetype at = draft.indexOf(QStringLiteral("Paragraph"));
        QTextCursor cursor = room.editor->textCursor();
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + selected), QTextCursor::KeepAnchor);
        room.editor->setTextCursor(cursor);
        for (const QChar key : keys) {
            if (key == u'\b')
                QTest::keyClick(room.editor.get(), Qt::Key_Backspace);
            else
                QTest::keyClick(room.editor.get(), key.toLatin1());
        }
        // As the editor pane does at every change of the buffer.
        room.model.editorBufferDidChange();
        QCOMPARE(room.model.editorBuffer() != draft, owed);
        QCOMPARE(room.model.hasPendingCommit(), owed);
    }

    // The text lives in the editor while it shows it; when the editor goes
    // the room keeps what the writer typed.
    void theRoomKeepsTheTextWhenTheEditorGoes()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("Harbor light."));
        room.editor->placeCaret(6);
        QTest::keyClicks(room.editor.get(), QStringLiteral("s"));
        room.editor.reset();
        QCOMPARE(room.model.editorBuffer(), QStringLiteral("Harbors light."));
        room.model.setEditorBuffer(QStringLiteral("Harbors at night."));
        QCOMPARE(room.model.editorBuffer(), QStringLiteral("Harbors at night."));
    }

    // The view model replacing its text (a load, a restore, a Word update)
    // leaves nothing to undo: the old steps would apply to a text that is gone.
    void replacingFromOutsideClearsUndo()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("Draft one, first paragraph.\n\nSecond."));
        room.editor->placeCaret(5);
        QTest::keyClicks(room.editor.get(), QStringLiteral("XYZ"));
        QVERIFY(room.editor->document()->isUndoAvailable());
        room.model.replaceEditorBuffer(QStringLiteral("A restored version."));
        QCOMPARE(room.editor->toRawText(), QStringLiteral("A restored version."));
        QVERIFY(!room.editor->document()->isUndoAvailable());
        room.editor->undo();
        QCOMPARE(room.model.editorBuffer(), QStringLiteral("A restored version."));
    }

    void revisionIsANamedUndoStep()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("The sea was calm.\n\nWe left at dawn."));
        const QString revised = QStringLiteral("The sea was flat and grey.\n\nWe left at dawn.");
        room.model.setPendingUndoableEdit(
            CompositionViewModel::UndoableEdit{revised, QStringLiteral("Apply Revision")});
        room.model.setEditorBuffer(revised);
        QCOMPARE(room.editor->toRawText(), revised);
        QCOMPARE(room.editor->property("undoTitle").toString(), QStringLiteral("Undo Apply Revision"));
        // Typing after it is its own step; undoing that shows the revision again.
        room.editor->placeCaret(revised.size());
        QTest::keyClicks(room.editor.get(), QStringLiteral(" Early."));
        QCOMPARE(room.editor->undoTitle(), QStringLiteral("Undo"));
        room.editor->undo();
        QCOMPARE(room.editor->undoTitle(), QStringLiteral("Undo Apply Revision"));
        room.editor->undo();
        QCOMPARE(room.model.editorBuffer(), QStringLiteral("The sea was calm.\n\nWe left at dawn."));
        QCOMPARE(room.editor->redoTitle(), QStringLiteral("Redo Apply Revision"));
    }

    // An AI-tells hit names its own occurrence of a phrase: the highlight
    // lands there, not on the phrase's first occurrence in the paragraph.
    void highlightAtTheHitsOffset()
    {
        Room room;
        const QString text = QStringLiteral("Intro.\n\nIt is worth noting this, and worth noting that.");
        room.model.setEditorBuffer(text);
        const qsizetype inParagraph = QStringView(text).mid(8).lastIndexOf(QStringLiteral("worth noting"));
        room.model.highlightParagraph(1, QStringLiteral("worth noting"), false, inParagraph);
        QCOMPARE(room.controller.highlight(), (TextRange{8 + inParagraph, 12}));
        QCOMPARE(room.controller.paintedHighlight(), room.controller.highlight());
        // Without the offset: the first occurrence.
        room.model.highlightParagraph(1, QStringLiteral("worth noting"), false);
        QCOMPARE(room.controller.highlight(), (TextRange{text.indexOf(QStringLiteral("worth")), 12}));
    }

    void requests()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("One.\n\nTwo has a quote.\n\nThree."));
        room.model.highlightParagraph(1, QStringLiteral("not there"), false);
        QCOMPARE(room.controller.highlight(), (TextRange{6, 16}));
        // No index: nothing changes, not even the nonce.
        const int nonce = room.model.highlightNonce();
        room.model.highlightParagraph(std::nullopt, std::nullopt, false);
        QCOMPARE(room.model.highlightNonce(), nonce);
        QCOMPARE(room.controller.highlight(), (TextRange{6, 16}));
        // A paragraph that does not exist clears.
        room.model.highlightParagraph(7, std::nullopt, false);
        QVERIFY(!room.controller.highlight());
        // Typing clears a standing highlight; the request is not answered again.
        room.model.highlightParagraph(0, std::nullopt, false);
        QVERIFY(room.controller.highlight());
        room.editor->placeCaret(0);
        QTest::keyClicks(room.editor.get(), QStringLiteral("A"));
        QVERIFY(!room.controller.highlight());
        QVERIFY(room.model.editorHighlight());
    }

    // The fading wait is not cancelled by a later request: it compares nonces.
    // With no delay the waits end at the next turn of the event loop.
    void fadingUsesTheNonce()
    {
        Room room;
        room.controller.setFadeDelay(std::chrono::milliseconds(0));
        room.model.setEditorBuffer(QStringLiteral("One.\n\nTwo."));
        // A fading request, then a standing one before it fades: the standing one stays.
        room.model.highlightParagraph(0, std::nullopt, true);
        room.model.highlightParagraph(1, std::nullopt, false);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(room.controller.highlight(), (TextRange{6, 4}));
        // Two fading requests: the first one's wait finds the second's nonce,
        // the second one's wait clears.
        room.model.highlightParagraph(0, std::nullopt, true);
        room.model.highlightParagraph(0, std::nullopt, true);
        QCOMPARE(room.controller.highlight(), (TextRange{0, 4}));
        QTRY_VERIFY(!room.controller.highlight());
    }

    void selectionTellsItsRange()
    {
        Room room;
        room.model.setEditorBuffer(QStringLiteral("One.\n\nTwo."));
        QSignalSpy selections(room.editor.get(), &CompositionEditorView::editorSelectionChanged);
        room.editor->placeCaret(7);
        QVERIFY(!selections.isEmpty());
        const auto range = selections.last().at(0).value<std::optional<TextRange>>();
        QCOMPARE(range, std::optional(TextRange{7, 0}));
        QCOMPARE(room.editor->paragraphTable().indexAt(7), std::optional(1));
    }
};

QTEST_MAIN(EditorBindingTest)
#include "tst_editor_binding.moc"
