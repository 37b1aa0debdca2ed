/*
 * Renders a project as one Markdown text. conversationExportMarkdown() hands a single Document to
 * one function per section, and each appends its lines; the text is joined only at the end. The
 * sections that list items take them from ConversationExportOrder and keep the order they get. The
 * header and the seed and anchor part are written for every project, while a later section with
 * nothing to show returns before its heading. Paragraph anchors count from zero in the model and
 * are printed one higher.
 */
#include "app/ConversationExport.h"

#include "app/ConversationExportOrder.h"
#include "core/Text.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"
#include "model/discovery/CoverageDimension.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QLocale>
#include <array>
#include <set>

namespace scrivet {

namespace {

// Printed before and after the seed text and each draft body, so that a line such as "# Notes" in
// them is not taken for a heading of the export.
const QString fence = QStringLiteral("```");

// Converts to UTC first, so times recorded in different zones can be compared: 12:30 at UTC+2
// prints as T10:30:00Z after the date. Fractions of a second are dropped.
QString iso(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

// Treats an absent text and an empty one alike. A true result also means the optional holds a
// value, which callers rely on when they dereference it.
bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Like the label functions below, this has no default case, so a compiler can warn when an
// enumerator is added without a label. The empty string at the end is reached only by a value
// outside the enumerators.
QString formLabel(FormClassifier form)
{
    switch (form) {
    case FormClassifier::essay: return QStringLiteral("essay");
    case FormClassifier::speech: return QStringLiteral("speech");
    case FormClassifier::letter: return QStringLiteral("letter");
    case FormClassifier::note: return QStringLiteral("note");
    case FormClassifier::poem: return QStringLiteral("poem");
    case FormClassifier::other: return QStringLiteral("something else");
    }
    return {};
}

QString lengthLabel(LengthClass length)
{
    switch (length) {
    case LengthClass::short_: return QStringLiteral("short");
    case LengthClass::medium: return QStringLiteral("medium");
    case LengthClass::long_: return QStringLiteral("long");
    }
    return {};
}

QString addresseeLabel(AddresseeShape shape)
{
    switch (shape) {
    case AddresseeShape::none: return QStringLiteral("none");
    case AddresseeShape::namedRecipient: return QStringLiteral("named recipient");
    case AddresseeShape::audience: return QStringLiteral("audience");
    }
    return {};
}

QString phaseLabel(Phase phase)
{
    switch (phase) {
    case Phase::discovery: return QStringLiteral("Discovery");
    case Phase::assembly: return QStringLiteral("Assembly");
    case Phase::composition: return QStringLiteral("Composition");
    }
    return {};
}

QString sufficiencyLabel(InterviewSufficiency sufficiency)
{
    switch (sufficiency) {
    case InterviewSufficiency::insufficient: return QStringLiteral("insufficient");
    case InterviewSufficiency::growing: return QStringLiteral("growing");
    case InterviewSufficiency::sufficient: return QStringLiteral("sufficient");
    }
    return {};
}

// Sets which dimensions the coverage map lists and in what order. One that is missing here would
// not show up in the map, even with notes that cover it.
constexpr std::array dimensions{CoverageDimension::argument, CoverageDimension::tension,   CoverageDimension::voice,
                                CoverageDimension::audience, CoverageDimension::structure, CoverageDimension::context};

QString dimensionLabel(CoverageDimension dimension)
{
    switch (dimension) {
    case CoverageDimension::argument: return QStringLiteral("Argument");
    case CoverageDimension::tension: return QStringLiteral("Tension");
    case CoverageDimension::voice: return QStringLiteral("Voice");
    case CoverageDimension::audience: return QStringLiteral("Audience");
    case CoverageDimension::structure: return QStringLiteral("Structure");
    case CoverageDimension::context: return QStringLiteral("Context");
    }
    return {};
}

// Gives the kind's raw spelling, not a phrase for readers. scaffold() also uses it as the heading
// of a block that has no label.
QString blockKindRaw(AssemblyBlockKind kind)
{
    switch (kind) {
    case AssemblyBlockKind::prompt: return QStringLiteral("prompt");
    case AssemblyBlockKind::fragment: return QStringLiteral("fragment");
    case AssemblyBlockKind::writeHere: return QStringLiteral("writeHere");
    }
    return {};
}

QString categoryLabel(FindingCategory category)
{
    switch (category) {
    case FindingCategory::structural: return QStringLiteral("structural");
    case FindingCategory::argumentative: return QStringLiteral("argumentative");
    case FindingCategory::tonal: return QStringLiteral("tonal");
    case FindingCategory::audience: return QStringLiteral("audience");
    }
    return {};
}

QString sourceLabel(DiscussionQueueItem::SourceKind kind)
{
    switch (kind) {
    case DiscussionQueueItem::SourceKind::finding: return QStringLiteral("Finding");
    case DiscussionQueueItem::SourceKind::confirmation: return QStringLiteral("Confirmation");
    case DiscussionQueueItem::SourceKind::passage: return QStringLiteral("Passage");
    }
    return {};
}

// 7 as "7.0", seven and a half as "7.5".
QString scoreText(double score)
{
    // Uses the fewest digits that still read back as the same double, so 7.1 does not print with a
    // tail of rounding digits.
    QString text = QString::number(score, 'g', QLocale::FloatingPointShortest);
    // The minus sign is let through, so -3 becomes "-3.0". A decimal point, an exponent or "nan"
    // fails the test, and such text is returned unchanged.
    const bool integral = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    return integral ? text + QStringLiteral(".0") : text;
}

// An anchor of 0 reads "¶ 1". The caller supplies the words for a finding without an anchor,
// because that means the whole draft in one section and the whole passage in another.
QString findingLocation(const CritiqueFinding &finding, const QString &whole)
{
    const auto anchor = finding.paragraphAnchor();
    return anchor ? QStringLiteral("\u00b6 ") + QString::number(*anchor + 1) : whole;
}

// The result brings its own separator, so callers can append it without a test: a finding with
// both marks gives " · pinned, dismissed", and one with neither gives an empty string.
QString findingMarks(const CritiqueFinding &finding)
{
    QStringList marks;
    if (finding.isPinned())
        marks.append(QStringLiteral("pinned"));
    if (finding.dismissedAt())
        marks.append(QStringLiteral("dismissed"));
    return marks.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + marks.join(QStringLiteral(", "));
}

// Gathers the output as a list of strings joined by line feeds. An entry may itself span several
// lines, and an empty entry makes the blank line Markdown needs between blocks. No line feed is
// added after the last entry.
class Document {
public:
    void line(const QString &text = {}) { m_lines.append(text); }
    QString text() const { return m_lines.join(u'\n'); }

private:
    QStringList m_lines;
};

void header(Document &doc, const Project &project, const QString &title, const QDateTime &exportedAt)
{
    doc.line(QStringLiteral("# Scrivet conversation export \u2014 ") + title);
    doc.line();
    doc.line(QStringLiteral("- **Exported**: ") + iso(exportedAt));
    // QUuid writes its hex digits in lower case, so they are raised here.
    doc.line(QStringLiteral("- **Project ID**: ") + project.id().toString(QUuid::WithoutBraces).toUpper());
    doc.line(QStringLiteral("- **Title**: ") + title);
    doc.line(QStringLiteral("- **Writing type**: ") + displayName(project.writingType()));
    const auto form = project.formClassifier();
    // The form is printed even when it is absent, as "(none)". The length class, addressee shape
    // and objective below are left out instead.
    doc.line(QStringLiteral("- **Form (door classifier)**: ") + (form ? formLabel(*form) : QStringLiteral("(none)")));
    if (const auto length = project.lengthClass())
        doc.line(QStringLiteral("- **Length class (silent)**: ") + lengthLabel(*length));
    if (const auto shape = project.addresseeShape()) {
        QString text = QStringLiteral("- **Addressee shape (silent)**: ") + addresseeLabel(*shape);
        // The descriptor only extends the shape's line, so without a shape it is not printed at
        // all.
        if (nonEmpty(project.addresseeDescriptor()))
            text += QStringLiteral(" \u2014 ") + *project.addresseeDescriptor();
        doc.line(text);
    }
    if (nonEmpty(project.objective()))
        doc.line(QStringLiteral("- **Objective (silent working draft)**: ") + *project.objective());
    doc.line(QStringLiteral("- **Current phase**: ") + phaseLabel(project.currentPhase()));
    doc.line(QStringLiteral("- **Created**: ") + iso(project.createdAt()));
    doc.line(QStringLiteral("- **Updated**: ") + iso(project.updatedAt()));
    doc.line();
}

// Unlike the sections after it, this one prints both of its headings in any case and puts a
// placeholder under a heading that has no text.
void seedAndAnchor(Document &doc, const Project &project)
{
    doc.line(QStringLiteral("## Seed text"));
    // Trimmed before the test, so a seed of nothing but spaces gets the placeholder and not an
    // empty code block.
    const QString seed = text::trimmed(project.seedText());
    if (seed.isEmpty()) {
        doc.line(QStringLiteral("_(none \u2014 chip-tap project)_"));
    } else {
        doc.line(fence);
        doc.line(seed);
        doc.line(fence);
    }
    doc.line();
    doc.line(QStringLiteral("## Prompt anchor (binding constraint)"));
    doc.line(nonEmpty(project.promptAnchor()) ? QStringLiteral("> ") + *project.promptAnchor()
                                              : QStringLiteral("_(none captured)_"));
    doc.line();
}

void transcript(Document &doc, const Project &project)
{
    const QList<InterviewTurn *> turns = ConversationExportOrder::discoveryTranscript(project);
    if (turns.isEmpty())
        return;
    doc.line(QStringLiteral("## Discovery transcript"));
    doc.line();
    // Counts both speakers together, so mentor, writer, mentor are turns 1, 2 and 3.
    qsizetype number = 0;
    for (const InterviewTurn *turn : turns) {
        const bool mentor = turn->speaker() == InterviewSpeaker::mentor;
        doc.line(QStringLiteral("### %1 (turn %2)")
                     .arg(mentor ? QStringLiteral("Scrivet") : QStringLiteral("Writer"), QString::number(++number)));
        doc.line();
        doc.line(turn->text());
        // A signal is printed only under the mentor's turns; one stored on a writer's turn is
        // passed over.
        if (const auto sufficiency = turn->sufficiency(); mentor && sufficiency) {
            doc.line();
            doc.line(QStringLiteral("_Mentor sufficiency signal: ") + sufficiencyLabel(*sufficiency) + u'_');
        }
        doc.line();
    }
}

void workingNotes(Document &doc, const Project &project)
{
    const QList<WorkingNote *> notes = ConversationExportOrder::workingNotes(project);
    if (notes.isEmpty())
        return;
    doc.line(QStringLiteral("## Working notes"));
    doc.line();
    // Filled while the notes are written and read by the coverage map afterwards, so the notes
    // have to come first. A note without a dimension adds nothing to it.
    std::set<CoverageDimension> covered;
    for (const WorkingNote *note : notes) {
        const auto dimension = note->dimension();
        if (dimension)
            covered.insert(*dimension);
        // Any kind other than "writerPinned", including an unknown one, is shown as
        // mentor-extracted. The pinned flag is separate, so a mentor-extracted note can carry "·
        // pinned" too.
        const QString source = note->kindRaw() == QStringLiteral("writerPinned") ? QStringLiteral("writer-pinned")
                                                                                 : QStringLiteral("mentor-extracted");
        doc.line(QStringLiteral("- **") + (dimension ? dimensionLabel(*dimension) : QStringLiteral("uncategorized")) +
                 QStringLiteral("** (") + source + (note->pinned() ? QStringLiteral(" \u00b7 pinned") : QString()) +
                 QStringLiteral("): ") + note->text());
    }
    doc.line();
    doc.line(QStringLiteral("### Coverage map"));
    doc.line();
    // One note is enough to make a dimension covered. A project without notes has no map, not a
    // map of six open entries, because the function has returned by then.
    for (const CoverageDimension dimension : dimensions)
        doc.line(QStringLiteral("- ") + dimensionLabel(dimension) + QStringLiteral(": ") +
                 (covered.contains(dimension) ? QStringLiteral("covered") : QStringLiteral("open")));
    doc.line();
}

void scaffold(Document &doc, const Project &project)
{
    const QList<AssemblyBlock *> blocks = ConversationExportOrder::assemblyScaffold(project);
    if (blocks.isEmpty())
        return;
    doc.line(QStringLiteral("## Assembly scaffold"));
    doc.line();
    qsizetype number = 0;
    for (const AssemblyBlock *block : blocks) {
        const QString kind = blockKindRaw(block->kind());
        // A block without a label shows its kind twice, as in "### 2. prompt (prompt)". All three
        // values go into one arg() call, which fills the places in a single pass; with chained
        // calls, a "%3" inside a label would be replaced as well.
        doc.line(QStringLiteral("### %1. %2 (%3)")
                     .arg(QString::number(++number), block->headerLabel().value_or(kind), kind));
        // Each optional piece brings the blank line before it, so a missing piece leaves no double
        // gap.
        if (nonEmpty(block->placeholderHint())) {
            doc.line();
            doc.line(QStringLiteral("_Hint_: ") + *block->placeholderHint());
        }
        if (nonEmpty(block->sourceLabel())) {
            doc.line();
            doc.line(QStringLiteral("_Source_: ") + *block->sourceLabel());
        }
        if (!block->content().isEmpty()) {
            doc.line();
            doc.line(block->content());
        }
        doc.line();
    }
}

void paragraphs(Document &doc, const Project &project)
{
    const QList<Paragraph *> list = ConversationExportOrder::compositionParagraphs(project);
    if (list.isEmpty())
        return;
    doc.line(QStringLiteral("## Composition draft (paragraphs)"));
    doc.line();
    // The number is the position in this list, counted from 1, and not a value stored with the
    // paragraph.
    qsizetype number = 0;
    for (const Paragraph *paragraph : list) {
        doc.line(QStringLiteral("**\u00b6 ") + QString::number(++number) + QStringLiteral("**"));
        doc.line();
        doc.line(paragraph->content());
        doc.line();
    }
}

// Takes the list from the caller because mostRecentReading() searches the same one. That search
// needs the newest draft first, so Draft 1 is the newest.
void drafts(Document &doc, const QList<Draft *> &list)
{
    if (list.isEmpty())
        return;
    doc.line(QStringLiteral("## Drafts"));
    doc.line();
    qsizetype number = 0;
    for (const Draft *draft : list) {
        // Any kind other than pastedDraft is labelled as synthesized.
        const bool pasted = draft->draftKind() == DraftKind::pastedDraft;
        doc.line(QStringLiteral("### Draft %1 (%2, %3)")
                     .arg(QString::number(++number), pasted ? QStringLiteral("pasted") : QStringLiteral("synthesized"),
                          iso(draft->createdAt())));
        doc.line();
        doc.line(fence);
        doc.line(draft->body());
        doc.line(fence);
        doc.line();
    }
}

// The latest whole-draft reading of the newest live draft that has one.
const CritiqueResult *mostRecentReading(const QList<Draft *> &newestFirst)
{
    // A draft without a reading is skipped, so the critique can belong to an older draft: if Draft
    // 1 has none and Draft 2 has one, the reading of Draft 2 is exported.
    for (const Draft *draft : newestFirst) {
        if (const CritiqueResult *latest = draft->latestWholePaperCritique())
            return latest;
    }
    // Null is a normal result here; critique() then leaves its section out.
    return nullptr;
}

// Puts a blank line before the heading but none after the text. Parts can follow one another
// directly, and whatever comes after the last one has to begin with its own blank line.
void titledPart(Document &doc, const QString &heading, const QString &text)
{
    doc.line();
    doc.line(heading);
    doc.line();
    doc.line(text);
}

// The reading's own prose goes through writerParagraphCitations() before it is printed. The
// writer's note and the quoted text are printed as they are stored.
void critique(Document &doc, const CritiqueResult *reading)
{
    if (!reading)
        return;
    doc.line(QStringLiteral("## Critique (most recent)"));
    doc.line();
    doc.line(QStringLiteral("- **Created**: ") + iso(reading->createdAt()));
    if (!reading->openingHook().isEmpty())
        titledPart(doc, QStringLiteral("### Opening hook"), writerParagraphCitations(reading->openingHook()));
    if (!reading->centralArgument().isEmpty())
        titledPart(doc, QStringLiteral("### Central argument (as the reader hears it)"),
                   writerParagraphCitations(reading->centralArgument()));
    if (nonEmpty(reading->recipientSimulation()))
        titledPart(doc, QStringLiteral("### Recipient simulation / Headline read"),
                   writerParagraphCitations(*reading->recipientSimulation()));
    // The paragraph decides whether this part appears: a reason without one is not printed. A
    // stored index of 2 reads "Paragraph 3.", and a missing reason leaves nothing after it.
    if (const auto paragraph = reading->disengagementParagraph())
        titledPart(doc, QStringLiteral("### Reader disengagement"),
                   QStringLiteral("Paragraph %1. %2")
                       .arg(QString::number(*paragraph + 1),
                            writerParagraphCitations(reading->disengagementReason().value_or(QString()))));
    // Tests whether a score exists, not its value, so a score of 0 is still printed, as "0.0 /
    // 10".
    if (const auto score = reading->numericScore())
        titledPart(doc, QStringLiteral("### Numeric score"), scoreText(*score) + QStringLiteral(" / 10"));
    const QList<CritiqueFinding *> findings = ConversationExportOrder::critiqueFindings(*reading);
    // Leaving here ends the section without a blank line after it, which is why the passage and
    // queue sections start with one.
    if (findings.isEmpty())
        return;
    doc.line();
    doc.line(QStringLiteral("### Findings"));
    doc.line();
    for (const CritiqueFinding *finding : findings) {
        // Prints the number stored with the finding, not a count kept by this loop, so the numbers
        // follow the list only as far as the stored ones do.
        doc.line(QStringLiteral("#### Finding ") + QString::number(finding->number()) + QStringLiteral(" \u2014 ") +
                 categoryLabel(finding->category()) + QStringLiteral(" \u00b7 ") +
                 findingLocation(*finding, QStringLiteral("(whole draft)")) + findingMarks(*finding));
        doc.line();
        doc.line(QStringLiteral("**") + writerParagraphCitations(finding->summary()) + QStringLiteral("**"));
        doc.line();
        doc.line(QStringLiteral("_Reader impact_: ") + writerParagraphCitations(finding->readerImpact()));
        doc.line();
        doc.line(QStringLiteral("_Recommendation_: ") + writerParagraphCitations(finding->recommendation()));
        if (nonEmpty(finding->writerNote())) {
            doc.line();
            doc.line(QStringLiteral("_Your note_: ") + *finding->writerNote());
        }
        if (nonEmpty(finding->quotedSubstring())) {
            doc.line();
            doc.line(QStringLiteral("_Anchored quote_: \"") + *finding->quotedSubstring() + u'"');
        }
        doc.line();
    }
}

void passageFeedback(Document &doc, const Project &project)
{
    const auto groups = ConversationExportOrder::passageFeedback(project);
    if (groups.empty())
        return;
    // Separates this section from a critique that ended in a titled part. After a section that
    // already closed with a blank line this gives two, which Markdown renders as one.
    doc.line();
    doc.line(QStringLiteral("## Per-passage feedback"));
    doc.line();
    for (const auto &group : groups) {
        // The first finding stands for its group and supplies the session's time and the passage.
        // first() needs a list that is not empty, so each group must hold at least one finding.
        const CritiqueFinding *first = group.findings.first();
        // Trimmed before it is cut, so spaces at the start do not use up the 60 allowed. Without a
        // quote the text is empty and the passage line is dropped.
        const QString passage = text::truncated(text::trimmed(first->quotedSubstring().value_or(QString())), 60);
        doc.line(QStringLiteral("### Session at ") + iso(first->createdAt()));
        if (!passage.isEmpty()) {
            doc.line();
            doc.line(QStringLiteral("_Passage_: \"") + passage + u'"');
        }
        doc.line();
        for (const CritiqueFinding *finding : group.findings) {
            doc.line(QStringLiteral("- **[") + categoryLabel(finding->category()) + QStringLiteral("] ") +
                     findingLocation(*finding, QStringLiteral("(whole passage)")) + findingMarks(*finding) +
                     QStringLiteral("** \u2014 ") + writerParagraphCitations(finding->summary()));
            // The two leading spaces keep this line inside the bullet above it. The reader impact,
            // which the critique section prints for its findings, is not part of this shorter
            // form.
            if (!finding->recommendation().isEmpty())
                doc.line(QStringLiteral("  _Recommendation_: ") + writerParagraphCitations(finding->recommendation()));
            if (nonEmpty(finding->writerNote()))
                doc.line(QStringLiteral("  _Your note_: ") + *finding->writerNote());
        }
        doc.line();
    }
}

void discussionQueue(Document &doc, const Project &project)
{
    const QList<DiscussionQueueItem *> items = ConversationExportOrder::discussionQueue(project);
    if (items.isEmpty())
        return;
    doc.line();
    doc.line(QStringLiteral("## Discussion queue (pending items)"));
    doc.line();
    for (const DiscussionQueueItem *item : items) {
        // The bold part grows only by what the item has. A finding with category "tonal" and
        // anchor index 2 starts "- **Finding [tonal] · ¶ 3** — ", followed by the summary.
        QString text = QStringLiteral("- **") + sourceLabel(item->sourceKind());
        if (const auto &category = item->displayCategory())
            text += QStringLiteral(" [") + *category + u']';
        if (const auto anchor = item->anchorParagraphIndex())
            text += QStringLiteral(" \u00b7 \u00b6 ") + QString::number(*anchor + 1);
        doc.line(text + QStringLiteral("** \u2014 ") + item->displaySummary());
        if (nonEmpty(item->writerNote()))
            doc.line(QStringLiteral("  _Your note_: ") + *item->writerNote());
    }
    doc.line();
}

} // namespace

// The export time comes from the caller and is not read from the clock here, so the result depends
// only on the arguments.
QString conversationExportMarkdown(const Project &project, const QDateTime &exportedAt)
{
    const QString title = project.title().isEmpty() ? QStringLiteral("Untitled") : project.title();
    // Fetched once and used twice, so the drafts that are listed and the drafts searched for a
    // reading are the same.
    const QList<Draft *> liveDrafts = ConversationExportOrder::drafts(project);
    Document doc;
    // The order of these calls is the order of the sections in the text.
    header(doc, project, title, exportedAt);
    seedAndAnchor(doc, project);
    transcript(doc, project);
    workingNotes(doc, project);
    scaffold(doc, project);
    paragraphs(doc, project);
    drafts(doc, liveDrafts);
    critique(doc, mostRecentReading(liveDrafts));
    passageFeedback(doc, project);
    discussionQueue(doc, project);
    return doc.text();
}

// An empty title gives a fixed file name here, not the "Untitled" used inside the text.
QString conversationExportFileName(const Project &project)
{
    QString name = project.title();
    if (name.isEmpty())
        return QStringLiteral("Scrivet-export.md");
    // A slash would split the name into folders, and some file systems do not accept a colon.
    // "Essay: a/b" becomes "Essay- a-b.md"; other characters are kept.
    name.replace(u'/', u'-').replace(u':', u'-');
    return name + QStringLiteral(".md");
}

} // namespace scrivet
