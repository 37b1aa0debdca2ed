#pragma once

#include "design/PaintedButton.h"
#include "design/core/TextStyle.h"

#include <QColor>
#include <QHash>
#include <QWidget>
#include <functional>

class QFont;
class QLabel;
class QTextLayout;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

// Text that wraps to its width with extra space between lines, takes its
// full height and is never cut; plain text only.
class VoiceLabText final : public QWidget {
    Q_OBJECT

public:
    VoiceLabText(const QString &text, const TextStyle &style, const QColor &color, double lineSpacing = 0,
                 QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    double m_lineSpacing;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // The height at each width asked, until the text or the font changes.
    mutable QHash<int, int> m_heights;
};

// The Voice Lab's four text styles and the text and layout helpers its
// screens share.
namespace VoiceLabStyle {

// Lays the text out in lines the font's height plus `spacing` apart, wrapping
// at the width; gives the height taken.
double layOutLines(QTextLayout &layout, double width, double spacing);

TextStyle sans(double size, QFont::Weight weight = QFont::Normal);
TextStyle serif(double size);

// Upper-cased, 10.5 pt, tracked 1.4, muted; one short line.
QLabel *eyebrow(const QString &text);
// "Faculty Glyphic" at the size, ink; wraps.
VoiceLabText *heading(const QString &text, double size);
// "Pontano Sans" at the size, body colour, 3 pt between lines; wraps.
VoiceLabText *body(const QString &text, double size);
// 12.5 pt italic, muted; wraps.
VoiceLabText *aside(const QString &text);

// The text on at most two lines of `width`, its line breaks read as spaces,
// the second line cut with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width);
// A box for the writer's own text: white at 60 % inside a 1 pt hairline,
// corner radius 4.
QWidget *fieldBox();

} // namespace VoiceLabStyle

// The Voice Lab's quiet text button: body colour, underlined in the rule colour.
class VoiceLabLinkButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit VoiceLabLinkButton(const QString &text, QWidget *parent = nullptr);
    // "← Voice Lab", back to the entry.
    static VoiceLabLinkButton *backToEntry(std::function<void()> onBack);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The Voice Lab's main button: light text on the deep accent, 40 % while disabled.
class VoiceLabPrimaryButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit VoiceLabPrimaryButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The Voice Lab's secondary button: ink text in a muted outline.
class VoiceLabSecondaryButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit VoiceLabSecondaryButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A plain text button: the label alone in a given style and colour, with an
// optional trailing text colour change under the pointer.
class VoiceLabPlainButton final : public PaintedButton {
    Q_OBJECT

public:
    VoiceLabPlainButton(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The two-column page of every Voice Lab screen: the main column, at most
// 780 wide, scrolled on the left; the 320-wide margin, scrolled on its own,
// behind a rule on the right; all on the paper colour.
class VoiceLabColumns final : public QWidget {
    Q_OBJECT

public:
    explicit VoiceLabColumns(QWidget *parent = nullptr);
    // Fills `page` edge to edge with new columns whose main column sets its
    // items `spacing` apart.
    static VoiceLabColumns *fill(QWidget *page, int spacing);

    QVBoxLayout *main() const { return m_main; }
    QVBoxLayout *margin() const { return m_margin; }
    // Call once the columns are filled: pushes the content to the top.
    void finish();
    // Keeps `footer` under the main column, outside its scrolling, one item's
    // spacing below the column's last item: the footer follows the column
    // while the window has room for both, and stays in view at the window's
    // bottom while the column scrolls when it has not.
    void setFooter(QWidget *footer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_main;
    QVBoxLayout *m_margin;
    // The scrolled main column: its area, the page in it, and the column
    // that holds the area and the footer.
    QScrollArea *m_mainArea;
    QWidget *m_mainPage;
    QVBoxLayout *m_mainColumn;
};

} // namespace scrivet
