/*
 * Builds and paints the small marks the editor lays over its text: a two-link rescue capsule, two
 * dots and a clickable ring. Each widget takes its size from sizeHint() in its constructor, and
 * painting relies on that fixed size. The capsule measures its text through RescueLayout in
 * sizing, painting and hit testing alike, so its links are clicked where they are drawn. The ring
 * keeps the findings given to setContent() and turns them into widgets when a press opens its
 * popover.
 */
#include "composition/editor/EditorMarkers.h"

#include "design/Popover.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

const QColor amber(201, 124, 68);
const QColor paperColor(252, 250, 245);
const QColor inkColor(29, 40, 40);
const QColor slate(90, 102, 102);

QColor at(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

// The rescue pill's pieces, left to right.
struct RescueLayout {
    // The fonts, texts and spacings all feed the piece positions in xs(), so a change here moves
    // both the drawing and the clickable zones.
    QFont regular = TextStyles::sans(11).font();
    QFont medium = TextStyles::sans(11, QFont::Medium).font();
    static constexpr double padX = 12, gap = 8, dot = 5;
    double padY = RescueGutterMarker::fullPadding;
    QString prompt = QStringLiteral("Stuck on this one?");
    QString talk = QStringLiteral("talk it through");
    QString middle = QStringLiteral("\u00B7");
    QString material = QStringLiteral("see related material");

    double width(const QFont &font, const QString &text) const { return QFontMetricsF(font).horizontalAdvance(text); }
    double height() const
    {
        return std::max(QFontMetricsF(regular).height(), QFontMetricsF(medium).height()) + 2 * padY;
    }
    // x of each piece: dot, prompt, talk, middle, material, and the end.
    std::array<double, 6> xs() const
    {
        // Each entry is the left edge of a piece, counted from the capsule's own left edge. With
        // padX 12, dot 5 and gap 8 the dot starts at 12 and the prompt at 25; later entries depend
        // on the measured text.
        std::array<double, 6> x{};
        x[0] = padX;
        x[1] = x[0] + dot + gap;
        x[2] = x[1] + width(regular, prompt) + gap;
        x[3] = x[2] + width(medium, talk) + gap;
        x[4] = x[3] + width(regular, middle) + gap;
        // The last piece is followed by padX instead of a gap, which makes this entry the full
        // capsule width.
        x[5] = x[4] + width(medium, material) + padX;
        return x;
    }
};

} // namespace

// ---- Rescue ----------------------------------------------------------------

RescueGutterMarker::RescueGutterMarker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rescueGutterMarker"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(QStringLiteral("Stuck on this paragraph?"));
    resize(sizeHint());
}

// Measures the text with no padding, then splits what is left of the height after the shadow room
// between top and bottom. For text 14 high and a height of 25 that is (25 - 3 - 14) / 2 = 4. A
// height of 40 gives 11, cut to 7; a height of 10 gives -4, raised to 2, so the marker is then
// taller than asked.
void RescueGutterMarker::fitHeight(double height)
{
    RescueLayout layout;
    layout.padY = 0;
    const double padding =
        std::clamp(std::floor((height - shadowRoom - layout.height()) / 2), smallestPadding, fullPadding);
    // Rounding down and whole bounds keep the padding a whole number, so this exact comparison is
    // reliable and an unchanged fit costs no resize or repaint.
    if (padding == m_padding)
        return;
    m_padding = padding;
    updateGeometry();
    resize(sizeHint());
    update();
}

// The two extra points of width leave one on either side of the capsule, which paintEvent() draws
// starting at x = 1.
QSize RescueGutterMarker::sizeHint() const
{
    RescueLayout layout;
    layout.padY = m_padding;
    // One point of room below for the shadow.
    return QSize(int(std::ceil(layout.xs()[5])) + 2, int(std::ceil(layout.height())) + shadowRoom);
}

void RescueGutterMarker::paintEvent(QPaintEvent *)
{
    RescueLayout layout;
    layout.padY = m_padding;
    const auto x = layout.xs();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(1, 1, x[5], layout.height());
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    // The shadow is the same capsule in faint black, one point lower and painted first, so that
    // just its lower rim shows under the paper.
    painter.setBrush(QColor(0, 0, 0, 15));
    painter.drawRoundedRect(capsule.translated(0, 1), radius, radius);
    painter.setBrush(paperColor);
    painter.drawRoundedRect(capsule, radius, radius);

    const double middleY = capsule.center().y();
    painter.setBrush(amber);
    painter.drawEllipse(QPointF(1 + x[0] + RescueLayout::dot / 2, middleY), RescueLayout::dot / 2,
                        RescueLayout::dot / 2);
    const auto text = [&](double left, const QFont &font, const QColor &color, const QString &words) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetricsF metrics(font);
        // drawText() takes the baseline, so the text is centred by its metrics: with ascent 10 and
        // descent 4 the baseline lies 3 below the middle, and the text reaches 7 up and 7 down.
        painter.drawText(QPointF(1 + left, middleY + (metrics.ascent() - metrics.descent()) / 2), words);
    };
    text(x[1], layout.regular, at(inkColor, 0.55), layout.prompt);
    text(x[2], layout.medium, amber, layout.talk);
    text(x[3], layout.regular, at(inkColor, 0.3), layout.middle);
    text(x[4], layout.medium, amber, layout.material);
}

