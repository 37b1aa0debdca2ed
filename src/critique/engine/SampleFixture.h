/*
 * Plain value types for built-in sample pieces. Each kind is its own record, made of a shared
 * header and the texts that kind needs, and a variant wraps the records so that a caller can hold
 * a sample of whichever kind and still ask for its id. Equality is defaulted at every level, so
 * two samples are equal only when they are of the same kind and agree in all their fields.
 */
#pragma once

#include "critique/engine/FixtureLoader.h"
#include "model/project/WritingType.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <variant>

namespace scrivet {

enum class FixtureRating { unvalidated, actionable, notActionable };

// How a sample was judged.
struct FixtureValidation {
    FixtureRating rating = FixtureRating::unvalidated;
    std::optional<QString> validatedBy;
    std::optional<QString> notes;
    friend bool operator==(const FixtureValidation &, const FixtureValidation &) = default;
};

// The fields every kind of sample carries.
struct FixtureHeader {
    QUuid id;
    QString title;
    WritingType writingType = WritingType::academicPaper;
    FixtureLoader::ManifestEntry::PersonaTag persona = FixtureLoader::ManifestEntry::PersonaTag::blankPage;
    std::optional<QDateTime> validatedAt;
    FixtureValidation validation;
    // An absent value and an empty string are different here: equality tells them apart.
    std::optional<QString> objective;
    std::optional<QString> recipientContext;
    friend bool operator==(const FixtureHeader &, const FixtureHeader &) = default;
};

struct BlankPageFixture {
    FixtureHeader header;
    QString sampleDraftMarkdown;
    std::optional<QString> fragmentMarkdown;
    friend bool operator==(const BlankPageFixture &, const BlankPageFixture &) = default;
};

struct DraftWithQuestionsFixture {
    FixtureHeader header;
    QString draftMarkdown;
    QStringList writerQuestions;
    friend bool operator==(const DraftWithQuestionsFixture &, const DraftWithQuestionsFixture &) = default;
};

struct PolishingFixture {
    FixtureHeader header;
    QString draftMarkdown;
    QStringList polishTargets;
    friend bool operator==(const PolishingFixture &, const PolishingFixture &) = default;
};

// One built-in sample piece, of one of three kinds.
struct SampleFixture {
    // A default-constructed sample holds a BlankPageFixture, the first alternative, with a null
    // id.
    std::variant<BlankPageFixture, DraftWithQuestionsFixture, PolishingFixture> value;

    QUuid id() const
    {
        // This compiles only while each alternative has a member called header, so a new kind must
        // carry one too.
        return std::visit([](const auto &record) { return record.header.id; }, value);
    }
    friend bool operator==(const SampleFixture &, const SampleFixture &) = default;
};

} // namespace scrivet
