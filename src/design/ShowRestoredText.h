#pragma once

class QPlainTextEdit;
class QString;

namespace scrivet {

// Gives a writing field the text its screen holds for it (typed earlier and
// kept, or cleared after a send), with the caret at the end, where the writer
// goes on. A field that already shows the text is left as it is.
void showRestoredText(QPlainTextEdit &field, const QString &text);

} // namespace scrivet
