/*
 * Measures a paper against its section budgets and word limit. run() parses the body into one
 * outline and hands it to each check. For budgets, matchBudget() picks a section for each,
 * budgetStatuses() records the claimed blocks, and measureBudget() counts their words once all the
 * matching is done. Matches hold pointers into the outline's sections, so the outline must stay
 * alive and unchanged throughout.
 */
#include "papercheck/core/PaperCheck.h"

#include "papercheck/core/ChicagoNoteCheck.h"
#include "papercheck/core/PaperCheck_p.h"

#include <QHash>
#include <cmath>

namespace scrivet {

namespace detail {

// Reduces a title to a set of comparable words: lower-case letter runs of at least three letters,
// without stop words, and with a final "s" cut from words of five letters or more. "2. Methods and
// Results" gives "method" and "result"; digits and punctuation only separate words.
QSet<QString> titleWords(const QString &text)
{
    static const QSet<QString> stopWords{
        QStringLiteral("the"), QStringLiteral("and"),     QStringLiteral("of"),   QStringLiteral("a"),
        QStringLiteral("an"),  QStringLiteral("to"),      QStringLiteral("for"),  QStringLiteral("in"),
        QStringLiteral("on"),  QStringLiteral("section"), QStringLiteral("part"), QStringLiteral("step"),
    };
    QSet<QString> words;
    const auto keep = [&](const QList<uint> &run) {
        // The run holds code points, so a letter outside the basic plane counts as one here, not
        // as two UTF-16 units.
        if (run.size() < 3)
            return;
        QString word = QString::fromUcs4(reinterpret_cast<const char32_t *>(run.constData()), run.size());
        if (stopWords.contains(word))
            return;
        if (run.size() >= 5 && word.endsWith(u's'))
            word.chop(1);
        words.insert(word);
    };
    QList<uint> run;
    for (const uint c : text.toLower().toUcs4()) {
        if (QChar::isLetter(c)) {
            run.append(c);
        } else {
            keep(run);
            run.clear();
        }
    }
    // A text that ends in a letter has no separator to close its last run, so it is closed here.
    keep(run);
    return words;
}

// An exact budget keeps its bounds as given, while an approximate one is widened by a tenth on
// each side and rounded: 400 to 600 becomes 360 to 660.
std::pair<std::optional<qint64>, std::optional<qint64>> budgetBounds(const BriefChecklist::SectionBudget &budget)
{
    if (!budget.approximate)
        return {budget.minWords, budget.maxWords};
    if (!budget.minWords && !budget.maxWords)
        return {};
    const qint64 low = budget.minWords.value_or(*budget.maxWords);
    const qint64 high = budget.maxWords.value_or(*budget.minWords);
    return {std::llround(static_cast<double>(low) * 0.9), std::llround(static_cast<double>(high) * 1.1)};
}

// Accepts one optional sign and then ASCII digits alone. The scan comes before toLongLong()
// because that call tolerates surrounding white space: "+7" gives 7, while " 7", "-" and a value
// beyond 64 bits give nothing.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype digitsFrom = text.front() == u'+' || text.front() == u'-' ? 1 : 0;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Lists the numbers absent from start to end, but only when there are at most limit of them. With
// 1, 2 and 5 present in the range 1 to 5, two are missing, so a limit of 2 gives 3 and 4 and a
// limit of 1 gives an empty list. Counting first avoids walking a huge gap.
std::vector<qint64> missingNumbers(const QSet<qint64> &present, qint64 start, qint64 end, qint64 limit)
{
    if (end < start)
        return {};
    qint64 inRange = 0;
    for (const qint64 n : present)
        inRange += n >= start && n <= end ? 1 : 0;
    // end − start + 1 cannot overflow: start is at least 0 here in practice,
    // and the subtraction is done on the unsigned span.
    const quint64 span = static_cast<quint64>(end) - static_cast<quint64>(start) + 1;
    const quint64 missing = span - static_cast<quint64>(inRange);
    if (missing == 0 || missing > static_cast<quint64>(std::max<qint64>(limit, 0)))
        return {};
    std::vector<qint64> numbers;
    numbers.reserve(static_cast<size_t>(missing));
    // No test against end is needed: exactly this many absent numbers lie in the range, so the
    // loop stops by then.
    for (qint64 n = start; numbers.size() < missing; ++n) {
        if (!present.contains(n))
            numbers.push_back(n);
    }
    return numbers;
}

} // namespace detail

namespace PaperCheck {

namespace {

using Section = PaperOutline::Section;

const QStringList &openingNames()
{
    static const QStringList names{QStringLiteral("opening"), QStringLiteral("introduction"), QStringLiteral("intro")};
    return names;
}

// One section as scored for one budget. The title score carries most weight; the two flags add to
// it in matchBudget().
struct Candidate {
    const Section *section = nullptr;
    double title = 0;
    bool number = false;
    bool insideParent = false;
};

// The blocks are kept apart from the section because a key such as "2&3" claims the blocks of
// several sections while only the first is shown.
struct Match {
    const Section *section = nullptr;
    std::vector<int> blocks;
};

// Looks at the first character only, so "2.1", "3a" and "2&3" all count as numeric.
bool isNumericKey(const QString &normalized)
{
    return !normalized.isEmpty() && normalized.front().isNumber();
}

// Scores each section except the opening, even those that share nothing with the budget;
// matchBudget() does the filtering. A numeric key is compared with the section's key, any other
// key serves as a second title.
std::vector<Candidate> budgetCandidates(const BriefChecklist::SectionBudget &budget, const QString &normalized,
                                        bool numeric, const PaperOutline &outline, const std::vector<int> *parentBlocks)
{
    QStringList names{budget.title};
    if (!numeric)
        names.append(budget.key);
    std::vector<Candidate> candidates;
    for (const Section &section : outline.sections) {
        if (section.kind == Section::Kind::opening)
            continue;
        Candidate candidate;
        candidate.section = &section;
        for (const QString &name : names)
            candidate.title = std::max(candidate.title, titleSimilarity(name, section.title));
        candidate.number = numeric && section.key == normalized;
        candidate.insideParent = parentBlocks && !parentBlocks->empty() &&
            std::find(parentBlocks->begin(), parentBlocks->end(), section.firstBlock) != parentBlocks->end();
        candidates.push_back(candidate);
    }
    return candidates;
}

// Resolves a joined key such as "2&3" to the headings 2 and 3. If one part has no heading, the
// whole attempt fails and matchBudget() goes on to compare titles.
std::optional<Match> combinedNumbers(const QString &normalized, const PaperOutline &outline)
{
    const QStringList parts = normalized.split(u'&', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    Match match;
    for (const QString &part : parts) {
        const auto found = std::find_if(outline.sections.begin(), outline.sections.end(), [&](const Section &s) {
            return s.kind == Section::Kind::heading && s.key == part;
        });
        if (found == outline.sections.end())
            return std::nullopt;
        if (!match.section)
            match.section = &*found;
        // Sections may share blocks, so each block is taken once; otherwise its words would be
        // counted twice.
        for (const int block : found->blocks) {
            if (std::find(match.blocks.begin(), match.blocks.end(), block) == match.blocks.end())
                match.blocks.push_back(block);
        }
    }
    return match;
}

// Tries the sources in falling order of certainty: a pinned heading, the opening, joined numbers,
// similar titles, and last a bare number.
std::optional<Match> matchBudget(const BriefChecklist::SectionBudget &budget, const PaperOutline &outline,
                                 const std::vector<int> *parentBlocks)
{
    // An empty pin means that the budget matches nothing. A pin that fits no section is passed
    // over, and the automatic matching below takes its turn.
    if (budget.matchedHeading) {
        if (budget.matchedHeading->isEmpty())
            return std::nullopt;
        for (const Section &section : outline.sections) {
            if (section.displayTitle() == *budget.matchedHeading)
                return Match{&section, section.blocks};
        }
    }
    const QString normalized = PaperOutline::normalizedKey(budget.key);
    // Relies on the opening being the first section whenever the outline has one. Without an
    // opening, a budget named "introduction" is matched like the others.
    if (openingNames().contains(normalized) && outline.opening)
        return Match{&outline.sections.front(), outline.sections.front().blocks};

    const bool numeric = isNumericKey(normalized);
    const std::vector<Candidate> candidates = budgetCandidates(budget, normalized, numeric, outline, parentBlocks);
    const bool anyNumber =
        std::any_of(candidates.begin(), candidates.end(), [](const Candidate &c) { return c.number; });
    if (numeric && !anyNumber) {
        if (auto combined = combinedNumbers(normalized, outline))
            return combined;
    }

    std::vector<const Candidate *> pool;
    for (const Candidate &candidate : candidates) {
        if (candidate.title >= 0.5)
            pool.push_back(&candidate);
    }
    // No title is close enough, so the number may decide, unless the titles contradict it. A
    // budget "2" called "Methods" does not take a section "2 Results", but would take an untitled
    // section 2.
    if (pool.empty()) {
        const bool namesHaveNoWords =
            detail::titleWords(budget.title).isEmpty() && (numeric || detail::titleWords(budget.key).isEmpty());
        for (const Candidate &candidate : candidates) {
            if (candidate.number && (namesHaveNoWords || candidate.title > 0 || candidate.section->title.isEmpty()))
                pool.push_back(&candidate);
        }
    }
    if (pool.empty())
        return std::nullopt;
    // The number adds 0.3 and the parent 0.05, so a title score of 0.75 with the right number
    // (1.05) beats a perfect title without it (1.0). The small deduction lets a heading win over
    // an otherwise equal run-in label.
    const auto score = [](const Candidate &c) {
        return ((c.title + (c.number ? 0.3 : 0.0)) + (c.insideParent ? 0.05 : 0.0)) -
            (c.section->kind == Section::Kind::runIn ? 0.01 : 0.0);
    };
    const Candidate *best = pool.front();
    for (const Candidate *candidate : pool) {
        // The strict comparison keeps the earliest section when scores are equal.
        if (score(*candidate) > score(*best))
            best = candidate;
    }
    return Match{best->section, best->section->blocks};
}

// Counts the words of one budget and places them against its bounds. A budget without a match of
// its own returns before any counting, even if its children were matched.
BudgetStatus measureBudget(const BriefChecklist::SectionBudget &budget, const QHash<QString, std::vector<int>> &claimed,
                           const QHash<QString, const Section *> &matched,
                           const std::vector<BriefChecklist::SectionBudget> &all, const PaperOutline &outline)
{
    BudgetStatus status;
    status.budget = budget;
    if (!claimed.contains(budget.key) || !matched.contains(budget.key))
        return status;

    // A parent is measured over its own blocks and those of its direct children, each once: blocks
    // 3 to 5 and a child's 5 to 7 are counted as 3 to 7.
    std::vector<int> blocks = claimed.value(budget.key);
    for (const BriefChecklist::SectionBudget &child : all) {
        if (child.parentKey != budget.key)
            continue;
        for (const int block : claimed.value(child.key)) {
            if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    for (const int block : blocks)
        status.words += outline.blocks[static_cast<size_t>(block)].wordsWithoutLabel();

    const auto [lower, upper] = detail::budgetBounds(budget);
    status.lowerBound = lower;
    status.upperBound = upper;
    // The delta is signed: with bounds 500 and 600, 480 words give -20 and 630 words give 30. Text
    // that displays it relies on this.
    if (lower && status.words < *lower) {
        status.status = BudgetStatus::Status::under;
        status.delta = status.words - *lower;
    } else if (upper && status.words > *upper) {
        status.status = BudgetStatus::Status::over;
        status.delta = status.words - *upper;
    } else {
        status.status = BudgetStatus::Status::within;
        const double words = static_cast<double>(status.words);
        // Near the edge means within five percent of a bound: from 950 words under an upper bound
        // of 1000, or up to 525 over a lower bound of 500.
        status.nearEdge = (upper && 0.05 * static_cast<double>(*upper) >= static_cast<double>(*upper) - words) ||
            (lower && *lower > 0 && 0.05 * static_cast<double>(*lower) >= words - static_cast<double>(*lower));
    }
    const Section *section = matched.value(budget.key);
    status.matchedTitle = section->displayTitle();
    status.paragraph = section->firstBlock;
    return status;
}

} // namespace

// If one title's words all occur in the other, the score is a full 1, as for "Methods" and
// "Methods and Data". Otherwise it is the shared words over all distinct words: "Data Collection"
// and "Data Analysis" share one of three, about 0.33. A title without usable words scores 0.
double titleSimilarity(const QString &a, const QString &b)
{
    const QSet<QString> first = detail::titleWords(a);
    const QSet<QString> second = detail::titleWords(b);
    if (first.isEmpty() || second.isEmpty())
        return 0;
    // intersect() and unite() change the set they are called on, hence the copies.
    const qsizetype shared = QSet<QString>(first).intersect(second).size();
    if (shared == std::min(first.size(), second.size()))
        return 1;
    const qsizetype either = QSet<QString>(first).unite(second).size();
    return static_cast<double>(shared) / static_cast<double>(either);
}

std::vector<BudgetStatus> budgetStatuses(const std::vector<BriefChecklist::SectionBudget> &budgets,
                                         const PaperOutline &outline)
{
    std::vector<const BriefChecklist::SectionBudget *> order;
    for (const auto &budget : budgets) {
        if (!budget.parentKey)
            order.push_back(&budget);
    }
    for (const auto &budget : budgets) {
        if (budget.parentKey)
            order.push_back(&budget);
    }
    // Both maps are keyed by budget key, so keys need to be unique: a later insert replaces an
    // earlier one.
    QHash<QString, std::vector<int>> claimed;
    QHash<QString, const Section *> matched;
    for (const auto *budget : order) {
        const std::vector<int> *parentBlocks = nullptr;
        if (budget->parentKey) {
            const auto parent = claimed.constFind(*budget->parentKey);
            // If the parent found no section, the child is still searched for in the whole
            // outline, just without the bonus. The pointer into the hash is only used before the
            // inserts below, which could move its entry.
            if (parent != claimed.cend())
                parentBlocks = &*parent;
        }
        const std::optional<Match> match = matchBudget(*budget, outline, parentBlocks);
        if (match) {
            claimed.insert(budget->key, match->blocks);
            matched.insert(budget->key, match->section);
        }
    }
    std::vector<BudgetStatus> statuses;
    statuses.reserve(budgets.size());
    // Measuring waits until the matching is complete, because a parent needs the blocks its
    // children claimed.
    for (const auto &budget : budgets)
        statuses.push_back(measureBudget(budget, claimed, matched, budgets, outline));
    return statuses;
}

std::vector<OutlineEntry> outlineEntries(const PaperOutline &outline)
{
    std::vector<OutlineEntry> entries;
    entries.reserve(outline.sections.size());
    for (const Section &section : outline.sections) {
        OutlineEntry entry;
        entry.key = section.key;
        entry.title = section.title;
        entry.paragraph = section.firstBlock;
        entry.words = section.words;
        entry.isRunIn = section.kind == Section::Kind::runIn;
        entry.isOpening = section.kind == Section::Kind::opening;
        // Takes the highest block instead of the last, so the order of the blocks does not matter.
        entry.lastParagraph = section.blocks.empty() ? section.firstBlock
                                                     : *std::max_element(section.blocks.begin(), section.blocks.end());
        entry.rank = section.rank;
        entry.displayText = section.displayTitle();
        entries.push_back(entry);
    }
    return entries;
}

// Uses the same displayTitle() that matchBudget() compares pins with, so a chosen label finds its
// section again. A repeated label stands for its first section.
QStringList headingChoices(const PaperOutline &outline)
{
    QStringList choices;
    for (const Section &section : outline.sections) {
        const QString label = section.displayTitle();
        if (!choices.contains(label))
            choices.append(label);
    }
    return choices;
}

Result run(const QString &body, const std::optional<BriefChecklist> &checklist, std::optional<qint64> wordLimit)
{
    const PaperOutline outline(body);
    Result result;
    result.wordCount = {static_cast<qint64>(outline.bodyWordCount), wordLimit};
    result.budgets =
        budgetStatuses(checklist ? checklist->sectionBudgets : std::vector<BriefChecklist::SectionBudget>{}, outline);
    // A paper exactly at the limit raises no issue; 5200 words against 5000 reports 200 over.
    if (wordLimit && result.wordCount.count > *wordLimit) {
        result.submissionIssues.push_back(
            {SubmissionIssue::Kind::overWordLimit, SubmissionIssue::Severity::problem,
             QStringLiteral("The body runs %1 words over the %2-word limit.")
                 .arg(QString::number(result.wordCount.count - *wordLimit), QString::number(*wordLimit)),
             std::nullopt});
    }
    // The order of this list is the order of the issues in the result, after the word limit.
    // Elements of an initializer list are const, so the issues are copied, not moved.
    for (auto &&issues : {placeholderIssues(outline), headingNumberingIssues(outline), noteIssues(outline)})
        result.submissionIssues.insert(result.submissionIssues.end(), issues.begin(), issues.end());
    result.noteFlags = ChicagoNoteCheck::flags(outline);
    result.support = sectionSupport(outline);
    result.sections = outlineEntries(outline);
    return result;
}

} // namespace PaperCheck

} // namespace scrivet
