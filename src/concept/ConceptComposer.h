#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace scrivet {

// Where the writer answers the mentor: Return sends when sending is possible,
// Shift+Return always breaks the line. Between 72 and 200 tall.
class ConceptComposer final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConceptComposer(QWidget *parent = nullptr);

    // Asked at Return: true when the answer went.
    void setSend(std::function<bool()> send) { m_send = std::move(send); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 72}; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    std::function<bool()> m_send;
};

} // namespace scrivet
