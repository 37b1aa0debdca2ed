/*
 * Turns the Voice Lab's decisions, marks and evidence into the English sentences and labels its
 * screens show. The functions keep no changing state: each builds its text from its arguments, and
 * those that deal with dates take the time zone from the caller. Longer texts are put together
 * from shorter ones, so bandPhrase() and roundedPosition() word the positions in several of them,
 * and reachExplanation() feeds both byKindExplanation() and gapExplanation(). Some results carry
 * asterisks as emphasis marks and are not plain text.
 */
#include "voicelab/core/VoiceLabPresentation.h"

#include "core/Text.h"
#include "design/core/DateWording.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace scrivet::VoiceLabPresentation {

namespace {

// Shared by the listening, thread and quiet steps. The listening step puts another sentence after
// it, so it has to stay a complete sentence.
const QString readWhen =
    QStringLiteral("When you're ready, send it to Critique or save a version — that's when I read it.");

// Passing false for right gives the left pole. Lower case because the word lands in the middle of
// a sentence.
QString lowerPole(VoiceAxis axis, bool right)
{
    const auto [left, rightLabel] = poleLabels(axis);
    return (right ? rightLabel : left).toLower();
}

// Raises the first character and leaves the case of the rest as it is.
QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// "once", "twice", "3 times".
QString timesWord(qint64 count)
{
    if (count == 1)
        return QStringLiteral("once");
    if (count == 2)
        return QStringLiteral("twice");
    return QString::number(count) + QStringLiteral(" times");
}

QString verdictWord(VoiceVerdict verdict)
{
    return label(verdict);
}

} // namespace

// MARK: next step

QString kindNounWithoutArticle(std::optional<Mode> mode)
{
    if (!mode)
        return QStringLiteral("piece of writing");
    switch (*mode) {
    case Mode::narrative: return QStringLiteral("story");
    case Mode::analytical: return QStringLiteral("argument or analysis");
    case Mode::transactional: return QStringLiteral("letter or request");
    case Mode::artistic: return QStringLiteral("description");
    case Mode::reflective: return QStringLiteral("reflection");
    case Mode::ambiguous: break;
    }
    // Reached for Mode::ambiguous; a missing mode gets the same noun above. nextStep() compares
    // against this exact wording, so a change here has to be made there too.
    return QStringLiteral("piece of writing");
}

QString kindNoun(std::optional<Mode> mode)
{
    const QString noun = kindNounWithoutArticle(mode);
    // The article goes by spelling, which suits the nouns above: "argument or analysis" takes
    // "an", "story" takes "a".
    const bool vowel = !noun.isEmpty() && QStringLiteral("aeiou").contains(noun.front());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + noun;
}

// Drops the description's last character, whatever it is, so that the phrase can run on inside a
// sentence. A description therefore has to end in exactly one punctuation character to come
// through whole.
QString gapPhrase(VoiceAxis axis)
{
    const QString description = axisDescription(axis).toLower();
    return description.left(description.size() - 1);
}

