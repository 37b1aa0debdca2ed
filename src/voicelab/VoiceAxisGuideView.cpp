/*
 * Builds the expandable explanation of a voice axis: a clickable header row and, beneath it, a
 * panel of text sections and cards. The open state lives outside the view, behind a getter and a
 * setter: a click passes the opposite state to the setter, then refresh reads the getter and
 * brings header and panel in line with the answer. The panel is built the first time it is needed
 * and kept from then on. The free functions return widgets without a parent, and the layouts they
 * are added to give them an owner.
 */
#include "voicelab/VoiceAxisGuideView.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceLabPresentation.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>
#include <optional>

namespace scrivet {

namespace {

constexpr double chevronSize = 9;
constexpr double chevronGap = 6;

const QColor &panelFill()
{
    // Created on the first call and shared by later ones, so callers get a reference to one
    // lasting colour instead of a copy.
    static const QColor color(0xF3, 0xF0, 0xEA);
    return color;
}

const QColor &panelStroke()
{
    static const QColor color(0xEB, 0xE7, 0xDF);
    return color;
}

const QColor &cardFill()
{
    static const QColor color(0xFC, 0xFA, 0xF5);
    return color;
}

// A rounded rectangle behind its content, with an optional outline.
class RoundedBox final : public QWidget {
public:
    RoundedBox(double radius, QColor fill, std::optional<QColor> stroke)
        : m_radius(radius)
        , m_fill(std::move(fill))
        , m_stroke(std::move(stroke))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1 px outline on pixel centres. In a box 100
        // wide the path runs from 0.5 to 99.5 and the stroke covers 0–1 and 99–100; without the
        // inset half the stroke would fall outside the widget and be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(path, m_fill);
        if (m_stroke) {
            painter.setPen(QPen(*m_stroke, 1));
            painter.drawPath(path);
        }
    }

private:
    double m_radius;
    QColor m_fill;
    std::optional<QColor> m_stroke;
};

// Hands back two things: the box as the result and its column through `layout`, which is written
// unconditionally and so must not be null. The box has no parent yet, so the caller has to put it
// in a layout or otherwise own it.
RoundedBox *box(double radius, const QColor &fill, std::optional<QColor> stroke, int padding, int spacing,
                QVBoxLayout **layout)
{
    auto *widget = new RoundedBox(radius, fill, std::move(stroke));
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    *layout = column;
    return widget;
}

VoiceLabText *guideText(const QString &text)
{
    return new VoiceLabText(text, VoiceLabStyle::sans(13), Palette::ink(), 2);
}

QWidget *section(const QString &heading, QWidget *content)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("guideSection"));
    // The group carries its heading as accessible name, so assistive technology can tell the
    // sections apart.
    widget->setAccessibleName(heading);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    column->addWidget(VoiceLabStyle::eyebrow(heading));
    column->addWidget(content);
    return widget;
}

QWidget *endCard(const QString &pole, const VoiceAxisGuide::End &end)
{
    QVBoxLayout *column = nullptr;
    RoundedBox *card = box(6, cardFill(), std::nullopt, 10, 6, &column);
    card->setObjectName(QStringLiteral("guideEnd"));
    column->addWidget(VoiceLabStyle::heading(QStringLiteral("Toward ") + pole.toLower(), 16));
    // The blocks appear on the card in the order of this array.
    const std::pair<QString, QString> blocks[] = {
        {QStringLiteral("When and why"), end.when},
        {QStringLiteral("How"), end.how},
        {QStringLiteral("Writers known for it"), end.writers},
    };
    for (const auto &[label, text] : blocks) {
        auto *block = new QVBoxLayout;
        block->setSpacing(1);
        block->addWidget(new VoiceLabText(label, VoiceLabStyle::sans(11, QFont::DemiBold), Palette::inkMuted()));
        block->addWidget(guideText(text));
        column->addLayout(block);
    }
    // Takes up the spare height when the neighbouring card is taller; without it the layout would
    // spread that height among the blocks.
    column->addStretch(1);
    return card;
}

