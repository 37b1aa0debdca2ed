#pragma once

#include "papercheck/core/PaperCheck.h"

#include <QSet>

namespace scrivet::detail {

// The words of a title that count in comparisons: runs of letters, lower
// case, of 3 or more letters and no stop word, a plural "s" dropped from
// words of 5 or more letters.
QSet<QString> titleWords(const QString &text);

// Whether an "XX" match at [start, end) of the text stands beside a word that
// makes it the numeral twenty ("Article XX", "the XX century").
bool isNumeralContext(const QString &text, qsizetype start, qsizetype end);

// The effective bounds of a budget: an approximate one widened by a tenth.
std::pair<std::optional<qint64>, std::optional<qint64>> budgetBounds(const BriefChecklist::SectionBudget &budget);

// A decimal whole number (an optional sign and ASCII digits) that fits in 64
// bits; none for anything else, an overflowing number included.
std::optional<qint64> wholeNumber(QStringView text);

// The numbers of [start, end] that `present` lacks, in increasing order;
// nothing when more numbers are missing than `limit`. Counts before it
// enumerates, so a vast range costs no more than a small one.
std::vector<qint64> missingNumbers(const QSet<qint64> &present, qint64 start, qint64 end, qint64 limit);

// A paragraph's start for a list: asterisks dropped, line breaks made blanks,
// cut at the last blank within 70 characters with "…".
QString preview(const QString &text);

} // namespace scrivet::detail
