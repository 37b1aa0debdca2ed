#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// Page selections over a text whose pages are separated by form feeds
// (U+000C): a text without one is a single page, and an empty piece is a page
// of its own.
namespace scrivet::pages {

inline constexpr QChar formFeed = u'\f';

QStringList splitPages(const QString &text);
qint64 pageCount(const QString &text);
bool hasPageBreaks(const QString &text);

// The 1-based pages a selection such as "3–5, 9" names, ascending and each
// once; no value (meaning every page) when the selection is blank, invalid,
// names nothing, or the page count is below 1.
std::optional<std::vector<qint64>> parsePageSelection(QStringView selection, qint64 pageCount);

// The selected pages' text joined by form feeds, or the whole text when the
// selection is absent or gives no pages.
QString applyPageSelection(const std::optional<QString> &selection, const QString &text);

// The canonical form: ascending runs joined by commas ("1-2,4-6,9").
QString formatPageSelection(std::vector<qint64> pages);

} // namespace scrivet::pages
