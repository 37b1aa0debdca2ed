/*
 * Skips equal text because setPlainText resets the undo history and caret; otherwise replaces the
 * whole text.
 */
#include "design/ShowRestoredText.h"

#include <QPlainTextEdit>
#include <QString>

namespace scrivet {

void showRestoredText(QPlainTextEdit &field, const QString &text)
{
    if (field.toPlainText() == text)
        return;
    field.setPlainText(text);
    field.moveCursor(QTextCursor::End);
}

} // namespace scrivet
