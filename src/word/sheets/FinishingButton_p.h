#pragma once

#include "design/PaintedButton.h"

namespace scrivet::detail {

// The finishing sheet's buttons: the filled "Copy the text", the outlined
// file actions, and the underlined "Done".
class FinishingButton final : public PaintedButton {
    Q_OBJECT

public:
    enum class Look { filled, outlined, underlined };

    FinishingButton(const QString &text, Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace scrivet::detail
