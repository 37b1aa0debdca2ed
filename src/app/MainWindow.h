#pragma once

#include <QMainWindow>

namespace scrivet {

// The application's one main window, 1440 × 900, titled "Scrivet".
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace scrivet
