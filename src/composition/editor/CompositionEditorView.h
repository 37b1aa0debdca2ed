#pragma once

#include "composition/core/CompositionViewModel.h"
#include "composition/editor/EditorFindBar.h"
#include "composition/editor/EditorMarkers.h"
#include "composition/editor/EditorNoteMarks.h"
#include "composition/editor/ParagraphOffsetTable.h"
#include "core/Text.h"
#include "design/core/TextRange.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

class EditorController;
class ManuscriptDocumentLayout;
class ManuscriptEditorStyler;

// The Composition room's text editor. The buffer is the truth and the
// widget's document its display copy: the text shown follows the buffer
// (replaced whole when it changed from outside, which clears the undo
// history; or as one named undo step when the buffer became the pending
// undoable edit's text), and every edit the writer makes is written back
// into the buffer, with line feeds for paragraph separators (`toRawText`).
//
// Presentation hangs off it: the manuscript styler, the document layout that
// indents quotes and scrolls by the pixel, the markers in the left margin and
// over the text, the highlight and note underlines painted for the
// EditorController, and a find bar on Ctrl+F. None of it touches the buffer
// or the undo history.
class CompositionEditorView : public QTextEdit {
    Q_OBJECT
    // "Undo Apply Revision", "Redo", …: the Edit menu's titles while the
    // editor has the focus.
    Q_PROPERTY(QString undoTitle READ undoTitle NOTIFY undoTitlesChanged)
    Q_PROPERTY(QString redoTitle READ redoTitle NOTIFY undoTitlesChanged)

public:
    using UndoableEdit = CompositionViewModel::UndoableEdit;

    // Bound to the view model's `editorBuffer`: shows it, follows its
    // `pendingUndoableEdit`, and writes the writer's edits into it. The view
    // model and the controller must outlive the editor.
    CompositionEditorView(CompositionViewModel &viewModel, EditorController &controller, QWidget *parent = nullptr);
    // Unbound: the text is what setText() gives, edits are told by textEdited().
    explicit CompositionEditorView(EditorController &controller, QWidget *parent = nullptr);
    ~CompositionEditorView() override;

    // The manuscript font at 16 points, and the ink (29, 40, 40).
    static QFont editorFont();
    static QColor inkColor();

    // ---- The buffer --------------------------------------------------

    // The binding's text: the buffer as the editor last knows it.
    const QString &text() const { return m_buffer; }
    // The buffer changed from outside: the view follows it (an update).
    void setText(const QString &text);
    // The document's text with line feeds between paragraphs (toPlainText()
    // would turn no-break spaces into spaces).
    QString toRawText() const;
    // The paragraphs of the current buffer (one table per revision).
    const ParagraphOffsetTable &paragraphTable() const;

    // ---- Inputs ------------------------------------------------------

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    const std::optional<int> &rescueParagraphIndex() const { return m_rescueParagraphIndex; }
    void setRescueParagraphIndex(std::optional<int> index);
    const QSet<int> &flaggedParagraphs() const { return m_flaggedParagraphs; }
    void setFlaggedParagraphs(const QSet<int> &paragraphs);
    const QList<EditorNoteFinding> &noteFindings() const { return m_noteFindings; }
    void setNoteFindings(const QList<EditorNoteFinding> &findings);
    // The programmatic change to apply as one undo step when the buffer
    // becomes its text. Set it before the buffer.
    const std::optional<UndoableEdit> &undoableEdit() const { return m_undoableEdit; }
    void setUndoableEdit(const std::optional<UndoableEdit> &edit);
    // A poem keeps a paste's single line breaks; prose makes its lines
    // paragraphs.
    bool preservesSingleLineBreaks() const { return m_preservesSingleLineBreaks; }
    void setPreservesSingleLineBreaks(bool preserves) { m_preservesSingleLineBreaks = preserves; }

    // ---- Undo steps --------------------------------------------------

    // The name of the step an undo (redo) would take back (do again); empty
    // for typing or when there is none.
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoTitle() const;
    QString redoTitle() const;

    // ---- Presentation ------------------------------------------------

    // The colour the editor lies on. The text area paints it itself, so
    // that repainting the text (every keystroke does) leaves the widgets
    // under the editor alone.
    void setPaperColor(const QColor &paper);

    ManuscriptEditorStyler &styler() const { return *m_styler; }
    EditorController &controller() const { return m_controller; }
    EditorFindBar *findBar() const { return m_findBar; }
    // Ctrl+F: shows the find bar with the selection as its text.
    void showFindBar();

    // Places the markers from the inputs and the layout now / on the next
    // turn of the event loop (once however often asked).
    void refreshMarkers();
    void scheduleMarkerRefresh();

    // The rectangle of a range's first line to its last, in document
    // coordinates (the scroll bar's pixels); none for a range not in the text.
    std::optional<QRectF> documentRect(TextRange range) const;
    // The same in viewport coordinates; none when its first line is not on
    // screen.
    std::optional<QRectF> rangeRect(TextRange range) const;
    ManuscriptDocumentLayout &documentLayout() const { return *m_layout; }
    // The markers now placed (for the room's tests and pictures).
    RescueGutterMarker *rescueMarker() const { return m_rescueMarker; }
    QList<QWidget *> flaggedMarkers() const;
    QList<QWidget *> noteCitationMarkers() const;
    QList<QWidget *> noteDefinitionMarkers() const;
    // The tool tip of the citation label under a viewport point, if any.
    QString noteToolTipAt(const QPoint &viewportPoint) const;

