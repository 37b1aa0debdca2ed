/*
 * Loads the bundled font files into Qt's font database once per process and keeps the resulting
 * family names. A QGuiApplication must exist before the first call.
 */
#include "design/ScrivetFonts.h"

#include <QFontDatabase>
#include <QtGlobal>

namespace scrivet::ScrivetFonts {

namespace {

QStringList registerOnce()
{
    QStringList families;
    for (const char *path : {":/fonts/FacultyGlyphic-Regular.ttf", ":/fonts/PontanoSans-Variable.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        // A negative id means the file failed to load; the other font is still tried.
        if (id < 0) {
            qWarning("[Fonts] could not register %s", path);
            continue;
        }
        families += QFontDatabase::applicationFontFamilies(id);
    }
    return families;
}

} // namespace

QStringList registerApplicationFonts()
{
    static const QStringList families = registerOnce();
    return families;
}

} // namespace scrivet::ScrivetFonts
