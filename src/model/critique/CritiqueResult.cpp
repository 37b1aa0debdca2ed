/*
 * Describes how a critique reading is stored and gives typed access to the fields kept as raw text
 * or JSON. The constructor fills the plain fields, and the setters add readiness, recipient,
 * rubric lines, mechanics, audit and section scope afterwards. Getters decode from the stored
 * field on each call, so the stored form is the single source of truth. Absent data and data that
 * cannot be decoded both come back as no value.
 */
#include "model/critique/CritiqueResult.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Draft.h"

#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

// Writes a list as a JSON array with sorted keys, so the key order does not depend on the order in
// which toJson inserts them. An empty list and a failed write both give no text, which the setters
// store as absent.
template <typename T>
std::optional<QString> sortedKeysArray(const std::vector<T> &values)
{
    if (values.empty())
        return std::nullopt;
    Json::Array items;
    for (const T &value : values)
        items.push_back(value.toJson());
    try {
        return QString::fromUtf8(writeJson(Json::array(std::move(items)), {.sortedKeys = true}));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// Reads back what sortedKeysArray wrote. The element type supplies its own fromJson, and the whole
// array is decoded inside one tryDecode call, so a partly read list is not returned.
template <typename T>
std::optional<std::vector<T>> decodedArray(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return json::tryDecode<std::vector<T>>(text->toUtf8(), [](const QJsonValue &value) {
        return json::arrayOf<T>(value, [](const QJsonValue &item) { return T::fromJson(item); });
    });
}

} // namespace

const store::Entity &CritiqueResult::staticEntity()
{
    static const store::Entity entity =
        store::EntityBuilder<CritiqueResult>(u"CritiqueResult"_s)
            .field("openingHook", &CritiqueResult::openingHook)
            .field("disengagementParagraph", &CritiqueResult::disengagementParagraph)
            .field("disengagementReason", &CritiqueResult::disengagementReason)
            .field("centralArgument", &CritiqueResult::centralArgument)
            .field("recipientSimulation", &CritiqueResult::recipientSimulation)
            .field("numericScore", &CritiqueResult::numericScore)
            .field("createdAt", &CritiqueResult::createdAt)
            .field("resultsFileRelativePath", &CritiqueResult::resultsFileRelativePath)
            .field("recipientJSON", &CritiqueResult::recipientJSON)
            .ownedBy("draft", &CritiqueResult::draft)
            .field("readinessRaw", &CritiqueResult::readinessRaw)
            .field("readinessNote", &CritiqueResult::readinessNote)
            .field("rubricAssessmentJSON", &CritiqueResult::rubricAssessmentJSON)
            .field("mechanicsJSON", &CritiqueResult::mechanicsJSON)
            .field("fullCritiqueCutOff", &CritiqueResult::fullCritiqueCutOff, store::schemaDefault)
            .field("requirementsAuditJSON", &CritiqueResult::requirementsAuditJSON)
            .field("includedMechanics", &CritiqueResult::includedMechanics)
            .field("sectionScopeJSON", &CritiqueResult::sectionScopeJSON)
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(CritiqueResult)

CritiqueResult::CritiqueResult() = default;

// Readiness, the JSON fields, the owning draft and the cut-off flag are not taken here and keep
// their defaults until they are set.
CritiqueResult::CritiqueResult(const QUuid &id, Reading reading, const QDateTime &createdAt,
                               QString resultsFileRelativePath)
    : store::Record(id)
{
    openingHook.load(std::move(reading.openingHook));
    disengagementParagraph.load(reading.disengagementParagraph);
    disengagementReason.load(std::move(reading.disengagementReason));
    centralArgument.load(std::move(reading.centralArgument));
    recipientSimulation.load(std::move(reading.recipientSimulation));
    numericScore.load(reading.numericScore);
    this->createdAt.load(createdAt);
    this->resultsFileRelativePath.load(std::move(resultsFileRelativePath));
}

QString CritiqueResult::resultsFileName(const QUuid &id)
{
    return uuidText(id) + u".json"_s;
}

std::optional<CritiqueReadiness> CritiqueResult::readiness() const
{
    if (!readinessRaw())
        return std::nullopt;
    // An unknown raw string gives no verdict, unlike a finding's category, which falls back to
    // structural. The raw string itself stays in the field.
    return enumFromRaw<CritiqueReadiness>(*readinessRaw());
}

void CritiqueResult::setReadiness(std::optional<CritiqueReadiness> readiness)
{
    // Passing no verdict clears the stored string. The readiness note is a separate field and is
    // not touched, so a caller that changes the verdict must update the note itself.
    readinessRaw.set(readiness ? std::optional(rawValue(*readiness)) : std::nullopt);
}

std::optional<Recipient> CritiqueResult::recipient() const
{
    if (!recipientJSON())
        return std::nullopt;
    return Recipient::decode(*recipientJSON());
}

void CritiqueResult::setRecipient(const std::optional<Recipient> &recipient)
{
    // Stays empty when there is no recipient or when encoding throws. The field is set in either
    // case, so a failed encode clears an earlier recipient instead of leaving a stale one.
    std::optional<QByteArray> bytes;
    if (recipient) {
        try {
            bytes = recipient->encode();
        } catch (const JsonError &) {
        }
    }
    recipientJSON.set(bytes);
}

std::optional<std::vector<CritiqueRubricLine>> CritiqueResult::rubricAssessment() const
{
    return decodedArray<CritiqueRubricLine>(rubricAssessmentJSON());
}

std::optional<std::vector<CritiqueMechanicsItem>> CritiqueResult::mechanics() const
{
    return decodedArray<CritiqueMechanicsItem>(mechanicsJSON());
}

void CritiqueResult::setRubricAssessment(const std::vector<CritiqueRubricLine> &lines)
{
    // Replaces the whole stored list. After saving an empty list, rubricAssessment() returns no
    // value, not an empty vector, so callers must handle that case.
    rubricAssessmentJSON.set(sortedKeysArray(lines));
}

void CritiqueResult::setMechanics(const std::vector<CritiqueMechanicsItem> &items)
{
    mechanicsJSON.set(sortedKeysArray(items));
}

void CritiqueResult::setRequirementsAudit(const std::optional<Json> &audit)
{
    // An audit that cannot be written is stored as absent, replacing any earlier audit text.
    std::optional<QString> text;
    if (audit) {
        try {
            text = QString::fromUtf8(writeJson(*audit, {.sortedKeys = true}));
        } catch (const JsonError &) {
        }
    }
    requirementsAuditJSON.set(text);
}

std::optional<CritiqueSectionScope> CritiqueResult::sectionScope() const
{
    if (!sectionScopeJSON())
        return std::nullopt;
    return json::tryDecode<CritiqueSectionScope>(sectionScopeJSON()->toUtf8(), CritiqueSectionScope::fromJson);
}

void CritiqueResult::setSectionScope(const std::optional<CritiqueSectionScope> &scope)
{
    // Passing no scope clears the field, which sectionScope() then reports as a whole-paper
    // reading. Sorted keys are not requested here, unlike for the other JSON text fields.
    sectionScopeJSON.set(scope ? std::optional(QString::fromUtf8(writeJson(scope->toJson()))) : std::nullopt);
}

QList<CritiqueFinding *> CritiqueResult::visibleFindings() const
{
    // A separate list is built, so the sort below does not reorder `findings` itself. With
    // findings 3, 1 (dismissed) and 2, the result is 2, 3.
    QList<CritiqueFinding *> visible;
    for (CritiqueFinding *finding : findings()) {
        if (!finding->dismissedAt())
            visible.append(finding);
    }
    // The stable sort keeps findings that share a number in the order `findings` gave them.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->number() < b->number(); });
    return visible;
}

} // namespace scrivet
