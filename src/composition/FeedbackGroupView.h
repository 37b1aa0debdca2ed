#pragma once

#include "composition/core/CompositionViewModel.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace scrivet {

class FeedbackCard;

namespace detail {
class MarginClampedText;
}

// One group of the critique tab: its title between two hairlines, its
// subtitle, then a card per finding and per confirmation. The cards are kept
// by their record's id: an update adds, removes and moves only the cards
// that changed place, and each card's actions go to the view model.
class FeedbackGroupView final : public QWidget {
    Q_OBJECT

public:
    // `queued`: the ids of the findings and confirmations in the discussion
    // queue.
    FeedbackGroupView(CompositionViewModel &viewModel, const CompositionViewModel::FeedbackGroup &group,
                      const QSet<QUuid> &queued, QWidget *parent = nullptr);
    ~FeedbackGroupView() override;

    const QString &groupID() const { return m_id; }
    // Takes the group's new title, subtitle and cards in place.
    void update(const CompositionViewModel::FeedbackGroup &group, const QSet<QUuid> &queued);
    void setQueued(const QSet<QUuid> &queued);
    // The card of that record, or null.
    FeedbackCard *card(const QUuid &recordID) const { return m_cards.value(recordID); }
    // The cards in their order.
    QList<FeedbackCard *> cards() const;
    // Saves every note still waiting for its pause.
    void flushNotes();

private:
    FeedbackCard *makeCard(CritiqueFinding &finding, bool isQueued);
    FeedbackCard *makeCard(CritiqueConfirmation &confirmation, bool isQueued);
    void wire(FeedbackCard *card);
    void removeCard(FeedbackCard *card);

    CompositionViewModel &m_viewModel;
    QString m_id;
    QWidget *m_title = nullptr;
    detail::MarginClampedText *m_subtitle = nullptr;
    QVBoxLayout *m_column = nullptr;
    // Layout items before the first card.
    int m_cardOffset = 0;
    QHash<QUuid, FeedbackCard *> m_cards;
};

} // namespace scrivet
