#include "shell/RailGlyph.h"

#include "design/LineDrawing.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <utility>

namespace scrivet {

namespace {

constexpr double strokeWidth = 1.5;

// Maps a design space of the given size into the frame, scaled uniformly to
// fit and centred.
QTransform fitDesign(const QRectF &frame, double width, double height)
{
    const double scale = std::min(frame.width() / width, frame.height() / height);
    const double x = frame.x() + (frame.width() - width * scale) / 2;
    const double y = frame.y() + (frame.height() - height * scale) / 2;
    return QTransform(scale, 0, 0, scale, x, y);
}

// The path drawn from its start to `fraction` of its length.
QPainterPath trimmed(const QPainterPath &path, double fraction)
{
    QPainterPath part;
    if (fraction <= 0)
        return part;
    if (fraction >= 1)
        return path;
    constexpr int steps = 48;
    part.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i)
        part.lineTo(path.pointAtPercent(fraction * i / steps));
    return part;
}

QPainterPath featherBodyShape()
{
    QPainterPath path;
    // The quill: a dome across the full width, straight sides with a notch cut
    // into the left one near the top, and a point below.
    path.moveTo(0, 90);
    path.cubicTo(0, 35, 52, 0, 117.03, 0);
    path.cubicTo(182, 0, 234.03, 35, 234.03, 90);
    path.lineTo(234.03, 482.88);
    path.cubicTo(234.03, 556, 176, 610, 117.03, 638.04);
    path.cubicTo(58, 610, 0, 556, 0, 482.88);
    path.lineTo(0, 236);
    path.lineTo(48, 206);
    path.lineTo(0, 176);
    path.closeSubpath();
    // The slit on the centre line, past the point.
    path.moveTo(117.03, 205.83);
    path.lineTo(117.03, 719.83);
    // One barb from the right side to the slit.
    path.moveTo(225.03, 341.83);
    path.quadTo(150, 395, 117.03, 503.83);
    return path;
}

QPainterPath featherSquiggleShape()
{
    QPainterPath path;
    path.moveTo(7, 21);
    path.quadTo(9, 20, 11, 21);
    path.quadTo(13, 22.5, 15, 21.5);
    return path;
}

QPainterPath roundedBook(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 0.3, 0.3);
    return path;
}

QPainterPath scrollBodyShape()
{
    // The sheet: its top edge from the curl, down the right side to the roll,
    // and the left side down to the bottom edge.
    QPainterPath path = polylinePath({{214, 150}, {612, 150}});
    addPolyline(path, {{612, 380}, {612, 668}});
    addPolyline(path, {{150, 236}, {150, 744}});
    path.cubicTo(150, 782, 176, 806, 214, 806);
    path.lineTo(634, 806);
    return path;
}

QPainterPath scrollCurlShape()
{
    // The curl at the upper left, rolled towards the writer.
    QPainterPath path;
    path.moveTo(214, 150);
    path.cubicTo(166, 150, 132, 178, 132, 214);
    path.cubicTo(132, 244, 160, 262, 188, 254);
    path.cubicTo(210, 248, 222, 226, 214, 204);
    path.cubicTo(206, 186, 180, 184, 170, 200);
    return path;
}

QPainterPath scrollBaseRightShape()
{
    // The roll at the lower right.
    QPainterPath path;
    path.moveTo(612, 668);
    path.cubicTo(612, 632, 668, 628, 690, 662);
    path.cubicTo(712, 700, 700, 776, 664, 800);
    path.cubicTo(648, 810, 634, 806, 634, 806);
    path.moveTo(612, 668);
    path.cubicTo(612, 712, 650, 724, 660, 700);
    return path;
}

QPainterPath plusCutoutPath()
{
    QPainterPath path;
    const double half = 32.5 / 2;
    path.addRect(QRectF(519, 196.5 - half, 195, 32.5));
    path.addRect(QRectF(616.5 - half, 99, 32.5, 195));
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

QPainterPath flameShape()
{
    QPainterPath path = polylinePath({{12, 3}, {16, 9}, {16, 14}, {12, 21}, {8, 14}, {8, 9}}, true);
    addPolyline(path, {{10, 10.5}, {14, 10.5}});
    addPolyline(path, {{12, 14}, {12, 19}});
    return path;
}

} // namespace

