/*
 * Returns the first recipient that passes the test, in the order `critiqueReadings` gives, so that
 * order decides which one counts as the latest.
 */
#include "critique/engine/LatestChosenRecipient.h"

#include "critique/engine/CritiqueReadingSummary.h"
#include "model/critique/CritiqueResult.h"

namespace scrivet {

std::optional<Recipient> latestChosenRecipient(const Project &project)
{
    for (const CritiqueResult *reading : critiqueReadings(project)) {
        const std::optional<QByteArray> bytes = reading->recipientJSON();
        if (!bytes)
            continue;
        const std::optional<Recipient> recipient = Recipient::decode(*bytes);
        // A recipient with an `origin` is passed over even when it has text.
        if (recipient && recipient->promptContext() && !recipient->origin)
            return recipient;
    }
    return std::nullopt;
}

} // namespace scrivet
