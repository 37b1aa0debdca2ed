/*
 * Lays the three chips out in one row and forwards their clicks as the row's own signals. The
 * connections here touch no chip state: a click only goes out, and a chip's look changes when the
 * owner calls setPinned or setQueued in answer.
 */
#include "design/FeedbackCardActions.h"

#include "design/DiscussionChip.h"
#include "design/DismissChip.h"
#include "design/PinChip.h"

#include <QHBoxLayout>

namespace scrivet {

FeedbackCardActions::FeedbackCardActions(bool isPinned, bool isQueued, QWidget *parent)
    : QWidget(parent)
    , m_discussion(new DiscussionChip(isQueued, this))
    , m_pin(new PinChip(isPinned, this))
    , m_dismiss(new DismissChip(this))
{
    m_discussion->setObjectName(QStringLiteral("discussionChip"));
    m_pin->setObjectName(QStringLiteral("pinChip"));
    m_dismiss->setObjectName(QStringLiteral("dismissChip"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_discussion, 0, Qt::AlignVCenter);
    // The stretch takes up all spare width, which is what keeps pin and dismiss at the far end as
    // the card widens.
    row->addStretch(1);
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);

    connect(m_discussion, &QAbstractButton::clicked, this, &FeedbackCardActions::addToDiscussion);
    connect(m_pin, &QAbstractButton::clicked, this, &FeedbackCardActions::togglePin);
    connect(m_dismiss, &QAbstractButton::clicked, this, &FeedbackCardActions::dismiss);
}

void FeedbackCardActions::setPinned(bool isPinned)
{
    m_pin->setPinned(isPinned);
}

void FeedbackCardActions::setQueued(bool isQueued)
{
    m_discussion->setQueued(isQueued);
}

} // namespace scrivet
