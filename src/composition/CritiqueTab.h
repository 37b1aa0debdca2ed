#pragma once

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include "composition/core/CompositionViewModel.h"

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

namespace scrivet {

class FeedbackCard;
class FeedbackGroupView;

namespace store {
class ChangeSet;
}

namespace detail {
class MarginClampedText;
class FeedbackGlyphButton;
} // namespace detail

// The margin's critique tab: the arrival banner, the control that runs a
// reading in place (and its progress and failure, or the Critique room's
// reading while that runs), where the last reading went when it was of an
// earlier version, the latest reading's headline and the groups of feedback
// cards. A plain column; the margin gives it its scroll area. It shows the
// view model's fields and follows them in place: a group or card is added,
// removed or moved by its id, never rebuilt with the rest. Object name
// "critiqueTab".
class CritiqueTab final : public QWidget {
    Q_OBJECT

public:
    explicit CritiqueTab(CompositionViewModel &viewModel, QWidget *parent = nullptr);
    ~CritiqueTab() override;

    // The group views in their order.
    QList<FeedbackGroupView *> groupViews() const;
    FeedbackGroupView *groupView(const QString &groupID) const { return m_groups.value(groupID); }
    // The card of a finding or confirmation, in whichever group shows it.
    FeedbackCard *card(const QUuid &recordID) const;
    // Saves every card's note still waiting for its pause.
    void flushNotes();

private:
    void onChanged(CompositionViewModel::Field field);
    void onRecordsChanged(const store::ChangeSet &changes);
    void showBanner();
    void dismissBanner();
    void showRunRow();
    void showError();
    void showEarlierReading();
    // A row about to hide with the keyboard in it hands the keyboard to the tab.
    void holdFocusFrom(QWidget *row);
    void showHeadline();
    void showGroups();
    void refreshQueued();
    QSet<QUuid> queuedRecords() const;

    CompositionViewModel &m_viewModel;
    QVBoxLayout *m_column = nullptr;

    QWidget *m_banner = nullptr;
    detail::MarginClampedText *m_bannerText = nullptr;
    QPropertyAnimation *m_bannerFade = nullptr;

    QWidget *m_progressRow = nullptr;
    QWidget *m_roomRow = nullptr;
    QWidget *m_runRow = nullptr;
    QAbstractButton *m_runButton = nullptr;

    QWidget *m_errorRow = nullptr;
    detail::MarginClampedText *m_errorText = nullptr;
    QAbstractButton *m_runAgainButton = nullptr;

    QWidget *m_earlierReading = nullptr;
    detail::MarginClampedText *m_earlierReadingText = nullptr;

    QWidget *m_headline = nullptr;
    detail::MarginClampedText *m_headlineText = nullptr;

    QWidget *m_groupsBox = nullptr;
    QVBoxLayout *m_groupsColumn = nullptr;
    QHash<QString, FeedbackGroupView *> m_groups;

    QWidget *m_emptyState = nullptr;
    bool m_hasFeedback = false;
};

} // namespace scrivet
