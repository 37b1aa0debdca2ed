#pragma once

#include "design/core/TextStyle.h"

#include <QMargins>
#include <QPlainTextEdit>
#include <functional>

namespace scrivet {

// Where the writer writes to the mentor in the Concept and Assembly rooms:
// plain text in ink with the background showing through, as tall as its
// lines between two heights, and an italic placeholder while empty. Return
// sends when `send` says the message went; Shift+Return breaks the line; Tab
// moves on to the next control.
class MessageField : public QPlainTextEdit {
public:
    struct Look {
        TextStyle style;
        QMargins inset;
        // The fewest lines the height is counted for.
        int minimumLines = 1;
        int minimumHeight = 0;
        int maximumHeight = 0;
        QString placeholder;
        // The placeholder's distance from the viewport's top.
        int placeholderTop = 0;
    };

    explicit MessageField(Look look, QWidget *parent = nullptr);

    // Asked at Return: true when the message went.
    void setSend(std::function<bool()> send) { m_send = std::move(send); }

protected:
    // The height the lines ask for, within the look's bounds.
    int fittedHeight() const;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    Look m_look;
    std::function<bool()> m_send;
};

} // namespace scrivet