// The first rule that matches wins, so the order of the tests is the order of priority. A waiting
// finding hides an active gap, and an active gap hides the reading notice: with a gap active and
// isReading true, the writer still sees the gap's step.
NextStep nextStep(const VoiceDecisions &decisions, bool isReading)
{
    using Stage = NextStep::Stage;
    using Action = NextStep::Action;
    using GapStage = VoiceDecisions::GapState::Stage;
    if (decisions.pendingFinding) {
        return {Stage::findingWaiting,
                QStringLiteral("Something from your draft is waiting."),
                QStringLiteral("I listened for what I told you I would. Come see what I found."),
                {Action::openMirror}};
    }
    if (const auto &gap = decisions.activeGap) {
        const QString noun = kindNounWithoutArticle(gap->mode);
        // A gap in the mirror stage gets here when no finding is pending, since the test above has
        // already returned otherwise; it is worded as still listening. The remaining stages fall
        // through to the thread step.
        if (gap->stage == GapStage::listening || gap->stage == GapStage::mirror) {
            return {Stage::listening,
                    QStringLiteral("I'm listening for ") + gapPhrase(gap->axis) + QStringLiteral(" in your next ") +
                        noun + QStringLiteral("."),
                    QStringLiteral("Write one here, or bring ") + kindNoun(gap->mode) +
                        QStringLiteral(" you've already written — either counts. ") + readWhen +
                        QStringLiteral(" Any other writing still teaches your portrait."),
                    {Action::startDraft, Action::bringPage}};
        }
        // Keeps the general noun from giving "piece of writing writing": a narrative gap reads
        // "story writing", one without a known kind just "writing".
        const QString writing =
            noun == QLatin1String("piece of writing") ? QStringLiteral("writing") : noun + QStringLiteral(" writing");
        return {Stage::thread,
                QStringLiteral("You're working on ") + gapPhrase(gap->axis) + QStringLiteral(" in your ") + writing +
                    QStringLiteral("."),
                QStringLiteral("Keep writing. ") + readWhen,
                {Action::startDraft, Action::openPortrait}};
    }
    if (isReading) {
        return {Stage::readingPortrait,
                QStringLiteral("I'm reading everything you've given me."),
                QStringLiteral("It takes a few minutes — often five or more the first time. You can keep working; "
                               "I'll keep reading."),
                {Action::openPortrait}};
    }
    // Tested before the pair answers, because a finished sitting that still holds its answers
    // would otherwise be offered as one to continue.
    if (decisions.sitting.finishedAt) {
        return {Stage::quiet,
                QStringLiteral("Nothing to chase yet."),
                QStringLiteral("Keep writing. Your portrait learns from every draft. ") + readWhen,
                {Action::openPortrait, Action::startDraft}};
    }
    if (!decisions.sitting.pairAnswers.empty()) {
        return {Stage::sittingInProgress,
                QStringLiteral("Your sitting is waiting where you left it."),
                QStringLiteral("Finish it and I'll tell you what I heard — and what I'll listen for in your drafts."),
                {Action::continueSitting}};
    }
    return {Stage::notStarted,
            QStringLiteral("Let me hear you first."),
            QStringLiteral("About ten minutes of choosing and rewriting, and I'll know how you sound."),
            {Action::continueSitting}};
}

// The stage matters for continueSitting alone, which begins or continues the sitting; the other
// actions read the same at every stage.
QString actionText(NextStep::Action action, NextStep::Stage stage)
{
    switch (action) {
    case NextStep::Action::continueSitting:
        return stage == NextStep::Stage::notStarted ? QStringLiteral("Begin the sitting")
                                                    : QStringLiteral("Continue the sitting");
    case NextStep::Action::openPortrait: return QStringLiteral("See your portrait");
    case NextStep::Action::openMirror: return QStringLiteral("See what I found");
    case NextStep::Action::startDraft: return QStringLiteral("Start a draft");
    // Leaves the switch for the return below it, so the function returns on every path without a
    // default case that would keep a compiler from warning about a new action.
    case NextStep::Action::bringPage: break;
    }
    return QStringLiteral("Bring one I've written");
}

// MARK: axis and evidence wording

const std::vector<VoiceAxis> &coreAxes()
{
    // Built once, on the first call, and returned by reference, so callers may hold on to the
    // reference while the program runs.
    static const std::vector<VoiceAxis> axes{VoiceAxis::plainOrnate, VoiceAxis::clippedRolling,
                                             VoiceAxis::concreteAbstract, VoiceAxis::directOblique,
                                             VoiceAxis::compressedUnfolded};
    return axes;
}

const std::vector<VoiceAxis> &registerAxes()
{
    static const std::vector<VoiceAxis> axes{VoiceAxis::hedgedCommitted, VoiceAxis::coolWarm, VoiceAxis::absentPresent,
                                             VoiceAxis::earnestWry, VoiceAxis::formalConversational};
    return axes;
}

