#pragma once

#include <QTextEdit>

namespace scrivet {

// A plain-text field in the Voice Lab's sans 15, on no background of its own,
// that grows with its text from `minLines` to `maxLines` and scrolls beyond.
class VoiceLabGrowingField final : public QTextEdit {
public:
    VoiceLabGrowingField(int minLines, int maxLines, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    int m_minLines;
    int m_maxLines;
};

} // namespace scrivet
