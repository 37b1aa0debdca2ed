/*
 * Shows a name as a heading with an italic line beneath it, both empty until setPlace fills them.
 * The widgets themselves hold the text: placeName reads the heading back, so there is no second
 * copy to keep in step.
 */
#include "shell/PlacePage.h"

#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/DeskColumn.h"
#include "shell/DeskHeading.h"

#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

PlacePage::PlacePage(QWidget *parent)
    : ScreenWidget(parent)
    , m_heading(new DeskHeading(QString()))
    , m_detail(styledLabel(QString(), TextStyles::sans(16, QFont::Normal, FontDesign::serif),
                           withOpacity(Palette::ink(), 0.6), true))
{
    setObjectName(QStringLiteral("placePage"));
    QVBoxLayout *column = addDeskColumn(this);
    column->addWidget(m_heading);
    column->addSpacing(28);
    QFont italic = m_detail->font();
    italic.setItalic(true);
    m_detail->setFont(italic);
    m_detail->setMaximumWidth(620);
    m_detail->setObjectName(QStringLiteral("placeDetail"));
    column->addWidget(m_detail);
    // The stretch takes the spare height, which keeps heading and detail together.
    column->addStretch(1);
}

void PlacePage::setPlace(const QString &name, const QString &detail)
{
    // Both are replaced together, so an empty detail clears the line left by the previous place.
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
