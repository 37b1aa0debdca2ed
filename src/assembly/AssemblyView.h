#pragma once

#include "assembly/ConceptBriefSheet.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenWidget.h"

#include <QPointer>
#include <memory>

class QStackedLayout;

namespace scrivet {

class AssemblyBuilder;
class AssemblyChatPane;
class AssemblyHeader;
class AssemblyViewModel;

class Project;
class ScaffoldPane;

// The Assembly room of one piece: the header over the scaffold and, beside
// it, the conversation about it. Makes its view model the first time it is
// shown (and tells the mentor it is in this room every time), reloads the
// scaffold when the writer opens another prompt, and presents the concept
// brief while the view model asks for it.
class AssemblyView final : public ScreenWidget {
    Q_OBJECT

public:
    AssemblyView(const ScreenContext &context, Project &project, QWidget *parent = nullptr);
    ~AssemblyView() override;

    void appeared() override;

    AssemblyViewModel *viewModel() const { return m_viewModel.get(); }
    AssemblyHeader *header() const { return m_header; }
    ScaffoldPane *scaffoldPane() const { return m_scaffold; }
    AssemblyChatPane *chatPane() const { return m_chat; }
    ConceptBriefSheet *conceptBrief() const { return m_brief; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareViewModel();
    void reloadForActivePrompt();
    void showConceptBrief();

    ScreenContext m_context;
    Project &m_project;
    std::unique_ptr<AssemblyBuilder> m_builder;
    std::unique_ptr<AssemblyViewModel> m_viewModel;
    QStackedLayout *m_stack;
    AssemblyHeader *m_header = nullptr;
    ScaffoldPane *m_scaffold = nullptr;
    AssemblyChatPane *m_chat = nullptr;
    QPointer<ConceptBriefSheet> m_brief;
};

} // namespace scrivet
