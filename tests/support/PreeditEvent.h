#pragma once

// An input method's preedit update, as a Chinese, Japanese or Korean input
// method sends one while a character is spelled out: `preedit` shown
// underlined at the caret, the input method's cursor after it, nothing
// committed.

#include <QInputMethodEvent>
#include <QString>
#include <QTextCharFormat>

namespace scrivet::test {

inline QInputMethodEvent preeditEvent(const QString &preedit)
{
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    return QInputMethodEvent(
        preedit,
        {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined),
         QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
}

} // namespace scrivet::test
