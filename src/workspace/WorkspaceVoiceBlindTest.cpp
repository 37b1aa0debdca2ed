// The voice brief as text for the mentor, and the blind test: the mentor
// rewrites a plain paragraph from the brief alone and the writer picks their own.

#include "workspace/WorkspaceVoice.h"

#include "core/Text.h"
#include "llm/MappedFuture.h"
#include "model/voice/VoiceProfile.h"
#include "store/Context.h"
#include "voice/engine/VoiceBriefPrompt.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceImitating.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice_p.h"

#include <QRegularExpression>
#include <algorithm>

namespace scrivet {

namespace {

// Floor for the length asked of the imitator: playBlindRound takes the larger of this and the
// rewrite's own count, so a 25-word rewrite asks for 40 words and a 60-word one for 60.
constexpr qint64 minimumImitationWords = 40;

qint64 wordCount(const QString &text)
{
    // Built once and reused. The Unicode option makes \s match spaces beyond ASCII too, such as
    // the no-break space.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Dropping empty parts keeps leading and trailing space from counting as words, and gives 0
    // for an empty text.
    return text.split(space, Qt::SkipEmptyParts).size();
}

} // namespace

std::optional<QString> WorkspaceVoice::voiceBriefText(std::optional<Mode> mode) const
{
    // The writer's switch is checked first, so a brief that may not travel yields nothing even
    // when a portrait has been written.
    if (!voiceDecisions().briefTravels)
        return std::nullopt;
    const VoiceProfile *profile = fetchVoiceProfile();
    const std::optional<VoicePortraitReading> reading = profile ? profile->reading() : std::nullopt;
    if (!reading || text::isBlank(reading->brief.summary))
        return std::nullopt;
    // An ambiguous mode is passed on as no mode. The last argument stays empty here, whereas
    // playBlindRound fills it with the writer's rewrite.
    return promptText(reading->brief, mode == Mode::ambiguous ? std::nullopt : mode, std::nullopt);
}

// Asking for the brief brings in the briefTravels switch and the check for a blank summary.
// playBlindRound does not repeat those two, so a caller asks here before starting a round.
bool WorkspaceVoice::canPlayBlindRound() const
{
    return m_store.voiceImitator() && voiceBriefText(std::nullopt) && !blindTestCandidates().empty();
}

bool WorkspaceVoice::isBlindTestCandidate(const VoiceSittingContent::ParagraphSource &source,
                                          const VoiceDecisions &decisions)
{
    const auto rewrite = decisions.sitting.paragraphs.find(source.id);
    if (rewrite == decisions.sitting.paragraphs.end())
        return false;
    // A fraction of exactly 0.5 still qualifies; only values below it are turned away.
    if (newSentenceFraction(rewrite->second, source.text) < 0.5)
        return false;
    // Every measured axis makes one sitting-paragraph item.
    return !VoiceDetectors::measure(rewrite->second, VoiceCeiling::sharedScorer(), minimumWords).empty();
}

// Serves the cached list while its stamps hold, otherwise filters the sitting's paragraphs and
// puts those tested least in front, where playBlindRound takes its source.
std::vector<VoiceSittingContent::ParagraphSource> WorkspaceVoice::blindTestCandidates() const
{
    // The list depends on the stored decisions, so the key joins the voice revision with the
    // change stamp of the profile entity. A change in either one forces a rebuild.
    std::vector<quint64> stamps{static_cast<quint64>(m_voiceRevision),
                                m_store.modelContext().changeStamp(VoiceProfile::staticEntity())};
    if (m_candidateCache && m_candidateCache->stamps == stamps)
        return m_candidateCache->candidates;
    const VoiceDecisions decisions = voiceDecisions();
    std::map<QString, qint64> tested;
    for (const VoiceDecisions::BlindTest &test : decisions.blindTests)
        ++tested[test.sourceID];
    std::vector<VoiceSittingContent::ParagraphSource> candidates;
    for (const VoiceSittingContent::ParagraphSource &source : VoiceSittingContent::paragraphSources()) {
        if (isBlindTestCandidate(source, decisions))
            candidates.push_back(source);
    }
    // The sort is stable, so paragraphs tested equally often keep the order of paragraphSources().
    // With A tested once and B and C never, the result is B, C, A. A source without a record is
    // counted as zero by the map lookup.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const auto &a, const auto &b) { return tested[a.id] < tested[b.id]; });
    m_candidateCache = std::make_unique<CandidateCache>(CandidateCache{std::move(stamps), candidates});
    return candidates;
}

// Shows the round at once without its imitation, then fills that in when the imitator answers. The
// returned future finishes when the answer or failure has been handled, or immediately when no
// round could start.
QFuture<void> WorkspaceVoice::playBlindRound(bool writersOnLeft)
{
    const std::shared_ptr<VoiceImitating> imitator = m_store.voiceImitator();
    if (!imitator)
        return detail::finishedFuture();
    const std::vector<VoiceSittingContent::ParagraphSource> candidates = blindTestCandidates();
    if (candidates.empty())
        return detail::finishedFuture();
    const VoiceSittingContent::ParagraphSource source = candidates.front();
    // This copy has to outlive the rewrite iterator, which points into it and is used until the
    // prompt and length are made.
    const VoiceDecisions decisions = voiceDecisions();
    const auto rewrite = decisions.sitting.paragraphs.find(source.id);
    if (rewrite == decisions.sitting.paragraphs.end())
        return detail::finishedFuture();
    const VoiceProfile *profile = fetchVoiceProfile();
    const std::optional<VoicePortraitReading> reading = profile ? profile->reading() : std::nullopt;
    if (!reading)
        return detail::finishedFuture();

    // Raised only after every early return, so a start that is turned down leaves a running round
    // and its pending answer untouched.
    const quint64 generation = ++m_blindRoundGeneration;
    setVoiceBlindRound(
        VoiceBlindRound{source, rewrite->second, std::nullopt, false, writersOnLeft, std::nullopt, generation});
    const QString brief = promptText(reading->brief, source.mode, rewrite->second);
    const qint64 length = std::max(minimumImitationWords, wordCount(rewrite->second));
    QFuture<QString> imitated = mappedFuture(imitator->imitateParagraph(source, brief, length), this,
                                             [](const QString &paragraph) { return paragraph; });
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // An answer is applied only if the round on show still carries this generation; a newer or
    // cleared round ignores it. An answer without a value marks the round as failed.
    detail::whenSettled<QString>(imitated, this, [this, done, generation](std::optional<QString> paragraph) {
        if (m_voiceBlindRound && m_voiceBlindRound->generation == generation) {
            VoiceBlindRound round = *m_voiceBlindRound;
            if (paragraph)
                round.scrivet = *paragraph;
            else
                round.failed = true;
            setVoiceBlindRound(round);
        }
        // Finished outside the check, so whoever waits on an outdated round is released too.
        done->finish();
    });
    return done->future();
}

void WorkspaceVoice::pickInBlindRound(bool claimedIsWritersOwn)
{
    // A pick counts once, and only when the imitation is there to compare with. This keeps each
    // round to a single stored test.
    if (!m_voiceBlindRound || !m_voiceBlindRound->scrivet || m_voiceBlindRound->spotted)
        return;
    VoiceBlindRound round = *m_voiceBlindRound;
    round.spotted = claimedIsWritersOwn;
    setVoiceBlindRound(round);
    recordBlindTest(round.source.id, claimedIsWritersOwn);
}

void WorkspaceVoice::recordBlindTest(const QString &sourceID, bool spotted)
{
    // The source and this time together are the key by which recordBlindTestTells finds the record
    // again.
    const VoiceDecisions::BlindTest test{sourceID, m_store.clock().now(), spotted, std::nullopt};
    updateVoiceDecisions([&](VoiceDecisions &d) { d.blindTests.push_back(test); });
}

bool WorkspaceVoice::recordBlindTestTells(const QString &sourceID, const QDateTime &pickedAt, const QString &note)
{
    const QString trimmed = text::trimmed(note);
    if (trimmed.isEmpty())
        return false;
    const auto isRound = [&](const VoiceDecisions::BlindTest &test) {
        return test.sourceID == sourceID && test.date == pickedAt;
    };
    const std::vector<VoiceDecisions::BlindTest> tests = voiceDecisions().blindTests;
    // Searched from the back, so the latest matching record is the one examined.
    const auto round = std::find_if(tests.rbegin(), tests.rend(), isRound);
    // The first giveaway told for a round stands.
    if (round == tests.rend() || round->gaveAway)
        return false;
    bool stored = false;
    const bool written = updateVoiceDecisions([&](VoiceDecisions &d) {
        // The search is repeated because the change works on the decisions as read for the update,
        // not on the copy looked at above. The stored flag then tells a real change from an update
        // that found nothing to fill in.
        const auto it = std::find_if(d.blindTests.rbegin(), d.blindTests.rend(), isRound);
        if (it != d.blindTests.rend() && !it->gaveAway) {
            it->gaveAway = trimmed;
            stored = true;
        }
    });
    if (!written || !stored)
        return false;
    // So that the next voice brief takes the giveaway in.
    schedulePortraitRefresh();
    return true;
}

// Gives the rounds in which the writer took the imitation for their own, then all rounds: five
// rounds with three spotted give 2 and 5.
std::pair<qint64, qint64> WorkspaceVoice::blindTestTally() const
{
    const VoiceDecisions decisions = voiceDecisions();
    const auto passed = std::count_if(decisions.blindTests.begin(), decisions.blindTests.end(),
                                      [](const VoiceDecisions::BlindTest &test) { return !test.spotted; });
    return {static_cast<qint64>(passed), static_cast<qint64>(decisions.blindTests.size())};
}

} // namespace scrivet
