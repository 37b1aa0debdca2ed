#include "shell/SaveFailureLine.h"

#include "design/core/Palette.h"
#include "shell/StatusLine.h"
#include "workspace/WorkspaceStore.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr int bottomMargin = 18;
constexpr int sideMargin = 24;
constexpr int widest = 560;
constexpr int padding = 12;

} // namespace

SaveFailureLine::SaveFailureLine(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_line(new StatusLine)
{
    setObjectName(QStringLiteral("saveFailureLine"));
    m_line->setObjectName(QStringLiteral("saveFailureText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding + 2, padding, padding + 2, padding);
    layout->addWidget(m_line);
    parent->installEventFilter(this);
    connect(&workspace, &WorkspaceStore::saveFailingChanged, this, &SaveFailureLine::refresh);
    refresh();
}

QString SaveFailureLine::text() const
{
    return m_line->text();
}

void SaveFailureLine::refresh()
{
    const QString sentence = m_workspace.saveFailureText();
    m_line->display(sentence, SettingsViewModel::Status::error, SettingsViewModel::StatusTone::warning);
    setAccessibleName(sentence);
    setVisible(!sentence.isEmpty());
    if (!sentence.isEmpty()) {
        place();
        raise();
    }
}

void SaveFailureLine::place()
{
    const QWidget *area = parentWidget();
    const int width = std::max(0, std::min(widest, area->width() - 2 * sideMargin));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((area->width() - width) / 2, area->height() - bottomMargin - height, width, height);
}

bool SaveFailureLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QWidget::eventFilter(watched, event);
}

void SaveFailureLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, Palette::surface());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(card);
}

} // namespace scrivet
