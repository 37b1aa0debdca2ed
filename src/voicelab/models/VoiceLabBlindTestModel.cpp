/*
 * Runs the blind test screen on top of a round that the workspace owns. State, headings and cards
 * are derived from that round at each call; only the giveaway form and the record of the last pick
 * live here. A round goes from starting to a ready rewrite, then a pick, then an optional giveaway
 * told to that pick's record. The round's generation number ties a pick to its round, so a later
 * round can't receive an earlier one's giveaway.
 */
#include "voicelab/models/VoiceLabBlindTestModel.h"

#include "model/voice/VoiceProfile.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QRandomGenerator>
#include <algorithm>

namespace scrivet {

VoiceLabBlindTestModel::VoiceLabBlindTestModel(WorkspaceStore &workspace, std::function<void()> onBack, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_onBack(std::move(onBack))
{
    // Two signals feed one: the state and cards come from the round, the tally and past giveaways
    // from the stored decisions.
    WorkspaceVoice *voice = &m_workspace.voice();
    connect(voice, &WorkspaceVoice::voiceBlindRoundChanged, this, &VoiceLabBlindTestModel::changed);
    connect(voice, &WorkspaceVoice::voiceRevisionChanged, this, &VoiceLabBlindTestModel::changed);
}

QString VoiceLabBlindTestModel::notedAside()
{
    return QStringLiteral("Noted. I'll rewrite your brief with it — the portrait updates in a few minutes.");
}

const std::optional<VoiceBlindRound> &VoiceLabBlindTestModel::round() const
{
    return m_workspace.voice().voiceBlindRound();
}

VoiceLabBlindTestModel::State VoiceLabBlindTestModel::state() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r)
        return State::none;
    // The order of tests matters. A picked round normally holds a rewrite as well, so the pick is
    // tested first, and failed counts only while there is no rewrite.
    if (r->spotted)
        return State::picked;
    if (r->scrivet)
        return State::ready;
    return r->failed ? State::failed : State::waiting;
}

bool VoiceLabBlindTestModel::canPlayBlindRound() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    if (!voice.canPlayBlindRound())
        return false;
    // The profile may be null, which counts as having no portrait.
    const VoiceProfile *profile = voice.fetchVoiceProfile();
    return profile && profile->reading().has_value();
}

QString VoiceLabBlindTestModel::heading() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r)
        return QStringLiteral("Spot the Scrivet");
    if (!r->spotted)
        return QStringLiteral("Which one is yours?");
    return *r->spotted ? QStringLiteral("You found yourself.") : QStringLiteral("That one was Scrivet.");
}

QString VoiceLabBlindTestModel::prompt() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r || r->spotted)
        return {};
    return VoiceLabPresentation::blindTestFraming(r->source);
}

void VoiceLabBlindTestModel::appeared()
{
    // A round already in progress stays on view whatever its state, so reopening the screen
    // doesn't discard a failed or picked one.
    if (!round() && canPlayBlindRound())
        startRound();
}

QFuture<void> VoiceLabBlindTestModel::startRound()
{
    return startRound(QRandomGenerator::global()->bounded(2) == 0);
}

QFuture<void> VoiceLabBlindTestModel::startRound(bool writersOnLeft)
{
    // Cleared first so the last round's tells and note don't carry over. m_picked is kept, because
    // its generation already marks it as belonging to another round.
    clearForm();
    return m_workspace.voice().playBlindRound(writersOnLeft);
}

bool VoiceLabBlindTestModel::isWritersCard(int card) const
{
    const std::optional<VoiceBlindRound> &r = round();
    // Card 0 is on the left. With writersOnLeft false, card 0 compares true with false and gives
    // false, while card 1 compares false with false and gives true. Without a round neither card
    // is the writer's.
    return r && (card == 0) == r->writersOnLeft;
}

bool VoiceLabBlindTestModel::pick(int card)
{
    if (state() != State::ready || (card != 0 && card != 1))
        return false;
    WorkspaceVoice &voice = m_workspace.voice();
    // The generation and the record count are taken before the pick, so that afterwards the code
    // can tell whether this same round was picked and whether exactly one record was added.
    const quint64 generation = round()->generation;
    const qsizetype before = static_cast<qsizetype>(voice.voiceDecisions().blindTests.size());
    voice.pickInBlindRound(isWritersCard(card));
    const std::vector<VoiceDecisions::BlindTest> tests = voice.voiceDecisions().blindTests;
    // The record the pick appended, read back as stored.
    if (static_cast<qsizetype>(tests.size()) == before + 1)
        m_picked = Record{generation, tests.back().sourceID, tests.back().date};
    emit changed();
    // Success is read from the workspace's round, not assumed: it must still be the same round and
    // now carry a pick.
    return round() && round()->generation == generation && round()->spotted.has_value();
}

std::optional<int> VoiceLabBlindTestModel::pickedCard() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r || !r->spotted)
        return std::nullopt;
    // The writer's card when they spotted themselves, Scrivet's otherwise.
    const int writers = r->writersOnLeft ? 0 : 1;
    // For example, with writersOnLeft false the writer's card is 1, so a miss gives 1 - 1 = 0, the
    // left card.
    return *r->spotted ? writers : 1 - writers;
}

