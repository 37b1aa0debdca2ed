/*
 * Maps the writer's answer to a tagged JSON object and back, with the case name as the key.
 * Writing visits the variant; reading picks the case by name and leaves the amended state to its
 * own parser.
 */
#include "model/discovery/ProposalResolution.h"

#include "model/JsonForms.h"

namespace scrivet {

namespace {

struct Writer {
    Json operator()(const ProposalResolution::Confirm &) const { return json::taggedCase(QStringLiteral("confirm")); }
    Json operator()(const ProposalResolution::Reject &) const { return json::taggedCase(QStringLiteral("reject")); }
    Json operator()(const ProposalResolution::Amend &amend) const
    {
        return json::taggedCase(QStringLiteral("amend"), {{QStringLiteral("newState"), amend.newState.toJson()}});
    }
};

} // namespace

Json ProposalResolution::toJson() const
{
    return std::visit(Writer{}, answer);
}

ProposalResolution ProposalResolution::fromJson(const QJsonValue &value)
{
    // The branches below rely on this call yielding one of the three listed names.
    const json::TaggedCase tagged = json::asKnownCase(value, {u"confirm", u"amend", u"reject"});
    if (tagged.name == u"confirm")
        return {Confirm{}};
    if (tagged.name == u"reject")
        return {Reject{}};
    // Amend is what remains once the other two are ruled out, so a name added to the list without
    // its own branch would be read as an amendment.
    return {Amend{AmendedState::fromJson(json::required(tagged.payload, QStringLiteral("newState")))}};
}

} // namespace scrivet