void RescueGutterMarker::mousePressEvent(QMouseEvent *event)
{
    // The default padding will do here, since xs() does not depend on it.
    const RescueLayout layout;
    const auto x = layout.xs();
    // Takes off the one-point offset at which the capsule is painted, so that px compares directly
    // with xs().
    const double px = event->position().x() - 1;
    // x[3] less the gap is where the first link's text ends. Both links get 2 points of slack on
    // the left; the second one reaches to the capsule's end. A press on the dot, the prompt or the
    // middle piece emits nothing.
    if (px >= x[2] - 2 && px < x[3] - RescueLayout::gap + 2)
        emit talkRequested();
    else if (px >= x[4] - 2 && px < x[5])
        emit materialRequested();
    // Accepted even between the links, so the press does not go on to the parent widget and move
    // the caret there.
    event->accept();
}

// ---- Flagged paragraph ------------------------------------------------------

FlaggedParagraphMarker::FlaggedParagraphMarker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flaggedParagraphMarker"));
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QStringLiteral("Pinned in Critique"));
    setAccessibleName(QStringLiteral("Pinned in Critique"));
    resize(sizeHint());
}

void FlaggedParagraphMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(amber);
    painter.setPen(QPen(paperColor, 1.5));
    // The 1.5-point pen straddles the outline by 0.75 on each side, so this 5.5-point circle fills
    // the 7-point widget exactly without being cut off.
    painter.drawEllipse(QRectF(0.75, 0.75, 5.5, 5.5));
}

// ---- Note citation dot -------------------------------------------------------

NoteCitationDot::NoteCitationDot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noteCitationDot"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and drags reach the text beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

void NoteCitationDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    painter.drawEllipse(QRectF(0, 0, 4, 4));
}

// ---- Note finding marker -----------------------------------------------------

NoteFindingMarker::NoteFindingMarker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noteFindingMarker"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

// No repaint is needed because the ring looks the same for any content. A popover that is already
// open keeps the labels it was built with.
void NoteFindingMarker::setContent(int note, const QList<EditorNoteFinding> &findings)
{
    m_note = note;
    m_findings = findings;
    const QString summary = noteFindingSummary(note, findings);
    setToolTip(summary);
    setAccessibleName(summary);
}

// The guarded pointer turns null once the popover is destroyed, so this also holds after it has
// gone.
bool NoteFindingMarker::isShowingDetail() const
{
    return m_popover && m_popover->isVisible();
}

// The returned widget has no parent: the caller takes ownership, as showDetail() does by handing
// it to the popover. Labels are children of the widget, and the nested layouts belong to the
// column.
QWidget *NoteFindingMarker::makeDetail() const
{
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("noteFindingDetail"));
    detail->setFixedWidth(300);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *heading = new QLabel(QStringLiteral("NOTE %1").arg(m_note), detail);
    QFont headingFont = TextStyles::sans(10, QFont::DemiBold).font();
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: rgba(29, 40, 40, 115);"));
    column->addWidget(heading);
    for (const EditorNoteFinding &finding : m_findings) {
        auto *item = new QVBoxLayout;
        item->setSpacing(4);
        auto *summary = new QLabel(QString::number(finding.number) + QStringLiteral(". ") + finding.summary, detail);
        summary->setWordWrap(true);
        summary->setFont(TextStyles::sans(12.5, QFont::DemiBold).font());
        summary->setStyleSheet(QStringLiteral("color: rgb(29, 40, 40);"));
        item->addWidget(summary);
        if (!finding.recommendation.isEmpty()) {
            auto *recommendation = new QLabel(finding.recommendation, detail);
            recommendation->setWordWrap(true);
            recommendation->setFont(TextStyles::sans(12).font());
            recommendation->setStyleSheet(QStringLiteral("color: rgb(90, 102, 102);"));
            item->addWidget(recommendation);
        }
        column->addLayout(item);
    }
    return detail;
}

void NoteFindingMarker::showDetail()
{
    // A popover from an earlier press is replaced so that the new one shows the current findings.
    // Deletion waits for the event loop, as the old one may still be handling an event.
    if (m_popover)
        m_popover->deleteLater();
    m_popover = new Popover(makeDetail(), this);
    m_popover->popUp(this);
}

void NoteFindingMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(paperColor);
    painter.setPen(QPen(amber, 1.5));
    painter.drawEllipse(QRectF(0.75, 0.75, 5.5, 5.5));
}

void NoteFindingMarker::mousePressEvent(QMouseEvent *event)
{
    // Other buttons open nothing, but their presses are still accepted and do not reach the text
    // beneath.
    if (event->button() == Qt::LeftButton)
        showDetail();
    event->accept();
}

} // namespace scrivet
