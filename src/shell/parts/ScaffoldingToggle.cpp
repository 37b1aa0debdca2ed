/*
 * Draws a small switch with a caption and reports clicks through a callback. A click does not move
 * the switch by itself: the state shown changes when setOn is called, so whoever supplies the
 * callback has to pass the new state back. The size is fixed at construction from the caption's
 * width in its font.
 */
#include "shell/parts/ScaffoldingToggle.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

constexpr QSizeF track{26, 14};
constexpr double knob = 10;
constexpr double knobInset = 2;
constexpr int spacing = 8;

const QString &caption()
{
    static const QString text = QStringLiteral("Scaffolding");
    return text;
}

QFont captionFont()
{
    TextStyle style = TextStyles::sans(11, QFont::DemiBold);
    style.tracking = 0.6;
    return style.font();
}

} // namespace

ScaffoldingToggle::ScaffoldingToggle(bool isOn, std::function<void()> onToggle, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_isOn(isOn)
    , m_onToggle(std::move(onToggle))
{
    setObjectName(QStringLiteral("scaffoldingToggle"));
    setText(caption());
    setAccessibleName(caption());
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFont(captionFont());
    // The callback may be empty; calling an empty std::function would throw.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onToggle)
            m_onToggle();
    });
    // Comes after setFont, because the size hint measures with font().
    setFixedSize(sizeHint());
}

void ScaffoldingToggle::setOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    update();
}

QSize ScaffoldingToggle::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up with a pixel to spare: a caption 70.3 wide gives 104.3, then 105, then 106.
    return {qCeil(track.width() + spacing + metrics.horizontalAdvance(caption())) + 1,
            qCeil(std::max(track.height(), metrics.height()))};
}

void ScaffoldingToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically in the control. The track spans x from 0 to 26, which puts the knob's
    // left edge at 14 when on and at 2 when off.
    const QRectF trackBox(QPointF(0, (height() - track.height()) / 2.0), track);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isOn ? withOpacity(Palette::ochre(), 0.65) : withOpacity(Palette::ink(), 0.15));
    painter.drawRoundedRect(trackBox, track.height() / 2, track.height() / 2);
    // The knob against the trailing end when on, the leading end when off.
    const double knobX = m_isOn ? trackBox.right() - knobInset - knob : trackBox.left() + knobInset;
    painter.setBrush(Palette::surface());
    painter.drawEllipse(QRectF(knobX, trackBox.center().y() - knob / 2, knob, knob));

    // The track and knob were filled with no pen, but text is drawn with one.
    painter.setPen(withOpacity(Palette::ink(), 0.55));
    painter.setFont(font());
    painter.drawText(rect().adjusted(qCeil(track.width()) + spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     caption());
    // Along the track's edge: the track starts at the control's edge.
    paintFocusRing(painter, *this, trackBox, track.height() / 2);
}

} // namespace scrivet
