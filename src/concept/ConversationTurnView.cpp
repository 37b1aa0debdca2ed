/*
 * The constructor lays everything out once from a single turn, and only the writer's time stamp
 * changes afterwards. The speaker picks the branch: a bubble held to the right, a mentor column,
 * or a widget of no height for blank mentor text. Both visible branches get their text widget from
 * messageText. The id and order index are kept so that showEvent can still name the turn once
 * construction is over.
 */
#include "concept/ConversationTurnView.h"

#include "concept/ConceptMessageParts_p.h"
#include "concept/PinnableText.h"
#include "core/Clock.h"
#include "design/FramedBox.h"
#include "design/KeepAgesCurrent.h"
#include "design/StyledLabel.h"
#include "design/core/DateWording.h"
#include "design/core/TextStyles.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "model/conversation/InterviewTurn.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

// The turn is read only during construction, but the stamp's function keeps a reference to
// `clock`, which must therefore outlive this widget.
ConversationTurnView::ConversationTurnView(const InterviewTurn &turn, const Clock &clock,
                                           std::function<void(const QString &)> pin, QWidget *parent)
    : QWidget(parent)
    , m_turnID(turn.id().toString(QUuid::WithoutBraces))
    , m_orderIndex(turn.orderIndex())
{
    const bool writer = turn.speaker() == InterviewSpeaker::writer;
    DiscoveryDiagnostics::logConversationTurnRendered(writer ? QStringLiteral("writer") : QStringLiteral("mentor"),
                                                      m_turnID, m_orderIndex, turn.text().size());
    if (writer) {
        setObjectName(QStringLiteral("writerMessage"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // The fixed gap and the stretch push the column to the right and keep at least 80 pixels
        // free on the left.
        row->addSpacing(80);
        row->addStretch(1);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        TextStyle stampStyle = TextStyles::sans(9, QFont::DemiBold);
        stampStyle.tracking = 0.8;
        QLabel *stamp = styledLabel(QString(), stampStyle, RoomColors::ink(0.4), false, this);
        stamp->setObjectName(QStringLiteral("writerStamp"));
        keepAgesCurrent(*stamp, [stamp, &clock, sent = turn.createdAt()] {
            stamp->setText((QStringLiteral("You \u00b7 ") + fullRelativeDate(sent, clock.now())).toUpper());
        });
        stamp->setContentsMargins(0, 0, 4, 6);
        column->addWidget(stamp, 0, Qt::AlignRight);
        auto *bubble = new FramedBox(6, RoomColors::darkerGreen(), Qt::transparent, 0, this);
        auto *inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(22, 18, 22, 18);
        // The text may be 496 pixels wide: the bubble's limit of 540 less its side margins of 22
        // each.
        inside->addWidget(
            messageText(turn.text(), {manuscriptNSFont(15), RoomColors::paper(), 2, 540 - 44}, pin, bubble));
        bubble->setMaximumWidth(540);
        column->addWidget(bubble, 0, Qt::AlignRight);
        row->addLayout(column);
        return;
    }
    // Trimming makes a turn of spaces or line breaks count as blank too. A writer's turn has
    // returned by now, so a blank one still gets its bubble.
    if (turn.text().trimmed().isEmpty()) {
        m_blank = true;
        setFixedHeight(0);
        return;
    }
    setObjectName(QStringLiteral("mentorMessage"));
    QVBoxLayout *column = mentorMessageColumn(this);
    column->addWidget(messageText(turn.text(), {manuscriptNSFont(15.5), RoomColors::ink(0.92), 6, 720}, pin, this));
}

QWidget *ConversationTurnView::messageText(const QString &text, const PinnableText::Look &look,
                                           const std::function<void(const QString &)> &pin, QWidget *parent)
{
    // This path leaves m_text unset; the caller adds the returned widget to its layout either way.
    if (isLongMessage(text))
        return longMessageText(text, look.font, look.color, look.lineSpacing, look.maximumWidth, pin, parent);
    m_text = new PinnableText(text, look, parent);
    m_text->setPinAction(pin);
    return m_text;
}

void ConversationTurnView::showEvent(QShowEvent *event)
{
    // The report is made at every show event, so a blank turn that is hidden and shown again is
    // logged again.
    QWidget::showEvent(event);
    if (m_blank)
        DiscoveryDiagnostics::logEmptyMentorTurnEncountered(QStringLiteral("ConversationTurnView"), m_turnID,
                                                            m_orderIndex);
}

} // namespace scrivet
