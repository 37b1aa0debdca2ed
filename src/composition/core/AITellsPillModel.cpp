/*
 * Turns one scan result into the words and groups that the pill and its popover display. Nothing
 * is kept between calls: the caller passes the same result to each function, and the groups from
 * groups() go on to emptyLine(). The filter reaches only the popover's list, so the pill and tool
 * tip count hits that the list may be hiding. highlightHit() alone acts on the view model.
 */
#include "composition/core/AITellsPillModel.h"

#include "composition/core/CompositionViewModel.h"

#include <QLocale>

namespace scrivet::aiTellsPill {

namespace {

bool kept(const AITells::Hit &hit, Filter filter)
{
    switch (filter) {
    case Filter::all: return true;
    case Filter::scrivet: return hit.authorship == AITells::Authorship::scrivet;
    case Filter::writer: return hit.authorship == AITells::Authorship::writer;
    }
    // Reached only by a value outside the enumerators; the hit then stays visible rather than
    // vanishing.
    return true;
}

} // namespace

QString filterLabel(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("All");
    case Filter::scrivet: return QStringLiteral("Scrivet wrote");
    case Filter::writer: return QStringLiteral("Yours");
    }
    return {};
}

QString pillText(const AITells::Result &result)
{
    const qsizetype count = result.hits.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" AI tell") : QStringLiteral(" AI tells"));
}

QString toolTip(const AITells::Result &result)
{
    const qsizetype all = result.hits.size();
    qsizetype scrivet = 0;
    for (const AITells::Hit &hit : result.hits)
        scrivet += hit.authorship == AITells::Authorship::scrivet ? 1 : 0;
    QStringList sentences{QStringLiteral("Phrases language models overuse.")};
    // The split appears only when Scrivet has a share. The remainder goes to the writer, so 5 hits
    // with 2 of Scrivet's read "2 in sentences Scrivet wrote, 3 in yours."
    if (scrivet > 0)
        sentences.append(QString::number(scrivet) + QStringLiteral(" in sentences Scrivet wrote, ") +
                         QString::number(all - scrivet) + QStringLiteral(" in yours."));
    sentences.append(QStringLiteral("Click to see each one."));
    return sentences.join(QLatin1Char(' '));
}

QString accessibleName(const AITells::Result &result)
{
    return QStringLiteral("AI tells: ") + pillText(result);
}

bool shows(const std::optional<AITells::Result> &result)
{
    // No scan and a scan without hits look the same here: no pill.
    return result && !result->hits.isEmpty();
}

QString Group::heading() const
{
    return name + QStringLiteral(" · ") + QString::number(hits.size());
}

QList<Group> groups(const AITells::Result &result, const QList<AITells::Category> &categories, Filter filter)
{
    QList<Group> found;
    // Takes every listed id, even one whose group ends up empty, so the last loop picks out just
    // the unlisted categories.
    QSet<QString> known;
    for (const AITells::Category &category : categories) {
        known.insert(category.id);
        Group group{category.id, category.name, category.explain, {}};
        // Going through the hits in order for each category keeps them in scan order within a
        // group. Category ids need to be unique, since a repeated one would list its hits twice.
        for (const AITells::Hit &hit : result.hits) {
            if (hit.entry.category == category.id && kept(hit, filter))
                group.hits.append(hit);
        }
        if (!group.hits.isEmpty())
            found.append(group);
    }
    // Hits of a category the lexicon does not list are still hits: they
    // are counted on the pill, so they are listed too.
    Group other{
        QString(), QStringLiteral("Other"), QStringLiteral("Phrases the list flags without a group of their own."), {}};
    for (const AITells::Hit &hit : result.hits) {
        if (!known.contains(hit.entry.category) && kept(hit, filter))
            other.hits.append(hit);
    }
    if (!other.hits.isEmpty())
        found.append(other);
    return found;
}

std::optional<QString> emptyLine(Filter filter, const QList<Group> &groups)
{
    // Under Filter::all the groups are empty only when the result has no hits, and shows() is
    // false for that result.
    if (!groups.isEmpty())
        return std::nullopt;
    switch (filter) {
    case Filter::writer: return QStringLiteral("None in your sentences.");
    case Filter::scrivet:
    case Filter::all: return QStringLiteral("None in Scrivet's sentences.");
    }
    return std::nullopt;
}

QString rateLabel(const AITells::Entry &entry)
{
    if (!entry.ratio)
        return QStringLiteral("inferred");
    // Rounded to a whole number in the default locale: 11.6 on the "opus-5" basis reads "12× Opus
    // 5". Bases are compared exactly, and one that matches neither name falls through to "human".
    const QString rate = QLocale().toString(*entry.ratio, 'f', 0);
    if (entry.ratioBasis == QStringLiteral("opus-5"))
        return rate + QStringLiteral("× Opus 5");
    if (entry.ratioBasis == QStringLiteral("opus-5.5"))
        return QStringLiteral("Opus 5: ") + rate + QStringLiteral("×");
    return rate + QStringLiteral("× human");
}

QString authorshipTag(AITells::Authorship authorship)
{
    return authorship == AITells::Authorship::scrivet ? QStringLiteral("Scrivet") : QStringLiteral("Yours");
}

std::optional<QString> emDashLine(const AITells::Result &result)
{
    if (result.emDashCount < 1)
        return std::nullopt;
    // Guards the division when no words were counted. The cast keeps the fraction: 3 dashes in
    // 1,200 words give 2.5 per 1,000, where whole numbers would give 2.
    const double rate = result.wordCount == 0 ? 0.0 : double(result.emDashCount) * 1000.0 / double(result.wordCount);
    return QStringLiteral("Em dashes: ") + QString::number(result.emDashCount) + QStringLiteral(" (") +
        QLocale().toString(rate, 'f', 1) +
        QStringLiteral(" per 1,000 words). Opus 5 averages 2.9; Opus 5.5 almost none.");
}

QString introduction()
{
    return QStringLiteral("Phrases models overuse. A hit is worth a look, not proof a model wrote it.");
}

void highlightHit(CompositionViewModel &viewModel, const AITells::Hit &hit)
{
    // The paragraph index and offset refer to the text that was scanned, so they point at the
    // right words only while the buffer still holds it.
    viewModel.highlightParagraph(int(hit.paragraphIndex), hit.matched, false, qsizetype(hit.offset));
}

} // namespace scrivet::aiTellsPill
