/*
 * Shows how well one section is backed by notes: a header with the title and note count, then one
 * clickable line per unsupported paragraph. The title and the lines report through the same
 * callback, each with its own paragraph index. UnsupportedLine paints itself instead of using a
 * label, since it mixes two fonts and colours on one baseline and shortens only its text part.
 */
#include "papercheck/SupportRow.h"

#include "design/core/Palette.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/core/PaperCheckRowText.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// "¶n" in accent monospace, then the words and preview on one line,
// truncated at the end; the whole line is the button.
class UnsupportedLine final : public QAbstractButton {
public:
    UnsupportedLine(const PaperCheck::UnsupportedParagraph &paragraph, QWidget *parent)
        : QAbstractButton(parent)
        , m_sign(PaperCheckRowText::paragraphSign(paragraph.paragraph))
        , m_signFont(detail::monospacedFont(10.5, QFont::Medium))
        , m_textFont(detail::panelFont(11.5))
    {
        setText(PaperCheckRowText::unsupportedText(paragraph));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("unsupportedParagraph%1").arg(paragraph.paragraph));
        // Assistive tools get the sign and the full text here, even when the painted line is cut
        // short.
        setAccessibleName(m_sign + u' ' + text());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Asks for the full, unshortened width: sign, a 4 pt gap and text. The height is that of the
    // taller font.
    QSize sizeHint() const override
    {
        const QFontMetricsF sign(m_signFont);
        const QFontMetricsF body(m_textFont);
        return QSizeF(sign.horizontalAdvance(m_sign) + 4 + body.horizontalAdvance(text()),
                      std::ceil(std::max(sign.height(), body.height())))
            .toSize();
    }
    // The width may shrink to 80 however long the text is, so a long preview does not force the
    // panel wider; paintEvent then elides it.
    QSize minimumSizeHint() const override { return {80, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.65 : 1.0);
        const QFontMetricsF sign(m_signFont);
        const QFontMetricsF body(m_textFont);
        // Both fonts share the larger ascent as their baseline. With ascents of 10 and 12, sign
        // and text both sit at 12, and neither is cut off at the top.
        const double baseline = std::max(sign.ascent(), body.ascent());
        painter.setFont(m_signFont);
        painter.setPen(Palette::accent());
        painter.drawText(QPointF(0, baseline), m_sign);
        // This offset must match the gap in sizeHint, or the text would be elided even at its
        // ideal width.
        const double x = sign.horizontalAdvance(m_sign) + 4;
        painter.setFont(m_textFont);
        painter.setPen(Palette::inkSecondary());
        painter.drawText(QPointF(x, baseline), body.elidedText(text(), Qt::ElideRight, width() - x));
    }

private:
    QString m_sign;
    QFont m_signFont;
    QFont m_textFont;
};

} // namespace

SupportRow::SupportRow(const PaperCheck::SectionSupport &section, std::function<void(int)> onSelectParagraph,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("supportRow"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new detail::TextButton(section.title, detail::panelFont(12.5, QFont::Medium), Palette::ink(), this);
    title->setObjectName(QStringLiteral("supportTitle"));
    title->setAccessibleName(section.title);
    // The index is copied out so that the click handler does not refer to the section, which may
    // not outlive this constructor.
    const int paragraph = section.paragraph;
    connect(title, &QAbstractButton::clicked, this, [onSelectParagraph, paragraph] { onSelectParagraph(paragraph); });
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    // The stretch can shrink to nothing, and this fixed space still keeps the title and the note
    // count apart.
    header->addSpacing(8);
    // A section that cites no notes has its count in ochre instead of the muted ink, so that it
    // stands out.
    auto *notes = detail::panelLabel(PaperCheckRowText::notesLabel(section.notes), detail::panelFont(11),
                                     section.notes.isEmpty() ? Palette::ochre() : Palette::inkMuted(), false, this);
    notes->setObjectName(QStringLiteral("supportNotes"));
    header->addWidget(notes, 0, Qt::AlignBaseline);
    stack->addLayout(header);

    for (const auto &entry : section.unsupported) {
        auto *line = new UnsupportedLine(entry, this);
        const int target = entry.paragraph;
        connect(line, &QAbstractButton::clicked, this, [onSelectParagraph, target] { onSelectParagraph(target); });
        stack->addWidget(line);
    }
}

} // namespace scrivet
