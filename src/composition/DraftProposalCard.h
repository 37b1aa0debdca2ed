#pragma once

#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace scrivet {

class CloseGlyphButton;
class CompositionViewModel;
class PrimaryButton;
class SecondaryButton;

namespace detail {
class DraftProposalHeadline;
class QueueTrayButton;
} // namespace detail

// The card in the discussion tab through which the writer settles a redraft
// before the mentor writes it: what will be drafted and to what end, a note,
// the choice of scope, and "Draft it". It shows the view model's
// `draftProposal` and follows it; without one it hides.
class DraftProposalCard final : public QWidget {
    Q_OBJECT

public:
    explicit DraftProposalCard(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    // The proposal shown, or a null id.
    QUuid proposalID() const { return m_proposalID; }
    QString headlineText() const;
    QAbstractButton *primaryButton() const;
    QAbstractButton *scopeButton() const;
    QAbstractButton *addNoteButton() const;
    // The section or candidate buttons shown, in order.
    QList<QAbstractButton *> choiceButtons() const;
    // The scope menu as "Change scope" opens it, read afresh; the caller
    // owns it.
    QMenu *buildScopeMenu(QWidget *parent = nullptr);

signals:
    // "Add a note": the discussion tab waits for the note in its field.
    void addNoteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();
    void showChoices(const QStringList &labels, const QList<std::function<void()>> &choose, const QString &lead);
    void openScopeMenu();
    // Cuts the choices' labels to the card's width; the whole label is the
    // tool tip of a cut one.
    void fitChoiceLabels();

    CompositionViewModel &m_viewModel;
    QUuid m_proposalID;
    bool m_shown = false;
    CloseGlyphButton *m_close;
    detail::DraftProposalHeadline *m_headline;
    QLabel *m_note;
    QLabel *m_flaggedNotes;
    QLabel *m_notePrompt;
    QWidget *m_choices;
    QVBoxLayout *m_choicesLayout;
    QLabel *m_tooLong;
    QList<QAbstractButton *> m_choiceButtons;
    QStringList m_choiceLabels;
    PrimaryButton *m_primary;
    detail::QueueTrayButton *m_scope;
    SecondaryButton *m_addNote;
};

} // namespace scrivet
