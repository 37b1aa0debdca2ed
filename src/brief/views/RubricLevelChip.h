#pragma once
#include "brief/engine/RubricLevelTone.h"
#include <QWidget>
#include <optional>

namespace scrivet {

// A rubric level as a small capsule in its tone's colours; "–" in an
// outlined capsule without a level. Muted, it is drawn washed out (as for a
// reading of an earlier draft).
class RubricLevelChip final : public QWidget {
    Q_OBJECT
public:
    RubricLevelChip(const std::optional<QString> &level, RubricLevelTone tone, bool muted, double size,
                    QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor textColor() const;
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor shown(const QColor &color) const;
    bool m_hasLevel;
    QString m_text;
    RubricLevelTone m_tone;
    bool m_muted;
    double m_size;
    QFont m_font;
};

} // namespace scrivet
