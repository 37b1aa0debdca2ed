/*
 * Loads a bundled text file in one read, ending the program if it cannot be opened.
 */
#include "discovery/ResourceText_p.h"

#include <QFile>

namespace scrivet::detail {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The resource %s is missing from the program", qPrintable(path));
    QString text = QString::fromUtf8(file.readAll());
    // Removes a single break: "a\n\n" becomes "a\n".
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace scrivet::detail
