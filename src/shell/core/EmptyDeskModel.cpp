#include "shell/core/EmptyDeskModel.h"

#include "core/Text.h"
#include "model/project/Phase.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

EmptyDeskModel::EmptyDeskModel(WorkspaceStore &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
}

const std::vector<EmptyDeskModel::Chip> &EmptyDeskModel::chips()
{
    static const std::vector<Chip> all = [] {
        const std::pair<FormClassifier, QString> labels[] = {
            {FormClassifier::essay, QStringLiteral("essay")},
            {FormClassifier::speech, QStringLiteral("speech")},
            {FormClassifier::letter, QStringLiteral("letter")},
            {FormClassifier::note, QStringLiteral("note")},
            {FormClassifier::poem, QStringLiteral("poem")},
            {FormClassifier::other, QStringLiteral("something else")},
        };
        std::vector<Chip> chips;
        for (const auto &[form, label] : labels)
            chips.push_back({form, label, QStringLiteral("Form: ") + label});
        return chips;
    }();
    return all;
}

void EmptyDeskModel::setTypedInput(const QString &text)
{
    if (m_typedInput == text)
        return;
    m_typedInput = text;
    emit typedInputChanged();
}

bool EmptyDeskModel::submitTypedInput()
{
    const QString seed = text::trimmed(m_typedInput);
    if (seed.isEmpty())
        return false;
    m_workspace.startProject(seed, std::nullopt, std::nullopt, Phase::discovery);
    setTypedInput(QString());
    return true;
}

void EmptyDeskModel::startFromForm(FormClassifier form)
{
    m_workspace.startProject(QString(), form, std::nullopt, Phase::discovery);
}

} // namespace scrivet