RailGlyph::RailGlyph(Kind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
}

QVariantAnimation *RailGlyph::animate(double &value, double to, int durationMs, int delayMs, int easing)
{
    // Parented, so a glyph destroyed mid-motion takes its animations with it.
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(value);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(static_cast<QEasingCurve::Type>(easing));
    connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant &v) {
        value = v.toDouble();
        updateFlicker();
        emit repaintNeeded();
    });
    QAbstractAnimation *run = animation;
    if (delayMs > 0) {
        auto *group = new QSequentialAnimationGroup(this);
        group->addPause(delayMs);
        group->addAnimation(animation);
        // The start value is taken when the delay ends.
        connect(group, &QSequentialAnimationGroup::currentAnimationChanged, animation,
                [animation, &value](QAbstractAnimation *current) {
                    if (current == animation)
                        animation->setStartValue(value);
                });
        run = group;
    }
    m_running.append(run);
    connect(run, &QAbstractAnimation::finished, this, [this, run] { m_running.removeOne(run); });
    run->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void RailGlyph::stopAll()
{
    const QList<QAbstractAnimation *> running = std::exchange(m_running, {});
    for (QAbstractAnimation *animation : running)
        animation->stop();
}

void RailGlyph::setState(const RailGlyphState &state)
{
    const bool hoverChanged = state.isHovered != m_state.isHovered;
    m_state = state;
    if (!hoverChanged)
        return;
    const bool hovered = state.isHovered;
    stopAll();
    if (state.reducedMotion) {
        emit repaintNeeded();
        return;
    }
    switch (m_kind) {
    case Kind::feather:
        if (hovered) {
            animate(m_squiggleTrim, 1, 700, 350, QEasingCurve::OutCubic);
            // The wobble: five cubic keyframes ending at rest.
            auto *wobble = new QSequentialAnimationGroup(this);
            double from = m_featherTurn;
            const std::pair<double, int> keyframes[] = {{-3.0, 572}, {1.2, 598}, {-1.5, 598}, {2.0, 442}, {0.0, 390}};
            for (const auto &[to, ms] : keyframes) {
                auto *step = new QVariantAnimation;
                step->setStartValue(from);
                step->setEndValue(to);
                step->setDuration(ms);
                step->setEasingCurve(QEasingCurve::InOutCubic);
                connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                    m_featherTurn = v.toDouble();
                    emit repaintNeeded();
                });
                wobble->addAnimation(step);
                from = to;
            }
            m_running.append(wobble);
            connect(wobble, &QAbstractAnimation::finished, this, [this, wobble] { m_running.removeOne(wobble); });
            wobble->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            animate(m_squiggleTrim, 0, 1100, 0, QEasingCurve::OutCubic);
            animate(m_featherTurn, 0, 1000, 0, QEasingCurve::InOutCubic);
        }
        break;
    case Kind::newDraft:
        for (int line = 0; line < 3; ++line) {
            if (hovered)
                animate(m_lineTrims[line], 1, 700, 50 + 200 * line, QEasingCurve::OutCubic);
            else
                animate(m_lineTrims[2 - line], 0, 1300, 50 + 200 * line, QEasingCurve::InOutCubic);
        }
        break;
    case Kind::library:
        if (hovered) {
            animate(m_middleBookLift, 5, 700, 0, QEasingCurve::OutCubic);
        } else {
            QVariantAnimation *fall = animate(m_middleBookLift, 0, 1500, 0, QEasingCurve::Linear);
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0.35, 0.05), QPointF(0.45, 1.0), QPointF(1, 1));
            fall->setEasingCurve(curve);
        }
        break;
    case Kind::voiceLab:
        if (hovered)
            animate(m_flickerAmplitude, 1, 400, 0, QEasingCurve::InCubic);
        else
            animate(m_flickerAmplitude, 0, 1400, 0, QEasingCurve::OutCubic);
        break;
    }
}

void RailGlyph::setShown(bool shown)
{
    m_shown = shown;
    updateFlicker();
}

