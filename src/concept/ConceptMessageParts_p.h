#pragma once

#include <QLabel>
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

} // namespace scrivet::detail
