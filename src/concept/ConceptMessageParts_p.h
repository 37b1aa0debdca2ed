#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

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

// "SCRIVET" over the mentor's words.
QLabel *mentorLabel(QWidget *parent = nullptr);
// Lays `message` out as the mentor's: the bar, then a column 22 beyond it
// that starts with `mentorLabel`; gives the column, for the message's words.
QVBoxLayout *mentorMessageColumn(QWidget *message);

} // namespace scrivet::detail
