/*
 * Paints a round button with a small status dot and fades the dot from one mode's colour to the
 * next. setMode updates the tooltip and accessible description at once, then either sets m_dot
 * directly or lets the animation drive it; paintEvent draws whatever m_dot holds at that moment.
 * The disc is smaller than the widget so that the dot can overhang it.
 */
#include "shell/MentorPresenceButton.h"

#include "design/FocusRing.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/core/MentorStatusText.h"

#include <QPainter>
#include <QVariantAnimation>

namespace scrivet {

// m_mode is declared before m_dot, so its default is in place when the dot's first colour is
// looked up.
MentorPresenceButton::MentorPresenceButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_dot(MentorStatusText::modeDotColor(m_mode))
    , m_dotAnimation(new QVariantAnimation(this))
{
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Scrivet"));
    m_dotAnimation->setDuration(200);
    m_dotAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_dotAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_dot = v.value<QColor>();
        update();
    });
    // Fills in the tooltip and description; the button is not visible yet, so no fade runs.
    setMode(MentorPresenceMode::quiet);
}

void MentorPresenceButton::setMode(MentorPresenceMode mode)
{
    m_mode = mode;
    const QString word = MentorStatusText::modeLabel(mode);
    setToolTip(MentorStatusText::presenceTooltip(mode));
    setAccessibleDescription(word + QStringLiteral(". Opens the mentor status"));
    const QColor target = MentorStatusText::modeDotColor(mode);
    // Stopping leaves m_dot at the colour reached so far, so a change in mid-fade goes on from
    // there without a jump.
    m_dotAnimation->stop();
    if (reduceMotion() || !isVisible() || m_dot == target) {
        m_dot = target;
        update();
        return;
    }
    m_dotAnimation->setStartValue(m_dot);
    m_dotAnimation->setEndValue(target);
    m_dotAnimation->start();
}

void MentorPresenceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, 32, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? Palette::accentDeep() : Palette::accent());
    painter.drawEllipse(disc);
    TextStyle monogram{TextStyles::facultyGlyphic, 11, QFont::Normal, FontDesign::serif};
    monogram.tracking = 0.22;
    painter.setFont(monogram.font());
    painter.setPen(Palette::paper());
    painter.drawText(disc, Qt::AlignCenter, QStringLiteral("S"));
    // The mode dot at the bottom trailing corner, 1 pt further out.
    const QRectF dot(disc.right() - 9 + 1, disc.bottom() - 9 + 1, 9, 9);
    // Half the outline falls outside the dot, which ends at 33, so it reaches 33.75 of the 34
    // available.
    QPen outline(Palette::accentDeep(), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(m_dot);
    painter.drawEllipse(dot);
    paintFocusRing(painter, *this, disc, disc.width() / 2);
}

} // namespace scrivet
