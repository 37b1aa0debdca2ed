#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace scrivet {

class AddPromptAffordance;
class DeskLink;
class Project;
class PromptRow;
class PromptSidebarModel;
class WorkspaceStore;

// The workshop's left column while a piece has several prompts: "PROMPTS",
// one row per prompt with its number, title and status pill (the active one
// marked by an amber bar), then "Material Map" and "Add a prompt". 210 pt
// wide on the card colour.
class PromptSidebar final : public QWidget {
    Q_OBJECT

public:
    // `openMaterialMap` shows the piece's material map over the window; none
    // hides the button.
    PromptSidebar(PromptSidebarModel &model, WorkspaceStore &workspace,
                  std::function<void(Project &, QWidget *)> openMaterialMap, QWidget *parent = nullptr);

    AddPromptAffordance &addPrompt() const { return *m_addPrompt; }
    // The number of rows drawn now.
    int rowCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows();

    PromptSidebarModel &m_model;
    QVBoxLayout *m_rows;
    QList<PromptRow *> m_rowWidgets;
    DeskLink *m_materialMap;
    AddPromptAffordance *m_addPrompt;
};

} // namespace scrivet
