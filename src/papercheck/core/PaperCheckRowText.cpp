/*
 * Supplies the wording, colours and bar geometry for the rows of a paper check. The functions are
 * stateless: each works from the values passed in, plus the default locale where numbers are
 * grouped. Wording and colour for the same value come from separate functions that test the same
 * conditions, so a change to one usually calls for the same change in its partner.
 */
#include "papercheck/core/PaperCheckRowText.h"

#include "design/core/Palette.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/SectionBudgetText.h"

#include <QLocale>
#include <cmath>

namespace scrivet::PaperCheckRowText {

using Status = PaperCheck::BudgetStatus::Status;

QString budgetLabel(const PaperCheck::BudgetStatus &status)
{
    const QLocale locale;
    switch (status.status) {
    case Status::within: return status.nearEdge ? QStringLiteral("at the line") : QStringLiteral("within");
    // The delta is negative when under, so its sign is turned: -20 reads "20 under".
    case Status::under: return locale.toString(-status.delta) + QStringLiteral(" under");
    case Status::over: return locale.toString(status.delta) + QStringLiteral(" over");
    case Status::notFound: break;
    }
    return QStringLiteral("not found");
}

QColor budgetTone(const PaperCheck::BudgetStatus &status)
{
    switch (status.status) {
    case Status::under: return Palette::blue(); // slate
    case Status::within: return status.nearEdge ? Palette::ochreLight() : Palette::accent();
    case Status::over: return Palette::ochre();
    case Status::notFound: break;
    }
    return Palette::inkMuted(); // faint ink
}

QString budgetDetail(const PaperCheck::BudgetStatus &status)
{
    QString text = QLocale().toString(status.words) + QStringLiteral(" words");
    // The section's title is named only when it differs in substance. A section "2. Methods"
    // matched to the budget "Methods" scores 1 and is left out.
    if (status.matchedTitle && PaperCheck::titleSimilarity(*status.matchedTitle, status.budget.title) < 1)
        text += QStringLiteral(" in ") + *status.matchedTitle;
    return text + QStringLiteral(" · budget ") + SectionBudgetText::rangeText(status.budget);
}

// Lays out the bar on a scale that ends 15 percent beyond the largest of the word count and the
// bounds. With 480 words, bounds of 500 and 600 and a width of 690, one word is about one unit:
// the fill ends at 480, the band spans 500 to 600 and the marker stands at 600.
BudgetBarGeometry budgetBar(const PaperCheck::BudgetStatus &status, double width, double height)
{
    const double lower = static_cast<double>(status.lowerBound.value_or(0));
    // The floor of 1.0 keeps the scale above zero, so a budget with no words and no bounds does
    // not divide by zero.
    const double scale =
        std::max({static_cast<double>(status.words), lower, static_cast<double>(status.upperBound.value_or(0)), 1.0}) *
        1.15;
    const auto x = [&](double v) { return v / scale * width; };
    // Without an upper bound the band runs to the end of the scale, cut to a whole number, and no
    // marker is set.
    const double upper = status.upperBound ? static_cast<double>(*status.upperBound) : std::trunc(scale);
    BudgetBarGeometry bar;
    bar.track = QRectF(0, 0, width, height);
    // A minimum width of 2 keeps the band and the fill visible, even at zero words; the fill is a
    // strip 4 high, centred in the track.
    bar.band = QRectF(x(lower), 0, std::max(x(upper) - x(lower), 2.0), height);
    bar.fill = QRectF(0, (height - 4) / 2, std::max(x(static_cast<double>(status.words)), 2.0), 4);
    if (status.upperBound)
        bar.marker = x(static_cast<double>(*status.upperBound));
    return bar;
}

QString notesLabel(const QStringList &notes)
{
    if (notes.isEmpty())
        return QStringLiteral("no notes");
    if (notes.size() == 1)
        return QStringLiteral("1 note");
    return QString::number(notes.size()) + QStringLiteral(" notes");
}

QString unsupportedText(const PaperCheck::UnsupportedParagraph &paragraph)
{
    return QString::number(paragraph.words) + QStringLiteral(" words, no note · ") + paragraph.preview;
}

// Paragraph indexes start at 0 and labels at 1, so index 0 reads "¶1". Widening before the
// addition keeps the largest int from overflowing.
QString paragraphSign(int index)
{
    return QStringLiteral("¶") + QString::number(qint64(index) + 1);
}

QString chipAccessibleName(int index)
{
    return QStringLiteral("Go to paragraph ") + QString::number(qint64(index) + 1);
}

QString noteNumber(const QString &label)
{
    return QStringLiteral("n.") + label;
}

QColor severityColor(PaperCheck::SubmissionIssue::Severity severity)
{
    switch (severity) {
    case PaperCheck::SubmissionIssue::Severity::info: return Palette::inkMuted();
    case PaperCheck::SubmissionIssue::Severity::warning: return Palette::ochre();
    case PaperCheck::SubmissionIssue::Severity::problem: return Palette::ochreDeep();
    }
    return Palette::inkMuted();
}

QString severityName(PaperCheck::SubmissionIssue::Severity severity)
{
    switch (severity) {
    case PaperCheck::SubmissionIssue::Severity::info: return QStringLiteral("info");
    case PaperCheck::SubmissionIssue::Severity::warning: return QStringLiteral("warning");
    case PaperCheck::SubmissionIssue::Severity::problem: return QStringLiteral("problem");
    }
    return {};
}

QString countText(qint64 count)
{
    return QLocale().toString(count) + QStringLiteral(" words");
}

QString limitText(qint64 limit)
{
    return QStringLiteral("of ") + QLocale().toString(limit);
}

// A count equal to the limit reads "0 left"; 5200 against 5000 gives -200 and reads "200 over".
QString remainderText(qint64 count, qint64 limit)
{
    const qint64 remainder = limit - count;
    if (remainder < 0)
        return QLocale().toString(-remainder) + QStringLiteral(" over");
    return QLocale().toString(remainder) + QStringLiteral(" left");
}

// Changes colour at the same point where remainderText() changes from "left" to "over"; keep the
// two tests alike.
QColor remainderColor(qint64 count, qint64 limit)
{
    return limit - count < 0 ? Palette::ochreDeep() : Palette::accent();
}

} // namespace scrivet::PaperCheckRowText