QString VoiceLabBlindTestModel::cardText(int card) const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r)
        return {};
    return isWritersCard(card) ? r->writers : r->scrivet.value_or(QString());
}

QString VoiceLabBlindTestModel::cardLabel(int card) const
{
    const std::optional<VoiceBlindRound> &r = round();
    // Neutral letters until the pick, since a real label would give the answer away.
    if (!r || !r->spotted)
        return card == 0 ? QStringLiteral("A") : QStringLiteral("B");
    return isWritersCard(card) ? QStringLiteral("Yours") : QStringLiteral("Scrivet, from your brief");
}

QString VoiceLabBlindTestModel::revealBody() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r || !r->spotted)
        return {};
    return *r->spotted ? QStringLiteral("What gave Scrivet away? Name it and it goes into your next brief, so the "
                                        "next draft doesn't do it.")
                       : QStringLiteral("Scrivet passed for you on this one. That's the bar: a draft you'd take for "
                                        "your own. If something in it still wasn't quite you, say so.");
}

QString VoiceLabBlindTestModel::notePlaceholder() const
{
    const std::optional<VoiceBlindRound> &r = round();
    // Only a missed round gets the optional wording; a found round, an unpicked one and no round
    // at all share the other text.
    return r && r->spotted && !*r->spotted ? QStringLiteral("Anything it still got wrong? (optional)")
                                           : QStringLiteral("In your words — what wasn't you?");
}

void VoiceLabBlindTestModel::setShowSource(bool shown)
{
    if (m_showSource == shown)
        return;
    m_showSource = shown;
    emit changed();
}

void VoiceLabBlindTestModel::toggleTell(const QString &option)
{
    // Options outside the known list are ignored, so m_tells holds nothing but listed tells.
    if (!VoiceLabPresentation::giveawayTells().contains(option))
        return;
    // remove() reports whether the option was present, so one call both tests and clears it, and a
    // second toggle restores the set.
    if (!m_tells.remove(option))
        m_tells.insert(option);
    emit changed();
}

void VoiceLabBlindTestModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit changed();
}

QString VoiceLabBlindTestModel::tellsText() const
{
    return VoiceLabPresentation::giveawaySummary(m_tells, m_note);
}

bool VoiceLabBlindTestModel::canTellBrief() const
{
    // m_noted blocks a second telling for the same round until clearForm() resets it.
    return !m_noted && state() == State::picked && !tellsText().isEmpty();
}

std::optional<VoiceLabBlindTestModel::Record> VoiceLabBlindTestModel::recordOnView() const
{
    const std::optional<VoiceBlindRound> &r = round();
    if (!r || !r->spotted)
        return std::nullopt;
    // Once a pick was made here, its generation must match the round on view. There is no fallback
    // to the latest record in that case, since it could belong to another round.
    if (m_picked)
        return m_picked->generation == r->generation ? m_picked : std::nullopt;
    // A round picked before this screen opened: its record is the latest,
    // when that one matches it.
    const std::vector<VoiceDecisions::BlindTest> tests = m_workspace.voice().voiceDecisions().blindTests;
    // Both the paragraph and the outcome must agree before the latest record is taken for this
    // round's.
    if (tests.empty() || tests.back().sourceID != r->source.id || tests.back().spotted != *r->spotted)
        return std::nullopt;
    return Record{r->generation, tests.back().sourceID, tests.back().date};
}

bool VoiceLabBlindTestModel::tellBrief()
{
    if (!canTellBrief())
        return false;
    const std::optional<Record> record = recordOnView();
    if (!record)
        return false;
    // The form is marked as noted only after the workspace reports the giveaway stored, so a
    // failed write leaves it open for another press.
    if (!m_workspace.voice().recordBlindTestTells(record->sourceID, record->date, tellsText()))
        return false;
    m_noted = true;
    emit changed();
    return true;
}

std::pair<qint64, qint64> VoiceLabBlindTestModel::tally() const
{
    return m_workspace.voice().blindTestTally();
}

QString VoiceLabBlindTestModel::tallyLine() const
{
    const auto [passed, total] = tally();
    return VoiceLabPresentation::tallyLine(passed, total);
}

QStringList VoiceLabBlindTestModel::lastGiveaways() const
{
    const QStringList all = m_workspace.voice().voiceDecisions().blindTestGiveaways();
    // With eight giveaways the slice starts at 3 and returns the last five; with three, the start
    // is held at 0 and all are returned.
    return all.mid(std::max<qsizetype>(0, all.size() - 5));
}

void VoiceLabBlindTestModel::back()
{
    if (m_onBack)
        m_onBack();
}

void VoiceLabBlindTestModel::clearForm()
{
    // Fields are reset directly rather than through the setters, so listeners get one signal and
    // see the form already empty.
    m_tells.clear();
    m_note.clear();
    m_noted = false;
    m_showSource = false;
    emit changed();
}

} // namespace scrivet
