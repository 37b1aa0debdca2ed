/*
 * Checks proposed changes against the draft they were made for, and later applies the accepted
 * ones to the draft as it has become. items() turns proposals into items that carry the original
 * paragraph's text, and apply() uses that text, through currentPosition(), to find each place
 * again. Comparisons go through normalized(), so differences in quotes, dashes or spacing don't
 * lose a paragraph. Two position scales are in use and must not be mixed: modified and removed
 * items hold a 0-based index, added items the number of paragraphs before them.
 */
#include "composition/services/ReviewChangePlan.h"

#include "composition/text/ParagraphText.h"
#include "core/Text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace scrivet::ReviewChangePlan {

namespace {

QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// Looks for near duplicates among the paragraphs of one proposed text, the sign that several
// versions came back where one was wanted.
bool hasAlternateVersions(const QString &text)
{
    return !text::nearDuplicateRuns(text::splitIntoParagraphs(text), duplicateThreshold).isEmpty();
}

// Whether the last entry of `texts` closes a run of near duplicates.
bool lastRepeatsThePrevious(const QStringList &texts)
{
    const qsizetype last = texts.size() - 1;
    for (const text::ParagraphRun &run : text::nearDuplicateRuns(texts, duplicateThreshold)) {
        // `end` is one past the run's last entry: with three texts, a run that reaches the last
        // one ends at 3 and `last` is 2.
        if (run.end - 1 == last)
            return true;
    }
    return false;
}

// An added item may also stand after the last paragraph. In a draft of 5 paragraphs it accepts 0
// to 5, the other kinds 0 to 4.
bool storedPositionInside(const Item &item, qsizetype count)
{
    if (item.kind == ReviewChangeKind::added)
        return item.paragraphIndex >= 0 && item.paragraphIndex <= count;
    return item.paragraphIndex >= 0 && item.paragraphIndex < count;
}

} // namespace

Item Item::fromChange(const ReviewChange &change)
{
    // The values are matched to Item's fields by position. The last two are both bool, so swapping
    // them would compile and mix up acceptance with stale confirmation.
    return Item{change.kind(),      change.paragraphIndex(), change.beforeText(),
                change.afterText(), change.accepted(),       change.staleConfirmed()};
}

