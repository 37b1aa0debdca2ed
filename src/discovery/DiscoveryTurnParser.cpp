#include "discovery/DiscoveryTurnParser.h"

namespace scrivet {

namespace {

const QString elevatedTag = QStringLiteral("elevated");

} // namespace

DiscoveryTurnParser::DiscoveryTurnParser()
    : m_followUp(detail::GrowingElement::tag(u"follow_up"))
    , m_sufficiency({QStringLiteral("<sufficiency"), QStringLiteral(">"), QStringLiteral("</sufficiency>")}, 0)
    , m_beat(detail::GrowingElement::tag(u"current_beat"))
    , m_objective(detail::GrowingElement::tag(u"proposed_objective"))
    , m_elevated(detail::GrowingElement::tag(elevatedTag))
{
}

std::vector<DiscoveryPartial> DiscoveryTurnParser::take(const AnthropicStreamEvent &event)
{
    std::vector<DiscoveryPartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = event.asTextDelta()) {
        m_buffer += delta->text;
        out.push_back({DiscoveryPartial::TextDelta{delta->text}});
        // Every element ends with a '>': without one nothing new can be
        // complete, and the searches catch up when one comes.
        if (delta->text.contains(u'>'))
            scan(out);
    } else if (event.asMessageStop()) {
        m_finished = true;
        out.push_back({DiscoveryPartial::Completed{m_turn}});
    }
    return out;
}

std::vector<DiscoveryPartial> DiscoveryTurnParser::finish()
{
    if (m_finished)
        return {};
    m_finished = true;
    return {{DiscoveryPartial::Completed{m_turn}}};
}

// Each element is searched only from where its last search stopped, which
// gives the same result as searching the whole text again.
void DiscoveryTurnParser::scan(std::vector<DiscoveryPartial> &out)
{
    if (!m_followUpDone && m_followUp.advance(m_buffer)) {
        m_followUpDone = true;
        m_turn.followUp = m_followUp.content(m_buffer).trimmed().toString();
        out.push_back({DiscoveryPartial::FollowUp{m_turn.followUp}});
    }
    if (!m_sufficiencyDone && m_sufficiency.advance(m_buffer)) {
        m_sufficiencyDone = true;
        m_turn.sufficiency =
            DiscoveryTurn::parseLevel(m_sufficiency.opening(m_buffer)).value_or(InterviewSufficiency::insufficient);
        m_turn.sufficiencyReason = m_sufficiency.content(m_buffer).trimmed().toString();
        out.push_back({DiscoveryPartial::Sufficiency{m_turn.sufficiency, m_turn.sufficiencyReason}});
    }
    // A first element that names no beat, or holds an empty objective, never
    // changes, so it is not looked at again.
    if (!m_beatDone && m_beat.advance(m_buffer)) {
        m_beatDone = true;
        if (const std::optional<BeatID> beat = enumFromRaw<BeatID>(m_beat.content(m_buffer).trimmed())) {
            m_turn.currentBeat = beat;
            out.push_back({DiscoveryPartial::CurrentBeat{*beat}});
        }
    }
    if (!m_objectiveDone && m_objective.advance(m_buffer)) {
        m_objectiveDone = true;
        const QString objective = m_objective.content(m_buffer).trimmed().toString();
        if (!objective.isEmpty()) {
            m_turn.proposedObjective = objective;
            out.push_back({DiscoveryPartial::ProposedObjective{objective}});
        }
    }
    while (m_elevated.advance(m_buffer)) {
        const QStringView fragment = m_elevated.content(m_buffer).trimmed();
        if (!fragment.isEmpty())
            m_turn.elevatedFragments.append(fragment.toString());
        m_elevated = detail::GrowingElement::tag(elevatedTag, m_elevated.end());
    }
}

} // namespace scrivet
