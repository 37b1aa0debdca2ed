/*
 * Fills a heading, a body line and a button from one NothingUnderwayMessage, made from two facts
 * in the workspace store: whether the voice is populated and whether there is a live project.
 * refresh writes the message into the widgets; it runs at construction and whenever the view is
 * shown, and can be called at other times. The view does not listen for store changes, so a change
 * while it is visible needs a call to refresh.
 */
#include "shell/NothingUnderwayView.h"

#include "design/PrimaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/DeskColumn.h"
#include "shell/DeskHeading.h"
#include "shell/core/NothingUnderwayMessage.h"
#include "workspace/WorkspaceStore.h"

#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

NothingUnderwayView::NothingUnderwayView(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_heading(new DeskHeading(QString()))
    , m_body(styledLabel(QString(), TextStyles::sans(16, QFont::Normal, FontDesign::serif),
                         withOpacity(Palette::ink(), 0.6), true))
    , m_button(new PrimaryButton(QString()))
{
    setObjectName(QStringLiteral("nothingUnderway"));
    QVBoxLayout *column = addDeskColumn(this);
    m_heading->setObjectName(QStringLiteral("nothingUnderwayHeading"));
    column->addWidget(m_heading);
    column->addSpacing(28);
    QFont italic = m_body->font();
    italic.setItalic(true);
    m_body->setFont(italic);
    m_body->setMaximumWidth(620);
    m_body->setObjectName(QStringLiteral("nothingUnderwayBody"));
    column->addWidget(m_body);
    column->addSpacing(36);
    m_button->setObjectName(QStringLiteral("nothingUnderwayButton"));
    column->addWidget(m_button, 0, Qt::AlignLeft);
    column->addStretch(1);
    // The message is made again at the click, so the action follows the store as it is then, even
    // if the button's words date from an earlier refresh.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        const NothingUnderwayMessage message =
            NothingUnderwayMessage::make(m_workspace.isVoicePopulated(), m_workspace.hasLiveProject());
        if (message.action == NothingUnderwayMessage::Action::openVoiceLab)
            m_workspace.setLocation(WorkspaceLocation::voiceLab);
        else
            m_workspace.openNewDraftDesk();
    });
    refresh();
}

void NothingUnderwayView::refresh()
{
    const NothingUnderwayMessage message =
        NothingUnderwayMessage::make(m_workspace.isVoicePopulated(), m_workspace.hasLiveProject());
    m_heading->setTitle(message.title);
    m_body->setText(message.body);
    m_button->setText(message.buttonTitle);
    m_button->setAccessibleName(message.buttonTitle);
    // A new title can change the button's size hint, so the column is told to lay it out again.
    m_button->updateGeometry();
}

void NothingUnderwayView::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

void NothingUnderwayView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
