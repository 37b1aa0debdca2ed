#pragma once

#include "composition/core/CompositionTask.h"
#include "papercheck/core/OutlineNavigator.h"
#include "papercheck/core/PaperCheckResult.h"
#include "voice/engine/AITells.h"

#include <optional>
#include <vector>

namespace scrivet {

class CompositionViewModel;

// The Composition room's draft analyses: the overused phrases of every
// piece, the paper check of an academic paper and the plain outline of any
// other, each computed off the main thread from a copy of the buffer and
// dropped when the buffer changed meanwhile; a new refresh cancels the one
// before. Owned by the room's view model, which forwards here and tells its
// readers when a setter reports a change. Main thread only.
class CompositionAnalyses final {
public:
    explicit CompositionAnalyses(CompositionViewModel &model);
    CompositionAnalyses(const CompositionAnalyses &) = delete;
    CompositionAnalyses &operator=(const CompositionAnalyses &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const std::optional<PaperCheck::Result> &paperCheck() const { return m_paperCheck; }
    bool setPaperCheck(const std::optional<PaperCheck::Result> &value);
    const std::vector<OutlineNavigator::Row> &plainOutlineRows() const { return m_plainOutlineRows; }
    bool setPlainOutlineRows(const std::vector<OutlineNavigator::Row> &value);
    const std::optional<AITells::Result> &aiTells() const { return m_aiTells; }
    bool setAiTells(const std::optional<AITells::Result> &value);
    // The refreshes waiting or running; not observed.
    const std::optional<CompositionTask> &paperCheckTask() const { return m_paperCheckTask; }
    const std::optional<CompositionTask> &aiTellsTask() const { return m_aiTellsTask; }

    // ---- Operations ------------------------------------------------------

    // Computes the analyses again after `delaySeconds` of quiet.
    void scheduleAnalysisRefresh(double delaySeconds);
    // The paper check at once, on the main thread.
    void refreshPaperCheck();
    // The piece's own limit, else its brief's.
    std::optional<qint64> effectiveWordLimit() const;

private:
    CompositionViewModel &m_model;
    std::optional<PaperCheck::Result> m_paperCheck;
    std::optional<CompositionTask> m_paperCheckTask;
    std::vector<OutlineNavigator::Row> m_plainOutlineRows;
    std::optional<AITells::Result> m_aiTells;
    std::optional<CompositionTask> m_aiTellsTask;
    // The overused phrases of each paragraph of the last scan.
    AITells::ParagraphHits m_aiTellsParagraphs;
};

} // namespace scrivet
