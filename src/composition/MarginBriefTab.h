#pragma once

#include "brief/views/RubricMarginTab.h"

#include <QWidget>

namespace scrivet {

class CompositionViewModel;
class Project;

// The margin's third tab for an academic paper: the brief's documents
// (assignment, rubric, reference, each oldest first), the paper's standing
// against the rubric, the self-check, the chain, the glossary and, folded
// away, the discovery conversation, laid out by the rubric view. Choosing a
// paragraph highlights it in the editor; "Open" and "How you're graded, in
// full…" open the brief sheet.
class MarginBriefTab final : public QWidget {
    Q_OBJECT

public:
    explicit MarginBriefTab(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    // What the rubric view is given for the piece now; empty without a piece.
    static RubricMarginTab::Inputs inputs(const Project *project, const CompositionViewModel &viewModel);

    RubricMarginTab *rubricView() const { return m_rubric; }
    // Reads the brief, the standing and the audit again.
    void refresh();

private:
    CompositionViewModel &m_viewModel;
    RubricMarginTab *m_rubric;
};

} // namespace scrivet
