/*
 * Draws a small breadcrumb link and shows or hides it as the active project's prompts change. The
 * constructor lays out a dot and a self-painted button, then hands that button to the affordance
 * behind the popover. Two store signals lead to one refresh, which works out the state anew from
 * the store, so no count is kept here.
 */
#include "shell/parts/CrumbAddPromptButton.h"

#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/parts/AddPromptAffordance.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace scrivet {

namespace {

constexpr int plusSide = 9;
constexpr int plusGap = 5;

// "+ Add prompt" in the muted ink: a 9 pt plus, then the text at 11 pt.
class CrumbFace final : public QAbstractButton {
public:
    CrumbFace()
    {
        setText(QStringLiteral("Add prompt"));
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyles::sans(11).font());
        const QFontMetricsF metrics(font());
        // Plus, gap, text rounded up and a spare pixel: a text 61.3 wide gives 9 + 5 + 62 + 1 =
        // 77. paintEvent starts the text at the same 14.
        setFixedSize(plusSide + plusGap + qCeil(metrics.horizontalAdvance(text())) + 1, qCeil(metrics.height()) + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = isDown() ? Palette::inkSecondary() : Palette::inkMuted();
        // The plus, its strokes as heavy as a semibold 9 pt glyph's.
        const QRectF box(0.5, (height() - plusSide) / 2.0, plusSide - 1.0, plusSide - 1.0);
        // Round caps reach 0.7 past each end, so the strokes stop 1 short of the box: 1.5 to 7.5
        // across is drawn as 0.8 to 8.2, within the plus's 9.
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.center().x(), box.top() + 1), QPointF(box.center().x(), box.bottom() - 1));
        painter.drawLine(QPointF(box.left() + 1, box.center().y()), QPointF(box.right() - 1, box.center().y()));
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect().adjusted(plusSide + plusGap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
    }
};

} // namespace

CrumbAddPromptButton::CrumbAddPromptButton(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_button(new CrumbFace)
{
    setObjectName(QStringLiteral("crumbAddPrompt"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(styledLabel(QStringLiteral("·"), TextStyles::sans(11), withOpacity(Palette::ink(), 0.4)));
    m_button->setObjectName(QStringLiteral("crumbAddPromptButton"));
    row->addWidget(m_button);
    m_affordance = new AddPromptAffordance(workspace, m_button);
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &CrumbAddPromptButton::refresh);
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &CrumbAddPromptButton::refresh);
    refresh();
}

bool CrumbAddPromptButton::isShownFor(const WorkspaceStore &workspace)
{
    const Project *project = workspace.activeProject();
    return !project || project->prompts().size() <= 1;
}

void CrumbAddPromptButton::refresh()
{
    // Hidden, not removed: the host's layout keeps its place.
    const bool shown = isShownFor(m_workspace);
    // isHidden() tells this widget's own state. isVisible() is also false under a hidden parent,
    // so a crumb due to hide would return here and appear later with that parent.
    if (shown == !isHidden())
        return;
    setVisible(shown);
}

} // namespace scrivet
