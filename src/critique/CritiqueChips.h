#pragma once

#include "critique/CritiqueParts.h"
#include "critique/core/CritiqueScreenText.h"

#include <QAbstractButton>
#include <variant>

namespace scrivet {

// A chip of the critique header: a symbol, a label and an optional chevron
// in one tint, outlined at 30 %, with an optional ochre badge.
class HeaderChip final : public QAbstractButton {
    Q_OBJECT

public:
    using Image = std::variant<Symbol, CritiqueParts::Glyph>;
    HeaderChip(Image image, const QString &label, const QColor &tint, bool chevron, QWidget *parent = nullptr);
    void setBadge(bool badge);
    bool hasBadge() const { return m_badge; }
    void setLabel(const QString &label);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    void setImage(Image image);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image m_image;
    QColor m_tint;
    bool m_chevron;
    bool m_badge = false;
};

// The reader chip: a person, "Reading as " and the reader's name (cut at
// 180 pt), and " · from your rubric" for the brief's grader.
class RecipientChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RecipientChip(const CritiqueReaderChipText &text, QWidget *parent = nullptr);
    void setChipText(const CritiqueReaderChipText &text);
    const CritiqueReaderChipText &chipText() const { return m_text; }
    QColor color() const;
    // The name as drawn, elided to its width.
    QString shownName() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CritiqueReaderChipText m_text;
};

} // namespace scrivet
