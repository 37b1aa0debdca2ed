#include "design/core/ToolTipText.h"

namespace scrivet {

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Marked as rich text so the escaped characters are read back as
    // themselves; pre-wrap keeps the text's own line breaks and spaces.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace scrivet
