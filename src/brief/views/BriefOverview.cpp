/*
 * Builds a scrolling page that sets a brief's checklist against the paper: graded criteria, word
 * limit, section budgets, self-check questions, traceability chain and glossary, in that order.
 * New inputs replace the old ones whole, and each rebuild derives fresh facts from them before it
 * makes the widgets again. Without content it shows a short message and a button to the documents.
 * The page never edits its inputs; choices such as a budget's heading go out through handlers, and
 * the owner answers with new inputs. Open cards and the glossary's state are kept in the view and
 * survive a rebuild.
 */
#include "brief/views/BriefOverview.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefChecklistLists.h"
#include "brief/views/BriefSectionHeader.h"
#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricCriterionViews.h"
#include "brief/views/RubricLevelChip.h"
#include "design/FocusRingOverlay.h"
#include "design/LinkButton.h"
#include "design/MenuPicker.h"
#include "design/SecondaryButton.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/core/SectionBudgetText.h"

#include <QGridLayout>
#include <QLocale>
#include <QScrollArea>

namespace scrivet {

using namespace detail;

namespace {

// Gives the sections a common frame of header, line and content. The content is handed over:
// adding it to the layout makes the new widget its parent, so callers do not delete it.
QWidget *section(const QString &title, const std::optional<QString> &trailing, QWidget *content)
{
    auto *widget = new QWidget;
    QVBoxLayout *layout = column(14, widget);
    layout->addWidget(new BriefSectionHeader(title, trailing, 10.5));
    layout->addWidget(rule());
    layout->addWidget(content);
    return widget;
}

// The unknown tone leaves the switch and gets the muted color, as would a value the switch does
// not list. A new tone therefore needs its own case to stand out.
QColor toneColor(RubricLevelTone tone)
{
    switch (tone) {
    case RubricLevelTone::top: return Palette::accentDeep();
    case RubricLevelTone::upper: return Palette::accent();
    case RubricLevelTone::middle: return Palette::blue();
    case RubricLevelTone::lower: return Palette::ochre();
    case RubricLevelTone::bottom: return Palette::ochreDeep();
    case RubricLevelTone::unknown: break;
    }
    return Palette::inkMuted();
}

// Being within budget has two colors: the accent normally, and light ochre when the count is near
// an edge of the range. A section that was not found is muted, since there is no count to judge.
QColor statusColor(const PaperCheck::BudgetStatus &status)
{
    using S = PaperCheck::BudgetStatus::Status;
    switch (status.status) {
    case S::under: return Palette::blue();
    case S::within: return status.nearEdge ? Palette::ochreLight() : Palette::accent();
    case S::over: return Palette::ochre();
    case S::notFound: break;
    }
    return Palette::inkMuted();
}

QLabel *headerCell(const QString &text)
{
    return captionLabel(text, 9.5, 0.8, Palette::inkMuted());
}

} // namespace

// Sets up the fixed frame of page, scroll area and column once. The column pointer must be set
// before the rebuild at the end, which clears and fills it.
BriefOverview::BriefOverview(BriefOverviewFacts::Inputs inputs, Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("brief-overview"));
    auto *page = new QWidget;
    auto *pageLayout = row(0, page);
    auto *content = new QWidget;
    // The content widens with the page only up to 1080 pixels, which keeps lines readable in a
    // wide window.
    content->setMaximumWidth(1080);
    m_column = column(40, content);
    m_column->setContentsMargins(36, 28, 36, 28);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pageLayout->addWidget(content, 1);
    pageLayout->addStretch(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("overview-page"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, because QScrollArea turns on background filling for the widget
    // it is given. Set earlier, it would be undone and the page would cover what is behind it.
    page->setAutoFillBackground(false);
    // The keyboard scrolls the page past the texts between its controls.
    new FocusRingOverlay(scroll, 0);
    QVBoxLayout *outer = column(0, this);
    outer->addWidget(scroll);
    rebuild();
}

// Replaces the inputs as a whole, so a caller that changes one field must pass the others too.
// Card and glossary state is not part of the inputs and stays as it was.
void BriefOverview::setInputs(BriefOverviewFacts::Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Gives null for a key with no row, and for every key while the paper has no outline, since no
// pickers are made then. The pointer is good only until the next rebuild, so callers should look
// it up again and not keep it.
MenuPicker *BriefOverview::measuresPicker(const QString &budgetKey) const
{
    return m_pickers.value(budgetKey);
}

void BriefOverview::toggleGlossary()
{
    m_glossaryOpen = !m_glossaryOpen;
    rebuild();
}

// Clears the page and builds it again from the current inputs. Sections with nothing to show are
// left out completely, header included.
void BriefOverview::rebuild()
{
    // The picker table goes first, so it never holds pointers to widgets that clearing the layout
    // has removed.
    m_pickers.clear();
    clearLayout(m_column);
    const BriefOverviewFacts facts = BriefOverviewFacts::make(m_inputs);
    // The empty page ends the method early. The lines after it rely on this, because they use the
    // checklist without testing it: showsContent must be true only when a checklist is present.
    if (!facts.showsContent) {
        auto *empty = new QWidget;
        QVBoxLayout *layout = column(8, empty);
        layout->addWidget(displayLabel(BriefOverviewFacts::emptyTitle(m_inputs.extractionRunning), 18, Palette::ink()));
        QLabel *text = briefLabel(BriefOverviewFacts::emptyText(m_inputs.extractionRunning), 13, QFont::Normal,
                                  Palette::inkSecondary(), true);
        text->setMaximumWidth(620);
        layout->addWidget(text);
        layout->addSpacing(6);
        auto *go = new SecondaryButton(QStringLiteral("Go to Documents"));
        go->setObjectName(QStringLiteral("go-to-documents"));
        connect(go, &QAbstractButton::clicked, this, [this] {
            // Handlers are optional, so each is tested before it is called.
            if (m_handlers.showDocuments)
                m_handlers.showDocuments();
        });
        layout->addWidget(go, 0, Qt::AlignLeft);
        m_column->addWidget(empty);
        m_column->addStretch(1);
        return;
    }
    const BriefChecklist &checklist = *m_inputs.checklist;
    if (m_inputs.standing)
        m_column->addWidget(criteriaSection(*m_inputs.standing));
    // The limit comes from the derived facts and not straight from the checklist, while the scope
    // text further down is read from the checklist itself.
    if (facts.effectiveLimit) {
        auto *content = new QWidget;
        QHBoxLayout *layout = row(20, content);
        auto *left = new QWidget;
        left->setFixedWidth(250);
        QVBoxLayout *leftLayout = column(2, left);
        leftLayout->addWidget(
            displayLabel(QLocale().toString(*facts.effectiveLimit) + QStringLiteral(" words"), 20, Palette::ink()));
        // The comparison needs a paper. Without one the limit stands alone, which avoids telling
        // the writer how far an absent text is from it. The result carries both the wording and
        // whether the paper is over, which picks the color.
        if (m_inputs.paperBody) {
            const auto standing = briefWording::paperStanding(*facts.effectiveLimit, facts.paperWords);
            QLabel *paper =
                briefLabel(standing.text, 12, QFont::Medium, standing.over ? Palette::ochreDeep() : Palette::accent());
            paper->setObjectName(QStringLiteral("paper-standing"));
            leftLayout->addWidget(paper);
        }
        layout->addWidget(left, 0, Qt::AlignTop);
        // Either the scope text or a stretch fills the rest of the row, so the 250-pixel block
        // stays at the left in both cases.
        if (checklist.wordLimitScope)
            layout->addWidget(briefLabel(*checklist.wordLimitScope, 12.5, QFont::Normal, Palette::inkSecondary(), true),
                              1, Qt::AlignTop);
        else
            layout->addStretch(1);
        m_column->addWidget(section(QStringLiteral("Word limit"), std::nullopt, content));
    }
    if (!checklist.sectionBudgets.empty())
        m_column->addWidget(budgetsSection(checklist, facts));
    if (!checklist.requirements.empty()) {
        // Only requirements that are not about formatting count as questions, though the list
        // below is given all of them. With eight requirements, three of them formatting, the
        // header says 5 questions.
        const auto questions = std::count_if(checklist.requirements.begin(), checklist.requirements.end(),
                                             [](const auto &r) { return !r.isFormatting; });
        // The callback is empty because picking an item leads nowhere from this page; the list is
        // here to be read.
        auto *list = new SelfCheckList(
            checklist.requirements, m_inputs.audit, m_inputs.auditIsCurrent, [](int) {}, true);
        list->setMaximumWidth(760);
        m_column->addWidget(
            section(QStringLiteral("Self-check"), QString::number(questions) + QStringLiteral(" questions"), list));
    }
    // A chain needs at least two links to show a connection, so a single link gets no section at
    // all.
    if (checklist.traceabilityChain.size() >= 2) {
        auto *chain = new BriefChainView(checklist.traceabilityChain, m_inputs.audit, [](int) {});
        chain->setMaximumWidth(640);
        m_column->addWidget(section(
            QStringLiteral("Traceability chain"),
            QString::number(checklist.traceabilityChain.size()) + QStringLiteral(" links, first to last"), chain));
    }
    if (!checklist.glossary.empty()) {
        // Built by hand and not with the section helper, because here the header itself is the
        // control that opens and closes the list.
        auto *glossary = new QWidget;
        QVBoxLayout *layout = column(14, glossary);
        auto *header = new ClickArea([this] { toggleGlossary(); });
        header->setObjectName(QStringLiteral("glossary-toggle"));
        header->setAccessibleName(QStringLiteral("Glossary"));
        QHBoxLayout *headerLayout = row(6, header);
        headerLayout->addWidget(
            new SymbolMark(Symbol::chevronRight, 8, Palette::inkMuted(), nullptr, m_glossaryOpen ? 90 : 0));
        headerLayout->addWidget(
            new BriefSectionHeader(QStringLiteral("Glossary"),
                                   QString::number(checklist.glossary.size()) + QStringLiteral(" terms"), 10.5),
            1);
        layout->addWidget(header);
        // The list is made only while open. A closed glossary still shows its number of terms in
        // the header, so the reader knows what is there.
        if (m_glossaryOpen) {
            auto *list = new BriefGlossaryList(checklist.glossary);
            list->setMaximumWidth(760);
            layout->addWidget(list);
        }
        m_column->addWidget(glossary);
    }
    // Takes up spare height at the bottom, so a short page keeps its sections at the top with even
    // gaps.
    m_column->addStretch(1);
}

// Adds the row of levels, a note on how fresh the estimate is, and the cards. The levels are
// expected best first: the row says so to the reader, and each tone is worked out from a level's
// place in this same list.
QWidget *BriefOverview::criteriaSection(const RubricStanding &standing)
{
    auto *content = new QWidget;
    QVBoxLayout *layout = column(14, content);
    if (!standing.levels.isEmpty()) {
        QHBoxLayout *levels = row(6);
        levels->addWidget(briefLabel(QStringLiteral("Levels"), 12, QFont::Normal, Palette::inkSecondary()));
        levels->addSpacing(4);
        for (qsizetype i = 0; i < standing.levels.size(); ++i) {
            // The mark goes before each level except the first, so four levels have three marks
            // between them.
            if (i > 0)
                levels->addWidget(new SymbolMark(Symbol::chevronRight, 7, Palette::inkMuted()));
            const QString &level = standing.levels.at(i);
            levels->addWidget(new RubricLevelChip(level, rubricTone::forLevel(level, standing.levels), false, 11));
        }
        levels->addSpacing(6);
        levels->addWidget(briefLabel(QStringLiteral("best to lowest"), 11, QFont::Normal, Palette::inkMuted()));
        levels->addStretch(1);
        layout->addLayout(levels);
    }
    // An empty note means there is nothing to say about freshness, and then no label is added that
    // would leave a gap.
    if (const QString note = BriefOverviewFacts::freshnessNote(standing.freshness); !note.isEmpty())
        layout->addWidget(briefLabel(note, 12, QFont::Normal, Palette::inkMuted(), true));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Fills two columns from left to right. Index 3 goes to row 3 / 2 = 1, column 3 % 2 = 1, and
    // with five entries the last stands alone in row 2, column 0. Aligning to the top lets an
    // expanded card grow without stretching its neighbor.
    for (size_t i = 0; i < standing.entries.size(); ++i)
        grid->addWidget(criterionCard(standing.entries[i], standing), int(i / 2), int(i % 2), Qt::AlignTop);
    layout->addLayout(grid);
    return section(QStringLiteral("Graded criteria"), briefWording::criteriaSummary(standing), content);
}

// Builds one card from a criterion and its place in the standing. The level, tone and short name
// come from the entry, and the line with evidence and next step may be missing, so it is tested
// before each use.
QWidget *BriefOverview::criterionCard(const RubricStanding::Entry &entry, const RubricStanding &standing)
{
    // An estimate made on an earlier draft is still shown, but its evidence is fainter, at 0.6
    // instead of 0.85, and the level chip is told about it too.
    const bool earlier = standing.freshness == RubricStanding::Freshness::earlierDraft;
    const RubricLevelTone tone = entry.tone(standing.levels);
    const bool expanded = m_expandedCards.contains(entry.criterion.id);
    auto *card = new FramedBox(8, Palette::surface(), Palette::hairline(), 0.75);
    card->setObjectName(QStringLiteral("criterion-card"));
    // The card's preferred width is ignored, so a long name or a wide chip cannot push one column
    // wider than the other. The grid's equal stretch then decides the widths.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->setMinimumWidth(10);
    QVBoxLayout *layout = column(8, card);
    layout->setContentsMargins(16, 16, 16, 16);
    QHBoxLayout *top = row(8);
    top->addWidget(captionLabel(entry.shortName, 9.5, 0.9, toneColor(tone)), 0, Qt::AlignVCenter);
    top->addStretch(1);
    if (const auto weight = briefWording::rubricWeightText(entry.criterion.weight))
        top->addWidget(briefLabel(*weight, 11, QFont::Normal, Palette::inkMuted()), 0, Qt::AlignVCenter);
    top->addWidget(new RubricLevelChip(entry.estimatedLevel(), tone, earlier, 11.5), 0, Qt::AlignVCenter);
    layout->addLayout(top);
    QLabel *name = displayLabel(entry.criterion.name, 15, Palette::ink(), true);
    makeSelectable(name);
    layout->addWidget(name);
    if (entry.line && !entry.line->evidence.isEmpty()) {
        QLabel *evidence = briefLabel(entry.line->evidence, 12.5, QFont::Normal,
                                      withOpacity(Palette::ink(), earlier ? 0.6 : 0.85), true, FontDesign::serif);
        makeSelectable(evidence);
        layout->addWidget(evidence);
    }
    // Used twice: to show the next step in an open card, and to decide below whether the card
    // needs a toggle.
    const bool hasNext = entry.line && !entry.line->nextLevel.isEmpty();
    if (expanded) {
        if (hasNext) {
            auto *next = new QWidget;
            QVBoxLayout *nextLayout = column(2, next);
            nextLayout->addWidget(captionLabel(QStringLiteral("To reach the next level"), 9, 0.8, Palette::inkMuted()));
            QLabel *sentence = briefLabel(entry.line->nextLevel, 12.5, QFont::Normal, Palette::inkSecondary(), true,
                                          FontDesign::serif);
            makeSelectable(sentence);
            nextLayout->addWidget(sentence);
            layout->addWidget(next);
        }
        layout->addWidget(new RubricDescriptorsOnly(entry.criterion, standing.levels));
    }
    // The toggle appears only if opening the card would reveal something: a top or expected
    // descriptor, or a next step. With none of them the card has no button.
    if (entry.criterion.topDescriptor || entry.criterion.expectedDescriptor || hasNext) {
        auto *toggle = new LinkButton(expanded ? QStringLiteral("Less") : QStringLiteral("Descriptors and next step"));
        toggle->setObjectName(QStringLiteral("card-toggle"));
        toggle->setFont(TextStyles::sans(11.5).font());
        const QString id = entry.criterion.id;
        connect(toggle, &QAbstractButton::clicked, this, [this, id] {
            if (!m_expandedCards.remove(id))
                m_expandedCards.insert(id);
            // The rebuild is queued because it removes the very button that is still sending this
            // click. It runs once the event loop has control again, and Qt drops the call if the
            // view has been destroyed by then.
            QMetaObject::invokeMethod(this, &BriefOverview::rebuild, Qt::QueuedConnection);
        });
        layout->addWidget(toggle, 0, Qt::AlignLeft);
    }
    return card;
}

// Lays out one table row for each budget, with its status looked up by key. Without an outline the
// table has four columns and a line saying when counts will appear; with one it gains a fifth
// column to choose the heading a budget measures.
QWidget *BriefOverview::budgetsSection(const BriefChecklist &checklist, const BriefOverviewFacts &facts)
{
    auto *content = new QWidget;
    QVBoxLayout *layout = column(8, content);
    if (!facts.hasOutline)
        layout->addWidget(briefLabel(QStringLiteral("Counts and heading matches appear once the paper has text."), 12,
                                     QFont::Normal, Palette::inkMuted(), true));
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(10);
    QLabel *sectionHead = headerCell(QStringLiteral("Section"));
    sectionHead->setFixedWidth(250);
    grid->addWidget(sectionHead, 0, 0);
    grid->addWidget(headerCell(QStringLiteral("Budget")), 0, 1, Qt::AlignRight);
    grid->addWidget(headerCell(QStringLiteral("Words")), 0, 2, Qt::AlignRight);
    grid->addWidget(headerCell(QStringLiteral("Status")), 0, 3);
    if (facts.hasOutline)
        grid->addWidget(headerCell(QStringLiteral("Measures")), 0, 4);
    // Row 0 holds the headings and row 1 this line, so budget rows start at 2. The span must match
    // the number of columns in use.
    grid->addWidget(rule(), 1, 0, 1, facts.hasOutline ? 5 : 4);
    int r = 2;
    for (const BriefChecklist::SectionBudget &budget : checklist.sectionBudgets) {
        // May be null when the facts have no status for this key. The words, state and tooltip
        // below each have their own fallback for that.
        const PaperCheck::BudgetStatus *status = facts.status(budget.key);
        auto *title = new QWidget;
        title->setFixedWidth(250);
        QVBoxLayout *titleLayout = column(1, title);
        const bool sub = budget.parentKey.has_value();
        titleLayout->setContentsMargins(sub ? 16 : 0, 0, 0, 0);
        titleLayout->addWidget(briefLabel(budget.title, 13, sub ? QFont::Normal : QFont::Medium,
                                          sub ? Palette::inkSecondary() : Palette::ink(), true));
        if (sub)
            titleLayout->addWidget(briefLabel(
                QStringLiteral("inside ") + briefWording::parentTitle(*budget.parentKey, checklist.sectionBudgets),
                10.5, QFont::Normal, Palette::inkMuted(), true));
        grid->addWidget(title, r, 0, Qt::AlignTop);
        QLabel *range = briefLabel(SectionBudgetText::rangeText(budget), 12.5, QFont::Normal, Palette::inkSecondary());
        range->setMinimumWidth(78);
        range->setAlignment(Qt::AlignRight);
        grid->addWidget(range, r, 1, Qt::AlignTop);
        // A dash rather than 0 is shown when the section was not found, since zero would read as a
        // measured count. The state column still shows the label for not found, and turns into a
        // dash only when there is no status at all.
        const bool counted = status && status->status != PaperCheck::BudgetStatus::Status::notFound;
        QLabel *words = briefLabel(counted ? QLocale().toString(status->words) : QStringLiteral("\u2013"), 12.5,
                                   QFont::Medium, Palette::ink());
        words->setMinimumWidth(58);
        words->setAlignment(Qt::AlignRight);
        grid->addWidget(words, r, 2, Qt::AlignTop);
        QLabel *state = status
            ? briefLabel(PaperCheckRowText::budgetLabel(*status), 12, QFont::Medium, statusColor(*status))
            : briefLabel(QStringLiteral("\u2013"), 12, QFont::Medium, Palette::inkMuted());
        grid->addWidget(state, r, 3, Qt::AlignTop);
        if (facts.hasOutline) {
            auto *picker = new MenuPicker;
            picker->setObjectName(QStringLiteral("measures-picker"));
            picker->setAccessibleName(QStringLiteral("Measures"));
            picker->setFont(TextStyles::sans(11).font());
            const auto automatic = facts.automaticTitle(budget.key);
            // This entry carries no data, which the handler below reads as no choice, so the
            // heading is matched automatically. The title found that way is shown, so the writer
            // can see what automatic means here.
            picker->addEntry(QStringLiteral("Automatic: ") + automatic.value_or(QStringLiteral("none found")));
            picker->addSeparator();
            for (const QString &option : briefWording::matchOptions(facts.headingChoices, budget.matchedHeading))
                picker->addEntry(option, option);
            picker->addSeparator();
            // None carries an empty string, which is valid data and so differs from the automatic
            // entry. The three meanings are: no value for automatic, an empty string for no
            // heading, and other text for that heading.
            const int none = picker->addEntry(QStringLiteral("None"), QString());
            // Turns the stored choice into an index. No value stays at 0, the automatic entry; an
            // empty string gives the index of None; a heading is looked up by its data. Should the
            // lookup give a negative index, the picker falls back to the first entry.
            int current = 0;
            if (budget.matchedHeading)
                current = budget.matchedHeading->isEmpty() ? none : picker->findData(*budget.matchedHeading);
            picker->setCurrentIndex(std::max(current, 0));
            picker->setToolTip(briefWording::matchHelp(status ? status->matchedTitle : std::nullopt));
            // Key and stored choice are copied for the handler, because it runs long after this
            // row's budget and the checklist reference have left scope.
            const QString key = budget.key;
            const std::optional<QString> matched = budget.matchedHeading;
            connect(picker, &MenuPicker::activated, this, [this, picker, key, matched](int index) {
                const QVariant data = picker->entryData(index);
                const std::optional<QString> chosen =
                    data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
                // Choosing the entry that is already stored does nothing. A real change is passed
                // on through the event loop, after the picker has finished its signal, because the
                // owner may reply with new inputs and the rebuild would remove the picker.
                if (chosen != matched && m_handlers.setMatchedHeading)
                    QMetaObject::invokeMethod(
                        this, [this, key, chosen] { m_handlers.setMatchedHeading(key, chosen); }, Qt::QueuedConnection);
            });
            grid->addWidget(picker, r, 4, Qt::AlignTop | Qt::AlignLeft);
            m_pickers.insert(budget.key, picker);
        }
        ++r;
    }
    // The first unused column takes the spare width, which is 5 with the measures column and 4
    // without it, so the table stays packed to the left.
    grid->setColumnStretch(facts.hasOutline ? 5 : 4, 1);
    layout->addWidget(table);
    // By this wording a range marked ~500 would accept 450 to 550 words.
    QLabel *foot =
        briefLabel(QStringLiteral("Ranges marked ~ allow 10% either way. A sub-part counts inside its section."), 11,
                   QFont::Normal, Palette::inkMuted(), true);
    foot->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(foot);
    return section(QStringLiteral("Section budgets"),
                   briefWording::budgetsSummary(checklist.sectionBudgets.size(), facts.statuses, facts.hasOutline),
                   content);
}

} // namespace scrivet
