/*
 * Shows one proposed change as a card with a header, a notice for a stale paragraph and up to two
 * text boxes. The constructor builds all the widgets once; refresh() then fills, hides or shows
 * them from the change and the state passed in, so a row can be updated in place. The row does not
 * alter the change itself: the checkbox and the apply button only emit requests, and the outcome
 * arrives with the next refresh(). Long text goes through a label that cuts itself to a number of
 * lines at its current width.
 */
#include "composition/ReviewChangeRow.h"

#include "composition/CompositionLook_p.h"
#include "composition/ReviewChangeRow_p.h"
#include "composition/core/ReviewSheetText.h"
#include "design/CheckBox.h"
#include "design/FramedBox.h"
#include "design/SecondaryButton.h"
#include "model/critique/ReviewChange.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QTextLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

// ---- ReviewRowText ------------------------------------------------------------

ReviewRowText::ReviewRowText(int maximumLines, QWidget *parent) : QLabel(parent), m_maximumLines(maximumLines)
{
    // Plain text keeps characters such as "<" in a paragraph from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Cuts the stored full text again under the new limit. This has to happen here, because
// setFullText() returns early for the same text and width and does not look at the limit.
void ReviewRowText::setMaximumLines(int lines)
{
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    setText(shownText(width()));
    updateGeometry();
}

void ReviewRowText::setFullText(const QString &text)
{
    // The cut depends on the width too, so the same text is laid out again if the width has
    // changed since.
    if (text == m_full && m_laidOutWidth == width())
        return;
    m_full = text;
    m_laidOutWidth = width();
    setText(shownText(width()));
    updateGeometry();
}

// Returns the text as it should appear at this width. A limit of 0 or less means no limit, and a
// width of 0 means nothing can be measured yet; both give the full text.
QString ReviewRowText::shownText(int width) const
{
    if (m_maximumLines <= 0 || width <= 0)
        return m_full;
    const int available = width - contentsMargins().left() - contentsMargins().right();
    QString shown;
    int lines = 0;
    // QTextLayout lays out one paragraph at a time, so the text is split at its newlines while the
    // line count runs on across the paragraphs.
    const QStringList paragraphs = m_full.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font());
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs.at(p), font());
        QTextOption option;
        // A word longer than the line is broken rather than left to run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The line gets its width before its length is read, since the width decides how much
            // text it takes.
            line.setLineWidth(available);
            ++lines;
            const QString piece = paragraphs.at(p).mid(line.textStart(), line.textLength());
            // Text that ends exactly on the last allowed line gets no ellipsis; only text left in
            // this paragraph or a further paragraph counts.
            const bool moreFollows =
                line.textStart() + line.textLength() < paragraphs.at(p).size() || p + 1 < paragraphs.size();
            if (lines == m_maximumLines && moreFollows) {
                layout.endLayout();
                // The rest squeezed onto the last line, ending in "…".
                const QString rest = paragraphs.at(p).mid(line.textStart()).simplified();
                QString elided = metrics.elidedText(rest, Qt::ElideRight, available);
                // If the rest fits, nothing was elided although more paragraphs follow, so the
                // mark is added by hand. With a limit of 2, the paragraphs "a", "b" and "c" give
                // "a", a newline and "b…".
                if (elided == rest)
                    elided = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, available);
                return shown + elided;
            }
            // Wrapped pieces are joined without a line break, because the label wraps them again
            // itself. Only real paragraph ends get a newline back.
            shown += piece;
        }
        layout.endLayout();
        if (p + 1 < paragraphs.size())
            shown += QLatin1Char('\n');
    }
    return shown;
}

// Measures the text as it would be cut at the width asked about, not as it is shown now, so a
// layout can try widths before it settles on one. The very tall rectangle leaves the height free,
// and the width is kept at 1 or more.
int ReviewRowText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(
        QRect(0, 0, std::max(1, width - margins.left() - margins.right()), 100000), Qt::TextWordWrap, shownText(width));
    return bounds.height() + margins.top() + margins.bottom();
}

QSize ReviewRowText::sizeHint() const
{
    // Before the first layout there is no width to wrap at, so 400 stands in for it.
    const int width = this->width() > 0 ? this->width() : 400;
    return QSize(width, heightForWidth(width));
}

QSize ReviewRowText::minimumSizeHint() const
{
    // The label may become as narrow as 40, but its height is the one needed at the present width,
    // so the lines it shows are not squeezed.
    return QSize(40, heightForWidth(width() > 0 ? width() : 400));
}

void ReviewRowText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only a new width changes the line breaks. The width is recorded before setText(), so a
    // layout pass at the same width does not cut the text again.
    if (m_laidOutWidth != width()) {
        m_laidOutWidth = width();
        setText(shownText(width()));
    }
}

// ---- The row ----------------------------------------------------------------

