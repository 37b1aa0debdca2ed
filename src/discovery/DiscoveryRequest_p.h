#pragma once

#include "llm/AnthropicContentBlock.h"
#include "llm/AnthropicResponse.h"
#include "model/discovery/PriorTurn.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

namespace scrivet::detail {

// The most characters (grapheme clusters) that the user message of a hidden
// discovery request may hold: the quality layer's context message, the
// harvest's and the working-note extractor's. About 30,000 tokens of English
// prose and still inside the model's context window for scripts that take a
// token per character, leaving room for the system prompt and the reply. A
// message that would be longer loses its oldest turns first.
inline constexpr qsizetype discoveryMessageBudget = 120'000;

// The most characters one turn may bring to a discovery request: half the
// budget, so that a single long turn (a pasted page) still leaves room for
// the turns and context around it.
inline constexpr qsizetype discoveryTurnBudget = discoveryMessageBudget / 2;

// `text` when it holds at most `limit` characters (grapheme clusters);
// otherwise its beginning and its end with a line "[…]" between them, so
// that the mentor sees how it starts and the writer's newest words.
QString turnTextWithinBudget(const QString &text, qsizetype limit = discoveryTurnBudget);

// The turns of a conversation sent whole to the mentor: each within the
// turn budget, and the oldest left out while together they are over the
// message budget. `dropped` says how many were left out.
std::vector<PriorTurn> turnsWithinBudget(const std::vector<PriorTurn> &turns, qsizetype *dropped);

// How many of the oldest turns to leave out so that `fixedSize` plus the
// sizes of the turns kept fits `budget`; every turn when even the last one
// alone does not fit.
qsizetype oldestTurnsToDrop(qsizetype fixedSize, const std::vector<qsizetype> &turnSizes, qsizetype budget);

// A hidden request's user message and how many of the oldest turns it left
// out to fit the budget.
struct BudgetedMessage {
    QString text;
    qsizetype droppedTurns = 0;
};

// `head`, one "<turn speaker=…>" line a turn and `tail`, joined with
// newlines, the oldest turns left out while the message is over the budget.
BudgetedMessage messageWithTurns(const QStringList &head, const std::vector<PriorTurn> &turns, const QStringList &tail);

// The size of `lines` joined with newlines, in characters.
qsizetype joinedSize(const QStringList &lines);

// The shortest text that reads back as the same double, always with a
// fractional part: 0.5 is "0.5", 1 is "1.0".
QString decimalText(double value);

// The text of every block of the reply, whatever its type, in order, with
// nothing between them.
QString joinedBlockText(const AnthropicResponse &response);

// Whether the text has a UTF-8 form: no lone surrogate.
bool hasUtf8Form(QStringView text);

inline AnthropicContentBlock::CacheControl ephemeral()
{
    return {QStringLiteral("ephemeral"), std::nullopt};
}

// A future that has already failed with `error`.
template <typename T, typename Error>
QFuture<T> failedFuture(Error error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::move(error)));
    promise.finish();
    return promise.future();
}

} // namespace scrivet::detail
