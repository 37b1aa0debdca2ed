#pragma once

#include "store/Context.h"

#include <QUuid>
#include <optional>

namespace scrivet {

class CritiqueResult;

// Something the draft does well that the writer should not change; always
// part of a reading.
class CritiqueConfirmation final : public store::Record {
    SCRIVET_RECORD(CritiqueConfirmation)

public:
    struct Observation {
        qint64 number = 0;
        std::optional<qint64> paragraphAnchor;
        std::optional<QString> quotedSubstring;
        QString summary;
        QString readerImpact;
    };

    CritiqueConfirmation();
    // A new confirmation: not pinned, no note, not dismissed.
    CritiqueConfirmation(const QUuid &id, Observation observation, const QDateTime &createdAt);

    store::Field<qint64> number{this};
    store::Field<std::optional<qint64>> paragraphAnchor{this};
    store::Field<std::optional<QString>> quotedSubstring{this};
    store::Field<QString> summary{this};
    store::Field<QString> readerImpact{this};
    store::Field<std::optional<QString>> writerNote{this};
    store::Field<bool> isPinned{this, false};
    store::Field<std::optional<QDateTime>> dismissedAt{this};
    store::Field<QDateTime> createdAt{this};
    store::ToOne<CritiqueResult> critique{this};
};

} // namespace scrivet
