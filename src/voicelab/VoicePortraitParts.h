#pragma once

#include "design/core/TextStyle.h"

#include <QColor>
#include <QHash>
#include <QTextLayout>
#include <QWidget>

namespace scrivet {

// Text read as inline Markdown: bold and italic stretches in one style and
// colour, wrapping to its width with extra space between lines. Anything
// else in the text (links, HTML) stays literal, as the writer typed it.
class VoicePortraitMarkdown final : public QWidget {
    Q_OBJECT

public:
    VoicePortraitMarkdown(const QString &markdown, const TextStyle &style, const QColor &color, double lineSpacing,
                          QWidget *parent = nullptr);

    // The text as shown, without its markers.
    QString plainText() const { return m_plain; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void forgetSizesOfAnotherFont() const;

    QString m_plain;
    QList<QTextLayout::FormatRange> m_formats;
    QColor m_color;
    double m_lineSpacing;
    // The height at each width asked and the natural width, for the font
    // they were measured in.
    mutable QFont m_cachedFont;
    mutable QHash<int, int> m_cachedHeights;
    mutable int m_cachedNaturalWidth = -1;
};

// A card: the surface colour in a 4-radius rounded rectangle with a 1 pt
// hairline outline.
class VoicePortraitCard final : public QWidget {
    Q_OBJECT

public:
    explicit VoicePortraitCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A horizontal 1 pt hairline.
class VoicePortraitDivider final : public QWidget {
    Q_OBJECT

public:
    explicit VoicePortraitDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
