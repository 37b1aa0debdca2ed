/*
 * Turns the workspace's stored voice evidence, decisions and reading state into the texts, rows
 * and choices a portrait screen shows. A caller takes one snapshot() and hands it to the marks and
 * margin methods, so they agree on the same portrait and moment; the written portrait, its footer
 * and the brief's switches ask the store directly at each call. The picked kind of writing,
 * m_mode, steers both the rows and the gap section. User actions go to the store, whose signals
 * come back as voiceChanged, while the screen's own state is kept here and announced through
 * localChanged.
 */
#include "voicelab/models/VoicePortraitModel.h"

#include "core/Clock.h"
#include "design/core/DateWording.h"
#include "model/voice/VoiceProfile.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QLocale>
#include <cmath>

namespace scrivet {

namespace {

// The kinds that get a chip, in display order. chips(), kindCaption() and row() walk this one
// list, so chips, caption entries and dots keep the same order. Mode::ambiguous is left out, so it
// gets neither a chip nor a dot.
const std::vector<Mode> &chipModes()
{
    static const std::vector<Mode> modes{Mode::narrative, Mode::analytical, Mode::transactional, Mode::artistic,
                                         Mode::reflective};
    return modes;
}

// Analytical and artistic take two letters because they share their first one. Ambiguous yields an
// empty string, which does not reach the caption because its caller loops over chipModes().
QString modeAbbreviation(Mode mode)
{
    switch (mode) {
    case Mode::narrative: return QStringLiteral("N");
    case Mode::analytical: return QStringLiteral("An");
    case Mode::transactional: return QStringLiteral("T");
    case Mode::artistic: return QStringLiteral("Ar");
    case Mode::reflective: return QStringLiteral("R");
    case Mode::ambiguous: break;
    }
    return QString();
}

// Gives the gap section its title when the picked kind has no heard writing. Ambiguous has no
// sentence and yields an empty string.
QString notHeardSentence(Mode mode)
{
    switch (mode) {
    case Mode::narrative: return QStringLiteral("I haven't heard you tell a story yet.");
    case Mode::analytical: return QStringLiteral("I haven't heard you make an argument yet.");
    case Mode::transactional: return QStringLiteral("I haven't heard you ask for anything yet.");
    case Mode::artistic: return QStringLiteral("I haven't heard you describe anything yet.");
    case Mode::reflective: return QStringLiteral("I haven't heard you reflect on anything yet.");
    case Mode::ambiguous: break;
    }
    return QString();
}

// Raises the first character only and leaves the rest as it is: "narrative" becomes "Narrative".
// Empty text comes back unchanged.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Separates axes measured per kind of writing from those with one mark for everything. row() and
// writeHelp() both decide through this, so a row and its hover text treat an axis the same way.
bool isRegister(VoiceAxis axis)
{
    const std::vector<VoiceAxis> &axes = VoiceLabPresentation::registerAxes();
    return std::find(axes.begin(), axes.end(), axis) != axes.end();
}

// The first gap on the axis whose kind is `mode` (both none, or equal).
std::optional<PortraitBuilder::Gap> gapFor(const PortraitBuilder::Portrait &portrait, VoiceAxis axis,
                                           std::optional<Mode> mode)
{
    for (const PortraitBuilder::Gap &gap : portrait.gaps) {
        if (gap.axis == axis && gap.mode == mode)
            return gap;
    }
    return std::nullopt;
}

} // namespace

VoicePortraitModel::VoicePortraitModel(WorkspaceStore &workspace, const Clock &clock, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_clock(clock)
    , m_zone(std::move(zone))
{
    // Six store signals are chained to the single voiceChanged, so a listener need not know what
    // moved. The braced list compiles only while the signals share one signature; one with other
    // parameters needs its own connect. With this object as receiver, Qt drops the connections
    // when the model is destroyed.
    WorkspaceVoice &voice = workspace.voice();
    for (auto signal : {&WorkspaceVoice::voiceRevisionChanged, &WorkspaceVoice::voicePortraitInFlightChanged,
                        &WorkspaceVoice::voicePiecesInFlightChanged, &WorkspaceVoice::voiceRefreshProgressChanged,
                        &WorkspaceVoice::voicePiecesFailedChanged, &WorkspaceVoice::voicePortraitFailedChanged})
        connect(&voice, signal, this, &VoicePortraitModel::voiceChanged);
}

VoicePortraitModel::Snapshot VoicePortraitModel::snapshot() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    Snapshot s;
    s.items = voice.sharedVoiceEvidenceItems();
    s.decisions = voice.voiceDecisions();
    // The time is read once and kept: the portrait is built for it, and learnedLine() later words
    // the draft's date against it.
    s.now = m_clock.now();
    // Building updates m_portrait, which is why that member is mutable in a const method.
    s.portrait = m_portrait.build(s.items, s.decisions, s.now);
    return s;
}

QString VoicePortraitModel::resetTitle()
{
    return QStringLiteral("Start your portrait over?");
}

QString VoicePortraitModel::resetMessage()
{
    return QStringLiteral("This clears the sitting, your choices, and every decision. Your uploaded pages stay and "
                          "still count. It can't be undone.");
}

QString VoicePortraitModel::marksIntro()
{
    return QStringLiteral(
        "Some of it holds in everything you write. Some of it shifts with what the writing is for — as it should.");
}

// The distance is taken from PortraitBuilder::gapDistance, so the legend follows that constant
// when it changes. It is rounded to a whole number for display only.
QString VoicePortraitModel::legendExplanation()
{
    return QStringLiteral("A line joins the two marks when they sit ") +
        QString::number(qRound(PortraitBuilder::gapDistance)) +
        QStringLiteral(" or more apart. That distance gets a verdict on the right, and you can change it there. Each "
                       "row's sentence says how many sources stand behind each mark. Hover a mark to see the "
                       "sentences it was measured from.");
}

QString VoicePortraitModel::readingCardTitle()
{
    return QStringLiteral("I'm reading everything you've given me, closely.");
}

QString VoicePortraitModel::readingCardBody()
{
    return QStringLiteral("This takes a few minutes — often five or more the first time. The marks below fill in "
                          "first; the written portrait follows. You can leave this screen and keep working; I'll keep "
                          "reading.");
}

QString VoicePortraitModel::readingCardInvitation()
{
    return QStringLiteral("The most useful thing you can do while you wait is give me more to read. Anything you add "
                          "now goes into this portrait.");
}

QString VoicePortraitModel::unwrittenBody()
{
    return QStringLiteral("I haven't written your portrait yet. I'll read your pages, your choices, and your own "
                          "sentences, and tell you how you sound.");
}

QString VoicePortraitModel::briefAside()
{
    return QStringLiteral(
        "Scrivet drafts and advises from this. It describes how you write now, never how you're reaching to write.");
}

// MARK: written portrait

std::optional<VoicePortraitReading> VoicePortraitModel::reading() const
{
    // The store hands back a pointer that may be null when there is no profile; that counts as
    // having no written portrait.
    const VoiceProfile *profile = m_workspace.voice().fetchVoiceProfile();
    return profile ? profile->reading() : std::nullopt;
}

// Either half of the work is enough: the portrait itself being written, or at least one piece
// still being read.
bool VoicePortraitModel::isReadingUnderWay() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    return voice.voicePortraitInFlight() || !voice.voicePiecesInFlight().isEmpty();
}

