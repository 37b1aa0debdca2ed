/*
 * Works out the critique tab's wording and button states from the view model and passes its
 * actions on to the model or the workspace. It stores nothing, so each answer reflects the model
 * at the time of the call.
 */
#include "composition/core/CritiqueTabText.h"

#include "composition/core/CompositionViewModel.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

// Groups may exist with nothing in them, so their contents are checked. Confirmations alone count
// as feedback and turn the label into "Re-run critique".
bool CritiqueTabText::hasFeedback(const CompositionViewModel &model)
{
    for (const CompositionViewModel::FeedbackGroup &group : model.feedbackGroups()) {
        if (!group.findings.isEmpty() || !group.confirmations.isEmpty())
            return true;
    }
    return false;
}

QString CritiqueTabText::runLabel(const CompositionViewModel &model)
{
    return hasFeedback(model) ? QStringLiteral("Re-run critique") : QStringLiteral("Run critique");
}

bool CritiqueTabText::runEnabled(const CompositionViewModel &model)
{
    return model.canRunInlineCritique();
}

bool CritiqueTabText::showsRunAgain(const CompositionViewModel &model)
{
    // An error alone isn't enough: the button would be of no use while a critique can't be run.
    return model.inlineCritiqueError().has_value() && model.canRunInlineCritique();
}

void CritiqueTabText::clearInlineCritiqueError(CompositionViewModel &model)
{
    model.setInlineCritiqueError(std::nullopt);
}

std::optional<QString> CritiqueTabText::earlierReadingLine(const CompositionViewModel &model)
{
    const std::optional<CompositionViewModel::EarlierReading> &earlier = model.earlierReading();
    if (!earlier)
        return std::nullopt;
    // For version 3 this begins "The last reading was of v3."
    return QStringLiteral("The last reading was of v") + QString::number(earlier->version) +
        QStringLiteral(". This version hasn't been read yet.");
}

void CritiqueTabText::openCritiqueRoom(CompositionViewModel &model)
{
    if (WorkspaceStore *workspace = model.workspace())
        workspace->openCritique();
}

void CritiqueTabText::openEarlierReading(CompositionViewModel &model)
{
    WorkspaceStore *workspace = model.workspace();
    // Both the workspace and the earlier reading may be missing; the reading is tested before its
    // ID is used.
    if (workspace && model.earlierReading())
        workspace->openCritiqueReading(model.earlierReading()->readingID);
}

QString CritiqueTabText::groupTitle(const QString &title)
{
    return title.toUpper();
}

} // namespace scrivet
