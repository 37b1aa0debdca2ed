/*
 * Maps a piece of writing to its store record, links it to its tags and puts typed accessors over
 * its raw columns. The getters parse the stored text on each call and keep no parsed copy, so the
 * raw field is the only state. Unknown text becomes either no value or a fixed fallback, depending
 * on the accessor. The authorship ledger is read and written as a whole, and its setter first has
 * undecodable bytes kept.
 */
#include "model/project/Project.h"

#include "core/Uuid.h"
#include "model/UndecodableJson.h"
#include "model/project/Tag.h"

namespace scrivet {

Project::Project() = default;

Project::Project(QString title, QString seedText, std::optional<FormClassifier> formClassifier,
                 std::optional<QString> promptAnchor, Phase startingPhase, const Clock &clock)
    : store::Record(newUuid())
{
    this->title.load(std::move(title));
    this->seedText.load(std::move(seedText));
    // Without a named form the raw column stays absent, which formClassifier() reads as none.
    if (formClassifier)
        formClassifierRaw.load(rawValue(*formClassifier));
    this->promptAnchor.load(std::move(promptAnchor));
    currentPhaseRaw.load(rawValue(startingPhase));
    // The clock is read twice, so updatedAt can be slightly later than createdAt on a new piece;
    // equal dates are no test for an untouched one.
    createdAt.load(clock.now());
    updatedAt.load(clock.now());
}

const store::Entity &Project::staticEntity()
{
    // The SQL near the end compares dates strictly: with the first draft made at 10:00, a
    // paragraph from 10:05 marks the piece as edited, while one from exactly 10:00 does not. A
    // piece without drafts has no minimum date, so the comparison is not true and the piece stays
    // unmarked. The statement names tables and columns as text, so renaming a field here does not
    // change it.
    static const store::Entity entity =
        store::EntityBuilder<Project>(QStringLiteral("Project"))
            .field("title", &Project::title)
            .field("writingTypeRaw", &Project::writingTypeRaw, store::schemaDefault)
            .field("createdAt", &Project::createdAt)
            .field("updatedAt", &Project::updatedAt)
            .field("wordLimit", &Project::wordLimit)
            .field("importedFrontMatter", &Project::importedFrontMatter)
            .field("importedSourceFilename", &Project::importedSourceFilename)
            .field("critiqueIncludesMechanics", &Project::critiqueIncludesMechanics, store::schemaDefault)
            .field("seedText", &Project::seedText, store::schemaDefault)
            .field("writeWithMe", &Project::writeWithMe, store::schemaDefault)
            .field("formClassifierRaw", &Project::formClassifierRaw)
            .field("promptAnchor", &Project::promptAnchor)
            .field("lengthClassRaw", &Project::lengthClassRaw)
            .field("addresseeShapeRaw", &Project::addresseeShapeRaw)
            .field("addresseeDescriptor", &Project::addresseeDescriptor)
            .field("objective", &Project::objective)
            .field("modeRaw", &Project::modeRaw)
            .field("modifiersRaw", &Project::modifiersRaw)
            .field("doorHypothesisFlag", &Project::doorHypothesisFlag, store::schemaDefault)
            .field("timePressureRaw", &Project::timePressureRaw)
            .field("stakesRaw", &Project::stakesRaw)
            .field("authorshipLedgerJSON", &Project::authorshipLedgerJSON)
            .field("publicFacing", &Project::publicFacing, store::schemaDefault)
            .field("reversibility", &Project::reversibility)
            .field("askedForReview", &Project::askedForReview, store::schemaDefault)
            .field("currentPhaseRaw", &Project::currentPhaseRaw, store::schemaDefault)
            .field("lastVisitedRoomRaw", &Project::lastVisitedRoomRaw)
            .field("deletedAt", &Project::deletedAt)
            .field("archivedAt", &Project::archivedAt)
            .field("draftVersionHighWater", &Project::draftVersionHighWater)
            .field("importedDraftCurrent", &Project::importedDraftCurrent, store::schemaDefault)
            .field("importedDraftEdited", &Project::importedDraftEdited, store::schemaDefault)
            // A piece still waiting for its original was typed into by the
            // build that wrote the store when it has a paragraph made after
            // its import (its first version): that text is in the current form.
            .filledWhenAdded("importedDraftCurrent",
                             QStringLiteral("UPDATE \"Project\" SET \"importedDraftEdited\" = 1 "
                                            "WHERE \"importedSourceFilename\" IS NOT NULL "
                                            "AND \"importedDraftCurrent\" = 0 AND EXISTS ("
                                            "SELECT 1 FROM \"Paragraph\" WHERE \"Paragraph\".\"project\" = "
                                            "\"Project\".\"id\" AND \"Paragraph\".\"createdAt\" > ("
                                            "SELECT MIN(\"Draft\".\"createdAt\") FROM \"Draft\" "
                                            "WHERE \"Draft\".\"project\" = \"Project\".\"id\"))"))
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Project)

const store::JoinRelation &Project::tagLinks()
{
    // Takes the two staticEntity functions themselves, not the entities they return.
    static const store::JoinRelation relation{QStringLiteral("Project_tags"), &Project::staticEntity,
                                              &Tag::staticEntity};
    return relation;
}
SCRIVET_REGISTER_JOIN(Project::tagLinks, ProjectTags)

namespace {

// Folds absent and unknown text into the same empty result; a caller that must tell them apart has
// to look at the raw field.
template <typename E>
std::optional<E> fromOptionalRaw(const std::optional<QString> &raw)
{
    return raw ? enumFromRaw<E>(*raw) : std::nullopt;
}

} // namespace

Phase Project::currentPhase() const
{
    return phaseOrDiscovery(currentPhaseRaw());
}

void Project::setCurrentPhase(Phase phase)
{
    // Writes the phase alone; updatedAt is not set here, nor in the other setters below.
    currentPhaseRaw.set(rawValue(phase));
}

WritingType Project::writingType() const
{
    return writingTypeOrStudentApplication(writingTypeRaw());
}

std::optional<FormClassifier> Project::formClassifier() const
{
    return fromOptionalRaw<FormClassifier>(formClassifierRaw());
}

std::optional<LengthClass> Project::lengthClass() const
{
    return fromOptionalRaw<LengthClass>(lengthClassRaw());
}

std::optional<AddresseeShape> Project::addresseeShape() const
{
    return fromOptionalRaw<AddresseeShape>(addresseeShapeRaw());
}

std::optional<Mode> Project::mode() const
{
    return fromOptionalRaw<Mode>(modeRaw());
}

void Project::setMode(std::optional<Mode> mode)
{
    // The explicit optional gives both branches a common type, since a bare string and nullopt
    // have none. Passing no mode clears the column.
    modeRaw.set(mode ? std::optional(rawValue(*mode)) : std::nullopt);
}

std::set<Modifier> Project::modifiers() const
{
    return modifiersFromListText(modifiersRaw());
}

void Project::setModifiers(const std::set<Modifier> &modifiers)
{
    // An empty set is written as empty text, not as an absent value; modifiers() reads both as no
    // modifiers.
    modifiersRaw.set(modifierListText(modifiers));
}

TimePressure Project::timePressure() const
{
    const auto pressure = fromOptionalRaw<TimePressure>(timePressureRaw());
    // Unlike stakes(), this has a case for "nothing": absent and unknown text both come back as
    // TimePressure::none.
    return pressure.value_or(TimePressure::none);
}

std::optional<Stakes> Project::stakes() const
{
    return fromOptionalRaw<Stakes>(stakesRaw());
}

AuthorshipLedger Project::authorshipLedger() const
{
    const auto &bytes = authorshipLedgerJSON();
    if (!bytes)
        return {};
    // Undecodable bytes read as an empty ledger, so a caller that reads, adds sentences and writes
    // back starts from nothing. That is why setAuthorshipLedger checks the stored bytes again
    // before replacing them.
    return AuthorshipLedger::decode(*bytes).value_or(AuthorshipLedger{});
}

void Project::setAuthorshipLedger(const AuthorshipLedger &ledger)
{
    const auto &stored = authorshipLedgerJSON();
    // The conditions run left to right: with no stored bytes, or with bytes that decode, nothing
    // is put aside and the write goes ahead. When undecodable bytes cannot be kept, the new ledger
    // is dropped and the old bytes stay; the caller gets no sign of it.
    if (stored && !AuthorshipLedger::decode(*stored) && !keepUndecodableJson(*this, "authorshipLedgerJSON", *stored))
        return;
    // Replaces the whole ledger and merges nothing, so the caller must pass the earlier sentences
    // along with the new ones.
    authorshipLedgerJSON.set(ledger.encode());
}

std::optional<ProjectRoom> Project::lastVisitedRoom() const
{
    // A room name that is not known reads as no room, the same as a piece with none stored.
    return fromOptionalRaw<ProjectRoom>(lastVisitedRoomRaw());
}

void Project::setLastVisitedRoom(ProjectRoom room)
{
    lastVisitedRoomRaw.set(rawValue(room));
}

} // namespace scrivet
