/*
 * Draws a gap's verdict as a row of segments and reports presses while leaving the gap it holds
 * unchanged. A click goes through VoiceVerdictPicking::choice() to the caller's callback, and the
 * caller answers by handing a gap to setGap(), which passes it on to the segments. Each segment
 * keeps its own copy of the gap and works out its colours and font from it, so a repaint shows the
 * last gap handed in.
 */
#include "voicelab/VoiceVerdictPicker.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceVerdictPicking.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

// Left to right order. The picker's constructor tests for work to leave out the rule before the
// first segment, so a different first entry needs that test changed too.
constexpr VoiceVerdict order[] = {VoiceVerdict::work, VoiceVerdict::try_, VoiceVerdict::leave};

class Segment final : public QAbstractButton {
public:
    Segment(VoiceVerdict verdict, const PortraitBuilder::Gap &gap) : m_verdict(verdict), m_gap(gap)
    {
        setObjectName(QStringLiteral("verdict_") + label(verdict));
        setText(label(verdict));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setGap(const PortraitBuilder::Gap &gap)
    {
        m_gap = gap;
        setToolTip(VoiceVerdictPicking::helpText(gap, m_verdict));
        setAccessibleName(VoiceVerdictPicking::spokenLabel(gap, m_verdict));
        setCheckable(true);
        // A click flips a checkable button by itself. This brings the checked state back in line
        // with the gap; painting reads m_gap instead.
        setChecked(gap.verdict == m_verdict);
        setFont(styleFont());
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(styleFont());
        return QSizeF(metrics.horizontalAdvance(text()) + 14 + 1, metrics.height() + 6).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool selected = m_gap.verdict == m_verdict;
        QColor text = Palette::inkMuted();
        if (selected && m_gap.verdictIsWriters) {
            painter.fillRect(rect(), Palette::accentDeep());
            text = Palette::surface();
        } else if (selected) {
            painter.fillRect(rect(), Palette::panel());
            text = Palette::ink();
        }
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, this->text());
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    QFont styleFont() const
    {
        const bool selected = m_gap.verdict == m_verdict;
        QFont font =
            VoiceLabStyle::sans(11.5, selected && m_gap.verdictIsWriters ? QFont::DemiBold : QFont::Normal).font();
        font.setItalic(selected && !m_gap.verdictIsWriters);
        return font;
    }

    VoiceVerdict m_verdict;
    PortraitBuilder::Gap m_gap;
};

class Rule final : public QWidget {
public:
    Rule() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

} // namespace

VoiceVerdictPicker::VoiceVerdictPicker(const PortraitBuilder::Gap &gap, Choose choose, QWidget *parent)
    : QWidget(parent)
    , m_gap(gap)
{
    setObjectName(QStringLiteral("verdictPicker"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (VoiceVerdict verdict : order) {
        if (verdict != VoiceVerdict::work)
            row->addWidget(new Rule);
        auto *segment = new Segment(verdict, gap);
        // m_gap is read at click time, so the choice is judged against the latest gap, not the one
        // the picker was built with.
        connect(segment, &QAbstractButton::clicked, this,
                [this, choose, verdict] { choose(VoiceVerdictPicking::choice(m_gap, verdict)); });
        row->addWidget(segment);
    }
    setGap(gap);
}

void VoiceVerdictPicker::setGap(const PortraitBuilder::Gap &gap)
{
    m_gap = gap;
    // Segment has no Q_OBJECT, so the search is for its base class. The cast holds as long as each
    // button below the picker is a Segment.
    for (auto *segment : findChildren<QAbstractButton *>())
        static_cast<Segment *>(segment)->setGap(gap);
}

void VoiceVerdictPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-wide pen on a row of pixels, and the layout's margin of 1
    // keeps the segments off it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace scrivet
