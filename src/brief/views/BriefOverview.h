#pragma once
#include "brief/core/BriefOverviewFacts.h"
#include <QSet>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace scrivet {
class MenuPicker;

// The brief sheet's "How you're graded" tab: graded criteria as cards with
// their estimated levels, the word limit against the paper, the section
// budgets measured against the paper's sections (with the "Measures"
// picker), the self-check, the chain and the glossary; a waiting or empty
// state until something was drawn from the brief. It writes nothing itself.
class BriefOverview final : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QString &key, const std::optional<QString> &heading)> setMatchedHeading;
        std::function<void()> showDocuments;
    };
    BriefOverview(BriefOverviewFacts::Inputs inputs, Handlers handlers, QWidget *parent = nullptr);
    // Draws again from new inputs; the glossary's and the cards' open states
    // stay.
    void setInputs(BriefOverviewFacts::Inputs inputs);
    // The "Measures" picker of a budget row; null without one.
    MenuPicker *measuresPicker(const QString &budgetKey) const;
    void toggleGlossary();

private:
    void rebuild();
    QWidget *criteriaSection(const RubricStanding &standing);
    QWidget *criterionCard(const RubricStanding::Entry &entry, const RubricStanding &standing);
    QWidget *budgetsSection(const BriefChecklist &checklist, const BriefOverviewFacts &facts);

    BriefOverviewFacts::Inputs m_inputs;
    Handlers m_handlers;
    bool m_glossaryOpen = false;
    QSet<QString> m_expandedCards;
    QVBoxLayout *m_column;
    QHash<QString, MenuPicker *> m_pickers;
};

} // namespace scrivet
