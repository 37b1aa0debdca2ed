#pragma once

#include <QWidget>

namespace scrivet {

// The main window's content while another program holds the store and the
// launch tries it again: a turning indicator, the title, the explanation and
// "Quit" (Return), which has the focus.
class StoreWaitView final : public QWidget {
    Q_OBJECT

public:
    explicit StoreWaitView(QWidget *parent = nullptr);

signals:
    void quitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace scrivet
