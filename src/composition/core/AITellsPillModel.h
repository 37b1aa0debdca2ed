#pragma once

#include "voice/engine/AITells.h"

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// What the overused-phrase pill and its popover show for one scan result.
namespace aiTellsPill {

enum class Filter { all, scrivet, writer };
// "All", "Scrivet wrote", "Yours".
QString filterLabel(Filter filter);

// "1 AI tell", "4 AI tells": every hit, whatever the filter.
QString pillText(const AITells::Result &result);
QString toolTip(const AITells::Result &result);
QString accessibleName(const AITells::Result &result);
// Whether the pill shows at all.
bool shows(const std::optional<AITells::Result> &result);

// One group of the popover: a lexicon category, or "Other" for hits whose
// category the lexicon does not list (id empty).
struct Group {
    QString id;
    QString name;
    QString explain;
    QList<AITells::Hit> hits;

    // "Hedges · 3"
    QString heading() const;
};

// The hits kept by the filter, grouped in the lexicon's order, then "Other".
QList<Group> groups(const AITells::Result &result, const QList<AITells::Category> &categories, Filter filter);
// The line shown when the filter leaves no group: "None in your sentences."
// for the writer's, else "None in Scrivet's sentences."; none while a group
// remains.
std::optional<QString> emptyLine(Filter filter, const QList<Group> &groups);
// "12× human", "12× Opus 5", "Opus 5: 12×" (a ratio on the Opus 5.5 basis),
// "inferred".
QString rateLabel(const AITells::Entry &entry);
// "Yours" or "Scrivet".
QString authorshipTag(AITells::Authorship authorship);
// The em-dash rate line; none without an em dash.
std::optional<QString> emDashLine(const AITells::Result &result);
QString introduction();

// Asks the editor to highlight the hit where it was found, not at the first
// occurrence of its words.
void highlightHit(CompositionViewModel &viewModel, const AITells::Hit &hit);

} // namespace aiTellsPill

} // namespace scrivet
