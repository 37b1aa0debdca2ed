/*
 * Builds the words of the feedback cards from findings and confirmations without changing the
 * records. Their prose passes through one citation rewrite here, so callers get text ready to
 * show. An empty second text or note becomes none, which lets a caller tell "nothing to show" from
 * a string.
 */
#include "composition/core/FeedbackCardText.h"

#include "core/Text.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/FindingCategory.h"
#include "model/critique/ParagraphCitations.h"

namespace scrivet {

QString FeedbackCardText::categoryLabel(const QString &categoryRaw)
{
    // Unknown raw values are already mapped to structural here, so the return after the switch is
    // reached only by a value outside the enumerators.
    switch (findingCategoryOrStructural(categoryRaw)) {
    case FindingCategory::structural: return QStringLiteral("STRUCTURAL");
    case FindingCategory::argumentative: return QStringLiteral("ARGUMENTATIVE");
    case FindingCategory::tonal: return QStringLiteral("TONAL");
    case FindingCategory::audience: return QStringLiteral("AUDIENCE");
    }
    return QStringLiteral("STRUCTURAL");
}

std::optional<QString> FeedbackCardText::anchorLabel(const std::optional<qint64> &paragraphAnchor)
{
    // Tests for presence, not for zero: anchor 0 is the first paragraph and gives "¶1".
    if (!paragraphAnchor)
        return std::nullopt;
    return QStringLiteral("\u00B6") + QString::number(*paragraphAnchor + 1);
}

QString FeedbackCardText::summary(const CritiqueFinding &finding)
{
    return writerParagraphCitations(finding.summary());
}

QString FeedbackCardText::summary(const CritiqueConfirmation &confirmation)
{
    return writerParagraphCitations(confirmation.summary());
}

QString FeedbackCardText::recommendation(const CritiqueFinding &finding)
{
    return writerParagraphCitations(finding.recommendation());
}

std::optional<QString> FeedbackCardText::secondText(const CritiqueFinding &finding)
{
    // Tested on the stored text before the citation rewrite; a text of spaces alone isn't empty
    // and is still returned.
    if (finding.recommendation().isEmpty())
        return std::nullopt;
    return recommendation(finding);
}

std::optional<QString> FeedbackCardText::secondText(const CritiqueConfirmation &confirmation)
{
    if (confirmation.readerImpact().isEmpty())
        return std::nullopt;
    return writerParagraphCitations(confirmation.readerImpact());
}

std::optional<QString> FeedbackCardText::keptNote(const QString &text)
{
    // The parameter doesn't hide the namespace of the same name, since a name before "::" is
    // looked up among namespaces and types only.
    const QString trimmed = text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace scrivet
