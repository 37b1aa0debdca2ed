#pragma once

#include "core/Clock.h"
#include "core/RawEnum.h"
#include "store/Context.h"

#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

enum class AssemblyBlockKind {
    prompt, // the mentor's directive for a section
    fragment, // the writer's own words, quoted
    writeHere, // a place for the writer to write
};

template <>
struct RawEnum<AssemblyBlockKind> {
    static constexpr RawCase<AssemblyBlockKind> cases[] = {
        {AssemblyBlockKind::prompt, "prompt"},
        {AssemblyBlockKind::fragment, "fragment"},
        {AssemblyBlockKind::writeHere, "writeHere"},
    };
};

// One block of the scaffold the Assembly room builds for a prompt.
class AssemblyBlock final : public store::Record {
    SCRIVET_RECORD(AssemblyBlock)

public:
    static constexpr bool promptScoped = true;

    struct Content {
        AssemblyBlockKind kind = AssemblyBlockKind::prompt;
        QString content;
        std::optional<QString> headerLabel;
        std::optional<QString> placeholderHint;
        std::optional<QString> sourceLabel;
        std::optional<QUuid> sourceTurnID;
        friend bool operator==(const Content &, const Content &) = default;
    };

    AssemblyBlock();
    AssemblyBlock(Content block, qint64 orderIndex, std::optional<QUuid> promptID, const Clock &clock);

    store::Field<QString> kindRaw{this};
    store::Field<QString> content{this};
    store::Field<std::optional<QString>> headerLabel{this};
    store::Field<std::optional<QString>> placeholderHint{this};
    store::Field<std::optional<QString>> sourceLabel{this};
    // The interview turn the words came from; may outlive the turn.
    store::Field<std::optional<QUuid>> sourceTurnID{this};
    store::Field<qint64> orderIndex{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};

    // Any string other than "fragment" or "writeHere" reads as a directive.
    AssemblyBlockKind kind() const;
};

} // namespace scrivet
