#pragma once
#include "brief/engine/BriefExtractionCoordinator.h"
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace scrivet {
class BriefDocument;

// What the checklist extraction took from one brief document, as a card:
// the status line and "Re-extract", then the word limit, section budgets,
// grouped requirements, rubric criteria, levels, chain and glossary, each
// as a part that opens and closes. A reference shows only its limit and
// glossary, with a note when an earlier read listed more. Read only.
class BriefExtractionView final : public QWidget {
    Q_OBJECT
public:
    enum class Part { limit, budgets, requirements, rubric, levels, chain, glossary };

    BriefExtractionView(const BriefDocument &document, std::optional<BriefExtractionCoordinator::Status> status,
                        std::function<void()> onExtract, QWidget *parent = nullptr);
    // Draws again from the document and a new status; the open parts and
    // the glossary query stay.
    void refresh(std::optional<BriefExtractionCoordinator::Status> status);
    bool isOpen(Part part) const { return m_expanded.contains(int(part)); }
    void togglePart(Part part);

private:
    void rebuild();
    const BriefDocument &m_document;
    std::optional<BriefExtractionCoordinator::Status> m_status;
    std::function<void()> m_onExtract;
    QSet<int> m_expanded;
    // The part the writer has just opened: it unrolls as it is built.
    std::optional<Part> m_opening;
    // The part the writer has just closed: it rolls up after it is built.
    std::optional<Part> m_closing;
    QSet<QString> m_expandedGroups;
    QSet<QString> m_expandedCriteria;
    QString m_glossaryQuery;
    QVBoxLayout *m_layout;
};

} // namespace scrivet
