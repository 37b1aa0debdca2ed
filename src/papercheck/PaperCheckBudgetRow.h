#pragma once

#include "papercheck/core/BudgetStatus.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// One section budget: its title (a click goes to the matched section), its
// standing, and either the bar and counts or why it was not found.
class PaperCheckBudgetRow final : public QWidget {
    Q_OBJECT

public:
    PaperCheckBudgetRow(const PaperCheck::BudgetStatus &status, std::function<void(int)> onSelectParagraph,
                        QWidget *parent = nullptr);
};

} // namespace scrivet
