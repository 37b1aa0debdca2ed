#pragma once
#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RubricStanding.h"
#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefRole.h"
#include "papercheck/core/PaperCheckResult.h"
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace scrivet {

// One brief document as the margin lists it.
struct BriefDocumentSummary {
    QUuid id;
    BriefRole role = BriefRole::rubric;
    QString title;
    QString sizeLine;
    friend bool operator==(const BriefDocumentSummary &, const BriefDocumentSummary &) = default;
};

// The composition margin's brief tab: the graded criteria, section budgets,
// self-check, chain, glossary, the brief's documents and the discovery
// conversation, each only when there is something to show. Every value
// arrives ready-made; every action is a handler.
//
//   RubricMarginTab::Inputs in;
//   in.name = kindLabel; in.standing = standing; in.documents = summaries; …
//   auto *tab = new RubricMarginTab(in, {jumpTo, openSheet, makeDiscoveryView});
class RubricMarginTab final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        std::optional<RubricStanding> standing;
        std::optional<BriefChecklist> checklist;
        std::optional<PaperCheck::Result> paperCheck;
        std::optional<RequirementsAudit> audit;
        bool auditIsCurrent = false;
        std::vector<BriefDocumentSummary> documents;
        qsizetype discoveryTurnCount = 0;
    };
    struct Handlers {
        std::function<void(int)> selectParagraph;
        std::function<void(const std::optional<QUuid> &)> openSheet;
        // Builds the discovery disclosure's content, only while it is open.
        std::function<QWidget *()> discovery;
    };
    RubricMarginTab(Inputs inputs, Handlers handlers, QWidget *parent = nullptr);
    // Draws again from new inputs; the disclosures keep their state.
    void setInputs(Inputs inputs);
    void toggleGlossary();
    void toggleDiscovery();
    bool glossaryOpen() const { return m_glossaryOpen; }

    static QString nothingExtracted(const QString &name);
    static QString turnsText(qsizetype count);

private:
    void rebuild();
    Inputs m_inputs;
    Handlers m_handlers;
    bool m_glossaryOpen = false;
    bool m_discoveryOpen = false;
    QVBoxLayout *m_layout;
};

} // namespace scrivet
