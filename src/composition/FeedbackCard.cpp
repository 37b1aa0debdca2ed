/*
 * Shows one critique record as a margin card, reading a finding or a confirmation through
 * whichever of two pointers is set. The public constructors store that pointer and call build(),
 * which creates the child widgets once and ends in refresh() to fill them; later refreshes reread
 * the record into the same widgets. Typing in the note is announced at once by noteEdited, then
 * settled by flushNote(), which the timer or the field's loss of focus triggers. Header clicks and
 * that loss of focus both arrive through eventFilter().
 */
#include "composition/FeedbackCard.h"

#include "composition/CompositionLook_p.h"
#include "composition/FeedbackCardParts_p.h"
#include "composition/MarginSymbol_p.h"
#include "composition/core/FeedbackCardText.h"
#include "design/FeedbackCardActions.h"
#include "design/NoteInput.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

QFont headerFont()
{
    return roomLook::pontano(8.5, QFont::DemiBold, FontDesign::standard, 1);
}

// A thin rule across the card.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent)
    {
        // Only the lowest of the three pixels is painted, at y = 2. With the column's spacing of
        // 9, the rule therefore has 11 clear pixels above it and 9 below.
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 2, width(), 1), roomLook::lightRule());
    }
};

} // namespace

// Shared first step of both public constructors. It leaves both record pointers null, so nothing
// that reads the record may run until the delegating constructor has set one.
FeedbackCard::FeedbackCard(const QUuid &id, QWidget *parent) : QWidget(parent), m_id(id)
{
    setObjectName(QStringLiteral("feedbackCard"));
    setProperty("findingID", id);
    // Single shot, and restarted by each edit, so the pause counts from the last one: edits at 0
    // and 400 ms lead to one commit at about 1000 ms.
    m_noteTimer.setSingleShot(true);
    m_noteTimer.setInterval(noteSaveDelay);
    connect(&m_noteTimer, &QTimer::timeout, this, &FeedbackCard::flushNote);
}

FeedbackCard::FeedbackCard(CritiqueFinding &finding, bool isQueued, QWidget *parent)
    : FeedbackCard(finding.id(), parent)
{
    // Must be set before build(), which reads the record. The card keeps a plain pointer and does
    // not delete the record, so the record has to outlive the card's use of it.
    m_finding = &finding;
    build(isQueued);
}

FeedbackCard::FeedbackCard(CritiqueConfirmation &confirmation, bool isQueued, QWidget *parent)
    : FeedbackCard(confirmation.id(), parent)
{
    m_confirmation = &confirmation;
    build(isQueued);
}

FeedbackCard::~FeedbackCard() = default;

// Like pinned() and storedNote(), takes a null m_finding to mean that m_confirmation is set.
std::optional<qint64> FeedbackCard::anchor() const
{
    return m_finding ? m_finding->paragraphAnchor() : m_confirmation->paragraphAnchor();
}

bool FeedbackCard::pinned() const
{
    return m_finding ? m_finding->isPinned() : m_confirmation->isPinned();
}

std::optional<QString> FeedbackCard::storedNote() const
{
    return m_finding ? m_finding->writerNote() : m_confirmation->writerNote();
}

