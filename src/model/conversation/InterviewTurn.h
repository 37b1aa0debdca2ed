#pragma once

#include "core/Clock.h"
#include "core/RawEnum.h"
#include "model/conversation/InterviewSpeaker.h"
#include "store/Context.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// The mentor's signal, with each interview turn, of how far the material
// gathered so far is enough to write from.
enum class InterviewSufficiency {
    insufficient,
    growing,
    sufficient,
};

template <>
struct RawEnum<InterviewSufficiency> {
    static constexpr RawCase<InterviewSufficiency> cases[] = {
        {InterviewSufficiency::insufficient, "insufficient"},
        {InterviewSufficiency::growing, "growing"},
        {InterviewSufficiency::sufficient, "sufficient"},
    };
};

// One turn of the discovery interview, or of the Assembly room's conversation
// about the scaffold.
class InterviewTurn final : public store::Record {
    SCRIVET_RECORD(InterviewTurn)

public:
    static constexpr bool promptScoped = true;

    InterviewTurn();
    InterviewTurn(InterviewSpeaker speaker, QString text, qint64 orderIndex, std::optional<QUuid> promptID,
                  const Clock &clock, std::optional<InterviewSufficiency> sufficiency = std::nullopt,
                  std::optional<QStringList> elevatedFragments = std::nullopt);

    store::Field<QString> speakerRaw{this};
    store::Field<QString> text{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<qint64> orderIndex{this};
    store::Field<std::optional<QString>> sufficiencyRaw{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};

    // No value for a stored string that names no speaker.
    std::optional<InterviewSpeaker> speaker() const;
    // No value when absent or unknown; there is no fallback case.
    std::optional<InterviewSufficiency> sufficiency() const;

    // Created empty and copied into the saved transcript; nothing else uses it.
    QList<QUuid> hiddenPromptIDs() const;
    void setHiddenPromptIDs(const QList<QUuid> &ids);

    // The writer's phrases the mentor flagged in this turn; absent (not empty)
    // when it flagged none.
    std::optional<QStringList> elevatedFragmentsRaw() const;
    void setElevatedFragmentsRaw(const std::optional<QStringList> &fragments);

    // One more than the largest orderIndex among all of the project's turns,
    // whatever their prompt; 0 for the first.
    static qint64 nextOrderIndex(const Project &project);

private:
    store::Field<QString> hiddenPromptIDsJSON{this, QStringLiteral("[]")};
    store::Field<std::optional<QString>> elevatedFragmentsJSON{this};
};

} // namespace scrivet
