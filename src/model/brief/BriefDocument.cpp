/*
 * A stored document whose role and checklist are kept as plain strings and turned into typed
 * values on each access. Reading the checklist decodes the JSON text and writing encodes it, so
 * nothing typed is cached. A checklist from a new reading should go through
 * replaceExtractedChecklist, which carries matched headings over and protects text that no longer
 * decodes; setExtractedChecklist overwrites without either step. The project-wide checklist is
 * computed from all documents on each call.
 */
#include "model/brief/BriefDocument.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "model/UndecodableJson.h"
#include "model/brief/PageSelection.h"
#include "model/project/Project.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &BriefDocument::staticEntity()
{
    // Built once, on the first call, and shared by later calls.
    static const store::Entity entity = store::EntityBuilder<BriefDocument>(u"BriefDocument"_s)
                                            .field("createdAt", &BriefDocument::createdAt)
                                            .field("roleRaw", &BriefDocument::roleRaw, store::schemaDefault)
                                            .field("title", &BriefDocument::title, store::schemaDefault)
                                            .field("text", &BriefDocument::text, store::schemaDefault)
                                            .field("sourceFilename", &BriefDocument::sourceFilename)
                                            .field("selectedPages", &BriefDocument::selectedPages)
                                            .field("extractedChecklistJSON", &BriefDocument::extractedChecklistJSON)
                                            .ownedBy("project", &BriefDocument::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(BriefDocument)

BriefDocument::BriefDocument() = default;

BriefDocument::BriefDocument(BriefRole role, QString title, QString text, std::optional<QString> sourceFilename,
                             const Clock &clock)
    : store::Record(newUuid())
{
    createdAt.load(clock.now());
    roleRaw.load(rawValue(role));
    // The parameters have the same names as the fields, so this-> is needed to reach the fields.
    this->title.load(std::move(title));
    this->text.load(std::move(text));
    this->sourceFilename.load(std::move(sourceFilename));
}

std::unique_ptr<BriefDocument> BriefDocument::pasted(const QString &text, const Clock &clock)
{
    return std::make_unique<BriefDocument>(BriefRole::prompt, u"Pasted text"_s, text::trimmed(text), std::nullopt,
                                           clock);
}

BriefRole BriefDocument::role() const
{
    return briefRoleOrRubric(roleRaw());
}

void BriefDocument::setRole(BriefRole role)
{
    roleRaw.set(rawValue(role));
}

std::optional<BriefChecklist> BriefDocument::extractedChecklist() const
{
    if (!extractedChecklistJSON())
        return std::nullopt;
    return BriefChecklist::decoded(extractedChecklistJSON()->toUtf8());
}

// No checklist clears the field. A checklist that cannot be encoded does the same: the exception
// leaves the text unset, and the old JSON is replaced by an absent value.
void BriefDocument::setExtractedChecklist(const std::optional<BriefChecklist> &checklist)
{
    std::optional<QString> text;
    if (checklist) {
        try {
            text = QString::fromUtf8(checklist->encoded());
        } catch (const JsonError &) {
        }
    }
    extractedChecklistJSON.set(text);
}

bool BriefDocument::replaceExtractedChecklist(const BriefChecklist &fresh)
{
    const std::optional<BriefChecklist> previous = extractedChecklist();
    // No previous checklist can mean two things: nothing stored, or stored text that does not
    // decode. Only the second needs a copy first, and the copy must succeed before the field is
    // overwritten. For a record outside a store keepUndecodableJson returns false, so undecodable
    // text there stays and the new checklist is refused.
    if (!previous && extractedChecklistJSON() &&
        !keepUndecodableJson(*this, "extractedChecklistJSON", extractedChecklistJSON()->toUtf8()))
        return false;
    setExtractedChecklist(previous ? fresh.keepingMatchedHeadings(*previous) : fresh);
    return true;
}

qint64 BriefDocument::pageCount() const
{
    return pages::pageCount(text());
}

bool BriefDocument::hasPageBreaks() const
{
    return pages::hasPageBreaks(text());
}

QString BriefDocument::selectedText() const
{
    return pages::applyPageSelection(selectedPages(), text());
}

// Documents without a readable checklist are passed along too; mergedOverDocuments skips them, so
// one undecodable checklist does not block the others.
std::optional<BriefChecklist> BriefDocument::mergedChecklist(const Project &project)
{
    std::vector<BriefChecklistSource> sources;
    for (const BriefDocument *document : project.briefDocuments())
        sources.push_back({document->role(), document->createdAt(), document->extractedChecklist()});
    return BriefChecklist::mergedOverDocuments(std::move(sources));
}

} // namespace scrivet