QWidget *readingCard(const VoiceEvidenceItem &reading, const QString &pole)
{
    QVBoxLayout *column = nullptr;
    RoundedBox *card = box(6, cardFill(), std::nullopt, 10, 3, &column);
    card->setObjectName(QStringLiteral("guideReading"));
    // The reading must hold at least one sentence, because first() must not be called on an empty
    // list.
    auto *quote = new VoiceLabText(QStringLiteral("\u201C") + reading.sentences.first() + QStringLiteral("\u201D"),
                                   VoiceLabStyle::serif(14), Palette::ink());
    quote->setObjectName(QStringLiteral("quote"));
    column->addWidget(quote);
    auto *caption = new VoiceLabText(VoiceAxisGuideView::readingCaption(reading, pole), VoiceLabStyle::sans(11),
                                     Palette::inkMuted());
    caption->setObjectName(QStringLiteral("caption"));
    column->addWidget(caption);
    column->addStretch(1);
    return card;
}

// Two cards side by side, 14 apart, sharing the width, tops level. The cards
// take the row's height (their content stays at the top): a top-aligned item
// would be sized by its width-free hint and cut a wrapped line.
QWidget *pair(QWidget *left, QWidget *right)
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return widget;
}

} // namespace

// The header: the chevron, 6 apart from "About … to …", the whole row one
// button.
class VoiceAxisGuideHeader final : public QAbstractButton {
public:
    explicit VoiceAxisGuideHeader(const QString &text)
    {
        setText(text);
        setFont(VoiceLabStyle::sans(12.5, QFont::DemiBold).font());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // With a fixed size policy the clickable area stays as large as sizeHint says and does not
        // stretch over the empty part of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Checked while open, so assistive technology hears it as selected.
        setCheckable(true);
    }

    QSize sizeHint() const override
    {
        // Must agree with the geometry in paintEvent: one pixel of margin, the chevron, the gap,
        // the text, one pixel of margin. A text 100.3 wide gives 9 + 6 + 100.3 = 115.3, rounded up
        // to 116, plus 2 makes 118. Rounding up keeps the last letter from being cut.
        const QFontMetricsF metrics(font());
        return QSize(qCeil(chevronSize + chevronGap + metrics.horizontalAdvance(text())) + 2,
                     qCeil(std::max(metrics.height(), chevronSize)) + 2);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Checks the header and turns the chevron down (or back) over 0.15 s.
    void setOpen(bool open)
    {
        // A refresh that changes nothing stops here, so it does not start the turn again. A new
        // header is unchecked with a turn of 0, which already matches the closed state.
        if (open == isChecked())
            return;
        setChecked(open);
        transitions::ease(this, "chevronTurn", m_turn, open ? 1 : 0, 150, QEasingCurve::InOutQuad,
                          [this](double value) {
                              m_turn = value;
                              update();
                          });
    }
    // 0 pointing right, 1 pointing down.
    double turn() const { return m_turn; }

protected:
    // The owner decides: a press only asks for the change.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        const QColor &color = Palette::inkSecondary();
        const double mid = height() / 2.0;
        const QRectF chevron(1, mid - chevronSize / 2, chevronSize, chevronSize);
        painter.save();
        // Moving the origin to the chevron's centre and back makes it turn in place; a plain
        // rotate would swing it around the widget's top left corner. Halfway through, at 0.5, it
        // stands at 45 degrees. The surrounding save and restore keep the text and the focus ring
        // unrotated.
        painter.translate(chevron.center());
        painter.rotate(90 * m_turn);
        painter.translate(-chevron.center());
        paintSymbol(painter, Symbol::chevronRight, chevron, color);
        painter.restore();
        painter.setFont(font());
        painter.setPen(color);
        // 1 + 9 + 6 puts the text at 16, the same offset that sizeHint allows for.
        const double textStart = 1 + chevronSize + chevronGap;
        painter.drawText(QRectF(textStart, 0, width() - textStart, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 3);
    }

private:
    double m_turn = 0;
};

VoiceAxisGuideView::VoiceAxisGuideView(VoiceAxis axis, std::vector<VoiceEvidenceItem> readings, Binding isExpanded,
                                       QWidget *parent)
    : QWidget(parent)
    , m_axis(axis)
    , m_readings(std::move(readings))
    , m_binding(std::move(isExpanded))
    , m_header(new VoiceAxisGuideHeader(headerText(axis)))
{
    // The axis is part of the name, so guides for different axes can be found separately.
    setObjectName(QStringLiteral("axisGuide-") + rawValue(axis));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_header->setObjectName(QStringLiteral("guideHeader"));
    // Adding the header to the layout makes this view its parent; the left alignment keeps it at
    // its own width.
    m_layout->addWidget(m_header, 0, Qt::AlignLeft);
    // The click is still emitted although nextCheckState does nothing, so the header's checked
    // state changes only through setOpen, after the owner has answered.
    connect(m_header, &QAbstractButton::clicked, this, &VoiceAxisGuideView::toggle);
    refresh();
}

bool VoiceAxisGuideView::isExpanded() const
{
    // Without a getter the view counts as closed, so a click then asks for open each time and the
    // panel stays shut.
    return m_binding.get && m_binding.get();
}

void VoiceAxisGuideView::refresh()
{
    const bool open = isExpanded();
    m_header->setOpen(open);
    // A guide that is never opened never pays for its panel. The new panel is hidden before it
    // enters the layout, so it does not flash up at full size before the transition brings it in.
    if (open && !m_panel) {
        m_panel = buildPanel();
        m_panel->hide();
        m_layout->addWidget(m_panel);
    }
    // The panel opens and shuts with the chevron's 0.15 s ease-in-out.
    if (m_panel)
        transitions::fadeAndSlide(m_panel, open, 150, QEasingCurve::InOutQuad);
}

void VoiceAxisGuideView::toggle()
{
    // The setter may decline the change. refresh reads the getter again instead of assuming
    // success, so header and panel then stay as they were.
    if (m_binding.set)
        m_binding.set(!isExpanded());
    refresh();
}

QString VoiceAxisGuideView::headerText(VoiceAxis axis)
{
    const auto [left, right] = poleLabels(axis);
    return QStringLiteral("About ") + left.toLower() + QStringLiteral(" to ") + right.toLower();
}

QString VoiceAxisGuideView::readingCaption(const VoiceEvidenceItem &reading, const QString &pole)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    QString caption = QStringLiteral("A line from the passage that read most ") + pole.toLower() + dot +
        VoiceLabPresentation::sourceLabel(reading.source);
    // Mode and position are optional, and each brings its own leading dot, so a missing one leaves
    // no stray separator: without a mode the caption ends "plain · Draft · 63".
    if (reading.mode)
        caption += dot + VoiceLabPresentation::modeLabel(reading.mode);
    if (reading.position)
        caption += dot + VoiceLabPresentation::roundedPosition(*reading.position);
    return caption;
}

