#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class RoomButton;
class ConceptViewModel;
class WorkspaceStore;

// The Concept room's trail: the piece's form and title, "Discovery", the
// add-prompt button, "RESUME DRAFT" once the draft has been in Composition,
// and the session line.
class DiscoveryCrumb final : public QWidget {
    Q_OBJECT

public:
    DiscoveryCrumb(ConceptViewModel &viewModel, WorkspaceStore &workspace, QWidget *parent = nullptr);

private:
    void refresh();

    ConceptViewModel &m_viewModel;
    QLabel *m_form;
    QLabel *m_formDot;
    QLabel *m_title;
    RoomButton *m_resume;
    QLabel *m_session;
};

} // namespace scrivet
