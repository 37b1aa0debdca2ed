/*
 * Shows one conversation turn as a column: speaker label, quoted passage, text, revision box and
 * failure box. The constructor builds the parts once; refresh() then copies the turn's fields into
 * them and decides which of them show, while setReplyFailure() runs the failure box separately.
 * Painted frames and layouts share the gap constants below, so the two have to agree. Heights are
 * cached per width in m_heights, which refresh(), setReplyFailure() and layout requests empty.
 * Button clicks leave as signals and change nothing here.
 */
#include "composition/CompositionTurnView.h"

#include "composition/CompositionLook_p.h"
#include "composition/DiscussionTabParts_p.h"
#include "composition/MarginSymbol_p.h"
#include "composition/RoomTextButton_p.h"
#include "composition/core/DiscussionTabText.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "design/FocusRing.h"
#include "design/LongText.h"
#include "model/conversation/CompositionTurn.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The column's own spacing is 0. The quote and revision parts carry their gap inside, as a top
// margin, so a hidden part takes its gap away with it and leaves no empty strip.
constexpr int elementGap = 5;
constexpr int revisionGap = 3;
constexpr int failureGap = 8;

// The quoted passage's frame: a 2-point ochre bar along its leading edge.
class QuoteFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The bar starts below the top margin that the constructor gives this frame's layout, also
        // elementGap; change both together. In a frame 40 high it runs from y 5 to 40.
        painter.fillRect(QRectF(0, elementGap, 2, height() - elementGap), roomLook::ochre(0.4));
    }
};

// The revision's box: ochre at 7 % on a rounded rectangle, below a small gap.
class RevisionBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::ochre(0.07));
        // The top strip stays unpainted: a box 50 high is filled from y 3 to 50. The constructor
        // adds the same 3 to the layout's top margin, which keeps the visible padding at 11 on all
        // sides.
        painter.drawRoundedRect(QRectF(0, revisionGap, width(), height() - revisionGap), 4, 4);
    }
};

// Apply and Discard: text on an optional rounded fill, no platform chrome.
class RevisionButton final : public PaintedButton {
public:
    RevisionButton(const QString &title, const QFont &font, const QColor &text, const QColor &fill,
                   const QMarginsF &padding)
        : PaintedButton(title, padding, nullptr)
        , m_text(text)
        , m_fill(fill)
    {
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        // A fill with alpha 0, such as the Qt::transparent given to Discard, means no background
        // at rest. It needs the separate hover branch because lighter() and darker() keep the
        // alpha, so a tinted transparent fill would still show nothing.
        if (m_fill.alpha() > 0) {
            QColor fill = m_fill;
            // Pressed is tested before hovering: the pointer is normally still over the button
            // during a press, and the hover tint would otherwise hide the pressed one.
            if (isDown())
                fill = fill.darker(115);
            else if (isHovering())
                fill = fill.lighter(112);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 2, 2);
        } else if (isHovering()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roomLook::ink(0.05));
            painter.drawRoundedRect(box, 2, 2);
        }
        painter.setFont(font());
        painter.setPen(m_text);
        painter.drawText(box, Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusRing(painter, *this, box, 2);
    }

private:
    QColor m_text;
    QColor m_fill;
};

} // namespace

