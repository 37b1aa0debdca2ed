#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace scrivet {

class BusyIndicator;
class Clock;
class RoomButton;
class ConceptComposer;
class ConceptViewModel;
class DiscoveryDepthIndicator;
class InterviewTurn;
class MentorPresenceController;
class ModePill;
class OpenerStreamingMessage;
class Project;
class TransitionCard;

// The Concept room's wide column: the header with the mentor's presence,
// what the piece works toward, the interview with the streaming opener and
// the transition card, and the composer with its actions. It decides
// nothing: every value comes from the view model, every click goes to it.
class ConceptConversationPane final : public QWidget {
    Q_OBJECT

public:
    ConceptConversationPane(ConceptViewModel &viewModel, Project &project, MentorPresenceController *presence,
                            const Clock &clock, std::function<void(Project &, QWidget *)> openMaterialMap,
                            QWidget *parent = nullptr);

    ConceptComposer *composer() const { return m_composer; }
    // The "Take it to the page" choices as they stand.
    QMenu *makeMoveOnMenu();
    QScrollArea *transcript() const { return m_scroll; }

private:
    void refresh();
    // Enables the composer; when it opens after a mentor turn it takes focus,
    // unless the writer put focus elsewhere meanwhile.
    void setComposerOpen(bool open);
    void rebuildTurns();
    void appendTurn(InterviewTurn *turn);
    // The streaming opener: what a batch added, and whether it shows.
    void appendOpener(const QString &added);
    bool openerShown() const;
    void showOpener();
    // Brings the transcript's bottom into view, easing when `animated`.
    void scrollToEnd(bool animated);
    void refreshTransitionCard();
    // Puts the button to the next room at the end of the composer's row when
    // the row has room for it, else on a line of its own below.
    void placeHeadTo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ConceptViewModel &m_viewModel;
    Project &m_project;
    MentorPresenceController *m_presence;
    const Clock &m_clock;
    std::function<void(Project &, QWidget *)> m_openMaterialMap;

    DiscoveryDepthIndicator *m_depth;
    ModePill *m_modePill;
    QWidget *m_band;
    QLabel *m_bandPromptTitle;
    QLabel *m_bandPrompt;
    QLabel *m_bandObjective;
    QStackedLayout *m_body;
    QWidget *m_errorState;
    QLabel *m_errorMessage;
    RoomButton *m_tryAgain;
    QWidget *m_main;
    QScrollArea *m_scroll;
    QVBoxLayout *m_turns;
    OpenerStreamingMessage *m_opener;
    QWidget *m_cardSlot;
    TransitionCard *m_card = nullptr;
    QString m_cardKey;
    ConceptComposer *m_composer;
    QLabel *m_hint;
    QWidget *m_reading;
    RoomButton *m_moveOn;
    RoomButton *m_goDeeper;
    RoomButton *m_recenter;
    RoomButton *m_send;
    RoomButton *m_redraft;
    QLabel *m_redraftNotice;
    RoomButton *m_headTo;
    QWidget *m_composerArea;
    QHBoxLayout *m_actions;
    QHBoxLayout *m_headRow;
    QPointer<QWidget> m_focusWhileClosed;
    bool m_composerAwaitsFocus = false;
    int m_shownTurnCount = 0;
    bool m_followsEnd = true;
    bool m_built = false;
};

} // namespace scrivet