VoicePortraitModel::Face VoicePortraitModel::face() const
{
    // A written portrait wins over a running reading, so a refresh leaves the old text on screen
    // and only the footer shows progress. Face::reading therefore appears only when there is no
    // portrait yet.
    if (reading())
        return Face::written;
    return isReadingUnderWay() ? Face::reading : Face::unwritten;
}

// Reduces the store's progress to the done and total pair that readingProgressLine() takes. None
// means no counts exist yet, which is different from zero done.
static std::optional<std::pair<qint64, qint64>> progressCounts(const WorkspaceVoice &voice)
{
    const auto &progress = voice.voiceRefreshProgress();
    if (!progress)
        return std::nullopt;
    return std::pair{progress->done, progress->total};
}

// The checks run from most to least urgent and the first match wins. A running reading hides an
// earlier failure, and a failure hides staleness, so a stale portrait whose refresh failed offers
// "Try again".
VoicePortraitModel::Footer VoicePortraitModel::footer() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    if (isReadingUnderWay())
        return {Footer::Kind::progress, VoiceLabPresentation::readingProgressLine(progressCounts(voice)), QString()};
    if (const std::optional<QString> note = voice.voiceReadingFailureNote())
        return {Footer::Kind::failure, *note, QStringLiteral("Try again")};
    if (voice.isPortraitStale())
        return {Footer::Kind::stale, QStringLiteral("You've added material since this was written."),
                QStringLiteral("Refresh my portrait")};
    const std::optional<VoicePortraitReading> r = reading();
    const QDateTime written = r ? r->generatedAt : QDateTime();
    // Date and time are both worded in m_zone, so they cannot fall on different days. The English
    // locale keeps the AM/PM form whatever the system language: 15:05 reads "3:05 PM".
    QString when;
    if (written.isValid())
        when = monthDayYearText(written, m_zone) + QStringLiteral(" at ") +
            QLocale(QLocale::English).toString(written.toTimeZone(m_zone).time(), QStringLiteral("h:mm AP"));
    return {Footer::Kind::written, QStringLiteral("Written ") + when + QStringLiteral("."),
            QStringLiteral("Refresh my portrait")};
}