// Builds the parts with no turn content and leaves filling them to refresh(). The turn is held by
// reference and must outlive every refresh(); its id is copied, so turnID() does not read the
// turn.
CompositionTurnView::CompositionTurnView(CompositionTurn &turn, QWidget *parent)
    : QWidget(parent)
    , m_turn(turn)
    , m_turnID(turn.id())
{
    setObjectName(QStringLiteral("compositionTurnView"));
    // Wrapped text makes the height depend on the width, so the policy says the same as the
    // hasHeightForWidth() override.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_speaker =
        roomLook::label(QString(), roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 1), roomLook::ink(0.5));
    m_speaker->setObjectName(QStringLiteral("turnSpeaker"));
    column->addWidget(m_speaker);

    m_quote = new QuoteFrame;
    m_quote->setObjectName(QStringLiteral("turnQuote"));
    auto *quoteColumn = new QVBoxLayout(m_quote);
    // The 9 on the left clears the 2-point bar and leaves 7 between it and the text.
    quoteColumn->setContentsMargins(9, elementGap, 0, 0);
    m_quoteText = new LongText(roomLook::italic(roomLook::pontano(12, QFont::Normal, FontDesign::serif)),
                               roomLook::ink(0.6), 3, false);
    quoteColumn->addWidget(m_quoteText);
    column->addWidget(m_quote);

    m_text =
        new LongText(roomLook::pontano(12.5, QFont::Normal, FontDesign::serif), roomLook::ink(), 3, true, elementGap);
    m_text->setObjectName(QStringLiteral("turnText"));
    column->addWidget(m_text);

    m_revision = new RevisionBox;
    m_revision->setObjectName(QStringLiteral("turnRevision"));
    auto *box = new QVBoxLayout(m_revision);
    box->setContentsMargins(11, 11 + revisionGap, 11, 11);
    box->setSpacing(9);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new MarginSymbol(Symbol::pencil, 9, roomLook::ochre()));
    heading->addWidget(roomLook::label(DiscussionTabText::revisionHeading,
                                       roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 1),
                                       roomLook::ochre()));
    heading->addStretch(1);
    box->addLayout(heading);
    m_revisionText = new LongText(roomLook::pontano(13, QFont::Normal, FontDesign::serif), roomLook::ink(), 3, true);
    m_revisionText->setObjectName(QStringLiteral("revisionText"));
    // The revision is draft text, notes and emphasis shown as the editor
    // shows them. The styler leaves its formats in the document's layouts;
    // nothing edits the text, so it is not needed once they are set.
    m_revisionText->setDocumentStyle(
        [](QTextDocument &document, QStringView text, const QFont &font, const QColor &ink) {
            // The getter captures a view of the text, not a copy. That holds because the styler is
            // a local and ends with this call.
            ManuscriptEditorStyler styler(font, ink, [text] { return text; });
            styler.attach(&document);
        });
    box->addWidget(m_revisionText);

    // This row and m_buttons take turns at the foot of the box: refresh() shows one and hides the
    // other, and the layout gives the hidden one neither room nor spacing.
    m_applied = new QWidget;
    m_applied->setObjectName(QStringLiteral("revisionApplied"));
    auto *applied = new QHBoxLayout(m_applied);
    applied->setContentsMargins(0, 0, 0, 0);
    applied->setSpacing(5);
    applied->addWidget(new MarginSymbol(Symbol::checkmarkCircle, 11, roomLook::green()));
    applied->addWidget(roomLook::label(DiscussionTabText::appliedLabel, roomLook::pontano(11), roomLook::green()));
    applied->addStretch(1);
    box->addWidget(m_applied);

    m_buttons = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    auto *apply = new RevisionButton(QStringLiteral("Apply"), roomLook::pontano(11.5, QFont::Medium), roomLook::paper(),
                                     roomLook::green(), QMarginsF(13, 5, 13, 5));
    apply->setObjectName(QStringLiteral("applyRevisionButton"));
    apply->setToolTip(QStringLiteral("Apply this revision to the draft"));
    auto *discard = new RevisionButton(QStringLiteral("Discard"), roomLook::pontano(11.5), roomLook::ink(0.55),
                                       Qt::transparent, QMarginsF(8, 5, 8, 5));
    discard->setObjectName(QStringLiteral("discardRevisionButton"));
    discard->setToolTip(QStringLiteral("Discard this revision"));
    buttons->addWidget(apply, 0, Qt::AlignVCenter);
    buttons->addWidget(discard, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    box->addWidget(m_buttons);
    column->addWidget(m_revision);

    // A failed reply stays under its question, as the one under the
    // conversation does: its sentence, then "Try again".
    m_failureBox = new QWidget;
    m_failureBox->setObjectName(QStringLiteral("turnReplyFailureBox"));
    auto *failure = new QVBoxLayout(m_failureBox);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(elementGap);
    m_failure = new LongText(roomLook::pontano(11), roomLook::ochre(), 0, true, failureGap);
    m_failure->setObjectName(QStringLiteral("turnReplyFailure"));
    failure->addWidget(m_failure);
    m_retry = new RoomTextButton(QStringLiteral("Try again"), roomLook::pontano(11, QFont::Medium), roomLook::green(),
                                 nullptr);
    m_retry->setObjectName(QStringLiteral("turnTryAgain"));
    m_retry->setAccessibleName(m_retry->text());
    failure->addWidget(m_retry, 0, Qt::AlignLeft);
    // Hidden here because refresh() does not touch this box; it appears when setReplyFailure()
    // brings a sentence.
    m_failureBox->hide();
    column->addWidget(m_failureBox);
    connect(m_retry, &QAbstractButton::clicked, this, &CompositionTurnView::retryReplyRequested);

    // A click leaves the row as it is. The applied state shows once the turn itself has changed
    // and refresh() is called again.
    connect(apply, &QAbstractButton::clicked, this, &CompositionTurnView::applyRevisionRequested);
    connect(discard, &QAbstractButton::clicked, this, &CompositionTurnView::discardRevisionRequested);
    refresh();
}

