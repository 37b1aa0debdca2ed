/*
 * Turns a discovery conversation into one model request and reads the reply back into notes.
 * extractNotes has buildRequest lay out the message, sends it, and passes the reply's text to
 * parseFragments. Each turn goes out headed by its id, so a fragment can name the turn it came
 * from, and the same turns are kept to check that id when the reply arrives.
 */
#include "discovery/WorkingNotesService.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/ResourceText_p.h"
#include "discovery/TagText.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

// Text and count travel together so that buildRequest can log what was left out, while userMessage
// takes the text alone.
struct NotesMessage {
    QString text;
    qsizetype droppedTurns = 0;
};

// Blocks are joined with no separator, so an element split over two text blocks still reads as
// one. Blocks of other types are skipped.
QString textBlocksOf(const AnthropicResponse &response)
{
    QString text;
    for (const AnthropicContentBlock &block : response.content) {
        if (block.type == u"text")
            text += block.text;
    }
    return text;
}

// The empty third string becomes a blank line after the turn once the lines are joined.
QStringList turnLines(const WorkingNotesExtracting::Request::Turn &turn)
{
    const QString speaker =
        turn.speaker == InterviewSpeaker::mentor ? QStringLiteral("MENTOR") : QStringLiteral("WRITER");
    return {QStringLiteral("[%1 \u00B7 turn-id=%2]").arg(speaker, uuidText(turn.id)),
            detail::turnTextWithinBudget(turn.text), QString()};
}

NotesMessage buildMessage(const WorkingNotesExtracting::Request &request)
{
    QStringList dimensions;
    for (CoverageDimension dimension : request.openDimensions)
        dimensions.append(rawValue(dimension));
    QStringList head{QStringLiteral("Open dimensions (extract toward these first): ") +
                         dimensions.join(QStringLiteral(", ")),
                     QString()};
    if (request.elevatedFragments.isEmpty()) {
        head.append(QStringLiteral("Elevated fragments: (none flagged)"));
    } else {
        head.append(
            QStringLiteral("Elevated fragments \u2014 the mentor flagged each of these as central to the piece; "
                           "every one MUST become a working note:"));
        for (const QString &fragment : request.elevatedFragments)
            head.append(QStringLiteral("- ") + fragment);
    }
    head.append(QString());
    head.append(QStringLiteral("Conversation so far:"));

    std::vector<QStringList> turns;
    // Sizes run parallel to turns, one entry for each. The extra 1 is the newline that joins a
    // turn to the lines before it.
    std::vector<qsizetype> sizes;
    for (const auto &turn : request.turns) {
        turns.push_back(turnLines(turn));
        sizes.push_back(detail::joinedSize(turns.back()) + 1);
    }
    // The head counts against the budget but is not cut; room is made by dropping turns from the
    // front. With 2 of 5 dropped, the loop below starts at index 2 and writes the last three.
    const qsizetype dropped =
        detail::oldestTurnsToDrop(detail::joinedSize(head), sizes, detail::discoveryMessageBudget);
    QStringList lines = head;
    for (size_t i = static_cast<size_t>(dropped); i < turns.size(); ++i)
        lines += turns[i];
    return {lines.join(u'\n'), dropped};
}

// An id counts when it parses and belongs to one of the request's turns, so one the model made up
// gives no hint instead of pointing at nothing.
std::optional<QUuid> sourceTurn(const std::optional<QString> &value,
                                const std::vector<WorkingNotesExtracting::Request::Turn> &turns)
{
    if (!value)
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromText(text::trimmedWithinLine(*value));
    if (!id)
        return std::nullopt;
    const bool known = std::any_of(turns.begin(), turns.end(), [&](const auto &turn) { return turn.id == *id; });
    return known ? id : std::nullopt;
}

// The whole value read as a decimal number, clamped to 0...1 (not a number
// gives 0).
std::optional<double> surpriseScore(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString number = text::trimmedWithinLine(*value).toString();
    if (number.isEmpty() || std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    bool ok = false;
    const double score = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Must come before the clamp: NaN compares false with both bounds and would pass through
    // unchanged.
    if (std::isnan(score))
        return 0.0;
    // 1.4 becomes 1 and -0.2 becomes 0, so a number out of range still gives a score.
    return std::clamp(score, 0.0, 1.0);
}

} // namespace

QFuture<std::vector<WorkingNotesService::Extracted>> WorkingNotesService::extractNotes(const Request &request)
{
    // The reply arrives after this method has returned, when the caller's request may be gone, so
    // the continuation holds its own copy of the turns.
    const std::vector<Request::Turn> turns = request.turns;
    return mappedFuture(
        m_llmClient.sendMessage(buildRequest(request)), &m_llmClient,
        [turns](const AnthropicResponse &response) { return parseFragments(textBlocksOf(response), turns); });
}

AnthropicRequest WorkingNotesService::buildRequest(const Request &request)
{
    const NotesMessage message = buildMessage(request);
    // With 30 turns and 4 dropped, the log gets 4 dropped and 26 kept.
    if (message.droppedTurns > 0)
        DiscoveryDiagnostics::logOldestTurnsDropped(QStringLiteral("workingNotes"), message.droppedTurns,
                                                    static_cast<qint64>(request.turns.size()) - message.droppedTurns,
                                                    detail::discoveryMessageBudget);
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(extractorPrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(message.text)});
}

// The same text that buildRequest sends, without the log line.
QString WorkingNotesService::userMessage(const Request &request)
{
    return buildMessage(request).text;
}

std::vector<WorkingNotesService::Extracted> WorkingNotesService::parseFragments(QStringView reply,
                                                                                const std::vector<Request::Turn> &turns)
{
    static const QString opening = QStringLiteral("<fragment");
    static const QString closing = QStringLiteral("</fragment>");
    std::vector<Extracted> notes;
    qsizetype cursor = 0;
    // Each round reads one element and moves the cursor past its closing tag, so the loop always
    // advances. A break keeps the notes read so far.
    while (cursor < reply.size()) {
        const qsizetype start = reply.indexOf(opening, cursor);
        if (start < 0)
            break;
        const qsizetype tagEnd = reply.indexOf(u'>', start + opening.size());
        if (tagEnd < 0)
            break;
        const qsizetype end = reply.indexOf(closing, tagEnd + 1);
        if (end < 0)
            break;
        const QStringView tag = reply.mid(start, tagEnd + 1 - start);
        // The body lies strictly between the two tags: with the opening tag's last character at 20
        // and the closing tag at 29, it is the 8 characters from 21 to 28.
        const QString body = text::trimmed(reply.mid(tagEnd + 1, end - tagEnd - 1));
        if (!body.isEmpty()) {
            const std::optional<QString> dimension = tagAttributeValue(tag, u"dimension");
            // A bad or missing attribute costs the note that one field, not the note itself.
            notes.push_back({
                body,
                dimension ? enumFromRaw<CoverageDimension>(*dimension) : std::nullopt,
                sourceTurn(tagAttributeValue(tag, u"turn-id"), turns),
                surpriseScore(tagAttributeValue(tag, u"surprise")),
            });
        }
        cursor = end + closing.size();
    }
    return notes;
}

const QString &WorkingNotesService::extractorPrompt()
{
    // Loaded on the first call and kept for the life of the program, which is why a reference can
    // be returned.
    static const QString prompt = detail::resourceText(QStringLiteral(":/prompts/discovery-working-notes.txt"));
    return prompt;
}

} // namespace scrivet
