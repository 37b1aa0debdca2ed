/*
 * Turns discovery material into a draft: the request is rendered into one user message, the
 * paragraph elements are cut out of the reply, and their vocabulary is measured against the
 * writer's baseline. Each generateDraft call makes its own run object, which goes round through
 * send and received, keeping the measured attempts, until the ceiling decision stops asking for
 * another or a call fails. The run settles a single promise, the one behind the returned future.
 * Attempts share the same request and differ only in the correction near the end of the message.
 * The callback of the call in flight keeps the run alive, not the caller.
 */
#include "composition/services/DraftGenerator.h"

#include "composition/services/DraftGenerationError.h"
#include "composition/services/ServicePrompts_p.h"
#include "llm/LLMClient.h"
#include "voice/engine/VoiceCeiling.h"

#include <QFutureWatcher>
#include <QPromise>
#include <limits>
#include <memory>

namespace scrivet {

namespace {

using Paragraphs = std::vector<DraftGenerating::GeneratedParagraph>;

// Anchor scene, stakes, objective and summary always get a line, even when blank; the list fields
// and the resonance are left out when empty, so the model sees no label without material. Two
// sensory details "salt air" and "cold rail" come out on one line as "salt air | cold rail".
QString renderNarrative(const NarrativeHarvest &harvest)
{
    QStringList lines{QStringLiteral("Mode: narrative (") + rawValue(harvest.sceneShape) + u')',
                      QStringLiteral("Anchor scene: ") + harvest.anchorScene};
    if (!harvest.sensoryDetails.isEmpty())
        lines.append(QStringLiteral("Sensory details (use verbatim where possible): ") +
                     harvest.sensoryDetails.join(QStringLiteral(" | ")));
    if (!harvest.behavioralDetails.isEmpty())
        lines.append(QStringLiteral("Behavioral details: ") + harvest.behavioralDetails.join(QStringLiteral(" | ")));
    // Both tests are needed: the list may be absent, and a present but empty one would leave a
    // bare label.
    if (harvest.cognitiveDetails && !harvest.cognitiveDetails->isEmpty())
        lines.append(
            QStringLiteral("Cognitive details (interior \u2014 what the writer thought / noticed / decided): ") +
            harvest.cognitiveDetails->join(QStringLiteral(" | ")));
    lines.append(QStringLiteral("Internal stakes: ") + harvest.internalStakes);
    lines.append(QStringLiteral("External stakes: ") + harvest.externalStakes);
    if (!harvest.resonancePoint.isEmpty())
        lines.append(QStringLiteral("Resonance: ") + harvest.resonancePoint);
    lines.append(QStringLiteral("Objective: ") + harvest.objective);
    lines.append(QStringLiteral("Narrative summary: ") + harvest.narrativeSummary);
    if (!harvest.ruledOutDirections.isEmpty())
        lines.append(QStringLiteral("Ruled out (don't drift back to these): ") +
                     harvest.ruledOutDirections.join(QStringLiteral("; ")));
    return lines.join(u'\n');
}

QString renderAnalytical(const AnalyticalHarvest &harvest)
{
    QStringList lines{QStringLiteral("Mode: analytical"), QStringLiteral("Claim: ") + harvest.claimText};
    if (!harvest.evidenceItems.empty()) {
        lines.append(QStringLiteral("Evidence:"));
        // An item that argues for the claim becomes an indented line with its type and
        // "argues-for" in brackets, then its content; other items are marked "illustrates".
        for (const EvidenceItem &item : harvest.evidenceItems)
            lines.append(QStringLiteral("  - [") + rawValue(item.type) + QStringLiteral(", ") +
                         (item.arguesFor ? QStringLiteral("argues-for") : QStringLiteral("illustrates")) +
                         QStringLiteral("] ") + item.content);
    }
    if (harvest.counterPosition)
        lines.append(QStringLiteral("Counter-position: ") + *harvest.counterPosition);
    lines.append(QStringLiteral("Distinctive angle: ") + harvest.distinctiveAngle);
    lines.append(QStringLiteral("Reader stakes: ") + harvest.readerStakes);
    lines.append(QStringLiteral("Narrative summary: ") + harvest.narrativeSummary);
    return lines.join(u'\n');
}

QString renderTransactional(const TransactionalHarvest &harvest)
{
    QStringList buckets;
    for (IntentBucket bucket : harvest.intentBuckets)
        buckets.append(rawValue(bucket));
    // Sorting by raw value makes the line independent of the order in which the harvest yields its
    // buckets, so the same set always gives the same prompt text.
    buckets.sort();
    QStringList lines{QStringLiteral("Mode: transactional"),
                      QStringLiteral("Intent buckets: ") + buckets.join(u','),
                      QStringLiteral("Intent outcome: ") + harvest.intentOutcome,
                      QStringLiteral("Recipient: ") + harvest.recipientGrain + QStringLiteral(" (") +
                          harvest.recipientRelationship + u')',
                      QStringLiteral("Recipient knowledge: ") + harvest.recipientKnowledge,
                      QStringLiteral("Recipient priorities: ") + harvest.recipientPriorities,
                      QStringLiteral("Substance: ") + harvest.substanceContent};
    if (harvest.toneRegister)
        lines.append(QStringLiteral("Tone register: ") + *harvest.toneRegister);
    if (harvest.toneWarmth)
        lines.append(QStringLiteral("Tone warmth: ") + *harvest.toneWarmth);
    if (harvest.toneVoice)
        lines.append(QStringLiteral("Tone voice: ") + *harvest.toneVoice);
    lines.append(QStringLiteral("Narrative summary: ") + harvest.narrativeSummary);
    return lines.join(u'\n');
}

// One generation: its attempts so far and the call in flight. Lives until the
// result is settled; cancelling the result cancels the call in flight.
class GenerationRun : public std::enable_shared_from_this<GenerationRun> {
public:
    GenerationRun(LLMClient &client, DraftGenerating::Request request, DraftGenerator::RarityMeasure rarity)
        : m_client(client)
        , m_request(std::move(request))
        , m_rarity(std::move(rarity))
    {
        // Started here so that the future handed out by start() already counts as running.
        m_promise.start();
    }

