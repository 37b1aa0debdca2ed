#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QColor>
#include <QPen>
#include <optional>
#include <vector>

namespace scrivet::AuditRowText {

// "The brief lists 61 requirements. This audit checks the 60 self-check and
// governing ones and skips 1 others."; none when nothing was skipped.
std::optional<QString> skippedRequirementsNote(const RequirementsAudit &audit);

// The mark in front of an audited requirement.
enum class MarkGlyph { checkmarkCircleFill, circleLeftHalfFilled, circleDashed, ellipsisCircle, circle };
struct StatusMark {
    MarkGlyph glyph;
    QColor color;
    QString accessibleName;
    friend bool operator==(const StatusMark &, const StatusMark &) = default;
};
// Met, thin and missing have their own marks; a requirement without a
// verdict is "checking" while the audit streams and "not returned" after.
StatusMark statusMark(std::optional<RequirementsAudit::Status> status, bool pending);
// Dark ink once a verdict is in, faint ink while there is none.
QColor requirementColor(bool hasItem);

// "explicit", "inferred" or "missing".
QString linkWord(RequirementsAudit::LinkStatus status);
// Accent, light ochre, deep ochre; the rule colour without a link.
QColor linkColor(const RequirementsAudit::Link *link);
// The connector's 1.5 pt stroke: solid for an explicit link, dashed 4/3 pt
// for an inferred one, 1/4 pt for a missing one and 2/3 pt without a link.
QPen connectorPen(const RequirementsAudit::Link *link);
// The dash pattern of a pen in points, on then off (empty when solid).
std::vector<double> dashesInPoints(const QPen &pen);
// "checking…" while the audit streams, "not returned" after.
QString missingLinkText(bool pending);

// The numbers a row offers as chips: those that can be a paragraph of the
// paper, in the audit's order, at most four.
std::vector<int> chipParagraphs(const std::vector<qint64> &paragraphs);

} // namespace scrivet::AuditRowText