// The bands mirror each other around 50: 40 and 60 both count as the middle, 20 and 80 both as "a
// little toward", and only values beyond those are "near" a pole. That is why the left side
// compares with < and the right side with <=.
QString positionPhrase(VoiceAxis axis, double p)
{
    if (p < 20)
        return QStringLiteral("near ") + lowerPole(axis, false);
    if (p < 40)
        return QStringLiteral("a little toward ") + lowerPole(axis, false);
    if (p <= 60)
        return QStringLiteral("in the middle");
    if (p <= 80)
        return QStringLiteral("a little toward ") + lowerPole(axis, true);
    return QStringLiteral("near ") + lowerPole(axis, true);
}

// Uses the same limits as positionPhrase(), worded as an adjective. The two have to change
// together, or one mark would be described in two different ways. The middle band names both
// poles, since neither describes it alone.
QString bandPhrase(VoiceAxis axis, double p)
{
    if (p < 20)
        return QStringLiteral("very ") + lowerPole(axis, false);
    if (p < 40)
        return QStringLiteral("fairly ") + lowerPole(axis, false);
    if (p <= 60)
        return QStringLiteral("between ") + lowerPole(axis, false) + QStringLiteral(" and ") + lowerPole(axis, true);
    if (p <= 80)
        return QStringLiteral("fairly ") + lowerPole(axis, true);
    return QStringLiteral("very ") + lowerPole(axis, true);
}

// A missing write mark is said aloud as "Not heard yet.", while a missing reach mark adds nothing.
// The closing full stop of a mark's sentence comes from state(), so nothing may be added after it.
QString axisRowLabel(VoiceAxis axis, const std::optional<PortraitBuilder::Mark> &write,
                     const std::optional<PortraitBuilder::Mark> &reach)
{
    const auto [left, right] = poleLabels(axis);
    const auto state = [](const PortraitBuilder::Mark &mark) {
        return mark.inked ? QStringLiteral(", confirmed.") : QStringLiteral(", in pencil.");
    };
    QStringList sentences{left + QStringLiteral(" to ") + right + QStringLiteral(".")};
    if (write)
        sentences << QStringLiteral("You write ") + positionPhrase(axis, write->position) + state(*write);
    else
        sentences << QStringLiteral("Not heard yet.");
    if (reach)
        sentences << QStringLiteral("You reach ") + positionPhrase(axis, reach->position) + state(*reach);
    return sentences.join(QLatin1Char(' '));
}

QString sourceLabel(VoiceEvidenceItem::Source source)
{
    using Source = VoiceEvidenceItem::Source;
    switch (source) {
    case Source::pair: return QStringLiteral("Pair choice");
    case Source::ownSentence: return QStringLiteral("Your own sentence");
    case Source::admired: return QStringLiteral("A paragraph you admire");
    case Source::paragraph: return QStringLiteral("Rewritten paragraph");
    case Source::page: return QStringLiteral("Small page");
    case Source::upload: return QStringLiteral("Uploaded page");
    case Source::draft: break;
    }
    return QStringLiteral("Draft");
}

// Rounds to the nearest whole number, halves away from zero: 49.5 becomes "50" and 49.4 becomes
// "49".
QString roundedPosition(double position)
{
    return QString::number(static_cast<qint64>(std::round(position)));
}

// An item without a position gives no line at all, which evidenceList() relies on to skip it. A
// draft at 72.4 with no mode gives "Draft · 72"; if it has sentences, the first one follows in
// quotes on an indented line of its own.
std::optional<QString> evidenceLine(const VoiceEvidenceItem &item)
{
    if (!item.position)
        return std::nullopt;
    const QString dot = QStringLiteral(" · ");
    QString line = sourceLabel(item.source);
    if (item.mode)
        line += dot + capitalised(rawValue(*item.mode));
    line += dot + roundedPosition(*item.position);
    if (!item.sentences.isEmpty())
        line += QStringLiteral("\n    \u201C") + item.sentences.first() + QStringLiteral("\u201D");
    return line;
}