QString VoicePortraitModel::readingCardProgress() const
{
    // Unlike footer(), this gives an empty string without counts instead of asking for a line with
    // none.
    const auto counts = progressCounts(m_workspace.voice());
    return counts ? VoiceLabPresentation::readingProgressLine(counts) : QString();
}

std::optional<QString> VoicePortraitModel::failureNote() const
{
    return m_workspace.voice().voiceReadingFailureNote();
}

// The last learned draft takes precedence over the portrait's own date.
QString VoicePortraitModel::learnedLine(const Snapshot &snapshot) const
{
    if (const auto &learned = snapshot.decisions.lastLearned) {
        QString phrase = VoiceLabPresentation::draftLabel(learned->draftDate, snapshot.now, m_zone);
        // The label is written to start a sentence but stands mid-sentence here. The replacement
        // runs before the title is joined on, so a title containing "Today's" keeps its capital.
        phrase.replace(QStringLiteral("Today's"), QStringLiteral("today's"));
        return QStringLiteral("Learned from ") + phrase + QStringLiteral(" · ") + learned->title + QStringLiteral(".");
    }
    if (snapshot.portrait.asOf)
        return QStringLiteral("As of ") + monthDayYearText(*snapshot.portrait.asOf, m_zone) + QStringLiteral(".");
    return QString();
}

// MARK: marks

std::vector<VoicePortraitModel::Chip> VoicePortraitModel::chips(const Snapshot &snapshot) const
{
    // The first chip stands for no picked kind: it is selected exactly when m_mode is empty and
    // always counts as heard. The kinds after it are listed even when unheard, with heard set to
    // false.
    std::vector<Chip> chips{{QStringLiteral("All writing"), std::nullopt, !m_mode, true}};
    for (Mode mode : chipModes())
        chips.push_back(
            {capitalised(rawValue(mode)), mode, m_mode == mode, snapshot.portrait.heardModes.contains(mode)});
    return chips;
}

QString VoicePortraitModel::kindCaption(const Snapshot &snapshot) const
{
    // The caption explains the per-kind dots, and those are drawn only while no kind is picked.
    if (m_mode)
        return QString();
    QStringList entries;
    for (Mode mode : chipModes()) {
        // With narrative and artistic heard, the result is "**N** narrative · **Ar** artistic ·
        // one dot per kind of writing".
        if (snapshot.portrait.heardModes.contains(mode))
            entries << QStringLiteral("**") + modeAbbreviation(mode) + QStringLiteral("** ") + rawValue(mode);
    }
    // This must come before the closing phrase is added; afterwards the list could not be empty
    // and the phrase would stand alone.
    if (entries.isEmpty())
        return QString();
    entries << QStringLiteral("one dot per kind of writing");
    return entries.join(QStringLiteral(" · "));
}

