#include "discovery/DiscoveryRequest_p.h"

#include "core/Text.h"

#include <QLocale>
#include <algorithm>

namespace scrivet::detail {

qsizetype oldestTurnsToDrop(qsizetype fixedSize, const std::vector<qsizetype> &turnSizes, qsizetype budget)
{
    qsizetype total = fixedSize;
    for (qsizetype size : turnSizes)
        total += size;
    qsizetype dropped = 0;
    const auto count = static_cast<qsizetype>(turnSizes.size());
    while (total > budget && dropped < count)
        total -= turnSizes[static_cast<size_t>(dropped++)];
    return dropped;
}

BudgetedMessage messageWithTurns(const QStringList &head, const std::vector<PriorTurn> &turns, const QStringList &tail)
{
    QStringList turnLines;
    std::vector<qsizetype> sizes;
    for (const PriorTurn &turn : turns) {
        turnLines.append(QStringLiteral("  <turn speaker=\"%1\">%2</turn>").arg(rawValue(turn.speaker), turn.text));
        sizes.push_back(joinedSize({turnLines.back()}) + 1);
    }
    const qsizetype fixedSize = joinedSize(head) + 1 + joinedSize(tail);
    const qsizetype dropped = oldestTurnsToDrop(fixedSize, sizes, discoveryMessageBudget);
    QStringList lines = head;
    lines += turnLines.mid(dropped);
    lines += tail;
    return {lines.join(u'\n'), dropped};
}

qsizetype joinedSize(const QStringList &lines)
{
    qsizetype size = lines.isEmpty() ? 0 : lines.size() - 1;
    for (const QString &line : lines)
        size += text::graphemeCount(line);
    return size;
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool wholeNumber = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    if (wholeNumber)
        text += QStringLiteral(".0");
    return text;
}

QString joinedBlockText(const AnthropicResponse &response)
{
    QString text;
    for (const AnthropicContentBlock &block : response.content)
        text += block.text;
    return text;
}

bool hasUtf8Form(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace scrivet::detail
