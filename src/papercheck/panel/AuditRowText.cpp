/*
 * Turns audit data into the words, colours, pens and paragraph numbers of its rows. The functions
 * keep no state between calls, and treat an absent verdict or link as a case with a look of its
 * own. connectorPen takes its colour from linkColor, and dashesInPoints reads such a pen back in
 * points.
 */
#include "papercheck/panel/AuditRowText.h"

#include "design/core/Palette.h"

#include <QLocale>
#include <limits>

namespace scrivet::AuditRowText {

using Status = RequirementsAudit::Status;
using LinkStatus = RequirementsAudit::LinkStatus;

std::optional<QString> skippedRequirementsNote(const RequirementsAudit &audit)
{
    if (!audit.skippedRequirementCount || *audit.skippedRequirementCount < 1)
        return std::nullopt;
    const QLocale locale;
    const auto checked = static_cast<qint64>(audit.requirements.size());
    const qint64 skipped = *audit.skippedRequirementCount;
    // The three-argument arg() fills the places in one pass, so text put in for one is not
    // searched for the next. With 60 checked and 1 skipped the total is 61.
    return QStringLiteral("The brief lists %1 requirements. This audit checks the %2 self-check and governing ones "
                          "and skips %3 others.")
        .arg(locale.toString(checked + skipped), locale.toString(checked), locale.toString(skipped));
}

StatusMark statusMark(std::optional<Status> status, bool pending)
{
    const QColor quiet = withOpacity(Palette::inkMuted(), 0.7);
    if (!status) {
        if (pending)
            return {MarkGlyph::ellipsisCircle, quiet, QStringLiteral("checking")};
        return {MarkGlyph::circle, quiet, QStringLiteral("not returned")};
    }
    switch (*status) {
    case Status::met: return {MarkGlyph::checkmarkCircleFill, Palette::accent(), QStringLiteral("met")};
    case Status::thin: return {MarkGlyph::circleLeftHalfFilled, Palette::ochre(), QStringLiteral("thin")};
    case Status::missing: break;
    }
    // Status::missing leaves the switch to land here, as would a value outside the enumerators.
    return {MarkGlyph::circleDashed, Palette::ochreDeep(), QStringLiteral("missing")};
}

QColor requirementColor(bool hasItem)
{
    return hasItem ? Palette::ink() : Palette::inkMuted();
}

QString linkWord(LinkStatus status)
{
    switch (status) {
    case LinkStatus::explicit_: return QStringLiteral("explicit");
    case LinkStatus::inferred: return QStringLiteral("inferred");
    case LinkStatus::missing: break;
    }
    return QStringLiteral("missing");
}

QColor linkColor(const RequirementsAudit::Link *link)
{
    if (!link)
        return Palette::hairline(); // the rule colour
    switch (link->status) {
    case LinkStatus::explicit_: return Palette::accent();
    case LinkStatus::inferred: return Palette::ochreLight();
    case LinkStatus::missing: break;
    }
    return Palette::ochreDeep();
}

QPen connectorPen(const RequirementsAudit::Link *link)
{
    constexpr double width = 1.5;
    QPen pen(linkColor(link), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    std::vector<double> dashes; // on, off, in points
    // Null is tested first because the other branches read the link. It means no link came at all,
    // unlike a link whose status is missing.
    if (!link)
        dashes = {2, 3};
    else if (link->status == LinkStatus::inferred)
        dashes = {4, 3};
    else if (link->status == LinkStatus::missing)
        dashes = {1, 4};
    if (!dashes.empty()) {
        // A pen measures its dashes in widths of its own stroke.
        QList<qreal> pattern;
        for (const double length : dashes)
            pattern.append(length / width);
        // Setting a pattern also turns the pen's style from solid to custom dashes, which
        // dashesInPoints tells apart. For 4/3 pt the pattern is about 2.67 and 2 widths of 1.5.
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    return pen;
}

std::vector<double> dashesInPoints(const QPen &pen)
{
    std::vector<double> dashes;
    if (pen.style() == Qt::SolidLine)
        return dashes;
    for (const qreal length : pen.dashPattern())
        dashes.push_back(length * pen.widthF());
    return dashes;
}

QString missingLinkText(bool pending)
{
    return pending ? QStringLiteral("checking…") : QStringLiteral("not returned");
}

std::vector<int> chipParagraphs(const std::vector<qint64> &paragraphs)
{
    std::vector<int> chips;
    for (const qint64 paragraph : paragraphs) {
        // Counts the chips taken, not the numbers read: −1, 3, 5, 8, 9, 12 gives 3, 5, 8, 9.
        // Duplicates are kept.
        if (chips.size() == 4)
            break;
        // The range is checked before the cast, so a number too large for int is dropped instead
        // of changed.
        if (paragraph >= 0 && paragraph <= std::numeric_limits<int>::max())
            chips.push_back(static_cast<int>(paragraph));
    }
    return chips;
}

} // namespace scrivet::AuditRowText
