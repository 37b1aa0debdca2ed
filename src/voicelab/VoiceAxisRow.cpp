/*
 * Paints an axis row by hand and answers tooltip requests for its marks. Positions are percentages
 * of the track, and painting and hit testing map them to pixels in the same way, so a mark and its
 * help stay together. Painting goes from back to front: line, spreads, connector, write mark or
 * kind dots, then the reach ring. When kinds are given, their dots take the place of the single
 * write mark and its spread, and the row grows taller to hold their labels.
 */
#include "voicelab/VoiceAxisRow.h"

#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceAxisDots.h"
#include "voicelab/core/VoiceLabPresentation.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

namespace scrivet {

namespace {

constexpr double leftPole = 110;
constexpr double rightPole = 120;
constexpr double gap = 14;
// The full side of the square around a mark's centre, so the pointer may be up to 10 away in each
// direction.
constexpr double hitBox = 20;

const char *abbreviation(Mode mode)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // newly added mode. Ambiguous leaves the switch and gets the question mark.
    switch (mode) {
    case Mode::narrative: return "N";
    case Mode::analytical: return "An";
    case Mode::transactional: return "T";
    case Mode::artistic: return "Ar";
    case Mode::reflective: return "R";
    case Mode::ambiguous: break;
    }
    return "?";
}

// The kinds in position order, ties kept as given.
std::vector<std::pair<Mode, PortraitBuilder::Mark>>
sortedKinds(std::vector<std::pair<Mode, PortraitBuilder::Mark>> kinds)
{
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto &a, const auto &b) { return a.second.position < b.second.position; });
    return kinds;
}

// The two ends may come in either order. A span shorter than `minimum` is widened around its
// centre: 100 to 104 with a minimum of 10 is drawn from 97 to 107.
void capsule(QPainter &painter, double fromX, double toX, double y, double height, double minimum, const QColor &fill)
{
    const double centre = (fromX + toX) / 2;
    const double width = std::max(std::abs(toX - fromX), minimum);
    QPainterPath path;
    path.addRoundedRect(QRectF(centre - width / 2, y - height / 2, width, height), height / 2, height / 2);
    painter.fillPath(path, fill);
}

} // namespace

VoiceAxisRow::VoiceAxisRow(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("axisRow_") + rawValue(m_inputs.axis));
    setFont(VoiceLabStyle::sans(13.5).font());
    // With y at 12, a label on step 0 covers 20 to 34 and one on step 1 covers 30 to 44, which
    // just fills the taller row.
    setFixedHeight(m_inputs.kinds.empty() ? 24 : 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // The spoken mark is the write mark if there is one, otherwise the first kind in the order
    // given, not the leftmost one, and otherwise none.
    const std::optional<PortraitBuilder::Mark> spoken = m_inputs.write
        ? m_inputs.write
        : (m_inputs.kinds.empty() ? std::nullopt : std::optional(m_inputs.kinds.front().second));
    setAccessibleName(VoiceLabPresentation::axisRowLabel(m_inputs.axis, spoken, m_inputs.reach));
}

QRectF VoiceAxisRow::trackRect() const
{
    // The poles and gaps use 110 + 120 + 28 = 258, so a row 658 wide has a track of 400 starting
    // at 124. The lower bound of 0 keeps a narrower row from getting a negative width.
    return QRectF(leftPole + gap, 0, std::max(0.0, width() - leftPole - rightPole - 2 * gap), height());
}

double VoiceAxisRow::trackWidth() const
{
    return trackRect().width();
}

void VoiceAxisRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [left, right] = poleLabels(m_inputs.axis);
    painter.setFont(font());
    painter.setPen(Palette::ink());
    painter.drawText(QRectF(0, 0, leftPole, 24), Qt::AlignRight | Qt::AlignVCenter, left);
    painter.drawText(QRectF(width() - rightPole, 0, rightPole, 24), Qt::AlignLeft | Qt::AlignVCenter, right);

    const QRectF track = trackRect();
    const double w = track.width();
    const double y = m_inputs.y;
    // On a track of 400 starting at 124, position 63 lands at 124 + 252 = 376.
    const auto x = [&](double position) { return track.left() + position / 100 * w; };
    painter.fillRect(QRectF(track.left(), y - 0.5, w, 1), Palette::hairline());

    const auto &write = m_inputs.write;
    const auto &reach = m_inputs.reach;
    if (write && write->spread && m_inputs.kinds.empty())
        capsule(painter, x(write->spread->lowest), x(write->spread->highest), y, 12, 10,
                withOpacity(Palette::ink(), 0.12));
    if (reach && reach->spread)
        capsule(painter, x(reach->spread->lowest), x(reach->spread->highest), y, 12, 10,
                withOpacity(Palette::ochre(), 0.16));
    // The connector needs both marks. It is painted before them, so they cover its ends.
    if (m_inputs.verdict && write && reach) {
        const double from = std::min(x(write->position), x(reach->position));
        const double to = std::max(x(write->position), x(reach->position));
        switch (*m_inputs.verdict) {
        case VoiceVerdict::work: capsule(painter, from, to, y, 3, 0, Palette::ink()); break;
        case VoiceVerdict::try_:
            painter.fillRect(QRectF(from, y - 0.75, to - from, 1.5), Palette::inkSecondary());
            break;
        case VoiceVerdict::leave: {
            QPen dotted(Palette::inkMuted(), 1.5, Qt::CustomDashLine, Qt::RoundCap);
            // Dash lengths count in pen widths, so dividing by 1.5 gives a dash of 1 px and a gap
            // of 4 px. The round caps turn the short dashes into dots.
            dotted.setDashPattern({1 / 1.5, 4 / 1.5});
            painter.setPen(dotted);
            painter.drawLine(QPointF(from, y), QPointF(to, y));
            break;
        }
        }
    }
    // Drops the dotted pen that the connector may have left set, which would otherwise outline the
    // write mark.
    painter.setPen(Qt::NoPen);
    if (m_inputs.kinds.empty()) {
        if (write) {
            painter.setBrush(Palette::ink());
            painter.drawEllipse(QPointF(x(write->position), y), 6, 6);
        }
    } else {
        // From here on one index stands for the same dot in `kinds`, `xs` and `steps`, so the
        // sorting has to come first.
        const auto kinds = sortedKinds(m_inputs.kinds);
        std::vector<double> xs;
        for (const auto &[mode, mark] : kinds)
            xs.push_back(x(mark.position) - track.left());
        const std::vector<int> steps = VoiceAxisDots::labelSteps(xs);
        QFont small = VoiceLabStyle::sans(10, QFont::DemiBold).font();
        for (size_t i = 0; i < kinds.size(); ++i) {
            const double dotX = track.left() + xs[i];
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::ink());
            painter.drawEllipse(QPointF(dotX, y), 5, 5);
            painter.setPen(Palette::inkSecondary());
            painter.setFont(small);
            const double labelY = y + 15 + 10 * steps[i];
            painter.drawText(QRectF(dotX - 15, labelY - 7, 30, 14), Qt::AlignCenter,
                             QString::fromLatin1(abbreviation(kinds[i].first)));
        }
    }
    if (reach) {
        painter.setPen(QPen(Palette::ochre(), 2.25));
        painter.setBrush(Palette::paper());
        // Half of the 2.25 pen lies outside the path: 4.875 + 1.125 gives an outer radius of 6,
        // equal to the write mark. The paper fill hides the line and connector inside the ring.
        painter.drawEllipse(QPointF(x(reach->position), y), 6 - 1.125, 6 - 1.125);
    }
}

std::optional<QString> VoiceAxisRow::helpAt(const QPointF &point) const
{
    const QRectF track = trackRect();
    const auto near = [&](double position) {
        const QPointF centre(track.left() + position / 100 * track.width(), m_inputs.y);
        return std::abs(point.x() - centre.x()) <= hitBox / 2 && std::abs(point.y() - centre.y()) <= hitBox / 2;
    };
    // The reach ring is painted on top, so it is tested first and wins where marks overlap, even
    // when it has no help text.
    if (m_inputs.reach && near(m_inputs.reach->position))
        return m_inputs.reachHelp;
    if (!m_inputs.writeHelp)
        return std::nullopt;
    if (m_inputs.kinds.empty()) {
        // An empty mode asks for the help on the write mark as a whole, not on one kind of
        // writing.
        if (m_inputs.write && near(m_inputs.write->position))
            return m_inputs.writeHelp(std::nullopt);
        return std::nullopt;
    }
    // Where the squares of two dots overlap, the kind that comes first in the inputs answers.
    for (const auto &[mode, mark] : m_inputs.kinds) {
        if (near(mark.position))
            return m_inputs.writeHelp(mode);
    }
    return std::nullopt;
}

bool VoiceAxisRow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const auto text = helpAt(help->pos()))
            // The help quotes the writer's sentences: shown as typed, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(*text, Qt::WhiteSpaceNormal), this);
        else
            QToolTip::hideText();
        // Reports the event as handled even when no mark was hit, so it is not passed on to the
        // parent widget.
        return true;
    }
    return QWidget::event(event);
}

} // namespace scrivet
