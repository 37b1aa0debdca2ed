#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace scrivet {

// One grammar, punctuation or citation error that a reading found.
struct CritiqueMechanicsItem {
    enum class Kind { grammar, punctuation, citation };

    qint64 number = 0;
    Kind kind = Kind::grammar;
    std::optional<qint64> paragraph;
    std::optional<QString> note;
    QString quote;
    QString issue;
    QString fix;

    Json toJson() const;
    // Throws JsonError on a missing required key, a wrong type or an unknown kind.
    static CritiqueMechanicsItem fromJson(const QJsonValue &value);

    friend bool operator==(const CritiqueMechanicsItem &, const CritiqueMechanicsItem &) = default;
};

template <>
struct RawEnum<CritiqueMechanicsItem::Kind> {
    static constexpr RawCase<CritiqueMechanicsItem::Kind> cases[] = {
        {CritiqueMechanicsItem::Kind::grammar, "grammar"},
        {CritiqueMechanicsItem::Kind::punctuation, "punctuation"},
        {CritiqueMechanicsItem::Kind::citation, "citation"},
    };
};

} // namespace scrivet
