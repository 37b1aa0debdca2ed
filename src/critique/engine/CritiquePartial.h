/*
 * Carries one step of a streamed reply as a value whose type says which step it is. Each
 * alternative of `value` is a small struct of its own, so a consumer asks `as` for the type it
 * handles and gets null for the others. List sections come in two shapes, one for a single element
 * and one for the whole list. Equality is defaulted throughout, so two events can be compared
 * directly.
 */
#pragma once

#include "critique/engine/CritiqueAggregate.h"

#include <variant>

namespace scrivet {

// One event of a streamed critique reply: each text delta, each section once
// its closing tag arrives, each list element once it is complete, and the
// whole reading at the end of a run that ended normally.
struct CritiquePartial {
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    // Holds a lone string, as `CentralArgument` and `FullCritique` do; the separate types are what
    // tell these sections apart in the variant.
    struct OpeningHook {
        QString text;
        friend bool operator==(const OpeningHook &, const OpeningHook &) = default;
    };
    // Paragraph and reason are independent: either can be missing while the other is set.
    struct Disengagement {
        std::optional<qint64> paragraph;
        std::optional<QString> reason;
        friend bool operator==(const Disengagement &, const Disengagement &) = default;
    };
    struct CentralArgument {
        QString text;
        friend bool operator==(const CentralArgument &, const CentralArgument &) = default;
    };
    // No text for "none".
    struct RecipientSimulation {
        std::optional<QString> text;
        friend bool operator==(const RecipientSimulation &, const RecipientSimulation &) = default;
    };
    // An unset score stays distinct from a score of 0.
    struct NumericScore {
        std::optional<double> score;
        friend bool operator==(const NumericScore &, const NumericScore &) = default;
    };
    struct Readiness {
        std::optional<CritiqueReadiness> readiness;
        std::optional<QString> note;
        friend bool operator==(const Readiness &, const Readiness &) = default;
    };
    struct FullCritique {
        QString text;
        friend bool operator==(const FullCritique &, const FullCritique &) = default;
    };
    // One element, where `Findings` holds the list; a consumer that adds up both would count the
    // same finding twice.
    struct Finding {
        ParsedFinding finding;
        friend bool operator==(const Finding &, const Finding &) = default;
    };
    struct Findings {
        QList<ParsedFinding> findings;
        friend bool operator==(const Findings &, const Findings &) = default;
    };
    struct Confirmation {
        ParsedConfirmation confirmation;
        friend bool operator==(const Confirmation &, const Confirmation &) = default;
    };
    struct Confirmations {
        QList<ParsedConfirmation> confirmations;
        friend bool operator==(const Confirmations &, const Confirmations &) = default;
    };
    struct RubricLine {
        CritiqueRubricLine line;
        friend bool operator==(const RubricLine &, const RubricLine &) = default;
    };
    struct Rubric {
        QList<CritiqueRubricLine> lines;
        friend bool operator==(const Rubric &, const Rubric &) = default;
    };
    struct MechanicsItem {
        CritiqueMechanicsItem item;
        friend bool operator==(const MechanicsItem &, const MechanicsItem &) = default;
    };
    struct Mechanics {
        QList<CritiqueMechanicsItem> items;
        friend bool operator==(const Mechanics &, const Mechanics &) = default;
    };
    struct Completed {
        CritiqueAggregate aggregate;
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    // A default-constructed event holds the first alternative, a `TextDelta` with empty text, so
    // reordering this list changes that default.
    std::variant<TextDelta, OpeningHook, Disengagement, CentralArgument, RecipientSimulation, NumericScore, Readiness,
                 FullCritique, Finding, Findings, Confirmation, Confirmations, RubricLine, Rubric, MechanicsItem,
                 Mechanics, Completed>
        value;

    template <typename T>
    const T *as() const
    {
        // The pointer looks into this event and is valid only while the event lives and keeps its
        // alternative. `T` must be one of the types listed in `value`, or the call does not
        // compile.
        return std::get_if<T>(&value);
    }

    // The alternative is compared before its content, so an `OpeningHook` and a `CentralArgument`
    // with the same text are unequal.
    friend bool operator==(const CritiquePartial &, const CritiquePartial &) = default;
};

} // namespace scrivet