// The order of the two positions does not matter, since the absolute difference is taken: 62 and
// 64.5 lie 2.5 apart and read "Close · 3 apart".
QString VoicePortraitModel::closeText(double write, double reach)
{
    // std::round rounds halves away from zero.
    return QStringLiteral("Close · ") + QString::number(static_cast<qint64>(std::round(std::abs(write - reach)))) +
        QStringLiteral(" apart");
}

// Builds one of two shapes. A register axis with no kind picked gets a dot per kind and returns
// early; every other row gets a single write mark, its gap and a side cell. snapshot.items must
// not be null.
VoicePortraitModel::Row VoicePortraitModel::row(const Snapshot &snapshot, VoiceAxis axis) const
{
    const PortraitBuilder::Portrait &portrait = snapshot.portrait;
    Row row;
    row.axis = axis;
    const bool onRegister = isRegister(axis);
    // A core axis ignores the picked kind, so changing chips leaves its mark and gap lookup as
    // they were.
    row.kind = onRegister ? m_mode : std::nullopt;
    row.byKind = onRegister && !m_mode;
    std::vector<VoiceEvidenceItem> reachReadings;
    for (const VoiceEvidenceItem &item : *snapshot.items) {
        if (item.axis != axis)
            continue;
        // Readings of both sorts are kept for the explanation and for writeHelp(), which filters
        // them on hover. The reach ones are also collected apart because their help text is made
        // here.
        row.readings.push_back(item);
        if (item.kind == VoiceEvidenceItem::Kind::reach)
            reachReadings.push_back(item);
    }
    row.reachHelp = VoiceLabPresentation::evidenceList(QStringLiteral("Where you reach"), reachReadings);
    // The reach mark is looked up by axis alone, so the same one shows whichever kind is picked.
    if (const auto reach = portrait.reach.find(axis); reach != portrait.reach.end())
        row.reach = reach->second;

    if (row.byKind) {
        if (const auto marks = portrait.registerWrite.find(axis); marks != portrait.registerWrite.end()) {
            // Going through chipModes() rather than the map puts the dots in chip order. A kind
            // without a mark is skipped, not given a placeholder.
            for (Mode mode : chipModes()) {
                if (const auto mark = marks->second.find(mode); mark != marks->second.end())
                    row.kinds.emplace_back(mode, mark->second);
            }
        }
        // From here the row returns without write, gap or highlight. A verdict belongs to one gap,
        // and this row covers several kinds, so it offers no picker.
        row.explanation = VoiceLabPresentation::byKindExplanation(axis, row.kinds, row.reach, row.readings);
        row.side = Row::Side::text;
        row.sideText = QStringLiteral("Varies by kind");
        return row;
    }

    row.write = portrait.writeMark(axis, row.kind);
    row.gap = gapFor(portrait, axis, row.kind);
    row.explanation = VoiceLabPresentation::gapExplanation(axis, row.kind, row.write, row.reach, row.gap, row.readings);
    // A row is highlighted when it holds the gap shown in the margin, or when its own gap carries
    // the verdict work. Axis and kind must both match: a gap in narrative writing does not light
    // the same axis while artistic is picked.
    const std::optional<PortraitBuilder::Gap> shown = shownGap(snapshot);
    if (shown && shown->axis == axis && shown->mode == row.kind)
        row.highlighted = true;
    else
        row.highlighted = row.gap && row.gap->verdict == VoiceVerdict::work;

    // The order matters. A gap gets the verdict picker; without a write mark there is no distance
    // to state; with both marks and no gap they count as close. A write mark without a reach mark
    // leaves the side at none.
    if (row.gap) {
        row.side = Row::Side::picker;
    } else if (!row.write) {
        row.side = Row::Side::text;
        row.sideText = QStringLiteral("Not heard yet");
    } else if (row.reach) {
        row.side = Row::Side::text;
        row.sideText = closeText(row.write->position, row.reach->position);
    }
    return row;
}

