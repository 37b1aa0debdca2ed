#pragma once

#include "composition/core/SelectionActions.h"
#include "shell/core/ScreenContext.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace scrivet {

class CommitFailureBanner;
class CompositionEditorView;
class CompositionViewModel;
class EditorBand;
class EditorController;
class EditorHeader;
class GenerationFailureView;
class PassageErrorNotice;
class PassageProgressNotice;
class Project;
class RestoredVersionBanner;
class SelectionActionsBand;
struct TextRange;

// The column in which the writer drafts: the waiting state while a draft is
// prepared, the failure view when drafting failed, and otherwise the bands
// (restored version, Voice Lab listening, the selection's place, commit and
// passage-read notices) over the editor column (header, then the editor
// bound to the view model's buffer).
class EditorPane final : public QWidget {
    Q_OBJECT

public:
    EditorPane(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
               QWidget *parent = nullptr);
    ~EditorPane() override;

    CompositionEditorView *editor() const { return m_editor; }
    EditorController &editorController() const { return *m_controller; }
    EditorHeader *header() const { return m_header; }
    GenerationFailureView *failureView() const { return m_failure; }

    // The pane's own state.
    const std::optional<QString> &selectedPassage() const { return m_selection.selectedPassage(); }
    const QString &annotationNote() const { return m_selection.annotationNote(); }
    void setAnnotationNote(const QString &note);
    // The selection actions in band 3a.
    SelectionActionsBand *selectionActionsBand() const { return m_selectionActions; }
    const std::optional<QString> &queueConfirmation() const { return m_queueConfirmation; }
    const std::optional<QString> &restoreBaseline() const { return m_restoreBaseline; }
    bool rubricExpanded() const { return m_rubricExpanded; }
    void setRubricExpanded(bool expanded);

    // The longest typing waits for its commit while the writer keeps typing:
    // the view model's debounce alone would wait for a pause.
    static constexpr std::chrono::milliseconds commitDeadline{250};

    // Puts the caret in the draft where the writer left it (at its end in a
    // draft not left yet this run); while a draft is still being prepared, as
    // it comes on screen. With `takeKeyboard` the draft also takes the
    // keyboard, unless the writer took it elsewhere meanwhile.
    void focusDraft(bool takeKeyboard = true);
    // Keeps where the caret and the view are in the draft shown, for its
    // piece and prompt, and whether the keyboard was in the margin's
    // discussion field; puts them back for the draft loaded since.
    void keepDraftPlace(bool inMessageField = false);
    void restoreDraftPlace();

    // Shows a confirmation line for 2 seconds (the same text is not renewed).
    void showQueueConfirmation(const QString &text);

    // What shows now, for tests: "waiting", "drafting" or "failed".
    QString stateName() const;
    bool isSpinning() const;
    // The bands standing now, by object name.
    QStringList visibleBands() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followPhase();
    void refreshBands();
    void onSelection(std::optional<TextRange> range);
    void onBufferChanged();
    void onRestoreNoticeChanged();
    void refreshEditorInputs();

    ScreenContext m_context;
    Project &m_project;
    CompositionViewModel &m_viewModel;
    std::unique_ptr<EditorController> m_controller;

    QStackedLayout *m_stack;
    QWidget *m_waiting;
    QWidget *m_spinner;
    QLabel *m_waitingStatus;
    QLabel *m_discoveryLabel;
    QWidget *m_drafting;
    GenerationFailureView *m_failure;

    EditorBand *m_restoredBand;
    RestoredVersionBanner *m_restored;
    EditorBand *m_listeningBand;
    QLabel *m_listeningText;
    EditorBand *m_selectionBand;
    SelectionActionsBand *m_selectionActions;
    EditorBand *m_confirmationBand;
    QLabel *m_confirmationText;
    EditorBand *m_commitBand;
    CommitFailureBanner *m_commitBanner;
    EditorBand *m_progressBand;
    PassageProgressNotice *m_progress;
    EditorBand *m_errorBand;
    PassageErrorNotice *m_error;
    EditorHeader *m_header;
    CompositionEditorView *m_editor;

    SelectionActions m_selection;
    std::optional<QString> m_queueConfirmation;
    bool m_rubricExpanded = false;
    std::optional<QString> m_restoreBaseline;
    bool m_focusDraftOnArrival = false;
    bool m_keyboardOnArrival = true;
    // Commits typing that has waited this long, however fast the writer types.
    QTimer m_commitDeadline;
};

} // namespace scrivet
