#pragma once

#include "composition/core/CompositionViewModel.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenWidget.h"

#include <functional>
#include <memory>

class QStackedLayout;

namespace scrivet {

class CompositionWorkbench;
class Project;
class RememberedMarginTabs;

// The Composition room for one piece. The first time it is shown it builds
// its view model with the room's services over the context's model client,
// then lays out the workbench; every showing puts the mentor in this room.
// It reloads the view model when the open prompt changes or a version of
// this piece is restored, and flushes it when the room is left.
class CompositionView final : public ScreenWidget {
    Q_OBJECT

public:
    // Makes the view model's services; tests give their own.
    using ServicesFactory = std::function<CompositionViewModel::Services(const ScreenContext &)>;

    CompositionView(const ScreenContext &context, Project &project, RememberedMarginTabs &rememberedMarginTabs,
                    QWidget *parent = nullptr);
    CompositionView(const ScreenContext &context, Project &project, RememberedMarginTabs &rememberedMarginTabs,
                    ServicesFactory makeServices, QWidget *parent = nullptr);
    ~CompositionView() override;

    void appeared() override;
    void leaving() override;

    CompositionViewModel *viewModel() const { return m_viewModel.get(); }
    CompositionWorkbench *workbench() const { return m_workbench; }

    // The room's own services over the context: the six composition
    // services, the critique service, the Word import classifier, the
    // critique record store when it can be made, and the file chooser.
    static CompositionViewModel::Services standardServices(const ScreenContext &context);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareViewModel();
    void reloadForActivePrompt();
    void reloadForRestoreNotice();
    // Whether the writer was typing in the margin's discussion field rather
    // than the draft when the keyboard was last in one of them.
    bool messageFieldHasKeyboard() const { return m_typingInMessageField; }
    // Follows the keyboard into the discussion field or out of it to the
    // draft or another field; a button that takes it (a click on "Send to
    // critique") leaves the typing place as it was.
    void followKeyboard(QWidget *now);

    ScreenContext m_context;
    Project &m_project;
    RememberedMarginTabs &m_rememberedMarginTabs;
    ServicesFactory m_makeServices;
    std::unique_ptr<CompositionViewModel> m_viewModel;
    QStackedLayout *m_stack;
    CompositionWorkbench *m_workbench = nullptr;
    bool m_typingInMessageField = false;
};

} // namespace scrivet
