#pragma once

#include "papercheck/core/OutlineNavigator.h"
#include "papercheck/core/PaperCheckResult.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// One piece of a header pill's text; a warning is drawn apart while the pill
// is closed.
struct HeaderPillSegment {
    QString text;
    bool isWarning = false;

    friend bool operator==(const HeaderPillSegment &, const HeaderPillSegment &) = default;
};

// The segments joined with " · ", without colours.
QString headerPillPlainText(const QList<HeaderPillSegment> &segments);

// The paper check pill's face and tool tip.
struct PaperCheckPillSummary {
    QList<HeaderPillSegment> segments;
    QString toolTip;

    // From the check when there is one, else from the editor's own count and
    // the piece's limit. Counts are grouped in the default locale.
    static PaperCheckPillSummary of(const std::optional<PaperCheck::Result> &check, qint64 fallbackCount,
                                    std::optional<qint64> limit);
};

// The outline pill's words.
namespace outlinePill {

// The section's title, "Outline" without one; more than 32 characters are
// cut to 31 and "…".
QString title(const std::optional<OutlineNavigator::Row> &current);
// "Outline. Current section: <full title>", "… none" without a current row.
QString accessibleName(const std::optional<OutlineNavigator::Row> &current);
QString toolTip();
// The rows the pill lists: the paper check's sections when it ran; else none
// for an academic paper and the plain outline for other pieces.
std::vector<OutlineNavigator::Row> rows(const std::optional<PaperCheck::Result> &check, bool isAcademicPaper,
                                        const std::vector<OutlineNavigator::Row> &plainRows);

} // namespace outlinePill

} // namespace scrivet
