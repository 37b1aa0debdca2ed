#pragma once

#include "design/Sheet.h"

#include <QAbstractButton>
class QLabel;
class QVBoxLayout;

namespace scrivet {

class AssemblyViewModel;
class Project;

// What the discovery interview established about the piece, read-only, in a
// 640 × 640 sheet: the title, the seed, which coverage dimensions the working
// notes reach and the pinned notes. "Close" (or the system) dismisses it; the
// room then sets its flag back.
class ConceptBriefSheet final : public Sheet {
    Q_OBJECT

public:
    ConceptBriefSheet(AssemblyViewModel &viewModel, Project &project, QWidget *window);

    QAbstractButton *closeButton() const { return m_close; }

    // Fills the sheet again from the piece and the view model.
    void refresh();

private:
    AssemblyViewModel &m_viewModel;
    Project &m_project;
    QLabel *m_title;
    QLabel *m_seed;
    QWidget *m_chips;
    QLabel *m_count;
    QVBoxLayout *m_notes;
    QAbstractButton *m_close;
};

} // namespace scrivet