namespace {

QLabel *capsLabel(const QString &text, double size, double tracking, const QColor &color)
{
    QLabel *label = roomLook::label(text.toUpper(),
                                    roomLook::pontano(size, QFont::DemiBold, FontDesign::standard, tracking), color);
    return label;
}

// A text box's tinted field: a rounded rectangle behind its text.
class BoxField final : public ReviewTint {
public:
    // The fill starts as an invalid colour; showBox() gives it the real one once the content is
    // known.
    BoxField(ReviewRowText *text, QWidget *parent = nullptr) : ReviewTint(QColor(), 5, parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(text);
    }
};

// Both text roles are set, so the colour holds whichever of them is used for drawing. The other
// roles of the palette are kept.
void setColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// Handles to the parts of one box. The outer widget owns the other three through its layouts, so
// copying or dropping this struct frees nothing.
struct TextBox {
    QWidget *widget;
    QLabel *label;
    BoxField *field;
    ReviewRowText *text;
};

// The outer widget comes back without a parent, and the caller must add it to a layout that will
// own it. The line limit is passed to the text label, where 0 means all lines.
TextBox textBox(int maximumLines)
{
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *label = capsLabel(QString(), 8.5, 0.8, roomLook::ink(0.42));
    column->addWidget(label);
    auto *text = new ReviewRowText(maximumLines);
    text->setFont(roomLook::pontano(13, QFont::Normal, FontDesign::serif));
    auto *field = new BoxField(text);
    column->addWidget(field);
    return {widget, label, field, text};
}

// Fills a box from textBox(). The emphasised form has full ink on a faint tint; the other has
// paler ink on a grey field.
void showBox(const TextBox &box, const QString &label, const QString &text, bool emphasised, const QColor &tint)
{
    box.label->setText(label.toUpper());
    box.text->setFullText(text);
    setColor(box.text, emphasised ? roomLook::ink() : roomLook::ink(0.7));
    box.field->setFill(emphasised ? withOpacity(tint, 0.06) : roomLook::ink(0.04));
}

} // namespace

