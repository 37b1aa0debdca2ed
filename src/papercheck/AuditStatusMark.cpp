/*
 * Draws the verdict glyph at the head of an audited requirement's row; the same statusMark()
 * lookup gives the accessible name at construction and the shape and colour at each paint.
 */
#include "papercheck/AuditStatusMark.h"

#include "design/SymbolPainter.h"
#include "papercheck/panel/AuditRowText.h"

#include <QPainter>

namespace scrivet {

namespace {

constexpr double glyphSize = 12;
constexpr double topPadding = 2;

// The plain circle leaves the switch and shares the return after it with a value outside the enum,
// so a symbol comes back in either case.
Symbol glyphOf(AuditRowText::MarkGlyph glyph)
{
    switch (glyph) {
    case AuditRowText::MarkGlyph::checkmarkCircleFill: return Symbol::checkmarkCircleFill;
    case AuditRowText::MarkGlyph::circleLeftHalfFilled: return Symbol::circleLeftHalfFilled;
    case AuditRowText::MarkGlyph::circleDashed: return Symbol::circleDashed;
    case AuditRowText::MarkGlyph::ellipsisCircle: return Symbol::ellipsisCircle;
    case AuditRowText::MarkGlyph::circle: break;
    }
    return Symbol::circle;
}

} // namespace

AuditStatusMark::AuditStatusMark(std::optional<RequirementsAudit::Status> status, bool pending, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
    , m_pending(pending)
{
    setObjectName(QStringLiteral("auditStatusMark"));
    setAccessibleName(AuditRowText::statusMark(status, pending).accessibleName);
    // 2 above the glyph, 12 for it and 1 below make a height of 15.
    setFixedSize(14, static_cast<int>(topPadding + glyphSize + 1));
}

void AuditStatusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AuditRowText::StatusMark mark = AuditRowText::statusMark(m_status, m_pending);
    // The left edge is at (14 - 12) / 2 = 1, which centres the glyph in the column.
    paintSymbol(painter, glyphOf(mark.glyph), QRectF((14 - glyphSize) / 2, topPadding, glyphSize, glyphSize),
                mark.color);
}

} // namespace scrivet
