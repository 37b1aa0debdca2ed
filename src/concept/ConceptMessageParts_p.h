#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace scrivet {
class LongText;
}

// Small pieces the Concept room's messages share.
namespace scrivet::detail {

// The amber bar before the mentor's messages: 2 wide, inset 8 at both ends.
class MentorBar final : public QWidget {
public:
    explicit MentorBar(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {2, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A label on a capsule of `fill`, padded 7 at the sides and 2 above and
// below; plain text.
class CapsuleLabel final : public QLabel {
public:
    CapsuleLabel(const QString &text, QColor fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};

// "SCRIVET" over the mentor's words.
QLabel *mentorLabel(QWidget *parent = nullptr);
// Lays `message` out as the mentor's: the bar, then a column 22 beyond it
// that starts with `mentorLabel`; gives the column, for the message's words.
QVBoxLayout *mentorMessageColumn(QWidget *message);

// Whether a message's text is long enough to be shown in a plain text
// block, laid out only where it is seen, rather than in a pinnable text.
bool isLongMessage(const QString &text);
bool isLongMessage(qsizetype length);
// A long message's text, selectable, at most `maximumWidth` wide; its
// context menu offers "Pin to working notes" above Copy and Select All while
// a passage that is not blank is selected, and hands `pin` that passage
// trimmed.
LongText *longMessageText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                          int maximumWidth, std::function<void(const QString &)> pin, QWidget *parent);

} // namespace scrivet::detail