    // Moves the caret (an empty selection) to a UTF-16 offset of the buffer.
    void placeCaret(qsizetype offset);
    // Takes the keyboard with the caret, or the selection, where the writer
    // left it when the keyboard last went elsewhere, carried along by the
    // edits made since: back from a control in the margin that changed the
    // text, the writer types on where they were.
    void takeKeyboardBack();

public slots:
    void paste();
    // Undo and redo leave the view where it was and put the caret after the
    // text they restore (scrolling only to bring it into sight).
    void undo();
    void redo();

signals:
    // The writer changed the text; `text` is the whole new buffer.
    void textEdited(const QString &text);
    // Every selection change, in UTF-16 units of the buffer.
    void editorSelectionChanged(std::optional<scrivet::TextRange> range);
    // A paste changed the text (told before textEdited).
    void userPasted();
    // The rescue pill's two buttons.
    void rescueTalkRequested();
    void rescueMaterialRequested();
    void undoTitlesChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setUp();
    void followBuffer();
    // Makes `expected` (line endings unified) the text as one undo step.
    void applyUndoableEdit(const QString &expected, const QString &actionName);
    void replaceWhole(const QString &text);
    void onContentsChange(int position, int removed, int added);
    // Writes the document's `change` into the buffer, narrowed to the units
    // that differ, and returns it so; none when no unit does.
    std::optional<text::ChangedStretch> followChange(text::ChangedStretch change);
    void onSelectionMoved();
    void onUndoCommandAdded();
    void stepThroughHistory(bool back);
    // With the caret on the draft's first or last line and the view short of
    // that end only by the document's margin, scrolls to the end, margin and
    // all: keeping the caret in view alone leaves that margin hidden.
    void showMarginBesideCaret();
    // The view got shorter by `shorterBy` at the same width: a caret it
    // showed stays in sight.
    void keepCaretInShorterView(int shorterBy);
    void placeMarkers();
    void refreshNoteMarkers();
    // Where paragraph `index` starts past its spacing; -1 for none.
    qsizetype paragraphTop(int index) const;
    // Where the document's origin is in the viewport.
    QPointF documentOffset() const;

    CompositionViewModel *m_viewModel = nullptr;
    EditorController &m_controller;
    ManuscriptDocumentLayout *m_layout = nullptr;
    std::unique_ptr<ManuscriptEditorStyler> m_styler;
    QPointer<EditorFindBar> m_findBar;

    QString m_buffer;
    quint64 m_revision = 0;
    mutable quint64 m_tableRevision = ~quint64(0);
    mutable ParagraphOffsetTable m_table;

    bool m_locked = false;
    std::optional<int> m_rescueParagraphIndex;
    QSet<int> m_flaggedParagraphs;
    QList<EditorNoteFinding> m_noteFindings;
    std::optional<UndoableEdit> m_undoableEdit;
    bool m_preservesSingleLineBreaks = false;
    // The caret as the keyboard left it, which the document moves with its
    // edits (takeKeyboardBack).
    QTextCursor m_caretAsLeft;

    bool m_applyingProgrammaticChange = false;
    // While an undoable edit is applied: the text it makes and the ranges it
    // replaces, so the buffer can become that text instead of a copy.
    struct PendingEdit {
        QString text;
        TextRange replaced;
        TextRange inserted;
    };
    std::optional<PendingEdit> m_pendingEdit;
    // The last change of the buffer as an edit of the text before it; none
    // when the buffer was read again from the document.
    std::optional<CompositionViewModel::EditorBufferEdit> m_lastEdit;
    bool m_applyingUserPaste = false;
    // Text of this editor's own is being dropped into it: a move, not a paste.
    bool m_droppingOwnText = false;
    // Marks the text this editor hands out, so a drop can tell it apart.
    QByteArray m_ownTextMark;
    bool m_replacing = false;
    // While an undo or redo runs: where its last change ends.
    bool m_steppingHistory = false;
    std::optional<qsizetype> m_historyChangeEnd;
    // The name of each undo step (empty for typing), by the document's
    // command count at the step's end.
    std::map<int, QString> m_stepNames;
    QString m_pendingStepName;

    // Markers, by paragraph or citation label location.
    QPointer<RescueGutterMarker> m_rescueMarker;
    qsizetype m_rescueAnchor = -1;
    std::map<int, QPointer<QWidget>> m_flaggedMarkers;
    std::map<qsizetype, QPointer<QWidget>> m_citationMarkers;
    std::map<int, QPointer<QWidget>> m_definitionMarkers;
    struct NoteResolution {
        quint64 revision;
        QList<EditorNoteFinding> findings;
        std::vector<EditorNoteMark> marks;
    };
    std::optional<NoteResolution> m_noteResolution;
    // Citation labels and their tool tips, for the hit test.
    std::vector<std::pair<TextRange, QString>> m_noteToolTips;
    bool m_markerRefreshScheduled = false;
};

} // namespace scrivet