    // Call once, on a run owned by a shared_ptr, because shared_from_this needs one. The cancel
    // watcher is wired up before the first call is sent.
    QFuture<Paragraphs> start()
    {
        QFuture<Paragraphs> result = m_promise.future();
        auto *cancelWatcher = new QFutureWatcher<Paragraphs>(&m_client);
        // A weak reference, so that watching for cancellation doesn't keep a settled run alive.
        // Cancelling reads m_inFlight at that moment and therefore reaches the latest attempt, not
        // just the first.
        std::weak_ptr<GenerationRun> weak = shared_from_this();
        QObject::connect(cancelWatcher, &QFutureWatcherBase::canceled, &m_client, [weak] {
            if (auto run = weak.lock())
                run->m_inFlight.cancel();
        });
        QObject::connect(cancelWatcher, &QFutureWatcherBase::finished, cancelWatcher, &QObject::deleteLater);
        cancelWatcher->setFuture(result);
        send(std::nullopt);
        return result;
    }

private:
    // Each attempt is a fresh one-message request; a retry adds the correction but not the earlier
    // draft. Replacing m_inFlight keeps cancellation aimed at the current call.
    void send(const std::optional<QString> &correction)
    {
        m_inFlight = m_client.sendMessage(DraftGenerator::makeRequest(m_request, correction));
        auto *watcher = new QFutureWatcher<AnthropicResponse>(&m_client);
        // This strong reference, held by the connected callback, is what keeps the run alive until
        // the reply is handled. Without it the run would die as soon as generateDraft returned.
        auto self = shared_from_this();
        QObject::connect(watcher, &QFutureWatcherBase::finished, &m_client, [self, watcher] {
            watcher->deleteLater();
            self->received(watcher->future());
        });
        // Set after connecting, so the finished signal can't be missed when the call is already
        // over.
        watcher->setFuture(m_inFlight);
    }