QWidget *VoiceAxisGuideView::buildPanel() const
{
    QVBoxLayout *column = nullptr;
    RoundedBox *panel = box(8, panelFill(), panelStroke(), 14, 8, &column);
    panel->setObjectName(QStringLiteral("guidePanel"));
    const VoiceAxisGuide &text = guide(m_axis);
    const auto [left, right] = poleLabels(m_axis);

    column->addWidget(section(QStringLiteral("What it is"), guideText(text.meaning)));
    column->addWidget(section(QStringLiteral("What it does to a reader"), guideText(text.impact)));

    QWidget *ends = pair(endCard(left, text.left), endCard(right, text.right));
    ends->setObjectName(QStringLiteral("guideEnds"));
    // Replaces the zero margins set by pair with 4 above and below, for this row only.
    ends->layout()->setContentsMargins(0, 4, 0, 4);
    column->addWidget(ends);

    column->addWidget(section(QStringLiteral("Good practice"), guideText(text.practice)));

    // When there are no extremes to show, the whole section is left out, heading included. The
    // first extreme belongs to the left pole and the second to the right; swapping them would put
    // the wrong pole in the captions.
    if (const auto extremes = VoiceLabPresentation::writeExtremes(m_axis, m_readings))
        column->addWidget(section(QStringLiteral("In your writing"),
                                  pair(readingCard(extremes->first, left), readingCard(extremes->second, right))));

    column->addWidget(
        section(QStringLiteral("How Scrivet reads it"),
                new VoiceLabText(anchorDefinition(m_axis), VoiceLabStyle::sans(12.5), Palette::inkSecondary())));
    return panel;
}

} // namespace scrivet
