/*
 * Checks the contract between the editor view and the buffer that owns the text: keys, pastes,
 * drops and undo reach the buffer through textEdited, and texts set from outside replace what is
 * shown. The test harness sends each edit straight back to the view, so the view has to recognise
 * its own text or it would lose caret and undo history. An outside text normally clears undo;
 * announced beforehand with setUndoableEdit, it becomes one named step. Further tests cover the
 * text functions beneath this: paste normalisation, equality of texts and the changed range.
 */
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "composition/editor/EditorText.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QtTest>

using namespace scrivet;

namespace {

// An unbound editor that plays the buffer's part: every edit is written into
// `buffer` and the editor is told, as the room's binding does.
struct Bound {
    // Declared before the view, which is constructed with a reference to it.
    EditorController controller;
    CompositionEditorView view{controller};
    QString buffer;
    // Counts only edits reported by the view; set() leaves it alone, so tests can tell an outside
    // change from one made in the editor.
    int writes = 0;

    explicit Bound(const QString &text = {})
    {
        view.resize(600, 400);
        // The echo in setText must not emit textEdited again, or this handler would call itself
        // without end. The view is the connection's context as well, so the handler goes away with
        // it.
        QObject::connect(&view, &CompositionEditorView::textEdited, &view, [this](const QString &text) {
            buffer = text;
            ++writes;
            view.setText(buffer);
        });
        set(text);
    }
    void set(const QString &text)
    {
        // The buffer is changed first and the view told afterwards, the reverse of the path an
        // edit takes.
        buffer = text;
        view.setText(text);
    }
};

void type(QWidget &widget, const QString &text)
{
    // Each character is a key press of its own, so a string of three characters reports three
    // edits.
    QTest::keyClicks(&widget, text);
}

} // namespace

class EditorViewTest : public QObject {
    Q_OBJECT

private slots:
    void typingWritesTheBufferOnce()
    {
        Bound editor(QStringLiteral("Hello world"));
        editor.view.placeCaret(5);
        type(editor.view, QStringLiteral(","));
        QCOMPARE(editor.buffer, QStringLiteral("Hello, world"));
        // One key is one write: the echoed text must not come back as a second edit.
        QCOMPARE(editor.writes, 1);
        // The caret stays behind the comma, which shows that the echo did not reload the document.
        QCOMPARE(editor.view.textCursor().position(), 6);
        QCOMPARE(editor.view.toRawText(), editor.buffer);
    }

