#pragma once

#include "critique/engine/CritiqueAggregate.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Moves each item of a reading to the paragraph that really holds its quoted
// words (as stored, or as the writer's characters: draftEscapes::quoteRange),
// or that defines the footnote it is about. Only paragraph anchors
// change. Paragraphs count from 0, definitions included.
namespace scrivet::CritiqueReanchor {

struct Context {
    QStringList paragraphs;
    QHash<QString, int> noteParagraphIndex;
    // The paragraphs a section reading covers, both ends included.
    std::optional<std::pair<qint64, qint64>> span;

    static Context of(const QString &draftBody, std::optional<std::pair<qint64, qint64>> span);

    // The characters of the paragraph at `index` (its escapes undone) as
    // `normalized` makes them, worked out once for all the items of a
    // reading.
    const QString &normalizedParagraph(qint64 index) const;

private:
    mutable std::vector<std::optional<QString>> m_normalized;
};

// Lower case, typographic quotes and dashes made plain, "*" and note markers
// removed, white space runs made one space.
QString normalized(const QString &text);
std::optional<qint64> anchor(std::optional<qint64> current, const std::optional<QString> &quote,
                             const std::optional<QString> &noteKey, const Context &context);
CritiqueAggregate reanchor(CritiqueAggregate aggregate, const QString &draftBody,
                           std::optional<std::pair<qint64, qint64>> span);

} // namespace scrivet::CritiqueReanchor
