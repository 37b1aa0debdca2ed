/*
 * Scores notes against prompts with a single model request: it cuts the notes to the pair budget,
 * writes prompts and notes as numbered elements, sends them, and gives the reply to
 * MaterialFitParser. The labels "P1" and "N1" carry no ids, only positions, so the parser must
 * receive the same prompts and the same cut list of notes that the message numbered. When there is
 * nothing to score, or more prompts than the budget allows, the result is ready at once and empty,
 * and no request is sent.
 */
#include "material/core/MaterialFitService.h"

#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"
#include "material/core/MaterialFitParser.h"

#include <algorithm>
#include <charconv>

namespace scrivet {

namespace {

// The characters that could open or close an element are written as
// entities, so the writer's text stays text inside its element.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each source character is handled once, so the ampersand of an entity just written is not
    // escaped again.
    for (QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// As printf's "%.2f" in the C locale: the exact value rounded, ties to even
// (0.125 gives "0.12"), with a point whatever the writer's locale.
QString twoDecimals(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // to_chars writes no terminating null, so the length has to come from the returned end
    // pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QFuture<std::vector<NoteFitResult>> MaterialFitService::scoreFits(const std::optional<QString> &objective,
                                                                  const std::vector<PromptInput> &prompts,
                                                                  const std::vector<NoteInput> &notes)
{
    if (prompts.empty() || notes.empty())
        return QtFuture::makeReadyFuture(std::vector<NoteFitResult>{});
    std::vector<NoteInput> sent = limitNotes(notes, static_cast<qsizetype>(prompts.size()));
    // The list is empty here when there are more prompts than pairBudget, since not even one note
    // could then be scored against all of them.
    if (sent.empty())
        return QtFuture::makeReadyFuture(std::vector<NoteFitResult>{});
    const AnthropicRequest request = buildRequest(userMessage(objective, prompts, sent));
    // The reply arrives after this function has returned, so the handler owns copies of both
    // lists. It must use sent and not notes: after a cut, "N1" is the first note of the sorted
    // list, and reading against notes would give fits to the wrong ids. Notes that were cut get no
    // result at all.
    return mappedFuture(m_llmClient.sendMessage(request), &m_llmClient,
                        [prompts, sent = std::move(sent)](const AnthropicResponse &response) {
                            return MaterialFitParser::parse(response.text(), prompts, sent);
                        });
}

std::vector<MaterialFitService::NoteInput> MaterialFitService::limitNotes(const std::vector<NoteInput> &notes,
                                                                          qsizetype promptCount)
{
    // This keeps the division below from dividing by zero and the cap from becoming 0.
    if (promptCount <= 0 || promptCount > pairBudget)
        return {};
    // Division rounds down, so notes times prompts stays within the budget: a budget of 100 with 7
    // prompts would allow 14 notes, which is 98 pairs.
    const auto cap = static_cast<size_t>(pairBudget / promptCount);
    // Within the cap the notes keep the order they came in; only a list that is too long is
    // sorted.
    if (notes.size() <= cap)
        return notes;
    std::vector<NoteInput> sorted = notes;
    // Highest surprise comes first, and a note without a score counts as -1, below a score of 0.
    // With scores 0.2, none and 0.9 and a cap of 2, the notes with 0.9 and 0.2 remain. The stable
    // sort keeps equal scores in their given order, so the same input gives the same cut.
    std::stable_sort(sorted.begin(), sorted.end(), [](const NoteInput &a, const NoteInput &b) {
        return a.surpriseScore.value_or(-1.0) > b.surpriseScore.value_or(-1.0);
    });
    sorted.resize(cap);
    return sorted;
}

// The system prompt is a block of its own with a cache marker, and whatever varies goes into the
// user message. Project text placed in the system block would change the cached prefix from one
// project to the next and lose the benefit.
AnthropicRequest MaterialFitService::buildRequest(const QString &userMessage)
{
    return AnthropicRequest(
        model, maxTokens,
        std::vector{AnthropicContentBlock::textBlock(
            systemPrompt(), AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt})},
        {AnthropicMessage::userText(userMessage)});
}

QString MaterialFitService::userMessage(const std::optional<QString> &objective,
                                        const std::vector<PromptInput> &prompts, const std::vector<NoteInput> &notes)
{
    QString message = QStringLiteral("<project>\n");
    if (objective && !objective->isEmpty())
        message += QStringLiteral("  <objective>%1</objective>\n").arg(escaped(*objective));
    message += QStringLiteral("  <prompts>\n");
    for (size_t k = 0; k < prompts.size(); ++k) {
        const PromptInput &prompt = prompts[k];
        // The attribute brings its own leading space, so a prompt without a limit leaves no gap in
        // the opening tag.
        const QString limit = prompt.wordLimit ? QStringLiteral(" wordLimit=\"%1\"").arg(*prompt.wordLimit) : QString();
        // One arg call with three strings fills the markers in a single pass, so a "%1" typed by
        // the writer stays as typed; with chained calls, text inserted early could be taken for a
        // marker. This form takes strings, hence QString::number.
        message += QStringLiteral("    <prompt id=\"P%1\"%2>%3</prompt>\n")
                       .arg(QString::number(k + 1), limit, escaped(prompt.text));
    }
    message += QStringLiteral("  </prompts>\n  <notes>\n");
    // These numbers are what the parser looks for, counted from 1: notes[0] is "N1".
    for (size_t k = 0; k < notes.size(); ++k) {
        const NoteInput &note = notes[k];
        QString attributes;
        if (note.dimension)
            attributes += QStringLiteral(" dimension=\"%1\"").arg(*note.dimension);
        // A missing score leaves the attribute out instead of sending 0, which would read as a
        // real score. A value of 0.875 is sent as "0.88".
        if (note.surpriseScore)
            attributes += QStringLiteral(" surprise=\"%1\"").arg(twoDecimals(*note.surpriseScore));
        message += QStringLiteral("    <note id=\"N%1\"%2>%3</note>\n")
                       .arg(QString::number(k + 1), attributes, escaped(note.text));
    }
    message += QStringLiteral("  </notes>\n</project>\n");
    return message;
}

const QString &MaterialFitService::systemPrompt()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The format described here is a contract with MaterialFitParser: the element names
    // note and fit, the attributes id, prompt and score, and the "N1" and "P1" labels must change
    // in both places together. The outer fits element is not looked for when parsing.
    static const QString prompt =
        QStringList{
            QStringLiteral(
                "You help a writer distribute their material across several related prompts in one project \u2014 a "
                "college applicant with a set of supplemental essays, or anyone drafting parallel related pieces. The "
                "writer has a pool of working notes (fragments lifted from their Discovery conversations). Your job is "
                "to rate, for every note, how well it would serve every prompt."),
            QString(),
            QStringLiteral("For each note \u00D7 prompt pair, produce:"),
            QStringLiteral(
                "- score: a number 0.0\u20131.0 for how well that note would serve that prompt. Weight "
                "DISTINCTIVENESS, not just topical overlap: a note that would open a fresh, specific angle on a prompt "
                "scores higher than a note that merely matches the prompt's subject in a generic way. A note that says "
                "something only this writer could say, aimed squarely at what the prompt asks, is a 0.9+. A note that "
                "is on-topic but interchangeable is a 0.4. A note with no real bearing on the prompt is below 0.2."),
            QStringLiteral(
                "- rationale: ONE sentence on why the note does or doesn't fit \u2014 concrete, naming what the "
                "note offers that prompt."),
            QString(),
            QStringLiteral("A single note may fit several prompts well; do not force exclusivity. But judge honestly "
                           "\u2014 most notes fit one or two prompts meaningfully and the rest weakly."),
            QString(),
            QStringLiteral("OUTPUT FORMAT \u2014 XML ONLY"),
            QString(),
            QStringLiteral("Emit exactly one <fits> element. Inside it, one <note> element per note in the input, in "
                           "input order, identified by its id. Inside each <note>, one <fit> element per prompt, "
                           "identified by the prompt's id. No prose, no preamble, no code fences."),
            QString(),
            QStringLiteral("<fits>"),
            QStringLiteral("  <note id=\"N1\">"),
            QStringLiteral("    <fit prompt=\"P1\" score=\"0.8\">rationale sentence</fit>"),
            QStringLiteral("    <fit prompt=\"P2\" score=\"0.3\">rationale sentence</fit>"),
            QStringLiteral("  </note>"),
            QStringLiteral("  <note id=\"N2\">"),
            QStringLiteral("    <fit prompt=\"P1\" score=\"0.2\">rationale sentence</fit>"),
            QStringLiteral("    <fit prompt=\"P2\" score=\"0.9\">rationale sentence</fit>"),
            QStringLiteral("  </note>"),
            QStringLiteral("</fits>"),
            QString(),
            QStringLiteral("Every note gets a <fit> for every prompt. Scores are decimals between 0.0 and 1.0."),
        }
            .join(u'\n');
    return prompt;
}

} // namespace scrivet
