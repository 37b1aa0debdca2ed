#pragma once

#include "shell/parts/MessageField.h"

namespace scrivet {

// Where the writer answers the mentor: Return sends when sending is possible,
// Shift+Return always breaks the line. Between 72 and 200 tall.
class ConceptComposer final : public MessageField {
    Q_OBJECT

public:
    explicit ConceptComposer(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {400, fittedHeight()}; }
    QSize minimumSizeHint() const override { return {120, 72}; }
};

} // namespace scrivet
