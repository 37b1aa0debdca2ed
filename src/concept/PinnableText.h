#pragma once

#include <QTextEdit>
#include <functional>

namespace scrivet {

// A message's text that can be selected and copied but not changed; its
// context menu offers "Pin to working notes" above the usual entries while a
// passage that is not blank is selected. As wide as its longest line up to
// its maximum width, and as tall as its text wrapped at that width.
class PinnableText final : public QTextEdit {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        QColor color;
        double lineSpacing = 0;
        int maximumWidth = 720;
        bool selectable = true;
    };

    PinnableText(const QString &text, Look look, QWidget *parent = nullptr);

    void setMessage(const QString &text);
    // Lays a background under one range of the text; an empty range none.
    void highlight(qsizetype start, qsizetype length, const QColor &color);
    // Receives the selected passage, trimmed.
    void setPinAction(std::function<void(const QString &)> pin) { m_pin = std::move(pin); }
    // The passage the pin entry would pin: the selection trimmed.
    QString pinnablePassage() const;
    QMenu *makeContextMenu(const QPoint &position);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook();

    Look m_look;
    std::function<void(const QString &)> m_pin;
};

} // namespace scrivet
