#pragma once

#include <QDialog>

namespace scrivet {

// A sheet: a dialog that blocks only the window it belongs to, on the paper
// background with the application's fonts. Screens put their content in it.
// It opens over the top of its window's content, no larger than that content
// (down to its minimum size), takes the keyboard when it
// appears and takes it back when the writer clicks the window it blocks, so
// Return and Escape always reach it. It has no minimise or maximise button.
// The keyboard goes to its first control, or to the sheet itself when the
// sheet accepts focus (then its own key handling sees every key first).
// The window's commands marked `worksOverSheets` (the quit) keep their
// shortcuts while the sheet blocks the window.
class Sheet : public QDialog {
    Q_OBJECT

public:
    explicit Sheet(QWidget *window);

    // The property that marks a window's QAction as one whose shortcut
    // reaches it through every sheet over the window.
    static constexpr char worksOverSheets[] = "worksOverSheets";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeOverWindow();
    void takeKeyboard();
};

} // namespace scrivet
