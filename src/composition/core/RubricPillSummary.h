#pragma once

#include "brief/engine/RubricStanding.h"

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// What the rubric pill and its panel say about a paper's standing on each
// criterion of its rubric. Pure.
struct RubricPillSummary {
    struct Segment {
        QString text;
        // Drawn as a warning (a count of low levels).
        bool isWarning = false;
        friend bool operator==(const Segment &, const Segment &) = default;
    };

    // The title first, then the counts: "3 meet", "2 Beginning" (a warning),
    // "1 Good" (a level the rubric doesn't list, as the cells show it),
    // "1 unrated", "earlier draft".
    QList<Segment> segments;
    QString toolTip;

    // Each criterion is counted by its placement on the scale, the one the
    // panel's cells and the margin's tab show: low levels under the listed
    // level they match (case, spaces and dashes aside).
    static RubricPillSummary of(const RubricStanding &standing, const QString &title);

    // "Hide the rubric" while expanded, else the summary's tool tip.
    QString toolTipWhen(bool expanded, const QString &title) const;
    // "Rubric: 3 meet, 2 Beginning, 1 unrated".
    QString accessibilityLabel() const;
    static QString accessibilityHint(bool expanded);

    // The panel's footer note: "Run a reading to see where you stand", "From
    // an earlier draft", or nothing.
    static std::optional<QString> footerNote(RubricStanding::Freshness freshness);
    // "Open in Rubric panel" and its tool tip "Show the rubric in the margin".
    static QString openPanelLabel(const QString &title);
    static QString openPanelToolTip(const QString &title);
    static QString panelAccessibilityLabel(const QString &title);

    // A criterion cell: the level shown ("–" without one), whether it is
    // low, and its accessibility label.
    static QString cellLevel(const RubricStanding::Entry &entry);
    static bool cellIsLow(const RubricStanding::Entry &entry, const QStringList &levels);
    static QString cellAccessibilityLabel(const RubricStanding::Entry &entry);
    // 0.65 for a reading of an earlier draft, else 1.
    static double cellOpacity(RubricStanding::Freshness freshness);
    // The grid: row r holds entry r and, when it exists, entry r + ⌈n/2⌉.
    static QList<std::pair<int, std::optional<int>>> gridRows(int entryCount);

    friend bool operator==(const RubricPillSummary &, const RubricPillSummary &) = default;
};

} // namespace scrivet
