#pragma once

#include <QWidget>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;

namespace scrivet {

class CompositionViewModel;
class SelectionActions;

// What the writer can do with a selected passage, in the band above the
// editor: the passage on one line with a close mark, a note for the mentor
// that grows to four lines, "Add to Discussion" and "Request Feedback" (off,
// with a tool tip saying why, while a passage read runs). The band shows the
// pane's `SelectionActions` and acts through it.
class SelectionActionsBand final : public QWidget {
    Q_OBJECT

public:
    SelectionActionsBand(CompositionViewModel &viewModel, SelectionActions &actions, QWidget *parent = nullptr);

    // Shows the passage and the note as they stand, and whether a read can
    // be asked for.
    void refresh();

    QString passageText() const;
    QPlainTextEdit *noteField() const { return m_note; }
    QAbstractButton *addButton() const { return m_add; }
    QAbstractButton *requestFeedbackButton() const { return m_request; }
    QAbstractButton *dismissButton() const { return m_dismiss; }

signals:
    // The band's passage went (dismissed, queued or sent for a read).
    // `confirmation` is the line to show when something was queued.
    void finished(const std::optional<QString> &confirmation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitNoteHeight();

    CompositionViewModel &m_viewModel;
    SelectionActions &m_actions;
    QWidget *m_passage;
    QAbstractButton *m_dismiss;
    QPlainTextEdit *m_note;
    QAbstractButton *m_add;
    QAbstractButton *m_request;
};

} // namespace scrivet