// Collects the written evidence behind one mark. Hovering the artistic dot gives the title
// "Artistic writing" and only artistic items; the row's own mark falls back to rowKind under
// "Where you write".
QString VoicePortraitModel::writeHelp(std::optional<Mode> hovered, const std::vector<VoiceEvidenceItem> &readings,
                                      VoiceAxis axis, std::optional<Mode> rowKind)
{
    const std::optional<Mode> match = hovered ? hovered : rowKind;
    std::vector<VoiceEvidenceItem> kept;
    for (const VoiceEvidenceItem &item : readings) {
        if (item.kind != VoiceEvidenceItem::Kind::write)
            continue;
        // Only register axes are filtered by kind, since a core mark draws on every kind. If
        // neither a hovered nor a row kind is given, a register axis keeps just the items without
        // one.
        if (isRegister(axis) && item.mode != match)
            continue;
        kept.push_back(item);
    }
    const QString title =
        hovered ? capitalised(rawValue(*hovered)) + QStringLiteral(" writing") : QStringLiteral("Where you write");
    return VoiceLabPresentation::evidenceList(title, kept);
}

// MARK: margin

bool VoicePortraitModel::showsNextStep() const
{
    using Stage = VoiceLabPresentation::NextStep::Stage;
    // Only these three stages have something for the margin; any other stage hides the step.
    const Stage stage = nextStep().stage;
    return stage == Stage::listening || stage == Stage::findingWaiting || stage == Stage::thread;
}

VoiceLabPresentation::NextStep VoicePortraitModel::nextStep() const
{
    return m_workspace.voice().voiceLabNextStep();
}

// Picks the gap that the margin, the highlighted row and the correction sheet all refer to. A gap
// being listened for beats the largest one. If the portrait no longer contains that active gap,
// the result is none; it does not fall back to the largest.
std::optional<PortraitBuilder::Gap> VoicePortraitModel::shownGap(const Snapshot &snapshot) const
{
    const std::optional<VoiceDecisions::GapState> &active = snapshot.decisions.activeGap;
    if (!active)
        return snapshot.portrait.largestGap();
    return gapFor(snapshot.portrait, active->axis, active->mode);
}

