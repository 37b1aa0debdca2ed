/*
 * A card is a fixed picture of one note: the constructor reads the note, and m_pinned, set there
 * once, steers both the header and the painting. A click on the pin only calls the function handed
 * in and leaves the card as it is, so showing the other state takes a new card.
 */
#include "concept/DiscoveryNoteCard.h"

#include "concept/ConceptMessageParts_p.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/discovery/WorkingNote.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The amber dot before "PINNED".
class Dot final : public QWidget {
public:
    // The fixed square size makes the ellipse drawn over the whole rectangle a circle.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(RoomColors::amber());
        painter.drawEllipse(rect());
    }
};

// Only the font and tracking are set here; the capitals come from the callers, which pass text
// already in upper case.
TextStyle smallCaps()
{
    TextStyle style = TextStyles::sans(9, QFont::DemiBold);
    style.tracking = 1.0;
    return style;
}

} // namespace

// The note is not kept, but `onTogglePin` is copied into the click handler. It must hold a
// function, since calling an empty std::function throws.
DiscoveryNoteCard::DiscoveryNoteCard(const WorkingNote &note, const QString &sourceLabel,
                                     std::function<void()> onTogglePin, QWidget *parent)
    : QWidget(parent)
    , m_pinned(note.pinned())
{
    setObjectName(QStringLiteral("discoveryNoteCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(sourceLabel.toUpper(), smallCaps(),
                                  m_pinned ? RoomColors::brown() : RoomColors::ink(0.45), false, this));
    // A note without a dimension gets no tag, and the stretch then follows the source label
    // directly.
    if (const std::optional<CoverageDimension> dimension = note.dimension()) {
        auto *tag = new CapsuleLabel(rawValue(*dimension).toUpper(), RoomColors::ink(0.06), this);
        tag->setFont(smallCaps().font());
        setLabelColor(tag, RoomColors::ink(0.55));
        tag->setObjectName(QStringLiteral("noteDimension"));
        header->addWidget(tag);
    }
    header->addStretch(1);
    if (m_pinned) {
        header->addWidget(new Dot(this));
        header->addSpacing(-4);
        header->addWidget(styledLabel(QStringLiteral("PINNED"), smallCaps(), RoomColors::amber(), false, this));
    }
    RoomButton::Look pinLook;
    pinLook.style = TextStyles::sans(11);
    pinLook.text = m_pinned ? RoomColors::amber() : RoomColors::ink(0.4);
    pinLook.padding = {2, 2, 2, 2};
    pinLook.symbol = m_pinned ? Symbol::pinFill : Symbol::pin;
    auto *pin = new RoomButton(QString(), pinLook, this);
    pin->setObjectName(QStringLiteral("notePin"));
    pin->setAccessibleName(m_pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    connect(pin, &QAbstractButton::clicked, this, [onTogglePin] { onTogglePin(); });
    header->addWidget(pin);
    column->addLayout(header);
    // Full ink needs both the kind and its raw word to say writerPinned; if either differs, the
    // text is drawn softer. This is separate from m_pinned, so pinning a note of another kind does
    // not darken its text.
    QLabel *text = styledLabel(note.text(), TextStyles::sans(14, QFont::Normal, FontDesign::serif),
                               note.kind() == WorkingNote::Kind::writerPinned && note.kindRaw() == u"writerPinned"
                                   ? RoomColors::ink()
                                   : RoomColors::ink(0.78),
                               true, this);
    text->setObjectName(QStringLiteral("noteText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
}

void DiscoveryNoteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The pinned ground is almost transparent and lets what lies behind the card tint it, whereas
    // an unpinned card is filled with paper.
    painter.setBrush(m_pinned ? RoomColors::amber(0.08) : RoomColors::paper());
    painter.drawRoundedRect(rect(), 4, 4);
    // The bar is painted after the ground so that it lies on top along the left edge.
    if (m_pinned) {
        painter.setBrush(RoomColors::amber());
        painter.drawRoundedRect(QRectF(0, 0, 2, height()), 1, 1);
    }
}

} // namespace scrivet