void FeedbackCard::build(bool isQueued)
{
    // Stored before the widgets exist because the refresh() at the end passes m_queued on to the
    // chips.
    m_queued = isQueued;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(11, 10, 11, 10);
    column->setSpacing(9);

    // Header row: the whole row selects.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("feedbackCardHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (m_finding) {
        m_category = roomLook::label(FeedbackCardText::categoryLabel(m_finding->categoryRaw()), headerFont(),
                                     roomLook::ochre(), false, m_header);
        row->addWidget(m_category, 0, Qt::AlignVCenter);
    } else {
        row->addWidget(new MarginSymbol(Symbol::checkmarkSealFill, 9, roomLook::green(), 0, m_header), 0,
                       Qt::AlignVCenter);
        m_category =
            roomLook::label(FeedbackCardText::confirmationLabel, headerFont(), roomLook::green(), false, m_header);
        row->addWidget(m_category, 0, Qt::AlignVCenter);
    }
    m_anchor = roomLook::label(QString(), headerFont(), roomLook::ink(0.35), false, m_header);
    m_anchor->setObjectName(QStringLiteral("feedbackCardAnchor"));
    row->addWidget(m_anchor, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_pin = new MarginSymbol(Symbol::pinFill, 8, roomLook::ochre(), 0, m_header);
    m_pin->setObjectName(QStringLiteral("feedbackCardPin"));
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    m_summary = new MarginClampedText(QString(), roomLook::pontano(12.5, QFont::Normal, FontDesign::serif),
                                      roomLook::ink(), 3, 0, this);
    m_summary->setObjectName(QStringLiteral("feedbackCardSummary"));
    m_summary->setClickable(true);
    connect(m_summary, &MarginClampedText::clicked, this, &FeedbackCard::selected);
    column->addWidget(m_summary);

    m_second = new MarginClampedText(QString(), roomLook::pontano(11.5, QFont::Normal, FontDesign::serif),
                                     roomLook::ink(0.7), 3, 0, this);
    m_second->setObjectName(QStringLiteral("feedbackCardSecondText"));
    column->addWidget(m_second);

    column->addWidget(new Divider(this));

    m_note = new NoteInput(FeedbackCardText::notePlaceholder, this);
    m_note->setObjectName(QStringLiteral("feedbackCardNote"));
    // Filled before noteChanged is connected, so loading the stored note cannot be mistaken for
    // typing and start a commit.
    m_note->setNote(storedNote());
    m_note->editor()->installEventFilter(this);
    connect(m_note, &NoteInput::noteChanged, this, [this](const QString &text) {
        // Marked before noteEdited goes out, so that a slot which calls refresh() in response
        // finds the note pending and leaves the field alone.
        m_notePending = true;
        emit noteEdited(text);
        m_noteTimer.start();
    });
    column->addWidget(m_note);

    m_actions = new FeedbackCardActions(pinned(), isQueued, this);
    connect(m_actions, &FeedbackCardActions::addToDiscussion, this, &FeedbackCard::addToDiscussion);
    connect(m_actions, &FeedbackCardActions::togglePin, this, &FeedbackCard::togglePin);
    connect(m_actions, &FeedbackCardActions::dismiss, this, &FeedbackCard::dismiss);
    column->addWidget(m_actions);

    refresh();
}

void FeedbackCard::refresh()
{
    // A confirmation's label is a constant set in build(); only a finding's category can differ on
    // a later read.
    if (m_finding)
        m_category->setText(FeedbackCardText::categoryLabel(m_finding->categoryRaw()));
    const std::optional<QString> anchorText = FeedbackCardText::anchorLabel(anchor());
    m_anchor->setText(anchorText.value_or(QString()));
    m_anchor->setVisible(anchorText.has_value());
    m_pin->setVisible(pinned());
    m_summary->setText(m_finding ? FeedbackCardText::summary(*m_finding) : FeedbackCardText::summary(*m_confirmation));
    const std::optional<QString> second =
        m_finding ? FeedbackCardText::secondText(*m_finding) : FeedbackCardText::secondText(*m_confirmation);
    m_second->setText(second.value_or(QString()));
    m_second->setVisible(second.has_value());
    m_actions->setPinned(pinned());
    // The queued state is not read from the record, so the last value given to build() or
    // setQueued() is applied again.
    m_actions->setQueued(m_queued);
    // The field keeps what is being typed; a note changed elsewhere shows
    // when the writer is not in the field.
    if (!m_notePending && !m_note->editor()->hasFocus() && FeedbackCardText::keptNote(m_note->text()) != storedNote())
        m_note->setNote(storedNote());
}

void FeedbackCard::setQueued(bool isQueued)
{
    if (isQueued == m_queued)
        return;
    m_queued = isQueued;
    m_actions->setQueued(isQueued);
}

// Reached from the timer, from the field's loss of focus and from outside callers. Stopping the
// timer first means that leaving the field 200 ms after the last edit commits then, with no second
// timeout at 600 ms.
void FeedbackCard::flushNote()
{
    m_noteTimer.stop();
    if (!m_notePending)
        return;
    // Cleared before the signal, so a slot that calls flushNote() again returns early instead of
    // committing the same text twice.
    m_notePending = false;
    emit noteCommitted(m_note->text());
}

void FeedbackCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    // The clip gives the square fills below their rounded corners. The coloured edge is painted
    // after the paper, which would otherwise cover it.
    painter.setClipPath(shape);
    painter.fillRect(rect(), roomLook::lightPaper());
    painter.fillRect(QRectF(0, 0, 2, height()), m_finding ? roomLook::ochre() : roomLook::green());
}

bool FeedbackCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonPress)
        return true; // so the release comes here
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left release still inside the header selects, so dragging off the row before
        // letting go cancels the click. Other releases go on to the base class.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            emit selected();
            return true;
        }
    }
    // The filter is on the header before build() creates m_note, and adding children to the header
    // already sends events through here, hence the null check. The focus event is not consumed, so
    // the editor still handles it after the flush.
    if (m_note && watched == m_note->editor() && event->type() == QEvent::FocusOut)
        flushNote();
    return QWidget::eventFilter(watched, event);
}

} // namespace scrivet
