#pragma once

#include "composition/core/AITellsPillModel.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace scrivet {

class CompositionViewModel;
class HeaderPillLabel;
class Popover;

// The count of overused phrases in the draft; its popover lists each hit by
// the lexicon's groups, narrowed to one author by a filter, and the draft's
// em-dash rate. Choosing a hit closes the popover and highlights the hit
// where it stands. Hidden without hits.
class AITellsPill final : public QWidget {
    Q_OBJECT

public:
    explicit AITellsPill(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    HeaderPillLabel *label() const { return m_label; }
    Popover *popover() const;
    bool showing() const;
    aiTellsPill::Filter filter() const { return m_filter; }
    void setFilter(aiTellsPill::Filter filter);
    void openPopover();
    // Chooses a hit as a click on its row does.
    void chooseHit(const AITells::Hit &hit);

private:
    void refresh();
    void fillList();

    CompositionViewModel &m_viewModel;
    HeaderPillLabel *m_label;
    QPointer<Popover> m_popover;
    QPointer<QVBoxLayout> m_list;
    aiTellsPill::Filter m_filter = aiTellsPill::Filter::all;
};

} // namespace scrivet
