/*
 * Supplies the name filters for the file panels and completes a chosen save path from them.
 * completedSavePath() takes the known extensions from extensions(), so the filter texts are the
 * single source for both.
 */
#include "word/flows/FileChooser.h"

#include <QRegularExpression>

namespace scrivet {

const QString &FileChooser::docxFilter()
{
    static const QString filter = QStringLiteral("Word documents (*.docx)");
    return filter;
}

const QStringList &FileChooser::markdownFilters()
{
    static const QStringList filters{QStringLiteral("Markdown (*.md)"), QStringLiteral("Plain text (*.txt)")};
    return filters;
}

QStringList FileChooser::extensions(const QStringList &nameFilters)
{
    // Captures what follows "*." up to a space, semicolon, closing bracket or asterisk, so a
    // filter listing several patterns yields each extension.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;)*]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (const QString &filter : nameFilters) {
        for (auto match = pattern.globalMatch(filter); match.hasNext();)
            found << match.next().captured(1);
    }
    return found;
}

QString FileChooser::completedSavePath(const QString &path, const QStringList &nameFilters)
{
    const QStringList known = extensions(nameFilters);
    // Without a name or a known extension there is nothing to complete.
    if (path.isEmpty() || known.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    for (const QString &extension : known) {
        // The dot is part of the test: "mydocx" still becomes "mydocx.docx", while "Essay.DOCX"
        // stays.
        if (path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            return path;
    }
    return path + QLatin1Char('.') + known.constFirst();
}

} // namespace scrivet
