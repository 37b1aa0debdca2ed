#pragma once

#include "word/flows/WordExportReport.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// What a Word export did: the saved file, what was kept, revised, added and
// removed, and what to check in Word; or the sentence of why nothing was
// saved. With a done action, it ends with "Done" (the Return key).
class WordExportSummaryView final : public QWidget {
    Q_OBJECT

public:
    WordExportSummaryView(const WordExportReport &report, std::function<void()> onDone, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onDone;
};

} // namespace scrivet
