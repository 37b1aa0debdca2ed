#include "word/flows/FileChooser.h"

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

} // namespace scrivet
