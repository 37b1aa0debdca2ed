#pragma once

#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenWidget.h"

#include <functional>
#include <memory>

class QStackedLayout;

namespace scrivet {

class ConceptConversationPane;
class ConceptNotesPane;
class ConceptViewModel;
class Project;

// The Concept room: the discovery interview of one piece. It makes its view
// model the first time it is shown (and tells the mentor it is in this room
// every time), then lays out the crumb, the conversation and the notes.
class ConceptView final : public ScreenWidget {
    Q_OBJECT

public:
    // Makes the room's view model over the context; tests give their own.
    using ViewModelFactory = std::function<std::unique_ptr<ConceptViewModel>(const ScreenContext &)>;

    ConceptView(const ScreenContext &context, Project &project, QWidget *parent = nullptr);
    ConceptView(const ScreenContext &context, Project &project, ViewModelFactory makeViewModel,
                QWidget *parent = nullptr);
    ~ConceptView() override;

    void appeared() override;

    ConceptViewModel *viewModel() const { return m_viewModel.get(); }
    ConceptConversationPane *conversationPane() const { return m_conversation; }
    ConceptNotesPane *notesPane() const { return m_notes; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareViewModel();
    void reloadForActivePrompt();

    ScreenContext m_context;
    Project &m_project;
    ViewModelFactory m_makeViewModel;
    std::unique_ptr<ConceptViewModel> m_viewModel;
    QStackedLayout *m_stack;
    ConceptConversationPane *m_conversation = nullptr;
    ConceptNotesPane *m_notes = nullptr;
};

} // namespace scrivet
