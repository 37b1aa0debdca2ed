#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

// A message's text that can be selected and copied but not changed; its
// context menu offers "Pin to working notes" above the usual entries while a
// passage that is not blank is selected. As wide as its longest line up to
// its maximum width, and as tall as its text wrapped at that width. Like a
// long message's text it takes the keyboard from a click, not from Tab: the
// transcript's scroll area is the Tab key's stop for reading.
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

    // A text that only adds to the one shown appends what is new, so a
    // streamed message costs only its new text.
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
    QTextCharFormat lookFormat() const;
    // The height of the text at a width, from the shown document when it is
    // laid out at that width (kept up as text is appended).
    int textHeight(int width) const;

    Look m_look;
    QString m_shown;
    // A copy of the text laid out at the last width asked for other than the
    // shown document's, holding the first `measuredLength` characters of it.
    struct Measure {
        std::unique_ptr<QTextDocument> document;
        int width = -1;
        qsizetype measuredLength = 0;
    };
    mutable Measure m_measure;
    // The widest line, known while nothing but appending has changed the
    // text since it reached the maximum width.
    mutable std::optional<int> m_idealWidth;
    struct Highlight {
        qsizetype start = 0;
        qsizetype length = 0;
        QColor color;
        bool operator==(const Highlight &) const = default;
    };
    Highlight m_highlight;
    std::function<void(const QString &)> m_pin;
};

} // namespace scrivet
