#pragma once

#include "papercheck/panel/PaperCheckPanelModel.h"

#include <QWidget>

class QVBoxLayout;

namespace scrivet {

// The read-out of one paper check: the word count against the limit, then
// the section budgets, the brief's requirements and traceability chain as
// the audit judged them, the checks before submitting, the note form and
// the support map as collapsible parts. It shows its view model and forwards the
// writer's clicks; it decides nothing.
class PaperCheckPanel final : public QWidget {
    Q_OBJECT

public:
    explicit PaperCheckPanel(PaperCheckPanelModel *model, QWidget *parent = nullptr);

    PaperCheckPanelModel *model() const { return m_model; }

private:
    void rebuild();
    QWidget *partContent(PaperCheckPanelModel::Part part);
    void showCollapsed(PaperCheckPanelModel::Part part);

    PaperCheckPanelModel *m_model;
    QVBoxLayout *m_stack;
};

} // namespace scrivet