    // Handles one finished call: a failure ends the run at once, whatever earlier attempts gave;
    // otherwise the reply is parsed, measured, and either settled or followed by another send.
    void received(QFuture<AnthropicResponse> reply)
    {
        if (m_promise.future().isFinished())
            return;
        Paragraphs paragraphs;
        try {
            // The call is already finished, so this doesn't block; it is here to rethrow an
            // exception stored in the future.
            reply.waitForFinished();
            // A cancelled call can finish with neither an exception nor a result, and result()
            // must not be read then.
            if (reply.resultCount() == 0)
                throw LLMError::cancelled();
            paragraphs = DraftGenerator::parseParagraphs(reply.result().text());
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        const std::optional<double> rarity =
            m_request.registerBaseline && m_rarity ? m_rarity(joined(paragraphs)) : std::nullopt;
        // With no baseline, no measure or no word list there is nothing to compare, so this reply
        // is final. An empty one then fails without a retry.
        if (!rarity) {
            settle(std::move(paragraphs));
            return;
        }
        // An empty attempt is never good enough, and never the least
        // elevated while another attempt has paragraphs.
        const double elevation =
            paragraphs.empty() ? std::numeric_limits<double>::infinity() : *rarity - *m_request.registerBaseline;
        // Elevation is the distance above the writer's own level: a rarity of 0.42 against a
        // baseline of 0.30 is stored as 0.12, and a draft plainer than the writer's gives a
        // negative number.
        m_attempts.append({contents(paragraphs), elevation});
        const VoiceCeiling::Decision decision = VoiceCeiling::decide(m_attempts);
        if (decision.kind == VoiceCeiling::Decision::Kind::regenerate) {
            send(DraftGenerator::correctionText());
            return;
        }
        // The paragraphs come from the decision rather than from this reply, since an earlier
        // attempt may be the one chosen.
        Paragraphs chosen;
        for (const QString &content : decision.paragraphs)
            chosen.push_back({content});
        settle(std::move(chosen));
    }

    // The one way to succeed. Turning an empty list into an error here upholds the promise that a
    // delivered draft has at least one paragraph.
    void settle(Paragraphs paragraphs)
    {
        if (paragraphs.empty()) {
            fail(std::make_exception_ptr(DraftGenerationError::emptyDraft()));
            return;
        }
        m_promise.addResult(std::move(paragraphs));
        m_promise.finish();
    }

    void fail(std::exception_ptr error)
    {
        // The exception has to be stored before finish(), because a finished promise accepts
        // nothing more.
        m_promise.setException(error);
        m_promise.finish();
    }

    static QStringList contents(const Paragraphs &paragraphs)
    {
        QStringList texts;
        for (const auto &paragraph : paragraphs)
            texts.append(paragraph.content);
        return texts;
    }

    static QString joined(const Paragraphs &paragraphs) { return contents(paragraphs).join(QStringLiteral("\n\n")); }

    // Must outlive the run: it sends each attempt, owns the watchers and is the context in which
    // their callbacks run.
    LLMClient &m_client;
    DraftGenerating::Request m_request;
    DraftGenerator::RarityMeasure m_rarity;
    // If the run is destroyed unsettled, QPromise cancels and finishes the future, so nobody is
    // left waiting on it.
    QPromise<Paragraphs> m_promise;
    QFuture<AnthropicResponse> m_inFlight;
    // Oldest first, measured attempts only; the whole list goes into each decision.
    QList<VoiceCeiling::Attempt> m_attempts;
};

} // namespace

DraftGenerator::RarityMeasure DraftGenerator::sharedRarity()
{
    // The scorer is looked up at each measurement instead of being captured, so a generator built
    // before the word list is ready still gets the check later.
    return [](QStringView text) -> std::optional<double> {
        const VoiceCeiling::Scorer *scorer = VoiceCeiling::sharedScorer();
        if (!scorer)
            return std::nullopt;
        return scorer->composite(text).elevation;
    };
}

QFuture<std::vector<DraftGenerating::GeneratedParagraph>> DraftGenerator::generateDraft(const Request &request)
{
    // The run takes its own copy of the request and the measure, since retries need them long
    // after this call has returned.
    return std::make_shared<GenerationRun>(m_llmClient, request, m_rarity)->start();
}

AnthropicRequest DraftGenerator::makeRequest(const Request &request, const std::optional<QString> &correction)
{
    // The unchanging instructions go into the system block with the ephemeral mark, and everything
    // that varies goes into the user message. Moving request data into the system block would make
    // it differ between calls.
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(systemPrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(userMessage(request, correction))});
}

// Builds the message section by section, each optional one closing with an empty string that the
// final join turns into a blank line. The correction goes last, after all the material.
QString DraftGenerator::userMessage(const Request &request, const std::optional<QString> &correction)
{
    QStringList lines{QStringLiteral("Writing type: ") + displayName(request.writingType), QString(),
                      QStringLiteral("Writer profile / seed:"),
                      request.writerProfile.isEmpty() ? QStringLiteral("(none provided)") : request.writerProfile,
                      QString()};
    if (request.voiceBrief)
        lines += {*request.voiceBrief, QString()};
    if (request.harvest) {
        lines += {QStringLiteral("DISCOVERY HARVEST (structured material from the writer's Discovery session \u2014 "
                                 "this is the load-bearing context for the draft):"),
                  renderHarvest(*request.harvest), QString()};
        // Looked up inside the harvest branch, as the anchor comes from the harvest; it repeats
        // one thread on its own so that it stands out from the rest.
        if (const std::optional<SurpriseThread> anchor = request.harvest->topSurpriseThread()) {
            lines += {QStringLiteral("ANCHOR \u2014 the most distinctive thing the writer surfaced. The draft must "
                                     "not bury it: open on it, or build toward it as the climax (see the ANCHOR "
                                     "rule):"),
                      anchor->element + QStringLiteral(" \u2014 ") + anchor->rationale, QString()};
        }
    }
    if (!request.pinnedNotes.empty()) {
        lines.append(QStringLiteral(
            "Pinned working notes (writer emphasized these \u2014 incorporate verbatim where you can):"));
        for (const auto &note : request.pinnedNotes)
            lines.append(note.promptLine());
        lines.append(QString());
    }
    lines.append(QStringLiteral("Discovery turns \u2014 the writer thinking out loud. A source of material and "
                                "vocabulary, NOT a model of prose rhythm or register (see the Voice rule):"));
    // Turns keep the order of the request, oldest first. Any speaker other than the writer is
    // labelled as the mentor.
    for (const auto &turn : request.priorTurns) {
        lines += {turn.speaker == InterviewSpeaker::writer ? QStringLiteral("[WRITER]") : QStringLiteral("[MENTOR]"),
                  turn.text, QString()};
    }
    if (const std::optional<QString> block = SiblingPromptMaterial::promptBlock(request.siblingMaterial))
        lines += {*block, QString()};
    if (correction && !correction->isEmpty())
        lines += {*correction, QString()};
    return lines.join(u'\n');
}

QString DraftGenerator::renderHarvest(const DiscoveryHarvest &harvest)
{
    return std::visit(
        [](const auto &kind) -> QString {
            using Kind = std::decay_t<decltype(kind)>;
            // The last branch takes whatever is neither narrative nor analytical, so a new harvest
            // kind needs its own branch here.
            if constexpr (std::is_same_v<Kind, NarrativeHarvest>)
                return renderNarrative(kind);
            else if constexpr (std::is_same_v<Kind, AnalyticalHarvest>)
                return renderAnalytical(kind);
            else
                return renderTransactional(kind);
        },
        harvest.kind);
}

// Scans forward for exact opening and closing tags. For a reply that starts with an 11-character
// opening tag, then " Hi " and the 12-character closing tag, start is 0 and end is 15; the four
// characters from 11 trim to "Hi", and the search resumes at 27.
std::vector<DraftGenerating::GeneratedParagraph> DraftGenerator::parseParagraphs(const QString &reply)
{
    static const QString open = QStringLiteral("<paragraph>");
    static const QString close = QStringLiteral("</paragraph>");
    std::vector<GeneratedParagraph> paragraphs;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = reply.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = reply.indexOf(close, start + open.size());
        // An element with no closing tag, as when the reply hits the token limit, is dropped
        // rather than kept as half a paragraph.
        if (end < 0)
            break;
        const QString content =
            QStringView(reply).sliced(start + open.size(), end - start - open.size()).trimmed().toString();
        if (!content.isEmpty())
            paragraphs.push_back({content});
        from = end + close.size();
    }
    return paragraphs;
}

const QString &DraftGenerator::systemPrompt()
{
    static const QString prompt = detail::servicePrompt(u"composition-draft-generator");
    return prompt;
}

const QString &DraftGenerator::correctionText()
{
    static const QString text = QStringLiteral(
        "REGISTER CORRECTION: your previous draft reached for vocabulary more elevated than the writer's own. Bring "
        "the diction down \u2014 prefer plain, common words drawn from the writer's own range, and do not introduce "
        "vocabulary the writer would not use. This is about word choice only: keep the draft in composed, complete "
        "sentences \u2014 do NOT make the prose choppier or more conversational to imitate the rhythm of chat.");
    return text;
}

} // namespace scrivet
