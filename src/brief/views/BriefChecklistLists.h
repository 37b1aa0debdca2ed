#pragma once
#include "brief/engine/RequirementsAudit.h"
#include "model/brief/BriefChecklist.h"
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace scrivet {
class TextField;

// The brief's requirements in collapsible groups, each with the audit's
// verdict, a note on where the verdicts come from and a line counting the
// formatting items to check by hand. With `startsExpanded` false only
// groups with thin or missing requirements open by default.
class SelfCheckList final : public QWidget {
    Q_OBJECT
public:
    SelfCheckList(std::vector<BriefChecklist::Requirement> requirements, std::optional<RequirementsAudit> audit,
                  bool auditIsCurrent, std::function<void(int)> onSelectParagraph, bool startsExpanded,
                  QWidget *parent = nullptr);
    // Flips a group's shown state, as a click on its header does.
    void toggleGroup(const QString &name);
    bool isGroupOpen(const QString &name) const;

private:
    void rebuild();
    std::vector<BriefChecklist::Requirement> m_requirements;
    std::optional<RequirementsAudit> m_audit;
    bool m_auditIsCurrent;
    std::function<void(int)> m_onSelectParagraph;
    bool m_startsExpanded;
    QSet<QString> m_toggled;
    QVBoxLayout *m_layout;
};

// The traceability chain as numbered steps joined by arrows, or, once an
// audit with two or more steps exists, the audited chain list.
class BriefChainView final : public QWidget {
    Q_OBJECT
public:
    BriefChainView(const QStringList &chain, const std::optional<RequirementsAudit> &audit,
                   std::function<void(int)> onSelectParagraph, QWidget *parent = nullptr);
};

// The glossary with a search field that filters terms and definitions.
class BriefGlossaryList final : public QWidget {
    Q_OBJECT
public:
    explicit BriefGlossaryList(std::vector<BriefChecklist::GlossaryTerm> terms, QWidget *parent = nullptr);
    TextField *searchField() const { return m_search; }
    qsizetype listedCount() const { return m_listed; }

private:
    void refill();
    std::vector<BriefChecklist::GlossaryTerm> m_terms;
    TextField *m_search;
    QVBoxLayout *m_entries;
    qsizetype m_listed = 0;
};

} // namespace scrivet
