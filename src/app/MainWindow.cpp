/*
 * Sets only the title and starting size; adds no content.
 */
#include "app/MainWindow.h"

namespace scrivet {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Scrivet"));
    resize(1440, 900);
}

} // namespace scrivet