void RailGlyph::updateFlicker()
{
    if (m_kind != Kind::voiceLab)
        return;
    const bool wanted = m_shown && m_flickerAmplitude > 0;
    if (wanted == (m_flicker != nullptr))
        return;
    if (!wanted) {
        m_flicker->stop();
        m_flicker->deleteLater();
        m_flicker = nullptr;
        m_flickerPhase = 0;
        return;
    }
    // Phases 0 and 1 in turn, each change an ease-in-out of 0.475 s.
    auto *cycle = new QVariantAnimation(this);
    cycle->setDuration(950);
    cycle->setStartValue(0.0);
    cycle->setKeyValueAt(0.5, 1.0);
    cycle->setEndValue(0.0);
    cycle->setEasingCurve(QEasingCurve::Linear);
    cycle->setLoopCount(-1);
    connect(cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        m_flickerPhase = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
        emit repaintNeeded();
    });
    m_flicker = cycle;
    cycle->start();
}

void RailGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::feather: paintFeather(painter, frame, ink); break;
    case Kind::newDraft: paintNewDraft(painter, frame, ink, railColor); break;
    case Kind::library: paintLibrary(painter, frame, ink); break;
    case Kind::voiceLab: paintVoiceLab(painter, frame, ink); break;
    }
    painter.restore();
}

void RailGlyph::paintFeather(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(trimmed(lineDrawingGrid(frame).map(featherSquiggleShape()), m_squiggleTrim));
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotate(30 + m_featherTurn);
    turn.translate(-frame.center().x(), -frame.center().y());
    const QPainterPath body = fitDesign(frame, 234.03, 773.76).map(featherBodyShape());
    painter.drawPath(turn.map(body));
}

void RailGlyph::paintNewDraft(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const
{
    const QRectF box(frame.center() - QPointF(15, 15), QSizeF(30, 30));
    const QTransform design = fitDesign(box, 804, 849);
    painter.setPen(strokePen(ink, 1.8));
    painter.drawPath(design.map(scrollBaseRightShape()));
    painter.drawPath(design.map(scrollCurlShape()));
    painter.drawPath(design.map(scrollBodyShape()));
    painter.setPen(strokePen(ink, strokeWidth, Qt::FlatCap, Qt::MiterJoin));
    const double lines[3][3] = {{350, 230, 440}, {445, 230, 520}, {540, 230, 450}};
    for (int i = 0; i < 3; ++i) {
        if (m_lineTrims[i] <= 0)
            continue;
        const double x2 = lines[i][1] + (lines[i][2] - lines[i][1]) * std::min(1.0, m_lineTrims[i]);
        painter.drawLine(design.map(QLineF(lines[i][1], lines[i][0], x2, lines[i][0])));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    QPainterPath disc;
    disc.addEllipse(QPointF(606, 198), 198, 198);
    painter.drawPath(design.map(disc));
    painter.setBrush(railColor);
    painter.drawPath(design.map(plusCutoutPath()));
}

void RailGlyph::paintLibrary(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    const QTransform grid = lineDrawingGrid(frame);
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(grid.map(roundedBook(QRectF(4.5, 4.5, 3, 15))));
    painter.drawPath(grid.map(roundedBook(QRectF(9.5, 6.5, 3, 13))).translated(0, -m_middleBookLift));
    painter.drawPath(grid.map(polylinePath({{15, 5}, {17.8, 5.6}, {15.6, 20}, {12.8, 19.4}}, true)));
    painter.drawLine(grid.map(QLineF(3, 20.5, 20, 20.5)));
}

void RailGlyph::paintVoiceLab(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    const QTransform grid = lineDrawingGrid(frame);
    const double amount = m_flickerPhase * m_flickerAmplitude;
    const QPointF base = grid.map(QPointF(12, 21));
    QTransform flicker;
    flicker.translate(base.x(), base.y());
    flicker.scale(1 + 0.12 * amount, 1 - 0.08 * amount);
    flicker.translate(-base.x(), -base.y());
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(flicker.map(grid.map(flameShape())));
}

} // namespace scrivet