ReviewChangeRow::ReviewChangeRow(const ReviewChange &change, const QColor &tint, QWidget *parent)
    : QWidget(parent)
    , m_changeID(change.id())
    , m_tint(tint)
{
    setObjectName(QStringLiteral("reviewChangeRow"));
    setProperty("changeID", change.id().toString(QUuid::WithoutBraces));
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(1);
    // The effect stays off while the row is fully opaque, which spares drawing it through an
    // offscreen image.
    m_effect->setEnabled(false);
    setGraphicsEffect(m_effect);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_kind = capsLabel(QString(), 9, 1, roomLook::ochre());
    m_kind->setObjectName(QStringLiteral("reviewChangeKind"));
    header->addWidget(m_kind, 0, Qt::AlignVCenter);
    m_position = roomLook::label(QString(), roomLook::pontano(9, QFont::DemiBold), roomLook::ink(0.35));
    m_position->setObjectName(QStringLiteral("reviewChangePosition"));
    header->addWidget(m_position, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_check = new CheckBox(QString(), this);
    m_check->setObjectName(QStringLiteral("reviewChangeCheck"));
    // The record decides: a click asks, the refresh shows the stored value.
    connect(m_check, &QAbstractButton::clicked, this, [this] {
        // The button has already flipped itself when clicked arrives, so flipping it again
        // restores the old value: an unchecked box turns on, goes back off, and then the request
        // is sent.
        m_check->setChecked(!m_check->isChecked());
        emit toggleRequested();
    });
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_stale = new FramedBox(5, roomLook::ochre(0.08), Qt::transparent, 0, this);
    m_stale->setObjectName(QStringLiteral("reviewStaleNotice"));
    auto *stale = new QVBoxLayout(m_stale);
    stale->setContentsMargins(10, 10, 10, 10);
    stale->setSpacing(6);
    m_staleText = roomLook::label(QString(), roomLook::pontano(11.5), roomLook::ink(0.75), true);
    stale->addWidget(m_staleText);
    const TextBox nowReads = textBox(4);
    m_nowReads = nowReads.widget;
    m_nowReadsText = nowReads.text;
    // The label of this box is set once here. Later refreshes replace only its text, which is cut
    // at four lines.
    showBox(nowReads, QStringLiteral("Your draft now reads"), QString(), false, tint);
    stale->addWidget(m_nowReads);
    auto *anyway = new SecondaryButton(QStringLiteral("Apply it anyway"));
    anyway->setObjectName(QStringLiteral("reviewApplyAnywayButton"));
    anyway->setToolTip(QStringLiteral("Use this change although the paragraph changed"));
    connect(anyway, &QAbstractButton::clicked, this, &ReviewChangeRow::confirmStaleRequested);
    m_applyAnyway = anyway;
    stale->addWidget(anyway, 0, Qt::AlignLeft);
    column->addWidget(m_stale);

    const TextBox first = textBox(0);
    m_firstBox = first.widget;
    m_firstLabel = first.label;
    m_firstText = first.text;
    column->addWidget(m_firstBox);
    // The tinted field is kept as a property of its box, and refresh() casts it back without a
    // check, so this property must hold a BoxField.
    m_firstBox->setProperty("field", QVariant::fromValue<QObject *>(first.field));
    const TextBox second = textBox(0);
    m_secondBox = second.widget;
    m_secondLabel = second.label;
    m_secondText = second.text;
    m_secondBox->setProperty("field", QVariant::fromValue<QObject *>(second.field));
    column->addWidget(m_secondBox);
    m_cutHint = roomLook::label(QString(), roomLook::pontano(11), roomLook::mutedInk(), true);
    column->addWidget(m_cutHint);

    // Runs last because it touches nearly every widget made above. The default state holds until
    // the owner calls refresh() with a real one.
    refresh(change, State{});
}

// Brings every part in line with the change and state. It can be called any number of times, since
// each optional part is both shown and hidden here.
void ReviewChangeRow::refresh(const ReviewChange &change, const State &state)
{
    // Kept for paintEvent(), which picks the border colour from it.
    m_state = state;
    const ReviewChangeKind kind = change.kind();
    m_kind->setText(ReviewSheetText::kindWord(change).toUpper());
    setColor(m_kind,
             kind == ReviewChangeKind::added         ? m_tint
                 : kind == ReviewChangeKind::removed ? roomLook::ink(0.55)
                                                     : roomLook::ochre());
    m_position->setText(ReviewSheetText::positionLabel(change));
    // This is where a requested toggle becomes visible, if the change now says it is accepted.
    m_check->setChecked(change.accepted());
    m_check->setToolTip(ReviewSheetText::checkboxToolTip(change));
    m_check->setAccessibleName(ReviewSheetText::kindWord(change) + QLatin1Char(' ') +
                               ReviewSheetText::positionLabel(change));

    const std::optional<QString> explanation =
        ReviewSheetText::staleExplanation(state.stale, state.currentText, change.staleConfirmed());
    // No explanation means no notice. Its old text then stays in the label, which is why
    // staleText() asks about visibility first.
    m_stale->setVisible(explanation.has_value());
    if (explanation) {
        m_staleText->setText(*explanation);
        // Without a current text there is nothing to quote, so the box is hidden while the
        // explanation still stands.
        m_nowReads->setVisible(state.currentText.has_value());
        m_nowReadsText->setFullText(state.currentText.value_or(QString()));
        m_applyAnyway->setVisible(
            ReviewSheetText::offersApplyAnyway(state.stale, state.currentText, change.staleConfirmed()));
    }

    // The first box holds the paragraph as the mentor read it (for an
    // insertion, the one it follows: two lines are enough to place it); the
    // second the new text, none for a cut.
    const std::optional<QString> firstLabel = ReviewSheetText::firstBoxLabel(change);
    auto *firstField = static_cast<BoxField *>(m_firstBox->property("field").value<QObject *>());
    auto *secondField = static_cast<BoxField *>(m_secondBox->property("field").value<QObject *>());
    // Set on each refresh and before the text, so a row whose kind changes from an insertion to
    // another kind gets its full first box back.
    m_firstText->setMaximumLines(kind == ReviewChangeKind::added ? 2 : 0);
    m_firstBox->setVisible(firstLabel.has_value());
    if (firstLabel)
        showBox(TextBox{m_firstBox, m_firstLabel, firstField, m_firstText}, *firstLabel, change.beforeText(), false,
                m_tint);
    const bool cut = kind == ReviewChangeKind::removed;
    m_secondBox->setVisible(!cut);
    // A hidden second box keeps its former text and is filled again when the change is no longer a
    // removal.
    if (!cut)
        showBox(TextBox{m_secondBox, m_secondLabel, secondField, m_secondText}, ReviewSheetText::secondBoxLabel(change),
                change.afterText(), true, m_tint);
    const std::optional<QString> hint = ReviewSheetText::cutHint(change);
    m_cutHint->setVisible(hint.has_value());
    m_cutHint->setText(hint.value_or(QString()));

    m_opacity = ReviewSheetText::rowOpacity(state.willApply, state.stale);
    m_effect->setOpacity(m_opacity);
    // At an opacity of 0.5, for example, the effect is on; at 1 it is off and the row is painted
    // directly.
    m_effect->setEnabled(m_opacity < 1);
    update();
}

bool ReviewChangeRow::showsStaleNotice() const
{
    // Asks for the notice's own state. isVisible() would also be false whenever the row itself is
    // not on screen.
    return !m_stale->isHidden();
}

QString ReviewChangeRow::staleText() const
{
    return showsStaleNotice() ? m_staleText->text() : QString();
}

QString ReviewChangeRow::kindText() const
{
    return m_kind->text();
}

QString ReviewChangeRow::positionText() const
{
    return m_position->text();
}

void ReviewChangeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the width of the 0.5 pen, so the border stays inside the widget. Its
    // colour tells a change that will apply, in the tint, from one that will not, in grey.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(m_state.willApply ? withOpacity(m_tint, 0.3) : roomLook::ink(0.12), 0.5));
    painter.setBrush(roomLook::lightPaper());
    painter.drawRoundedRect(box, 4, 4);
}

} // namespace scrivet
