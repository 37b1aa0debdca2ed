#pragma once

#include "shell/RailGlyph.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace scrivet {

// One of the rail's four destinations: its glyph in a 40 pt square, an amber
// square behind it while it has keyboard focus, an amber dot at its trailing
// edge while current, and, while the rail plays it, the ink bloom over it.
// Hover darkens the glyph's ink.
class RailDestination final : public QAbstractButton {
    Q_OBJECT

public:
    RailDestination(RailGlyph::Kind kind, QWidget *parent = nullptr);

    RailGlyph &glyph() const { return *m_glyph; }

    void setLabel(const QString &label);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The glyph's opacity and scale about its centre (the feather's and Voice
    // Lab's cues), and the ink bloom's presence, each eased over `durationMs`.
    void setGlyphOpacity(double opacity);
    void setGlyphScale(double scale, int durationMs);
    void setBloom(bool shown, int durationMs);
    double bloomOpacity() const { return m_bloom; }
    RailGlyphState glyphState() const;
    QColor currentInk() const;

    // The 40 pt square and 4 pt each side, for the dot beside it.
    QSize sizeHint() const override { return {48, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ease(QVariantAnimation *&animation, double &value, double to, int durationMs);

    RailGlyph *m_glyph;
    bool m_active = false;
    bool m_hovered = false;
    double m_opacity = 1;
    double m_scale = 1;
    double m_bloom = 0;
    double m_focusRing = 0;
    double m_hoverInk = 0;
    QVariantAnimation *m_scaleAnimation = nullptr;
    QVariantAnimation *m_bloomAnimation = nullptr;
    QVariantAnimation *m_focusAnimation = nullptr;
    QVariantAnimation *m_hoverAnimation = nullptr;
};

} // namespace scrivet
