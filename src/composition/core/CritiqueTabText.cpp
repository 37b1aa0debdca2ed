#include "composition/core/CritiqueTabText.h"

#include "composition/core/CompositionViewModel.h"

namespace scrivet {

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
    return model.inlineCritiqueError().has_value() && model.canRunInlineCritique();
}

void CritiqueTabText::clearInlineCritiqueError(CompositionViewModel &model)
{
    model.setInlineCritiqueError(std::nullopt);
}

QString CritiqueTabText::groupTitle(const QString &title)
{
    return title.toUpper();
}

} // namespace scrivet
