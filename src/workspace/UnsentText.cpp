#include "workspace/UnsentText.h"

#include "workspace/WorkspaceStore.h"

namespace scrivet {

UnsentText::UnsentText(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("scrivet-unsent-text"));
}

UnsentText &UnsentText::of(WorkspaceStore &workspace)
{
    if (auto *found =
            workspace.findChild<UnsentText *>(QStringLiteral("scrivet-unsent-text"), Qt::FindDirectChildrenOnly))
        return *found;
    return *new UnsentText(&workspace);
}

UnsentText::Key UnsentText::keyOf(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID)
{
    // A piece without prompts keeps its text under the null id.
    return {field, projectID, promptID.value_or(QUuid())};
}

QString UnsentText::text(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID) const
{
    return m_texts.value(keyOf(field, projectID, promptID));
}

void UnsentText::setText(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID, const QString &text)
{
    if (text.trimmed().isEmpty())
        m_texts.remove(keyOf(field, projectID, promptID));
    else
        m_texts.insert(keyOf(field, projectID, promptID), text);
}

} // namespace scrivet
