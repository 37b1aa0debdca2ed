#pragma once

#include "core/Clock.h"
#include "core/RawEnum.h"
#include "model/discovery/CoverageDimension.h"
#include "model/discovery/CoverageMap.h"
#include "model/discovery/PromptFit.h"
#include "store/Context.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

class Project;

// One piece of the writer's own material kept for the draft: drawn from the
// interview by the mentor's extractor, or pinned by the writer.
class WorkingNote final : public store::Record {
    SCRIVET_RECORD(WorkingNote)

public:
    enum class Kind { mentorExtracted, writerPinned };

    struct Material {
        QString text;
        Kind kind = Kind::mentorExtracted;
        std::optional<CoverageDimension> dimension;
        bool pinned = false;
        std::optional<QUuid> sourceTurnID;
        std::optional<double> surpriseScore;
    };

    WorkingNote();
    WorkingNote(Material material, const Clock &clock);

    store::Field<QString> text{this};
    store::Field<QString> kindRaw{this};
    store::Field<std::optional<QString>> dimensionRaw{this};
    store::Field<bool> pinned{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> sourceTurnID{this};
    store::Field<std::optional<double>> surpriseScore{this};
    // UTF-8 JSON array of PromptFit.
    store::Field<std::optional<QByteArray>> promptFitJSON{this};
    store::Field<std::optional<QUuid>> assignedPromptID{this};
    store::Field<std::optional<QDateTime>> fitComputedAt{this};
    store::ToOne<Project> project{this};

    // "writerPinned" reads as writerPinned; every other string as mentorExtracted.
    Kind kind() const;
    std::optional<CoverageDimension> dimension() const;
    // Empty when absent or undecodable.
    std::vector<PromptFit> promptFits() const;
    // The first fit with the highest score; a later equal score never wins.
    std::optional<PromptFit> bestPromptFit() const;

    // Stores the fits of a scoring run (absent when they cannot be encoded)
    // and when they were computed.
    void setPromptFits(const std::vector<PromptFit> &fits, const QDateTime &computedAt);

    static CoverageMap coverage(const QList<WorkingNote *> &notes);
};

template <>
struct RawEnum<WorkingNote::Kind> {
    static constexpr RawCase<WorkingNote::Kind> cases[] = {
        {WorkingNote::Kind::mentorExtracted, "mentorExtracted"},
        {WorkingNote::Kind::writerPinned, "writerPinned"},
    };
};

} // namespace scrivet
