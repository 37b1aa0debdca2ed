/*
 * Fits conversation turns into a character budget and supplies small text helpers for requests and
 * replies. Both turn-handling paths first shorten each long turn, then measure the shortened text,
 * and only then drop turns from the oldest end; measuring before shortening would drop more turns
 * than needed. Nothing is kept between calls.
 */
#include "discovery/DiscoveryRequest_p.h"

#include "core/Text.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace scrivet::detail {

// With a fixed size of 10, turns of 50, 40 and 30 and a budget of 90, the total starts at 130;
// dropping the 50 leaves 80, so the result is 1.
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

QString turnTextWithinBudget(const QString &text, qsizetype limit)
{
    // A text of no more UTF-16 units than the limit holds no more
    // characters either.
    if (text.size() <= limit)
        return text;
    const qsizetype count = text::graphemeCount(text);
    if (count <= limit)
        return text;
    const QString gap = QStringLiteral("\n[\u2026]\n");
    // The gap counts against the limit too. For 60,000 characters its 5 leave 59,995: 29,997 for
    // the beginning and 29,998 for the end, the odd one going to the newest words.
    const qsizetype kept = std::max<qsizetype>(0, limit - text::graphemeCount(gap));
    const qsizetype head = kept / 2;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    // Stepping back by whole grapheme clusters keeps an emoji or a letter with its accent from
    // being split at the cut.
    for (qsizetype i = 0; i < kept - head; ++i)
        finder.toPreviousBoundary();
    return text::graphemePrefix(text, head) + gap + text.sliced(finder.position());
}

std::vector<PriorTurn> turnsWithinBudget(const std::vector<PriorTurn> &turns, qsizetype *dropped)
{
    std::vector<PriorTurn> cut;
    std::vector<qsizetype> sizes;
    cut.reserve(turns.size());
    for (const PriorTurn &turn : turns) {
        PriorTurn kept = turn;
        kept.text = turnTextWithinBudget(turn.text);
        sizes.push_back(text::graphemeCount(kept.text));
        cut.push_back(std::move(kept));
    }
    const qsizetype leftOut = oldestTurnsToDrop(0, sizes, discoveryMessageBudget);
    if (dropped)
        *dropped = leftOut;
    // The texts are moved out of the local copy, so the caller's turns stay unchanged.
    return {std::make_move_iterator(cut.begin() + leftOut), std::make_move_iterator(cut.end())};
}

BudgetedMessage messageWithTurns(const QStringList &head, const std::vector<PriorTurn> &turns, const QStringList &tail)
{
    QStringList turnLines;
    std::vector<qsizetype> sizes;
    for (const PriorTurn &turn : turns) {
        // Both values go in through one arg call, so a "%1" inside a turn's text is not taken for
        // a placeholder.
        turnLines.append(QStringLiteral("  <turn speaker=\"%1\">%2</turn>")
                             .arg(rawValue(turn.speaker), turnTextWithinBudget(turn.text)));
        // The extra 1 is the newline that each kept turn adds to the message.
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
    // 0.5 has a point, fails this test and stays as it is; -3 passes and becomes -3.0.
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

// A high surrogate must be followed at once by a low one, and the pair is then skipped together.
// Converting to UTF-8 would replace a lone surrogate without reporting it, hence a separate check.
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
