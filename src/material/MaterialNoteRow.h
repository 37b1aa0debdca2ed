#pragma once

#include <QWidget>

namespace scrivet {

class MaterialMapViewModel;
class WorkingNote;

// One working note in the map: its text, its badges, and a cell per prompt
// (or the line saying it is not yet mapped). A cell's tap goes to the view
// model as a reservation toggle.
class MaterialNoteRow final : public QWidget {
    Q_OBJECT

public:
    MaterialNoteRow(WorkingNote &note, MaterialMapViewModel &viewModel, QWidget *parent = nullptr);
};

} // namespace scrivet
