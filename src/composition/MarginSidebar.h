#pragma once

#include "composition/core/CompositionViewModel.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace scrivet {

class CritiqueTab;
class DiscoveryTab;
class DiscussionTab;
class MarginBriefTab;
class MarginTabBar;
class MaterialTab;
class MentorPresenceController;

// The room's right-hand column: one card holding the tab bar (Discussion,
// Critique, Rubric/Assignment or Discovery, Material) over the selected
// tab's content. Every tab's content is built once and kept while the room
// lives, so what a tab holds (a sheet it shows, a note being typed, its
// scroll position) survives switching. Which tab shows is the view model's
// `marginTab`; "Ask the mentor" (Ctrl+/) shows Discussion and puts the
// caret in its message field.
class MarginSidebar final : public QWidget {
    Q_OBJECT

public:
    MarginSidebar(CompositionViewModel &viewModel, MentorPresenceController *presence, QWidget *parent = nullptr);

    MarginTabBar *tabBar() const { return m_bar; }
    // The page shown now.
    QWidget *currentPage() const;
    QWidget *discussionPage() const { return m_discussionPage; }
    QScrollArea *critiquePage() const { return m_critiquePage; }
    DiscussionTab *discussionTab() const { return m_discussionTab; }
    CritiqueTab *critiqueTab() const { return m_critiqueTab; }
    // Built the first time they show.
    DiscoveryTab *discoveryTab() const { return m_discoveryTab; }
    MarginBriefTab *briefTab() const { return m_briefTab; }
    MaterialTab *materialTab() const { return m_materialTab; }

    // "Ask the mentor" and the presence row: the discussion tab (not
    // remembered for the piece), then the caret in its message field once
    // the tab is on screen.
    void askTheMentor();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshBar();
    void showSelectedTab();
    // The third slot's page shown is the one the piece's kind asks for.
    bool showsThirdTabForKind() const;
    void focusMessageField();
    QScrollArea *page(double spacing, QWidget *content);

    CompositionViewModel &m_viewModel;
    QPointer<MentorPresenceController> m_presence;
    MarginTabBar *m_bar;
    QStackedWidget *m_stack;
    QWidget *m_discussionPage;
    QScrollArea *m_critiquePage;
    DiscussionTab *m_discussionTab;
    CritiqueTab *m_critiqueTab;
    QScrollArea *m_discoveryPage = nullptr;
    QScrollArea *m_briefPage = nullptr;
    QScrollArea *m_materialPage = nullptr;
    DiscoveryTab *m_discoveryTab = nullptr;
    MarginBriefTab *m_briefTab = nullptr;
    MaterialTab *m_materialTab = nullptr;
    bool m_appeared = false;
};

} // namespace scrivet