// The title stays even when there are no items or all of them are skipped, so the result is then
// the title alone.
QString evidenceList(const QString &title, const std::vector<VoiceEvidenceItem> &items)
{
    QStringList lines{title};
    for (const VoiceEvidenceItem &item : items) {
        if (const auto line = evidenceLine(item))
            lines << *line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Finds the two write items furthest apart on the axis, the lower one first, among those that have
// a sentence to quote. They must lie at least 10 apart: 42 and 52 give a pair, 42 and 51 give
// nothing. A single item is 0 from itself and so gives nothing either.
std::optional<std::pair<VoiceEvidenceItem, VoiceEvidenceItem>>
writeExtremes(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items)
{
    std::vector<VoiceEvidenceItem> kept;
    for (const VoiceEvidenceItem &item : items) {
        if (item.kind == VoiceEvidenceItem::Kind::write && item.axis == axis && item.position &&
            !item.sentences.isEmpty())
            kept.push_back(item);
    }
    // Items at equal positions keep their given order, so of several tied for lowest the earliest
    // is taken, and of several tied for highest the latest. The comparison may dereference the
    // positions because the filter above let through only items that have one.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const VoiceEvidenceItem &a, const VoiceEvidenceItem &b) { return *a.position < *b.position; });
    if (kept.empty() || *kept.back().position - *kept.front().position < 10)
        return std::nullopt;
    return std::pair(kept.front(), kept.back());
}

QString modeLabel(std::optional<Mode> mode)
{
    return mode ? capitalised(rawValue(*mode)) : QStringLiteral("Not sure");
}

QString modeDateLine(std::optional<Mode> mode, const QDateTime &date, const QTimeZone &zone)
{
    return modeLabel(mode) + QStringLiteral(" · ") + monthDayYearText(date, zone);
}

QString sentenceShapeLabel(qint64 count, qint64 about)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" sentence") : QStringLiteral(" sentences")) +
        QStringLiteral(" of about ") + QString::number(about);
}

// MARK: explanations

QString reachExplanation(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items,
                         const std::optional<PortraitBuilder::Mark> &reach)
{
    // Points into the caller's items instead of copying them; the pointers are not kept beyond
    // this call.
    std::vector<const VoiceEvidenceItem *> reaches;
    for (const VoiceEvidenceItem &item : items) {
        if (item.kind == VoiceEvidenceItem::Kind::reach && item.axis == axis && item.position)
            reaches.push_back(&item);
    }
    // The empty string means there is no reach evidence for this axis. Both callers test for it
    // before joining the text to theirs.
    if (reaches.empty())
        return {};
    QStringList clauses;
    qint64 leftPicks = 0;
    qint64 rightPicks = 0;
    // Holds the side of the first pair choice. It is read only in branches where at least one pair
    // was counted, so it has a value there.
    std::optional<bool> firstRight;
    for (const VoiceEvidenceItem *item : reaches) {
        if (item->source != VoiceEvidenceItem::Source::pair)
            continue;
        // A position of exactly 50 counts as a pick for the left pole.
        const bool right = *item->position > 50;
        if (!firstRight)
            firstRight = right;
        (right ? rightPicks : leftPicks) += 1;
    }
    // The wording depends on how the picks are split. Positions 70, 80 and 90 all lie to the right
    // and give one clause ending in "3 times", where the first pick's side stands for all of them.
    // Positions 70, 30 and 80 give "once" toward the left pole and "twice" toward the right.
    const qint64 pairs = leftPicks + rightPicks;
    if (pairs == 1) {
        clauses << QStringLiteral("you picked the ") + lowerPole(axis, *firstRight) +
                QStringLiteral("-leaning sentence of a pair");
    } else if (pairs >= 2 && (leftPicks == 0 || rightPicks == 0)) {
        clauses << QStringLiteral("you picked the ") + lowerPole(axis, *firstRight) +
                QStringLiteral("-leaning sentence ") + QString::number(pairs) + QStringLiteral(" times");
    } else if (pairs >= 2) {
        // Each side is counted: three picks are never worded as "once … once".
        clauses << QStringLiteral("you picked ") + timesWord(leftPicks) + QStringLiteral(" toward ") +
                lowerPole(axis, false) + QStringLiteral(" and ") + timesWord(rightPicks) + QStringLiteral(" toward ") +
                lowerPole(axis, true);
    }
    // Own sentences and admired paragraphs are gathered in separate passes, so the clauses come in
    // a fixed order however the evidence is sorted.
    for (const VoiceEvidenceItem *item : reaches) {
        if (item->source == VoiceEvidenceItem::Source::ownSentence)
            clauses << QStringLiteral("you wrote your own sentence, which reads ") + bandPhrase(axis, *item->position);
    }
    for (const VoiceEvidenceItem *item : reaches) {
        if (item->source == VoiceEvidenceItem::Source::admired)
            clauses << QStringLiteral("a paragraph you admire reads ") + bandPhrase(axis, *item->position);
    }
    QString text = QStringLiteral("Your reach comes from your choices: ") + clauses.join(QStringLiteral(", and ")) +
        QStringLiteral(".");
    // The ring's place is mentioned only for a mark that has a spread, since "between them" needs
    // positions that differ.
    if (reach && reach->spread)
        text +=
            QStringLiteral(" The ring sits between them, at ") + roundedPosition(reach->position) + QStringLiteral(".");
    return text;
}

