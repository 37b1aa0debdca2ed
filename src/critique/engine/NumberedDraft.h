#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace scrivet {

// A draft as the critique request shows it: each body paragraph prefixed
// "[¶N] " with N its position among all paragraphs from 0, each footnote's
// text after the paragraphs that cite it, uncited notes last.
struct NumberedDraft {
    QString text;
    // Each defined note label and the position of its definition paragraph.
    QHash<QString, int> noteParagraphIndex;
    // Definition paragraphs included.
    int paragraphCount = 0;
    int bodyParagraphCount = 0;

    friend bool operator==(const NumberedDraft &, const NumberedDraft &) = default;
};

NumberedDraft numberedDraft(const QString &body);
// The distinct note labels a paragraph cites ("[^a]", not "[^a]:"), in order
// of first appearance.
QStringList citedNoteLabels(const QString &paragraph);
QStringList uncitedNoteLabels(const QHash<QString, int> &index, const QSet<QString> &cited);

} // namespace scrivet
