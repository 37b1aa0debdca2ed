#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>

class QPainter;
class QVariantAnimation;
class QAbstractAnimation;

namespace scrivet {

// The hover, focus and current-screen state a rail destination hands to its
// glyph.
struct RailGlyphState {
    bool isHovered = false;
    bool isFocused = false;
    bool isActive = false;
    bool reducedMotion = false;
};

// One of the rail's line-drawn glyphs with its own small motion while the
// pointer rests on it: the feather wobbles and writes a squiggle, the scroll
// of the new draft fills with lines, the middle book of the library rises,
// the Voice Lab's flame flickers. Painted by its destination into a 32 pt
// frame; asks for a repaint of that frame only. No motion under reduce motion.
class RailGlyph final : public QObject {
    Q_OBJECT

public:
    enum class Kind { feather, newDraft, library, voiceLab };

    RailGlyph(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    // A change of hover starts or reverses the glyph's motion.
    void setState(const RailGlyphState &state);
    const RailGlyphState &state() const { return m_state; }
    // The flame's endless flicker runs only while its destination is shown.
    void setShown(bool shown);

    // Draws into `frame` (the 32 pt square) in the given ink.
    void paint(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const;

    // The motion's state, for tests: 0 at rest.
    double squiggleTrim() const { return m_squiggleTrim; }
    double featherTurn() const { return m_featherTurn; }
    double middleBookLift() const { return m_middleBookLift; }

signals:
    void repaintNeeded();

private:
    QVariantAnimation *animate(double &value, double to, int durationMs, int delayMs, int easing);
    void stopAll();
    void updateFlicker();

    Kind m_kind;
    RailGlyphState m_state;
    bool m_shown = false;
    double m_squiggleTrim = 0;
    double m_featherTurn = 0;
    double m_lineTrims[3] = {0, 0, 0};
    double m_middleBookLift = 0;
    double m_flickerAmplitude = 0;
    double m_flickerPhase = 0;
    QAbstractAnimation *m_flicker = nullptr;
    QList<QAbstractAnimation *> m_running;
};

} // namespace scrivet
