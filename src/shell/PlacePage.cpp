#include "shell/PlacePage.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/DeskHeading.h"
#include "shell/ShellText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

PlacePage::PlacePage(QWidget *parent)
    : QWidget(parent)
    , m_heading(new DeskHeading(QString()))
    , m_detail(styledLabel(QString(), TextStyles::sans(16, QFont::Normal, FontDesign::serif),
                           withOpacity(Palette::ink(), 0.6), true))
{
    setObjectName(QStringLiteral("placePage"));
    // The desk's column: at most 1080 pt wide, centred, inside the same margins.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(96, 120, 96, 64);
    outer->setSpacing(0);
    auto *columnHost = new QWidget;
    columnHost->setMaximumWidth(1080);
    outer->addStretch(0);
    outer->addWidget(columnHost, 1);
    outer->addStretch(0);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_heading);
    column->addSpacing(28);
    QFont italic = m_detail->font();
    italic.setItalic(true);
    m_detail->setFont(italic);
    m_detail->setMaximumWidth(620);
    m_detail->setObjectName(QStringLiteral("placeDetail"));
    column->addWidget(m_detail);
    column->addStretch(1);
}

void PlacePage::setPlace(const QString &name, const QString &detail)
{
    m_heading->setTitle(name);
    m_detail->setText(detail);
}

QString PlacePage::placeName() const
{
    return m_heading->title();
}

void PlacePage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