// Chooses one of four cases, and the order decides. An unheard picked kind comes first, then a
// settled gap of the picked kind, then the lack of a shown gap, and last the shown gap itself.
VoicePortraitModel::GapSection VoicePortraitModel::gapSection(const Snapshot &snapshot) const
{
    const PortraitBuilder::Portrait &portrait = snapshot.portrait;
    const std::optional<PortraitBuilder::Gap> shown = shownGap(snapshot);
    const bool sittingFinished = snapshot.decisions.sitting.finishedAt.has_value();
    GapSection section;

    // Tested before the gaps, because a kind with no heard writing has nothing of its own to
    // compare.
    if (m_mode && !portrait.heardModes.contains(*m_mode)) {
        section.kase = GapSection::Case::notHeard;
        section.eyebrow = QStringLiteral("Not yet heard");
        section.title = notHeardSentence(*m_mode);
        section.body =
            QStringLiteral("The core marks carry over, but I won't guess how your register shifts here. "
                           "One page of this kind — rewritten in the sitting or brought from your own work — "
                           "would be enough to start.");
        return section;
    }

    // Entered when the shown gap belongs to another kind or to none, as a core gap does. The first
    // gap of the picked kind whose verdict is not work is described. If there is none, control
    // falls through, and the margin may then show a gap from outside the picked kind.
    if (m_mode && !(shown && shown->mode == m_mode)) {
        for (const PortraitBuilder::Gap &gap : portrait.gaps) {
            if (gap.mode != m_mode || gap.verdict == VoiceVerdict::work)
                continue;
            const auto [left, right] = poleLabels(gap.axis);
            // Leave closes the matter; whatever else passes the filter above gets the suggestion
            // to experiment.
            const bool leave = gap.verdict == VoiceVerdict::leave;
            section.kase = GapSection::Case::leftAlone;
            section.eyebrow =
                leave ? QStringLiteral("A distance I'll leave alone") : QStringLiteral("Worth one experiment");
            section.title = left + QStringLiteral(" to ") + right + QStringLiteral(", in ") + rawValue(*m_mode) +
                QStringLiteral(" writing.");
            // 0x2013 is an en dash, so poles named Plain and Ornate would read "Your plain–ornate
            // distance here".
            section.body = leave ? QStringLiteral("Your ") + left.toLower() + QChar(0x2013) + right.toLower() +
                    QStringLiteral(" distance here looks right for this kind of writing. Same trait, different "
                                   "purpose. I won't coach this one.")
                                 : QStringLiteral("One page isn't enough to call it. Try one piece written the other "
                                                  "way and see whether it sounds more like you or less.");
            return section;
        }
    }

    if (!shown) {
        section.kase = GapSection::Case::nothingToChase;
        section.eyebrow = QStringLiteral("Nothing to chase yet");
        section.body = QStringLiteral(
            "I didn't hear a distance worth listening for yet. Your choices and your pages mostly agree.");
        // Finishing is offered only while the sitting has no finish time, here and for a shown gap
        // alike.
        section.offersFinish = !sittingFinished;
        return section;
    }

    // With an active gap set, shownGap() returns that gap or none, so once this point is reached
    // the shown gap is the one being listened for.
    const bool listening = snapshot.decisions.activeGap.has_value();
    const auto reach = portrait.reach.find(shown->axis);
    // The count comes from the reach mark of the axis; one source is assumed when that mark is
    // absent.
    const qint64 sources = reach != portrait.reach.end() ? reach->second.eligibleSourceCount : 1;
    section.kase = GapSection::Case::shownGap;
    section.eyebrow = listening ? QStringLiteral("Listening") : QStringLiteral("A hunch, in pencil");
    section.title = axisDescription(shown->axis);
    section.titleSize = 24;
    section.body = VoiceLabPresentation::sittingSummary(shown->axis, shown->mode, sources, shown->write, shown->reach);
    section.offersFinish = !sittingFinished;
    section.correctable = shown->axis;
    // leaveGap() acts on the active gap, so it is offered only while one exists.
    section.offersLeave = listening;
    return section;
}

QString VoicePortraitModel::heardSummary(const Snapshot &snapshot) const
{
    const PortraitBuilder::Portrait &portrait = snapshot.portrait;
    // Looks at the unmoded and core marks only; writing of a known kind is passed separately
    // through heardModes.
    const bool hasWriting = !portrait.unmodedWrite.empty() || !portrait.coreWrite.empty();
    return VoiceLabPresentation::heardKindsNote(portrait.heardModes, hasWriting);
}

std::optional<Mode> VoicePortraitModel::correctionMode(const Snapshot &snapshot) const
{
    // With no kind picked, a shown core gap gives none, so the correction is then not tied to a
    // kind.
    if (m_mode)
        return m_mode;
    const std::optional<PortraitBuilder::Gap> shown = shownGap(snapshot);
    return shown ? shown->mode : std::nullopt;
}

// MARK: brief

std::vector<VoicePortraitModel::BriefRow> VoicePortraitModel::briefRows(const VoicePortraitReading::Brief &brief)
{
    // Puts each item on its own line behind a bullet, with no trailing line break.
    const auto bullets = [](const QStringList &items) {
        QStringList lines;
        for (const QString &item : items)
            lines << QStringLiteral("• ") + item;
        return lines.join(QLatin1Char('\n'));
    };
    // These six rows are present even when their text is empty, in this order. The lists after
    // them add a row only when they hold something.
    std::vector<BriefRow> rows{
        {QStringLiteral("Summary"), brief.summary}, {QStringLiteral("Diction"), brief.diction},
        {QStringLiteral("Rhythm"), brief.rhythm},   {QStringLiteral("Figures"), brief.figurative},
        {QStringLiteral("Stance"), brief.stance},   {QStringLiteral("Address"), brief.address}};
    if (!brief.dos.isEmpty())
        rows.push_back({QStringLiteral("Do"), bullets(brief.dos)});
    if (!brief.donts.isEmpty())
        rows.push_back({QStringLiteral("Don't"), bullets(brief.donts)});
    // The label is the note's own kind text, used as it stands; no notes means no rows.
    for (const VoicePortraitReading::ModeNotes &note : brief.byMode)
        rows.push_back({note.mode, note.notes});
    if (!brief.exemplars.isEmpty()) {
        QStringList quoted;
        // 0x201C and 0x201D are the opening and closing curly quotes, placed around each exemplar.
        for (const QString &exemplar : brief.exemplars)
            quoted << QChar(0x201C) + exemplar + QChar(0x201D);
        rows.push_back({QStringLiteral("Sounds most like you"), quoted.join(QLatin1Char('\n'))});
    }
    return rows;
}

