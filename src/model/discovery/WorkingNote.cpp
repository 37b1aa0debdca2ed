/*
 * Defines the stored record for a working note and the typed views over its raw columns. Kind and
 * dimension are kept as strings and the prompt fits as JSON bytes; the accessors decode them on
 * each call and fall back to a default or to none instead of failing. A scoring run enters through
 * setPromptFits, after which promptFits and bestPromptFit read the result.
 */
#include "model/discovery/WorkingNote.h"

#include "core/Uuid.h"
#include "model/project/Project.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &WorkingNote::staticEntity()
{
    // Built once, on the first call, and shared afterwards. Each string is paired with its member
    // by hand, so a new field needs its own line here as well as its declaration.
    static const store::Entity entity = store::EntityBuilder<WorkingNote>(u"WorkingNote"_s)
                                            .field("text", &WorkingNote::text)
                                            .field("kindRaw", &WorkingNote::kindRaw)
                                            .field("dimensionRaw", &WorkingNote::dimensionRaw)
                                            .field("pinned", &WorkingNote::pinned)
                                            .field("createdAt", &WorkingNote::createdAt)
                                            .field("sourceTurnID", &WorkingNote::sourceTurnID)
                                            .field("surpriseScore", &WorkingNote::surpriseScore)
                                            .field("promptFitJSON", &WorkingNote::promptFitJSON)
                                            .field("assignedPromptID", &WorkingNote::assignedPromptID)
                                            .field("fitComputedAt", &WorkingNote::fitComputedAt)
                                            .ownedBy("project", &WorkingNote::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(WorkingNote)

WorkingNote::WorkingNote() = default;

// A new note gets a fresh id and the clock's current time. The fit columns, the assigned prompt
// and the project are not set here.
WorkingNote::WorkingNote(Material material, const Clock &clock) : store::Record(newUuid())
{
    text.load(std::move(material.text));
    kindRaw.load(rawValue(material.kind));
    if (material.dimension)
        dimensionRaw.load(rawValue(*material.dimension));
    pinned.load(material.pinned);
    createdAt.load(clock.now());
    sourceTurnID.load(material.sourceTurnID);
    surpriseScore.load(material.surpriseScore);
}

WorkingNote::Kind WorkingNote::kind() const
{
    return kindRaw() == u"writerPinned" ? Kind::writerPinned : Kind::mentorExtracted;
}

std::optional<CoverageDimension> WorkingNote::dimension() const
{
    // An absent dimension and a string that names no known dimension both read as none.
    if (!dimensionRaw())
        return std::nullopt;
    return enumFromRaw<CoverageDimension>(*dimensionRaw());
}

std::vector<PromptFit> WorkingNote::promptFits() const
{
    if (!promptFitJSON())
        return {};
    return PromptFit::decodeList(*promptFitJSON()).value_or(std::vector<PromptFit>{});
}

std::optional<PromptFit> WorkingNote::bestPromptFit() const
{
    const std::vector<PromptFit> fits = promptFits();
    if (fits.empty())
        return std::nullopt;
    // Starting from the first fit and replacing it only on a strictly higher score keeps the
    // earliest of equals: with 0.4, 0.8 and 0.8 the second fit is returned.
    PromptFit best = fits.front();
    for (const PromptFit &fit : fits) {
        if (fit.score > best.score)
            best = fit;
    }
    return best;
}

void WorkingNote::setPromptFits(const std::vector<PromptFit> &fits, const QDateTime &computedAt)
{
    try {
        // Replaces the fits of any earlier run; an empty vector is stored as an empty array, not
        // as absent.
        promptFitJSON.set(PromptFit::encodeList(fits));
    } catch (const JsonError &) {
        // Clears the column so that the previous run's fits do not remain beside the new time.
        promptFitJSON.set(std::nullopt);
    }
    // Set on both paths, so a time without fits means that a run took place but could not be
    // encoded.
    fitComputedAt.set(computedAt);
}

CoverageMap WorkingNote::coverage(const QList<WorkingNote *> &notes)
{
    std::vector<std::optional<CoverageDimension>> dimensions;
    // Notes without a dimension still add a none, so the map receives one entry per note. The
    // pointers are followed unchecked and must not be null.
    for (const WorkingNote *note : notes)
        dimensions.push_back(note->dimension());
    return CoverageMap::fromDimensions(dimensions);
}

} // namespace scrivet
