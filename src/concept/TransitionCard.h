#pragma once

#include <QWidget>
#include <functional>

namespace scrivet {

class ConceptViewModel;
class Project;

// The mentor's offer to move on once the interview has gathered enough: the
// ways out explained, one button each, and the material map's link when the
// piece has several prompts.
class TransitionCard final : public QWidget {
    Q_OBJECT

public:
    TransitionCard(ConceptViewModel &viewModel, Project &project,
                   std::function<void(Project &, QWidget *)> openMaterialMap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