// Safe to repeat: each call sets texts and visibility from the turn's present state and creates no
// widgets.
void CompositionTurnView::refresh()
{
    m_heights.clear();
    const bool writer = DiscussionTabText::isWriterTurn(m_turn);
    const QString speaker = DiscussionTabText::speakerLabel(m_turn);
    // The colours are set together with the label, and just when its wording differs from what is
    // shown. The label starts empty, so the first speaker name sets them. A colour that should
    // change under an unchanged label would need its own test.
    if (m_speaker->text() != speaker) {
        m_speaker->setText(speaker);
        QPalette colors = m_speaker->palette();
        colors.setColor(QPalette::WindowText, writer ? roomLook::ink(0.5) : roomLook::ochre());
        m_speaker->setPalette(colors);
        m_text->setTextColor(writer ? roomLook::ink() : roomLook::ink(0.85));
    }

    const std::optional<QString> quote = DiscussionTabText::quotedPassage(m_turn);
    if (quote)
        m_quoteText->setText(*quote);
    // Without a quote the earlier passage stays in m_quoteText, but the hidden frame keeps it off
    // the screen.
    m_quote->setVisible(quote.has_value());

    const QString text = m_turn.text();
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());

    const bool revision = DiscussionTabText::showsRevision(m_turn);
    if (revision) {
        // The dereference relies on showsRevision() having answered yes, so it has to stay inside
        // this branch.
        m_revisionText->setText(*m_turn.proposedRevision());
        const bool applied = m_turn.revisionApplied();
        m_applied->setVisible(applied);
        m_buttons->setVisible(!applied);
    }
    m_revision->setVisible(revision);
}

// The sentence and the button are set separately, but the button sits inside the box: with no
// sentence it stays out of sight even when canRetry is true.
void CompositionTurnView::setReplyFailure(const std::optional<QString> &sentence, bool canRetry)
{
    if (sentence)
        m_failure->setText(*sentence);
    // Skips the new measurement when nothing appears or disappears. isVisibleTo() is asked instead
    // of isVisible(), which would answer false whenever the view itself is not on screen.
    if (m_failureBox->isVisibleTo(this) == sentence.has_value() && m_retry->isVisibleTo(m_failureBox) == canRetry)
        return;
    m_failureBox->setVisible(sentence.has_value());
    m_retry->setVisible(canRetry);
    // The column places turns by their heights: it measures this one again.
    m_heights.clear();
    updateGeometry();
}

// Measuring lays out every text for the width, so the result is kept until something clears it.
int CompositionTurnView::heightForWidth(int width) const
{
    auto found = m_heights.constFind(width);
    if (found == m_heights.cend()) {
        // Keeps a resize through many widths from growing the cache without end. The test comes
        // before the insert, so up to nine widths are held; the next new one empties the hash and
        // starts again with one entry.
        if (m_heights.size() > 8)
            m_heights.clear();
        found = m_heights.insert(width, layout()->totalHeightForWidth(width));
    }
    return *found;
}

bool CompositionTurnView::event(QEvent *event)
{
    // Qt posts this when a child's size needs change, for example after new text. The cached
    // heights may then be stale and go before the base class handles the event.
    if (event->type() == QEvent::LayoutRequest)
        m_heights.clear();
    return QWidget::event(event);
}

} // namespace scrivet