// Makes a form for comparison only; the texts that get stored and applied keep their own
// typography.
QString normalized(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019: folded.append(QLatin1Char('\'')); break;
        case 0x201C:
        case 0x201D: folded.append(QLatin1Char('"')); break;
        case 0x2014:
        case 0x2013:
        case 0x2212: folded.append(QLatin1Char('-')); break;
        case 0x2026: folded.append(QStringLiteral("...")); break;
        case 0x00A0: folded.append(QLatin1Char(' ')); break;
        default: folded.append(c);
        }
    }
    QStringList pieces;
    qsizetype start = -1;
    // Runs one step past the end and treats that step as white space, so that a last word with
    // nothing after it is still added.
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool space = i == folded.size() || folded.at(i).isSpace();
        if (space && start >= 0) {
            pieces.append(folded.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return text::trimmed(pieces.join(QLatin1Char(' ')));
}

std::optional<qint64> uniqueMatch(const QString &text, const QStringList &paragraphs)
{
    const QString wanted = normalized(text);
    std::optional<qint64> found;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (normalized(paragraphs.at(i)) != wanted)
            continue;
        // A second match makes the place ambiguous, so the answer is none and not a guess at the
        // first.
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

Plan items(const std::vector<ProposedReviewChange> &changes, const QStringList &paragraphs)
{
    const qsizetype count = paragraphs.size();
    // The 0-based indexes of paragraphs that already have a kept revision or removal. Insertions
    // don't claim a paragraph.
    QSet<qint64> claimed;
    // The key interleaves both position scales. A change to ¶n gets 2n - 1 and an insertion after
    // it 2n, so for ¶2 they are 3 and 4, and a change to ¶3 follows with 5. An insertion at the
    // top gets 0 and comes first.
    struct Keyed {
        qint64 key;
        Item item;
    };
    std::vector<Keyed> keyed;
    Plan plan;

    for (const ProposedReviewChange &change : changes) {
        const qint64 n = change.paragraph;
        if (change.kind == ProposedReviewChange::Kind::insert) {
            if (n < 0 || n > count) {
                plan.dropped.append(
                    QStringLiteral("An insertion after \u00B6%1 fell outside the draft (%2 paragraph%3), "
                                   "so it was left out.")
                        .arg(QString::number(n), QString::number(count), plural(count)));
                continue;
            }
            if (hasAlternateVersions(change.text)) {
                plan.dropped.append(
                    QStringLiteral("The paragraph inserted after \u00B6%1 came back as alternate versions, so it was "
                                   "left out.")
                        .arg(QString::number(n)));
                continue;
            }
            keyed.push_back({2 * n,
                             Item{ReviewChangeKind::added, n, n == 0 ? QString() : paragraphs.at(n - 1), change.text,
                                  true, false}});
            continue;
        }
        const QString kindText =
            change.kind == ProposedReviewChange::Kind::revise ? QStringLiteral("revise") : QStringLiteral("delete");
        if (n < 1 || n > count) {
            plan.dropped.append(
                QStringLiteral("A %1 named \u00B6%2, but the draft has %3 paragraph%4, so it was left out.")
                    .arg(kindText, QString::number(n), QString::number(count), plural(count)));
            continue;
        }
        if (claimed.contains(n - 1)) {
            plan.dropped.append(
                QStringLiteral("\u00B6%1 had two changes. The first was kept.").arg(QString::number(n)));
            continue;
        }
        const QString &before = paragraphs.at(n - 1);
        if (change.kind == ProposedReviewChange::Kind::revise) {
            // A revision that changes nothing is skipped without a sentence. It doesn't claim the
            // paragraph either, so a later change to the same one can still be kept.
            if (normalized(change.text) == normalized(before))
                continue;
            if (hasAlternateVersions(change.text)) {
                plan.dropped.append(
                    QStringLiteral("The revision of \u00B6%1 came back as alternate versions instead of "
                                   "one, so it was left out.")
                        .arg(QString::number(n)));
                continue;
            }
        }
        claimed.insert(n - 1);
        const bool revise = change.kind == ProposedReviewChange::Kind::revise;
        // `revise` also fills the accepted flag: a revision starts out accepted, while a removal
        // has to be accepted before apply() deletes anything.
        keyed.push_back({2 * (n - 1) + 1,
                         Item{revise ? ReviewChangeKind::modified : ReviewChangeKind::removed, n - 1, before,
                              revise ? change.text : QString(), revise, false}});
    }

    // Insertions after the same paragraph share a key, and the stable sort keeps them in the order
    // they were proposed.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });

    // A run of insertions after one paragraph loses each one that repeats
    // the text before it.
    std::vector<Item> kept;
    for (std::size_t i = 0; i < keyed.size();) {
        const Item &first = keyed[i].item;
        // Insertions at the top have no paragraph before them to repeat, so they pass unchecked
        // along with revisions and removals.
        if (first.kind != ReviewChangeKind::added || first.paragraphIndex < 1) {
            kept.push_back(first);
            ++i;
            continue;
        }
        const qint64 n = first.paragraphIndex;
        QStringList texts;
        // The first insertion is compared with the revised paragraph if there is one, since that
        // is what it will follow. The sort has already put that revision into `kept`.
        auto modified = std::find_if(kept.begin(), kept.end(), [n](const Item &item) {
            return item.kind == ReviewChangeKind::modified && item.paragraphIndex == n - 1;
        });
        texts.append(modified != kept.end() ? modified->afterText : paragraphs.at(n - 1));
        for (; i < keyed.size() && keyed[i].item.kind == ReviewChangeKind::added && keyed[i].item.paragraphIndex == n;
             ++i) {
            const Item &item = keyed[i].item;
            texts.append(item.afterText);
            if (lastRepeatsThePrevious(texts)) {
                // The repeat is taken out again, so the next insertion is compared with the texts
                // that were kept.
                texts.removeLast();
                plan.dropped.append(
                    QStringLiteral(
                        "A paragraph inserted after \u00B6%1 repeated the one before it, so it was left out.")
                        .arg(QString::number(n)));
                continue;
            }
            kept.push_back(item);
        }
    }
    plan.items = std::move(kept);
    return plan;
}

// Tries the stored position first and searches the whole draft only if the text there differs. A
// paragraph whose text occurs twice is therefore still found as long as it hasn't moved. The
// result is on the item's own scale.
std::optional<qint64> currentPosition(const Item &item, const QStringList &paragraphs)
{
    const qsizetype count = paragraphs.size();
    const qint64 stored = item.paragraphIndex;
    if (item.kind == ReviewChangeKind::added) {
        // With no anchor text there is nothing to search for, so the stored position holds as long
        // as it lies inside the draft.
        if (stored == 0 || item.beforeText.isEmpty()) {
            if (stored >= 0 && stored <= count)
                return stored;
            return std::nullopt;
        }
        const QString anchor = normalized(item.beforeText);
        if (stored >= 1 && stored <= count && normalized(paragraphs.at(stored - 1)) == anchor)
            return stored;
        if (const std::optional<qint64> at = uniqueMatch(item.beforeText, paragraphs))
            return *at + 1;
        return std::nullopt;
    }
    if (stored >= 0 && stored < count && normalized(paragraphs.at(stored)) == normalized(item.beforeText))
        return stored;
    return uniqueMatch(item.beforeText, paragraphs);
}

// Follows the same rule as apply() for finding a place, so the two must change together. It looks
// at one item alone: apply() can still skip the item if an earlier one has taken the same
// paragraph.
bool willApply(const Item &item, const QStringList &paragraphs)
{
    if (!item.accepted)
        return false;
    if (currentPosition(item, paragraphs))
        return true;
    return item.staleConfirmed && storedPositionInside(item, paragraphs.size());
}

// Resolves every item against the unchanged draft and collects the edits before building the new
// list. Applying them one by one would shift the positions of those that follow.
Applied apply(const std::vector<Item> &items, const QStringList &paragraphs)
{
    const qsizetype count = paragraphs.size();
    QHash<qint64, QString> replacements;
    QSet<qint64> deleted;
    std::map<qint64, QStringList> insertions;
    Applied result;

    for (const Item &item : items) {
        if (!item.accepted) {
            ++result.notAccepted;
            continue;
        }
        std::optional<qint64> at = currentPosition(item, paragraphs);
        if (!at) {
            if (item.staleConfirmed && storedPositionInside(item, count)) {
                at = item.paragraphIndex;
            } else {
                ++result.skipped;
                continue;
            }
        }
        switch (item.kind) {
        case ReviewChangeKind::added:
            insertions[*at].append(item.afterText);
            ++result.applied;
            break;
        case ReviewChangeKind::removed:
        case ReviewChangeKind::modified:
            // Two items can resolve to the same paragraph once the draft has changed. The first
            // one wins and the later one counts as skipped.
            if (replacements.contains(*at) || deleted.contains(*at)) {
                ++result.skipped;
                break;
            }
            if (item.kind == ReviewChangeKind::removed)
                deleted.insert(*at);
            else
                replacements.insert(*at, item.afterText);
            ++result.applied;
            break;
        }
    }

    QStringList list = insertions[0];
    for (qsizetype i = 0; i < count; ++i) {
        if (!deleted.contains(i))
            list.append(replacements.value(i, paragraphs.at(i)));
        // Looked up even if paragraph i was deleted, so an insertion after ¶2 keeps its place when
        // ¶2 itself goes.
        if (auto found = insertions.find(i + 1); found != insertions.end())
            list.append(found->second);
    }
    for (const QString &text : list) {
        // A text with blank lines inside becomes several paragraphs, and empty pieces vanish. This
        // covers untouched paragraphs too, so the number of paragraphs can change by more than the
        // insertions and removals.
        for (const QString &piece : text.split(QStringLiteral("\n\n"))) {
            const QString cut = text::trimmed(piece);
            if (!cut.isEmpty())
                result.paragraphs.append(cut);
        }
    }
    return result;
}

} // namespace scrivet::ReviewChangePlan
