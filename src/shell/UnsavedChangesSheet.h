#pragma once

#include "design/Sheet.h"

namespace scrivet {

// Asks, when the last save failed and the writer quits, whether to stay in
// Scrivet or quit: the changes are then lost, or, when a whole copy of them
// is kept beside the store, kept for the next launch. Staying is the default
// (Return, Escape, "Stay in Scrivet": rejected); "Quit Anyway" accepts.
class UnsavedChangesSheet final : public Sheet {
    Q_OBJECT

public:
    // What a quit now does with the unsaved changes.
    enum class AtQuit { lost, keptForNextLaunch };

    UnsavedChangesSheet(QWidget *window, AtQuit atQuit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace scrivet
