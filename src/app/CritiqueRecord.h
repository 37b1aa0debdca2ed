#pragma once

#include "core/RawEnum.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The file form of one kept critique reading: its headline facts and its full
// written critique. Written pretty-printed with sorted keys, "/" unescaped,
// upper-case UUIDs and ISO-8601 UTC dates in whole seconds; an absent
// optional value leaves its key out.
struct CritiqueRecord {
    struct Annotation {
        enum class Kind {
            readerReaction,
            substanceFeedback,
            voiceObservation,
        };

        qint64 paragraphIndex = 0;
        QString text;
        Kind kind = Kind::readerReaction;

        friend bool operator==(const Annotation &, const Annotation &) = default;
    };

    QUuid id;
    QUuid draftID;
    QDateTime createdAt;
    QString openingHook;
    std::optional<qint64> disengagementParagraph;
    std::optional<QString> disengagementReason;
    QString centralArgument;
    std::optional<QString> recipientSimulation;
    std::optional<double> numericScore;
    QString fullCritiqueMarkdown;
    QList<Annotation> annotations;

    friend bool operator==(const CritiqueRecord &, const CritiqueRecord &) = default;

    // Throws JsonError for a score that is not a finite number.
    QByteArray encoded() const;
    // Throws JsonError when a required key is missing or a value has the
    // wrong type or form; unknown keys are ignored.
    static CritiqueRecord decoded(QByteArrayView bytes);
};

template <>
struct RawEnum<CritiqueRecord::Annotation::Kind> {
    static constexpr RawCase<CritiqueRecord::Annotation::Kind> cases[] = {
        {CritiqueRecord::Annotation::Kind::readerReaction, "readerReaction"},
        {CritiqueRecord::Annotation::Kind::substanceFeedback, "substanceFeedback"},
        {CritiqueRecord::Annotation::Kind::voiceObservation, "voiceObservation"},
    };
};

} // namespace scrivet
