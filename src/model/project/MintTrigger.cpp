/*
 * Gives each reason for making a draft version its one-line description.
 */
#include "model/project/MintTrigger.h"

namespace scrivet {

QString description(MintTrigger trigger)
{
    switch (trigger) {
    case MintTrigger::reDraftFromConcept: return QStringLiteral("Re-drafted from Concept.");
    case MintTrigger::startNewVersion: return QStringLiteral("Started a new version.");
    // Same wording as Draft::versionDescription uses for a later version without a trigger.
    case MintTrigger::saveAsVersion: return QStringLiteral("Snapshot taken.");
    case MintTrigger::preCritiqueAuto: return QStringLiteral("Snapshot before critique.");
    case MintTrigger::postCritiqueEdits: return QStringLiteral("Edits applied after critique.");
    case MintTrigger::markedFinal: return QStringLiteral("Made final.");
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace scrivet
