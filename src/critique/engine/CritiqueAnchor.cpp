/*
 * Condenses an earlier reading into an anchor and renders that anchor as prompt text, so a
 * re-reading stays consistent with the first. fromReading() gathers the verdict, the issues, the
 * rubric levels and, for the same reader only, the simulated reaction. rereadingBlock() then
 * writes out whichever of those parts are filled. Blank or unusable pieces are dropped on the way
 * in, so an empty field means there is nothing to hold the new reading to.
 */
#include "critique/engine/CritiqueAnchor.h"

#include "core/Text.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace scrivet {

namespace {

// Missing, malformed or non-array JSON gives an empty list, which the callers treat as no prior
// levels.
QList<CritiqueAnchor::RubricLevel> rubricLevels(const std::optional<QString> &json)
{
    if (!json)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<CritiqueAnchor::RubricLevel> levels;
    try {
        for (const QJsonValue &value : document.array()) {
            // One line that cannot be converted discards the whole list through the catch, so the
            // prompt never shows a partial rubric as if it were complete.
            const CritiqueRubricLine line = CritiqueRubricLine::fromJson(value);
            // The id stands in for an empty name: id "c1" with no name and level "B" is later
            // printed as - c1 (id="c1"): B.
            levels.append({line.id, line.name.isEmpty() ? line.id : line.name, line.level});
        }
    } catch (...) {
        return {};
    }
    return levels;
}

} // namespace

QString CritiqueAnchor::structuralVerdictText(const CritiqueResult &reading)
{
    QStringList sentences;
    const QString argument = text::trimmed(reading.centralArgument());
    if (!argument.isEmpty())
        sentences.append(QStringLiteral("Central argument as the reader hears it: ") + argument);
    if (const std::optional<qint64> paragraph = reading.disengagementParagraph()) {
        const QString reason =
            reading.disengagementReason() ? text::trimmed(*reading.disengagementReason()) : QString();
        const QString lead = QStringLiteral("The reader disengages at paragraph ") + QString::number(*paragraph);
        // Paragraph 4 without a reason gives "The reader disengages at paragraph 4."; with the
        // reason "too abstract" it ends in "paragraph 4: too abstract", where the reason keeps its
        // own punctuation and no full stop is added.
        sentences.append(reason.isEmpty() ? lead + u'.' : lead + QStringLiteral(": ") + reason);
    }
    return sentences.join(u' ');
}

std::optional<CritiqueAnchor> CritiqueAnchor::fromReading(const CritiqueResult &reading, bool sameRecipient)
{
    CritiqueAnchor anchor;
    QList<CritiqueFinding *> findings = reading.findings();
    // Sorting works on the local list of pointers. Findings that share a number keep the order the
    // reading gave them, so the same reading yields the same prompt.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->number() < b->number(); });
    for (const CritiqueFinding *finding : std::as_const(findings)) {
        const QString summary = text::trimmed(finding->summary());
        if (!summary.isEmpty())
            anchor.severityTieredIssues.append(summary);
    }
    anchor.structuralVerdict = structuralVerdictText(reading);
    anchor.priorRubricLevels = rubricLevels(reading.rubricAssessmentJSON());
    // This test comes before the recipient core is looked at, so a reading that holds only a
    // simulation gives no anchor at all.
    if (anchor.structuralVerdict.isEmpty() && anchor.severityTieredIssues.isEmpty() &&
        anchor.priorRubricLevels.isEmpty())
        return std::nullopt;
    // The simulated reaction belongs to one reader, so it is carried over only when the new
    // reading has the same one.
    if (sameRecipient && reading.recipientSimulation()) {
        const QString simulation = text::trimmed(*reading.recipientSimulation());
        // A simulation of just "none", in upper or lower case, counts as absent.
        if (!simulation.isEmpty() && simulation.toLower() != u"none")
            anchor.recipientCore = simulation;
    }
    return anchor;
}

// The opening instruction is always written, and each part after it appears only when filled, so
// no heading stands without content.
QString CritiqueAnchor::rereadingBlock(const CritiqueAnchor &anchor)
{
    QStringList lines{
        QStringLiteral(
            "Anchored re-reading \u2014 a prior reading of this exact draft established the stable foundations below. "
            "This is a re-reading, not a fresh take. Your structural verdict, your severity-ordered issues, and your "
            "recipient core must stay consistent with these. Re-express them in your own voice and choose your own "
            "illustrations \u2014 wording and examples may vary \u2014 but do not contradict the direction. If the "
            "draft genuinely warrants a different judgment, say so explicitly and explain the change rather than "
            "silently diverging."),
        QString(),
    };
    if (!anchor.structuralVerdict.isEmpty())
        lines.append(QStringLiteral("Structural verdict: ") + anchor.structuralVerdict);
    if (!anchor.severityTieredIssues.isEmpty()) {
        lines.append(QStringLiteral("Severity-ordered issues (most load-bearing first):"));
        // Numbers come from the position in the list, not from the findings: findings numbered 2
        // and 5 are printed as 1 and 2.
        for (qsizetype i = 0; i < anchor.severityTieredIssues.size(); ++i)
            lines.append(QString::number(i + 1) + QStringLiteral(". ") + anchor.severityTieredIssues.at(i));
    }
    if (!anchor.recipientCore.isEmpty())
        lines.append(QStringLiteral("Recipient core (the reader's stance toward the objective, primary emotional "
                                    "valence, and top reactions): ") +
                     anchor.recipientCore);
    if (!anchor.priorRubricLevels.isEmpty()) {
        lines.append(QStringLiteral(
            "Prior rubric levels (estimates on this same text \u2014 keep each unless you say why it moves):"));
        // The id is printed beside the name so that each level stays tied to its criterion even
        // when two names are alike.
        for (const RubricLevel &level : anchor.priorRubricLevels)
            lines.append(QStringLiteral("- ") + level.name + QStringLiteral(" (id=\"") + level.id +
                         QStringLiteral("\"): ") + level.level);
    }
    return lines.join(u'\n');
}

} // namespace scrivet
