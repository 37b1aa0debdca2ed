#pragma once

#include "design/core/TextRange.h"

#include <QString>
#include <QStringView>
#include <utility>

// Text rules of the composition editor that need no widget: pasted text
// made ready for the buffer, and the span two texts differ in.
namespace scrivet::EditorText {

// CR LF and lone CR become LF. Unless `collapseSingleBreaks` is false, a
// paste without a blank line whose lines carry text on more than two of them
// has every line made its own paragraph (lines joined by a blank line).
QString normalizePastedText(const QString &text, bool collapseSingleBreaks);

// CR LF and lone CR become LF.
QString unifyLineEndings(const QString &text);

// The range of `oldText` that differs from `newText` and the range of
// `newText` that replaces it: the common prefix and then (within what is
// left of the old text) the common suffix are left out. UTF-16 units.
std::pair<TextRange, TextRange> changedRanges(QStringView oldText, QStringView newText);

// Whether the two texts are the same text: equal, or canonically equivalent
// (the same characters, composed or not). Only the stretch they differ in is
// looked at when it holds no character that composes, decomposes or combines.
bool sameText(QStringView a, QStringView b);

} // namespace scrivet::EditorText
