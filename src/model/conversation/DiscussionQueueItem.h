#pragma once

#include "core/Clock.h"
#include "core/RawEnum.h"
#include "store/Context.h"

#include <QUuid>
#include <memory>
#include <optional>

namespace scrivet {

class CritiqueConfirmation;
class CritiqueFinding;
class Project;

// Something the writer set aside to talk over with the mentor: a finding, a
// confirmation or a passage of the draft.
class DiscussionQueueItem final : public store::Record {
    SCRIVET_RECORD(DiscussionQueueItem)

public:
    enum class SourceKind { finding, confirmation, passage };

    struct Entry {
        SourceKind sourceKind = SourceKind::finding;
        std::optional<QString> displayCategory;
        QString displaySummary;
        QString fullContext;
        std::optional<QString> writerNote;
        std::optional<qint64> anchorParagraphIndex;
        std::optional<QUuid> sourceFindingID;
        std::optional<QUuid> sourceConfirmationID;
    };

    DiscussionQueueItem();
    DiscussionQueueItem(Entry entry, const Clock &clock);

    store::Field<QDateTime> createdAt{this};
    store::Field<QString> sourceKindRaw{this};
    store::Field<std::optional<QString>> displayCategory{this};
    store::Field<QString> displaySummary{this};
    store::Field<QString> fullContext{this};
    store::Field<std::optional<QString>> writerNote{this};
    store::Field<std::optional<qint64>> anchorParagraphIndex{this};
    // Plain identifiers: they may outlive the finding or confirmation.
    store::Field<std::optional<QUuid>> sourceFindingID{this};
    store::Field<std::optional<QUuid>> sourceConfirmationID{this};
    store::ToOne<Project> project{this};

    // "passage" and "confirmation" read as such; every other string as finding.
    SourceKind sourceKind() const;

    // How the queue fills an item from each source, with the note the
    // writer had written on the card when it was queued.
    static Entry entryFor(const CritiqueFinding &finding);
    static Entry entryFor(const CritiqueConfirmation &confirmation);
    // No entry when the passage is blank.
    static std::optional<Entry> entryForPassage(const QString &passage, const QString &writerNote);

    // The project's item that came from this finding or confirmation, if any.
    static DiscussionQueueItem *queued(const Project &project, const CritiqueFinding &finding);
    static DiscussionQueueItem *queued(const Project &project, const CritiqueConfirmation &confirmation);

    // Queues the finding or confirmation, or removes its item when it is
    // already queued. The caller saves.
    static void toggle(store::Context &context, Project &project, const CritiqueFinding &finding, const Clock &clock);
    static void toggle(store::Context &context, Project &project, const CritiqueConfirmation &confirmation,
                       const Clock &clock);
};

template <>
struct RawEnum<DiscussionQueueItem::SourceKind> {
    static constexpr RawCase<DiscussionQueueItem::SourceKind> cases[] = {
        {DiscussionQueueItem::SourceKind::finding, "finding"},
        {DiscussionQueueItem::SourceKind::confirmation, "confirmation"},
        {DiscussionQueueItem::SourceKind::passage, "passage"},
    };
};

} // namespace scrivet
