#pragma once

#include "llm/AnthropicContentBlock.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <vector>

namespace scrivet::detail {

// The prompt compiled in as prompts/<name>.txt, without its final line break.
QString servicePrompt(QStringView name);
// Cache control "ephemeral" without a time to live.
AnthropicContentBlock::CacheControl ephemeral();

// One "[¶N] text" line a draft paragraph, in order of `orderIndex` (N counts
// from 1), paragraphs of equal index kept in the order given.
template <typename Paragraph>
QStringList numberedParagraphs(std::vector<Paragraph> paragraphs)
{
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const Paragraph &a, const Paragraph &b) { return a.orderIndex < b.orderIndex; });
    QStringList lines;
    for (const Paragraph &paragraph : paragraphs)
        lines.append(QStringLiteral("[\u00B6") + QString::number(paragraph.orderIndex + 1) + QStringLiteral("] ") +
                     paragraph.content);
    return lines;
}

} // namespace scrivet::detail