// Lists each kind's own position and then the reach. The reach mark is not worded here but passed
// on to reachExplanation() for its sentence about the ring.
QString byKindExplanation(VoiceAxis axis, const std::vector<std::pair<Mode, PortraitBuilder::Mark>> &kinds,
                          const std::optional<PortraitBuilder::Mark> &reach,
                          const std::vector<VoiceEvidenceItem> &items)
{
    QString text;
    if (kinds.empty()) {
        text = QStringLiteral("I haven't read writing of a known kind for this yet.");
    } else {
        QStringList entries;
        for (const auto &[mode, mark] : kinds)
            entries << rawValue(mode) + QStringLiteral(" writing ") + bandPhrase(axis, mark.position);
        text = QStringLiteral("By kind: ") + entries.join(QStringLiteral("; ")) + QStringLiteral(".");
    }
    if (const QString fromReach = reachExplanation(axis, items, reach); !fromReach.isEmpty())
        text += QLatin1Char(' ') + fromReach;
    // The hint compares kinds, so it is left out when none has been read.
    if (!kinds.empty())
        text += QStringLiteral(" *Pick a kind of writing above to see whether that's a gap.*");
    return text;
}

QString gapExplanation(VoiceAxis axis, std::optional<Mode> mode, const std::optional<PortraitBuilder::Mark> &write,
                       const std::optional<PortraitBuilder::Mark> &reach,
                       const std::optional<PortraitBuilder::Gap> &gap, const std::vector<VoiceEvidenceItem> &items)
{
    QStringList parts;
    const QString fromReach = reachExplanation(axis, items, reach);
    // Without a write mark there is no distance to give, so the text ends early with what is
    // missing and, if there is any, where the reach comes from.
    if (!write) {
        parts << QStringLiteral("I haven't read ") +
                (mode ? QStringLiteral("any ") + rawValue(*mode) + QStringLiteral(" writing")
                      : QStringLiteral("enough of your writing")) +
                QStringLiteral(" for this yet.");
        if (!fromReach.isEmpty())
            parts << fromReach;
        return parts.join(QLatin1Char(' '));
    }
    QString first = QStringLiteral("You write ") + bandPhrase(axis, write->position);
    // A spread takes precedence over the pencil note: when the range is shown, the number of
    // sources is not. An inked mark without a spread gets neither addition.
    if (write->spread)
        first += QStringLiteral(", though your pages range from ") + roundedPosition(write->spread->lowest) +
            QStringLiteral(" to ") + roundedPosition(write->spread->highest);
    else if (!write->inked)
        first += write->sourceCount == 1 ? QStringLiteral(" (one source so far)")
                                         : QStringLiteral(" (your sources don't agree yet)");
    parts << first + QStringLiteral(".");
    if (!fromReach.isEmpty())
        parts << fromReach;
    if (reach) {
        // Rounds the real difference, not the difference of the rounded positions. A write mark at
        // 40.4 and a reach at 59.6 are 19.2 apart and read "19", although the marks alone round to
        // 40 and 60.
        const QString distance = roundedPosition(std::abs(write->position - reach->position));
        // Closeness is not measured here. A missing gap is what brings up the "close enough"
        // wording, so the caller must pass the gap whenever one exists for this axis and mode.
        if (!gap) {
            parts << QStringLiteral("**") + distance + QStringLiteral(" apart**, close enough that I won't coach it.");
        } else {
            parts << QStringLiteral("**") + distance + QStringLiteral(" apart.** ") +
                    (gap->verdictIsWriters ? QStringLiteral("You marked it") : QStringLiteral("I suggest")) +
                    QLatin1Char(' ') + verdictWord(gap->verdict) + QStringLiteral(": ") + meaning(gap->verdict) +
                    QStringLiteral(".");
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Only the order of the two positions counts, not how far apart they are. With write at 30 and
// reach at 70, the chosen sentences are named by the right pole and the written ones by the left;
// swapping the values swaps the poles.
QString sittingSummary(VoiceAxis axis, std::optional<Mode> mode, qint64 choices, double write, double reach)
{
    const bool towardRight = reach > write;
    const QString chosen = lowerPole(axis, towardRight);
    const QString written = lowerPole(axis, !towardRight);
    // "both" only ever means two.
    QString how = QStringLiteral(" one");
    if (choices == 2)
        how = QStringLiteral(" one both times");
    else if (choices > 2)
        how = QStringLiteral(" one all ") + QString::number(choices) + QStringLiteral(" times");
    // Stays in place for a missing mode and for Mode::ambiguous, neither of which says what the
    // writer was doing.
    QString verb = QStringLiteral("wrote your own pages");
    if (mode) {
        switch (*mode) {
        case Mode::narrative: verb = QStringLiteral("told a story"); break;
        case Mode::analytical: verb = QStringLiteral("made an argument"); break;
        case Mode::transactional: verb = QStringLiteral("asked for something"); break;
        case Mode::artistic: verb = QStringLiteral("described something"); break;
        case Mode::reflective: verb = QStringLiteral("reflected"); break;
        case Mode::ambiguous: break;
        }
    }
    return QStringLiteral("When you chose between sentences, you chose the ") + chosen + how +
        QStringLiteral(". When you ") + verb + QStringLiteral(", you wrote it ") + written + QStringLiteral(". ") +
        QStringLiteral("One short piece isn't enough to say that with confidence, so I'll listen for it in ") +
        (mode ? QStringLiteral("your first real ") + rawValue(*mode) + QStringLiteral(" draft")
              : QStringLiteral("your first real draft")) +
        QStringLiteral(" and tell you what I find.");
}

QString heardKindsNote(const std::set<Mode> &heard, bool hasWriting)
{
    QStringList heardNames;
    QStringList notHeard;
    // Walks a fixed list so that the names come in the same order each time. Mode::ambiguous is
    // not in it, so a set holding nothing else counts as no kind heard and the outcome depends on
    // hasWriting.
    for (Mode mode : {Mode::narrative, Mode::analytical, Mode::transactional, Mode::artistic, Mode::reflective})
        (heard.contains(mode) ? heardNames : notHeard) << rawValue(mode);
    if (!heardNames.isEmpty() && !notHeard.isEmpty())
        return QStringLiteral("Heard in ") + joinedList(heardNames) + QStringLiteral(" writing. Nothing yet in ") +
            joinedList(notHeard) + QStringLiteral(", so those shifts stay blank rather than guessed.");
    if (!heardNames.isEmpty())
        return QStringLiteral("Heard in ") + joinedList(heardNames) + QStringLiteral(" writing.");
    if (hasWriting)
        return QStringLiteral("Nothing I've read says what kind of writing it is yet, so each kind's shifts stay "
                              "blank rather than guessed. What holds across all your writing is on the marks.");
    return QStringLiteral("No writing yet, so every shift with purpose stays blank rather than guessed.");
}

QString blindTestFraming(const VoiceSittingContent::ParagraphSource &source)
{
    return QStringLiteral("Both are rewrites of the plain ") + source.kind.toLower() + QStringLiteral(" — ") +
        source.title.toLower() +
        QStringLiteral(" — from your sitting. One is yours. The other is Scrivet, writing from your voice brief; it "
                       "never saw your version. Pick the one you wrote.");
}

// These strings serve as both wording and key: giveawaySummary() looks for exact matches, so a
// tell held under an earlier wording would drop out of the summary. Their order here is also the
// order they take there.
const QStringList &giveawayTells()
{
    static const QStringList tells{
        QStringLiteral("Words I wouldn't use"), QStringLiteral("Too tidy"),
        QStringLiteral("The rhythm's off"),     QStringLiteral("Too many figures"),
        QStringLiteral("Not enough images"),    QStringLiteral("It explains too much"),
        QStringLiteral("Too sure of itself"),   QStringLiteral("Not sure enough"),
    };
    return tells;
}

// Goes through the fixed list because a QSet has no dependable order. Tells that are not in the
// list are left out, the trimmed note comes last, and with neither tells nor note the result is
// empty.
QString giveawaySummary(const QSet<QString> &tells, const QString &note)
{
    QStringList parts;
    for (const QString &tell : giveawayTells()) {
        if (tells.contains(tell))
            parts << tell;
    }
    if (const QString trimmed = text::trimmed(note); !trimmed.isEmpty())
        parts << trimmed;
    return parts.join(QStringLiteral("; "));
}

// Expects passed to lie between 0 and rounds. Single rounds are worded first, so the later lines
// can use the plural "rounds": 1 of 5 reads "1 time in 5 rounds", and 0 of 4 reaches the last
// line.
QString tallyLine(qint64 passed, qint64 rounds)
{
    if (rounds == 0)
        return QStringLiteral("No rounds yet.");
    if (rounds == 1 && passed == 0)
        return QStringLiteral("One round. You spotted Scrivet.");
    if (rounds == 1 && passed == 1)
        return QStringLiteral("One round. Scrivet passed for you.");
    if (passed >= 1)
        return QStringLiteral("Scrivet has passed for you ") + QString::number(passed) +
            (passed == 1 ? QStringLiteral(" time") : QStringLiteral(" times")) + QStringLiteral(" in ") +
            QString::number(rounds) + QStringLiteral(" rounds.");
    return QString::number(rounds) + QStringLiteral(" rounds. You've spotted Scrivet every time — so far.");
}

// Compares calendar days in the given zone, not hours gone by: a draft from 23:50 read at 00:10 is
// already labelled by its weekday.
QString draftLabel(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime draftDay = startOfDay(date, zone);
    const QDateTime today = startOfDay(now, zone);
    if (draftDay.date() == today.date())
        return QStringLiteral("Today's draft");
    const qint64 days = draftDay.date().daysTo(today.date());
    // Six days back is the furthest a weekday name can reach; at seven it would be the same as
    // today's. The locale is fixed to English to match the text around it.
    if (days < 7)
        return QLocale(QLocale::English).dayName(date.toTimeZone(zone).date().dayOfWeek(), QLocale::LongFormat) +
            QStringLiteral("'s draft");
    return QStringLiteral("The draft from ") + monthDayText(date, zone);
}

// The last unit of the total stands for writing the portrait, so the count shown is out of total -
// 1. With a total of 5, 3 done reads "Read 3 of 4" and 4 done announces the portrait. A total
// below 2 leaves nothing to count and gets the general line.
QString readingProgressLine(const std::optional<std::pair<qint64, qint64>> &progress)
{
    if (!progress || progress->second < 2)
        return QStringLiteral("Rereading what you've given me…");
    const auto [done, total] = *progress;
    if (done >= total - 1)
        return QStringLiteral("Read everything. Writing your portrait now…");
    return QStringLiteral("Read ") + QString::number(done) + QStringLiteral(" of ") + QString::number(total - 1) +
        QStringLiteral(". Rereading what you've given me…");
}

} // namespace scrivet::VoiceLabPresentation