// Asks the store at each call instead of a snapshot, so the checkbox and its label follow a change
// as soon as the store holds it.
bool VoicePortraitModel::briefTravels() const
{
    return m_workspace.voice().voiceDecisions().briefTravels;
}

QString VoicePortraitModel::briefTravelsLabel() const
{
    return briefTravels() ? QStringLiteral("Scrivet drafts and advises from this brief.")
                          : QStringLiteral("The brief stays here. Scrivet drafts without it.");
}

bool VoicePortraitModel::offersBlindTest() const
{
    return m_workspace.voice().canPlayBlindRound() && reading().has_value();
}

QString VoicePortraitModel::blindTestOfferText() const
{
    // Passed comes first, then rounds played. The tally replaces the invitation from the first
    // round on, even if none was passed.
    const auto [passed, rounds] = m_workspace.voice().blindTestTally();
    if (rounds > 0)
        return VoiceLabPresentation::tallyLine(passed, rounds);
    return QStringLiteral("Test the brief blind: your rewrite beside mine. Can you tell which is yours?");
}

// MARK: local state

void VoicePortraitModel::setMode(std::optional<Mode> mode)
{
    // Setting the same kind again emits nothing. This spares a redraw and lets a view write its
    // value back while handling localChanged without starting a loop; the setters below keep the
    // same rule.
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit localChanged();
}

void VoicePortraitModel::setGuideOpen(VoiceAxis axis, bool open)
{
    if (open == isGuideOpen(axis))
        return;
    // The set holds only the open axes, so several guides can be open at once and closing one
    // leaves the others.
    if (open)
        m_openGuides.insert(axis);
    else
        m_openGuides.erase(axis);
    emit localChanged();
}

void VoicePortraitModel::setShowBrief(bool shown)
{
    if (m_showBrief == shown)
        return;
    m_showBrief = shown;
    emit localChanged();
}

void VoicePortraitModel::setCorrectingAxis(std::optional<VoiceAxis> axis)
{
    if (m_correctingAxis == axis)
        return;
    m_correctingAxis = axis;
    emit localChanged();
}

void VoicePortraitModel::setConfirmingReset(bool confirming)
{
    if (m_confirmingReset == confirming)
        return;
    m_confirmingReset = confirming;
    emit localChanged();
}

// MARK: store operations

void VoicePortraitModel::chooseVerdict(VoiceAxis axis, std::optional<Mode> mode, std::optional<VoiceVerdict> verdict)
{
    // Nothing is emitted here: the screen redraws when the store raises one of the signals relayed
    // by the constructor. The same holds for the other calls passed to the store. An empty verdict
    // is handed on as it is.
    m_workspace.voice().setVerdict(axis, mode, verdict);
}

void VoicePortraitModel::leaveGap()
{
    m_workspace.voice().leaveActiveGap();
}

void VoicePortraitModel::setBriefTravels(bool travels)
{
    m_workspace.voice().setBriefTravels(travels);
}

void VoicePortraitModel::resetPortrait()
{
    // Only the confirmation is closed afterwards. The picked kind, open guides and brief stay as
    // they were, since they belong to the screen and not to the stored portrait.
    m_workspace.voice().resetPortrait();
    setConfirmingReset(false);
}

void VoicePortraitModel::startPortraitRefresh()
{
    // No result comes back; callers follow the reading through isReadingUnderWay() and footer()
    // after voiceChanged.
    m_workspace.voice().refreshVoicePortrait();
}

} // namespace scrivet
