/*
 * Holds the writer's choice of reader and settles which reader a reading speaks as. The choice,
 * the writer's own description, the last reader chosen for the piece and the brief's grader are
 * tried in an order that depends on whether the piece is an academic paper. readerText() turns the
 * result into words for the request.
 */
#include "critique/core/CritiqueReaderChoice.h"

#include "brief/engine/AcademicPaper.h"
#include "core/Text.h"
#include "critique/engine/LatestChosenRecipient.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"

namespace scrivet {

void CritiqueReaderChoice::setRecipientContext(const QString &context)
{
    if (m_recipientContext == context)
        return;
    m_recipientContext = context;
    emit recipientChanged();
}

void CritiqueReaderChoice::setRecipient(const std::optional<Recipient> &recipient)
{
    if (m_recipient == recipient)
        return;
    m_recipient = recipient;
    emit recipientChanged();
}

void CritiqueReaderChoice::setRecipientArchetypes(const QList<RecipientArchetype> &archetypes)
{
    if (m_archetypes == archetypes)
        return;
    m_archetypes = archetypes;
    emit archetypesChanged();
}

void CritiqueReaderChoice::seedRecipient(Project *project)
{
    // A chosen reader or a description that is not blank is the writer's own, so seeding leaves it
    // alone.
    if (m_recipient || !text::isBlank(m_recipientContext))
        return;
    if (!project)
        return;
    // With an earlier choice on the piece the seat stays empty, and effectiveRecipient() finds
    // that choice for a paper.
    if (latestChosenRecipient(*project))
        return;
    std::optional<Recipient> grader;
    if (scrivet::isAcademicPaper(*project)) {
        if (const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project))
            grader = Recipient::briefGrader(*checklist);
    }
    setRecipient(grader);
}

std::optional<Recipient> CritiqueReaderChoice::effectiveRecipient(Project *project) const
{
    const auto speaks = [](const std::optional<Recipient> &r) { return r && r->promptContext().has_value(); };
    // A reader with words of its own wins at once, unless it came from the brief: that one may be
    // out of date and is worked out again below.
    if (speaks(m_recipient) && m_recipient->origin != Recipient::Origin::brief)
        return m_recipient;
    // For a paper with no description the last chosen reader comes first, but only while the seat
    // is empty, then the grader from the brief as it stands now, then the seeded reader if it has
    // words.
    if (text::isBlank(m_recipientContext) && project && scrivet::isAcademicPaper(*project)) {
        if (!m_recipient) {
            if (std::optional<Recipient> chosen = latestChosenRecipient(*project))
                return chosen;
        }
        if (const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project)) {
            if (std::optional<Recipient> grader = Recipient::briefGrader(*checklist))
                return grader;
        }
        return speaks(m_recipient) ? m_recipient : std::nullopt;
    }
    return speaks(m_recipient) ? m_recipient : std::nullopt;
}

std::optional<QString> CritiqueReaderChoice::readerText(Project *project) const
{
    if (const std::optional<Recipient> reader = effectiveRecipient(project)) {
        if (std::optional<QString> context = reader->promptContext())
            return context;
    }
    const QString described = text::trimmed(m_recipientContext);
    return described.isEmpty() ? std::nullopt : std::optional<QString>(described);
}

std::optional<QString> CritiqueReaderChoice::namedRecipientDescriptor(const Project *project)
{
    if (!project || project->addresseeShapeRaw() != QStringLiteral("namedRecipient"))
        return std::nullopt;
    const std::optional<QString> &descriptor = project->addresseeDescriptor();
    if (!descriptor)
        return std::nullopt;
    const QString trimmedText = text::trimmed(*descriptor);
    return trimmedText.isEmpty() ? std::nullopt : std::optional<QString>(trimmedText);
}

} // namespace scrivet
