#pragma once

#include "design/Sheet.h"

namespace scrivet {

// Asks, when the last save failed and the writer quits, whether to stay in
// Scrivet or quit and lose the changes. Staying is the default (Return,
// Escape, "Stay in Scrivet": rejected); "Quit Anyway" accepts.
class UnsavedChangesSheet final : public Sheet {
    Q_OBJECT

public:
    explicit UnsavedChangesSheet(QWidget *window);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace scrivet
