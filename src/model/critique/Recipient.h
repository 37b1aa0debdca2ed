#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace scrivet {

struct BriefChecklist;

// The reader a critique reads the draft as: an archetype from the built-in
// list, or a real person the writer described (or the grader a brief implies).
struct Recipient {
    enum class Kind { archetype, custom };
    enum class Origin { brief };

    Kind kind = Kind::custom;
    std::optional<QString> archetypeID;
    std::optional<QString> archetypeLabel;
    std::optional<QString> archetypeConditioning;
    std::optional<QString> relationship;
    std::optional<QString> priorContext;
    std::optional<QString> caresAbout;
    std::optional<QString> communicationPreferences;
    std::optional<Origin> origin;

    friend bool operator==(const Recipient &, const Recipient &) = default;

    // The reader block for model requests; absent when there is nothing to say.
    std::optional<QString> promptContext() const;
    // "A specific reader" / "Reader" when the label is missing.
    QString displayLabel() const;
    // "Reading as <label>", or "<label> · from your rubric" for the brief's grader.
    QString readingAsLine() const;

    // The text of the requirement that governs the assignment: the first
    // non-formatting requirement whose group mentions "governing", else the
    // first whose group does not mention "self".
    static std::optional<QString> governingRequirement(const BriefChecklist &checklist);
    // The grader a brief implies, from its reader text, governing requirement
    // and rubric; absent when the brief says nothing of them.
    static std::optional<Recipient> briefGrader(const BriefChecklist &checklist);

    // Absent fields are left out; "kind" is required.
    Json toJson() const;
    static Recipient fromJson(const QJsonValue &value);
    // Stored as UTF-8 JSON; bytes that do not decode are no reader.
    QByteArray encode() const;
    static std::optional<Recipient> decode(const QByteArray &bytes);
};

template <>
struct RawEnum<Recipient::Kind> {
    static constexpr RawCase<Recipient::Kind> cases[] = {
        {Recipient::Kind::archetype, "archetype"},
        {Recipient::Kind::custom, "custom"},
    };
};

template <>
struct RawEnum<Recipient::Origin> {
    static constexpr RawCase<Recipient::Origin> cases[] = {
        {Recipient::Origin::brief, "brief"},
    };
};

} // namespace scrivet
