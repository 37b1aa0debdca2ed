/*
 * Starts the Qt application, names it, registers its fonts and shows the main window until the
 * event loop ends.
 */
#include "app/MainWindow.h"
#include "design/ScrivetFonts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Scrivet"));
    QApplication::setApplicationName(QStringLiteral("Scrivet"));
    scrivet::ScrivetFonts::registerApplicationFonts();

    scrivet::MainWindow window;
    window.show();
    return app.exec();
}