    void paragraphsAreLineFeeds()
    {
        Bound editor(QStringLiteral("One\n\nTwo\u00A0three"));
        editor.view.placeCaret(3);
        QTest::keyClick(&editor.view, Qt::Key_Return);
        // Qt's text widgets insert the line separator U+2028 for Shift+Return. Here both keys must
        // give a plain line feed, so the buffer ends up with four in a row.
        QTest::keyClick(&editor.view, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(editor.buffer, QStringLiteral("One\n\n\n\nTwo\u00A0three"));
        QVERIFY(!editor.buffer.contains(QChar(0x2028)));
        // QTextDocument's toPlainText() turns a no-break space into an ordinary one; the buffer
        // must keep the character as it was written.
        QVERIFY(editor.buffer.contains(QChar(0x00A0)));
    }

    void outsideReplacementClearsUndo()
    {
        Bound editor(QStringLiteral("x").repeated(150));
        editor.view.placeCaret(120);
        type(editor.view, QStringLiteral("abc"));
        // Makes sure there is a history to lose before the replacement is tested.
        QVERIFY(editor.view.document()->isUndoAvailable());
        const int writes = editor.writes;
        editor.set(QStringLiteral("y").repeated(80));
        QCOMPARE(editor.view.toRawText(), QStringLiteral("y").repeated(80));
        // The caret was at 123 after typing, beyond the new text of 80 characters, so it is held
        // at the end.
        QCOMPARE(editor.view.textCursor().position(), 80);
        QVERIFY(!editor.view.textCursor().hasSelection());
        QCOMPARE(editor.writes, writes);
        // Undo has nothing of the old text to apply to the new one.
        QVERIFY(!editor.view.document()->isUndoAvailable());
        // Must be a harmless call with an empty history: neither the view nor the buffer changes.
        editor.view.undo();
        QCOMPARE(editor.view.toRawText(), QStringLiteral("y").repeated(80));
        QCOMPARE(editor.buffer, QStringLiteral("y").repeated(80));
        QCOMPARE(editor.view.undoTitle(), QStringLiteral("Undo"));
    }

    void undoableEditIsOneNamedStep()
    {
        Bound editor(QStringLiteral("abcdef"));
        const int writes = editor.writes;
        // Announces the text that is about to arrive and the name of its step. It has to come
        // before set(), as it is the next text that is compared with it.
        editor.view.setUndoableEdit(
            CompositionEditorView::UndoableEdit{QStringLiteral("abXYef"), QStringLiteral("Apply Revision")});
        editor.set(QStringLiteral("abXYef"));
        QCOMPARE(editor.view.toRawText(), QStringLiteral("abXYef"));
        // Only "cd" is replaced by "XY", from 2 to 4, and the caret goes to the end of that
        // change.
        QCOMPARE(editor.view.textCursor().position(), 4);
        // The new text came from the buffer, so applying it is not reported back as an edit.
        QCOMPARE(editor.writes, writes);
        QCOMPARE(editor.view.undoTitle(), QStringLiteral("Undo Apply Revision"));
        // Undo is an edit made in the editor, so unlike the step itself it has to be written to
        // the buffer.
        editor.view.undo();
        QCOMPARE(editor.view.toRawText(), QStringLiteral("abcdef"));
        QCOMPARE(editor.buffer, QStringLiteral("abcdef"));
        // The name moves with the step from undo to redo, and the undo title falls back to the
        // bare word.
        QCOMPARE(editor.view.redoTitle(), QStringLiteral("Redo Apply Revision"));
        QCOMPARE(editor.view.undoTitle(), QStringLiteral("Undo"));
        editor.view.redo();
        QCOMPARE(editor.buffer, QStringLiteral("abXYef"));
        // By the keys too; the caret stays at the change.
        editor.view.placeCaret(6);
        QTest::keySequence(&editor.view, QKeySequence::Undo);
        QCOMPARE(editor.buffer, QStringLiteral("abcdef"));
        QCOMPARE(editor.view.textCursor().position(), 4);
        QTest::keySequence(&editor.view, QKeySequence::Redo);
        QCOMPARE(editor.buffer, QStringLiteral("abXYef"));
        QCOMPARE(editor.view.textCursor().position(), 4);
    }

    void mismatchedEditReplacesPlainly()
    {
        Bound editor(QStringLiteral("abcdef"));
        // Leaves a step in the history, so the check at the end shows that it was cleared and not
        // just empty all along.
        type(editor.view, QStringLiteral("z"));
        // The announced text is not the one that arrives. The announcement must then be ignored,
        // or the replacement would become a step under a wrong name.
        editor.view.setUndoableEdit(
            CompositionEditorView::UndoableEdit{QStringLiteral("other"), QStringLiteral("Apply Revision")});
        editor.set(QStringLiteral("fresh text"));
        QCOMPARE(editor.view.toRawText(), QStringLiteral("fresh text"));
        QVERIFY(!editor.view.document()->isUndoAvailable());
    }

    void paste_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("poem");
        QTest::addColumn<QString>("inserted");
        // Three lines with no blank line among them are taken as paragraphs, and each break is
        // doubled.
        QTest::newRow("three CRLF lines")
            << QStringLiteral("One\r\nTwo\r\nThree") << false << QStringLiteral("One\n\nTwo\n\nThree");
        // Two lines are too few to be taken for a list of paragraphs, so the single break stays.
        QTest::newRow("two lines") << QStringLiteral("One\nTwo") << false << QStringLiteral("One\nTwo");
        // A blank line shows that the text already marks its paragraphs, so its single breaks are
        // kept, though it has more than two lines.
        QTest::newRow("blank line kept") << QStringLiteral("A\nB\n\nC\nD") << false << QStringLiteral("A\nB\n\nC\nD");
        // The final line feed is doubled like the others.
        QTest::newRow("trailing line feed")
            << QStringLiteral("One\nTwo\nThree\n") << false << QStringLiteral("One\n\nTwo\n\nThree\n\n");
        // Stays as it is, spaces included, with no break doubled.
        QTest::newRow("spaces line") << QStringLiteral("One\n   \nTwo") << false << QStringLiteral("One\n   \nTwo");
        // In a poem a single break has a meaning. CRLF and a lone CR become line feeds, but none
        // is doubled.
        QTest::newRow("poem") << QStringLiteral("One\r\nTwo\rThree") << true << QStringLiteral("One\nTwo\nThree");
    }
    void paste()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, poem);
        QFETCH(QString, inserted);
        // The second argument asks for lines to be made paragraphs, so it is the opposite of the
        // poem flag. The function is tested on its own first, then through the view.
        QCOMPARE(EditorText::normalizePastedText(pasted, !poem), inserted);
        Bound editor(QStringLiteral("<>"));
        editor.view.setPreservesSingleLineBreaks(poem);
        editor.view.placeCaret(1);
        QSignalSpy pastes(&editor.view, &CompositionEditorView::userPasted);
        QApplication::clipboard()->setText(pasted);
        editor.view.paste();
        QCOMPARE(editor.buffer, QStringLiteral("<") + inserted + QStringLiteral(">"));
        QCOMPARE(pastes.count(), 1);
        // A single undo takes out the whole paste, however many lines it had.
        editor.view.undo();
        QCOMPARE(editor.buffer, QStringLiteral("<>"));
    }

    // Lines dragged within a prose piece come back as they were, in one
    // paragraph: a move is not a paste. Text dropped from elsewhere has its
    // lines made paragraphs and counts as a paste.
    void droppingOwnTextIsNoPaste_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("pastes");
        QTest::newRow("moved within") << true << QStringLiteral("Line one\nLine two\nLine three") << 0;
        QTest::newRow("from elsewhere") << false << QStringLiteral("Line one\n\nLine two\n\nLine three") << 1;
    }
    void droppingOwnTextIsNoPaste()
    {
        QFETCH(bool, own);
        QFETCH(QString, inserted);
        QFETCH(int, pastes);
        const QString lines = QStringLiteral("Line one\nLine two\nLine three");
        Bound editor(lines + QStringLiteral("\n\nNext."));
        editor.view.show();
        // The drop is aimed at a point on the screen, so the text has to be laid out in an exposed
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QTextCursor selection = editor.view.textCursor();
        selection.setPosition(0);
        selection.setPosition(int(lines.size()), QTextCursor::KeepAnchor);
        editor.view.setTextCursor(selection);
        // Copying is a way to get the data the editor itself would put into a drag, with its own
        // formats beside the plain text.
        editor.view.copy();
        std::unique_ptr<QMimeData> data(new QMimeData);
        data->setText(QApplication::clipboard()->mimeData()->text());
        if (own) {
            // The two rows differ only here: the same plain text, with or without the other
            // formats the editor wrote. These are what marks the text as its own.
            for (const QString &format : QApplication::clipboard()->mimeData()->formats())
                data->setData(format, QApplication::clipboard()->mimeData()->data(format));
        }
        const int end = int(editor.buffer.size());
        editor.view.placeCaret(end);
        // The centre of the caret's rectangle is in viewport coordinates, as are the events sent
        // to the viewport.
        const QPoint at = editor.view.cursorRect().center();
        // Drag and drop reaches a widget as a sequence, so the enter event goes first.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.view.viewport(), &enter);
        QSignalSpy pasted(&editor.view, &CompositionEditorView::userPasted);
        // A copy action, so the dragged lines also stay in their old place at the start of the
        // buffer.
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.view.viewport(), &drop);
        QCOMPARE(editor.buffer, lines + QStringLiteral("\n\nNext.") + inserted);
        // Reported before the text reaches the buffer, so a long document
        // dropped in passes the growth guard as a paste does.
        QCOMPARE(pasted.count(), pastes);
    }

    // Texts the editor takes as the one it shows: equal ones and canonically
    // equivalent ones, whatever stretch they differ in.
    void sameText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const QString around = QStringLiteral("The harbour at dawn.\n\n%1\n\nThe boats waited.");
        // The same text stands on both sides of the varied part, so a comparison that first skips
        // shared ends is put to the test.
        const auto in = [&](const QString &middle) { return around.arg(middle); };
        QTest::newRow("equal") << in(u"quiet"_qs) << in(u"quiet"_qs) << true;
        QTest::newRow("a word changed") << in(u"quiet"_qs) << in(u"still"_qs) << false;
        QTest::newRow("a letter added") << in(u"quiet"_qs) << in(u"quiets"_qs) << false;
        QTest::newRow("curly quotes and dashes")
            << in(u"\u201Cyes\u201D"_qs) << in(u"\u201Cno\u201D \u2014"_qs) << false;
        QTest::newRow("composed and decomposed") << in(u"caf\u00E9"_qs) << in(u"cafe\u0301"_qs) << true;
        // The last accent is the same on both sides, but what is left before it is one character
        // against two. Skipping the shared end must not split a letter from its marks and find a
        // difference.
        QTest::newRow("composed, mark in the shared end") << in(u"\u00E9\u0301"_qs) << in(u"e\u0301\u0301"_qs) << true;
        // Here the shared accent hides nothing: the letters beneath it differ.
        QTest::newRow("a base letter before a shared mark") << in(u"e\u0301"_qs) << in(u"a\u0301"_qs) << false;
        // One mark sits above and one below the letter, so they do not interact and normalisation
        // puts them in one fixed order.
        QTest::newRow("marks in another order") << in(u"a\u0301\u0316"_qs) << in(u"a\u0316\u0301"_qs) << true;
        QTest::newRow("a mark removed") << in(u"a\u0301"_qs) << in(u"a"_qs) << false;
        QTest::newRow("the angstrom sign") << in(u"\u212B"_qs) << in(u"\u00C5"_qs) << true;
        QTest::newRow("hangul syllable and letters") << in(u"\uD55C"_qs) << in(u"\u1112\u1161\u11AB"_qs) << true;
        // The two emoji share their first UTF-16 unit and differ only in the second, so the
        // difference begins in the middle of a surrogate pair.
        QTest::newRow("an emoji for another") << in(u"\U0001F600"_qs) << in(u"\U0001F601"_qs) << false;
        QTest::newRow("a text for none") << QString() << in(u"x"_qs) << false;
    }
    void sameText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Checked in both directions, since neither text has precedence.
        QCOMPARE(EditorText::sameText(a, b), same);
        QCOMPARE(EditorText::sameText(b, a), same);
        // Tests the table itself: each expected value has to agree with Qt's own canonical
        // composition.
        QCOMPARE(a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C), same);
    }

    void changedRanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("oldLocation");
        QTest::addColumn<qsizetype>("oldLength");
        QTest::addColumn<qsizetype>("newLength");
        QTest::newRow("middle") << QStringLiteral("abcdef") << QStringLiteral("abXYef") << qsizetype(2) << qsizetype(2)
                                << qsizetype(2);
        // The shared start is taken first and uses up all of "abc", so the shared end may not
        // count the same letters again. What remains is an insertion of three characters at 3.
        QTest::newRow("repeat") << QStringLiteral("abc") << QStringLiteral("abcabc") << qsizetype(3) << qsizetype(0)
                                << qsizetype(3);
        // The shared start covers both letters of the new text, so the deletion is placed at the
        // last "a", not the first.
        QTest::newRow("shorter") << QStringLiteral("aaa") << QStringLiteral("aa") << qsizetype(2) << qsizetype(1)
                                 << qsizetype(0);
    }
    void changedRanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(qsizetype, oldLocation);
        QFETCH(qsizetype, oldLength);
        QFETCH(qsizetype, newLength);
        // Both ranges begin at the same offset, because everything before it is equal; only their
        // lengths differ.
        const auto [oldRange, newRange] = EditorText::changedRanges(before, after);
        QCOMPARE(oldRange, (TextRange{oldLocation, oldLength}));
        QCOMPARE(newRange, (TextRange{oldLocation, newLength}));
        Bound editor(before);
        editor.view.setUndoableEdit(CompositionEditorView::UndoableEdit{after, QStringLiteral("Apply Review Changes")});
        editor.set(after);
        QCOMPARE(editor.view.toRawText(), after);
        // The caret lands after the inserted part: at 4, 6 and 2 for the three rows.
        QCOMPARE(editor.view.textCursor().position(), newRange.end());
        editor.view.undo();
        QCOMPARE(editor.buffer, before);
    }

    // An edit applied as one undo step leaves the editor's text as the
    // document shows it, also where the document reads the new text its own
    // way; the next key hands that text on.
    void undoableEditKeepsTheDocumentsText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a word in the middle")
            << u"One.\n\nTwo words.\n\nThree."_qs << u"One.\n\nTwo new words.\n\nThree."_qs
            << u"One.\n\nTwo new words.\n\nThree."_qs;
        // Both ends change, so the replaced stretch reaches across the paragraph breaks between
        // them.
        QTest::newRow("both ends") << u"One.\n\nTwo.\n\nThree."_qs << u"Zero. One.\n\nTwo.\n\nThree!"_qs
                                   << u"Zero. One.\n\nTwo.\n\nThree!"_qs;
        QTest::newRow("a paragraph removed")
            << u"One.\n\nTwo.\n\nThree."_qs << u"One.\n\nThree."_qs << u"One.\n\nThree."_qs;
        // The document reads U+2029 as the end of a block and gives it back as a line feed. The
        // text shown therefore differs from the text that was set.
        QTest::newRow("a paragraph separator") << u"One.\n\nTwo."_qs << u"One.\u2029Two."_qs << u"One.\nTwo."_qs;
    }
    void undoableEditKeepsTheDocumentsText()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, shown);
        Bound editor(before);
        editor.view.setUndoableEdit(CompositionEditorView::UndoableEdit{after, QStringLiteral("Apply Revision")});
        editor.set(after);
        QCOMPARE(editor.view.toRawText(), shown);
        editor.view.placeCaret(shown.size());
        type(editor.view, QStringLiteral("x"));
        // The key reports the text as the document holds it. In the separator row the buffer goes
        // from the U+2029 it was given to "One.\nTwo.x".
        QCOMPARE(editor.buffer, shown + u'x');
        QCOMPARE(editor.view.toRawText(), shown + u'x');
    }

    void lockedIsReadOnly()
    {
        Bound editor(QStringLiteral("Text"));
        editor.view.setLocked(true);
        QVERIFY(editor.view.isReadOnly());
        // The keys still arrive at the widget but must not change anything.
        type(editor.view, QStringLiteral("x"));
        QCOMPARE(editor.buffer, QStringLiteral("Text"));
        editor.view.setLocked(false);
        // Unlocking brings typing back; the caret is placed after the last letter so that the
        // result is known.
        editor.view.placeCaret(4);
        type(editor.view, QStringLiteral("x"));
        QCOMPARE(editor.buffer, QStringLiteral("Textx"));
    }

    void undoTypingWritesTheBuffer()
    {
        Bound editor(QStringLiteral("Text"));
        editor.view.placeCaret(4);
        type(editor.view, QStringLiteral(" more"));
        // Five keys made five writes, but Qt joins consecutive typing into one undo step, so one
        // call brings back the start, and the buffer follows.
        editor.view.undo();
        QCOMPARE(editor.buffer, QStringLiteral("Text"));
    }
};

QTEST_MAIN(EditorViewTest)
#include "tst_editor_view.moc"
