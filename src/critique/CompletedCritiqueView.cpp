/*
 * Shows one finished reading and keeps it in step with the view model. The constructor builds the
 * frame of header, bars, banner and scroll area once, and showSection() replaces just the content
 * inside the scrolling column. Model signals lead to showSection() either at once, when the active
 * section changes, or through a rebuild queued for the next turn of the event loop. Links to a
 * paragraph or criterion switch the section first, then light the target and scroll to it. The
 * closing letter is kept across rebuilds, so it has to leave the old content before that is
 * deleted.
 */
#include "critique/CompletedCritiqueView.h"

#include "brief/core/BriefSheetModel.h"
#include "brief/views/BriefSheet.h"
#include "core/Preferences.h"
#include "critique/ChangeRecipientSheet.h"
#include "critique/CritiqueBars.h"
#include "critique/CritiqueHeader.h"
#include "critique/CritiquePanels.h"
#include "critique/CritiqueParts.h"
#include "critique/MarginCanvas.h"
#include "critique/ReaderExperienceViews.h"
#include "critique/core/CritiqueScreenText.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "design/FocusRingOverlay.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueResult.h"
#include "shell/core/ScreenContext.h"
#include "workspace/BooleanPreference.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// The band over a reading when a newer reading failed.
class Band final : public QWidget {
protected:
    // The wash fills the whole band, and a stronger line one pixel high closes its bottom edge: in
    // a band 40 high it is drawn at y = 39.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(Palette::ochre(), 0.12));
        painter.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(Palette::ochre(), 0.35));
    }
};

// A borderless menu button: its text and a chevron, both centred on its line.
CritiqueButton *menuButton(const QString &text, const QString &help, const QString &name)
{
    auto *button = new CritiqueButton(text, sans(11.5, QFont::Medium), withOpacity(Palette::ink(), 0.75), QColor(),
                                      QMarginsF(4, 3, 4, 3));
    button->setObjectName(name);
    button->setToolTip(help);
    button->setTrailingSymbol(Symbol::chevronDown, 8);
    // The menu starts empty; showSection() fills it through menu() after the button is returned.
    button->setMenu(new QMenu);
    return button;
}

} // namespace

namespace {

// Both the read and the write in showSection() use this key. Changing its text would lose the
// stored choice, and the paper check would start collapsed again.
const QString paperCheckCollapsedKey = QStringLiteral("critique.paperCheck.collapsed");

} // namespace

// The model and the result are held by reference, so both must outlive the view. The order below
// matters: refreshBars() needs both bars, and showSection() needs the scroll area and its column,
// so these calls come last.
CompletedCritiqueView::CompletedCritiqueView(CritiqueViewModel &viewModel, CritiqueResult &result,
                                             const ScreenContext *context, ClosingLetter *letter, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_result(result)
    , m_context(context)
    , m_letter(letter)
{
    setObjectName(QStringLiteral("critique-completed"));
    // Until a section takes the letter it is a hidden child of this view, so it has an owner even
    // when the first section shown is another one.
    if (letter)
        park(letter);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    CritiqueHeader::Actions actions;
    actions.onChangeRecipient = [this] { openChangeRecipient(); };
    actions.onOpenBrief = [this] { openBrief(); };
    actions.onSelectParagraph = [this](int paragraph) { selectParagraph(paragraph); };
    // Without rubric lines there is no criterion to go to, so the callback stays empty. This is
    // decided once, when the view is built.
    if (!viewModel.displayedRubricLines().isEmpty())
        actions.onSelectCriterion = [this](const QString &id) { selectCriterion(id); };
    m_header = new CritiqueHeader(viewModel, result, context ? &context->finishing : nullptr, actions);
    stack->addWidget(m_header);
    stack->addWidget(washRule());
    m_sectionBar = new CritiqueSectionBar([this](CritiqueSection section) { m_viewModel.showSection(section); });
    stack->addWidget(m_sectionBar);
    // The section test comes first, so a reading of one section gets the section banner even when
    // it is also an earlier one. A whole-paper reading that is not an earlier one has no banner,
    // and m_banner stays null.
    if (const std::optional<CritiqueSectionScope> scope = result.sectionScope()) {
        std::function<void()> wholePaper;
        // The offer is made when there is no latest reading to go back to and a reading can start
        // now. Otherwise the function stays empty, and ReadingBanner::section() leaves out the
        // sentence and the button.
        if (!viewModel.latestReading() && viewModel.canStartReading())
            wholePaper = [this] { m_viewModel.startReading(false, std::nullopt); };
        m_banner = ReadingBanner::section(
            critiqueScreen::sectionBannerTitle(scope->title, result.createdAt()), viewModel.latestReading() != nullptr,
            [this] { m_viewModel.setSelectedReadingID(std::nullopt); }, wholePaper);
    } else if (viewModel.isViewingEarlierReading()) {
        const CritiqueReadingSummary summary = CritiqueReadingSummary::of(result, {}, false);
        m_banner = ReadingBanner::earlier(summary.dateVersionLine(),
                                          [this] { m_viewModel.setSelectedReadingID(std::nullopt); });
    }
    if (m_banner)
        stack->addWidget(m_banner);

    m_failureBand = new Band;
    m_failureBand->setObjectName(QStringLiteral("critique-failure-band"));
    auto *band = new QHBoxLayout(m_failureBand);
    band->setContentsMargins(28, 10, 20, 10);
    band->setSpacing(12);
    m_failureText = label(QString(), sans(12.5), Palette::ink(), true);
    m_failureText->setObjectName(QStringLiteral("critique-failure-band-text"));
    band->addWidget(m_failureText, 1);
    auto *retry = new CritiqueButton(QStringLiteral("Try again"), sans(12, QFont::Medium), Palette::paper(),
                                     Palette::accent(), QMarginsF(16, 8, 16, 8));
    retry->setObjectName(QStringLiteral("critique-failure-band-retry"));
    band->addWidget(retry);
    auto *close = new CritiqueButton(QStringLiteral("Close"), sans(12, QFont::Medium), Palette::inkSecondary(),
                                     QColor(), QMarginsF(6, 8, 6, 8));
    close->setObjectName(QStringLiteral("critique-failure-band-close"));
    band->addWidget(close);
    stack->addWidget(m_failureBand);
    connect(retry, &QAbstractButton::clicked, this, [this] { m_viewModel.tryAgain(); });
    // Close hides the band without touching the model's phase, so the next phaseChanged that still
    // finds a failure shows it again.
    connect(close, &QAbstractButton::clicked, m_failureBand, &QWidget::hide);
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &CompletedCritiqueView::refreshFailureBand);
    // The reading may have failed before this view existed, and then no signal would come. The
    // call has to follow adding the band to the layout: the band is a child by then, so making it
    // visible does not open it as a window.
    refreshFailureBand();

    stack->addWidget(washRule());
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("critique-completed-scroll"));
    // The page follows the width of the viewport, so the column is laid out to fit it and takes
    // its height from its content.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the width of the viewport, and the texts would wrap
    // anew each time the content grew past it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new FocusRingOverlay(m_scroll, 0);
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(28, 18, 28, 32);
    m_column->setSpacing(12);
    // This empty widget holds index 0 of the column and the stretch comes after it. showSection()
    // relies on that when it inserts the content at index 1, and the stretch keeps a short section
    // at the top.
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("critique-section-top"));
    top->setFixedHeight(0);
    m_column->addWidget(top);
    m_column->addStretch();
    m_scroll->setWidget(page);
    paintOnPaper(m_scroll);
    stack->addWidget(m_scroll, 1);
    stack->addWidget(washRule());
    m_bottomBar = new BottomBar(viewModel, context ? &context->finishing : nullptr);
    stack->addWidget(m_bottomBar);

    // Several signals in one turn give one rebuild: if readingRecordsChanged and queuedIDsChanged
    // come together, the first sets the flag and starts the timer, and the second returns at once.
    const auto queueRebuild = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change signalled while showSection() runs can queue
            // another one.
            m_rebuildQueued = false;
            // The position is read just before the rebuild rather than when it was queued, so
            // scrolling in between is not undone.
            const int at = m_scroll->verticalScrollBar()->value();
            showSection();
            m_scroll->verticalScrollBar()->setValue(at);
        });
    };
    connect(&viewModel, &CritiqueViewModel::readingRecordsChanged, this, queueRebuild);
    // The bars are refreshed directly, since the section bar compares states and replaces only the
    // parts that differ.
    connect(&viewModel, &CritiqueViewModel::readingRecordsChanged, this, &CompletedCritiqueView::refreshBars);
    connect(&viewModel, &CritiqueViewModel::queuedIDsChanged, this, queueRebuild);
    // A letter for another reading is ignored. If another section is open nothing needs doing
    // either: letter() asks the model again when the reader's section is next built.
    connect(&viewModel, &CritiqueViewModel::letterRead, this, [this, queueRebuild](const QUuid &readingID) {
        if (readingID == m_result.id() && m_viewModel.activeSection() == CritiqueSection::readerExperience)
            queueRebuild();
    });
    // The audit shows in the rubric section alone, and opening that section later reads the
    // current one.
    connect(&viewModel, &CritiqueViewModel::auditChanged, this, [this, queueRebuild] {
        if (m_viewModel.activeSection() == CritiqueSection::rubric)
            queueRebuild();
    });
    // This rebuild is not queued, because selectParagraph() and selectCriterion() use the new
    // canvas or panel right after switching. The scroll position belonged to the other section, so
    // this one starts from the top.
    connect(&viewModel, &CritiqueViewModel::activeSectionChanged, this, [this] {
        refreshBars();
        showSection();
        m_scroll->verticalScrollBar()->setValue(0);
        revealSectionStart();
    });
    // Marking final in one place shows in both.
    connect(m_header->primary(), &CritiquePrimaryActions::markedFinal, m_bottomBar, &BottomBar::refresh);
    // The signal comes from a click on the mark button and not from
    // CritiquePrimaryActions::refresh(), so the two sides do not refresh each other in a circle.
    connect(m_bottomBar->actions(), &CritiquePrimaryActions::markedFinal, m_header, &CritiqueHeader::refresh);
    refreshBars();
    showSection();
    // Waits one turn, so the code that creates this view can finish placing it before a row is
    // looked for.
    QTimer::singleShot(0, this, [this] { revealSectionStart(); });
}

void CompletedCritiqueView::refreshBars()
{
    // The state is built afresh at each call, with liveSection left at its default, as nothing is
    // being written in a finished reading. Calling this often is cheap: setState() skips the parts
    // that are equal.
    CritiqueSectionBar::State state;
    state.sections = critiqueScreen::offeredSections(m_viewModel.isAcademicPaper());
    state.active = m_viewModel.activeSection();
    state.findingsCount = CritiqueViewModel::undismissedFindings(&m_result).size();
    state.readiness = critiqueScreen::readinessOf(m_result.readinessRaw());
    // The compact band exists only for a known readiness, so a note without one is not passed on.
    if (state.readiness)
        state.readinessNote = m_result.readinessNote();
    m_sectionBar->setState(state);
    m_bottomBar->refresh();
}

void CompletedCritiqueView::revealSectionStart()
{
    // Other readings, and the other sections of a section reading, stay where the caller put the
    // scroll bar.
    const std::optional<CritiqueSectionScope> scope = m_result.sectionScope();
    if (!scope || m_viewModel.activeSection() != CritiqueSection::findings)
        return;
    // The row is looked up through m_canvas when scrollToRow() asks for it, since a rebuild in
    // between replaces the canvas. Null means there is no canvas to look in.
    const int first = int(scope->firstParagraph);
    // The section's first paragraph comes to the top once its row is laid
    // out, and is kept there while the rows settle.
    scrollToRow(
        m_scroll, [this, first] { return m_canvas ? m_canvas->row(first) : nullptr; }, RowPlace::top, linkLight);
}

void CompletedCritiqueView::openChangeRecipient()
{
    auto *sheet = new ChangeRecipientSheet(m_viewModel, m_result.recipient(), this);
    // open() returns at once and the sheet deletes itself when closed, so no pointer to it is
    // kept.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void CompletedCritiqueView::openBrief()
{
    Project *project = m_viewModel.activeProject();
    // The sheet takes its services from the context and its content from the project, so without
    // either one nothing opens.
    if (!m_context || !project)
        return;
    auto *sheet = new BriefSheet(*project, m_viewModel.draftBody(), std::nullopt,
                                 BriefSheetServices::from(*m_context, m_context->workspace.modelContext()), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void CompletedCritiqueView::selectCriterion(const QString &id)
{
    // Switching comes first: if the section changes, showSection() makes a new panel, and the
    // lines below then act on that one. If the rubric is already open, they change the panel in
    // place.
    m_viewModel.showSection(CritiqueSection::rubric);
    // The members are set as well as the panel, so a rebuild while the criterion is lit makes the
    // next panel open and lit too.
    m_rubricExpanded = true;
    m_highlightedCriterion = id;
    if (m_rubricPanel) {
        m_rubricPanel->setExpanded(true);
        m_rubricPanel->setHighlightedCriterion(id);
    }
    // The rubric panel comes to the top once the section is laid out, and is
    // kept there while the criterion is lit.
    scrollToRow(
        m_scroll, [this] { return m_rubricPanel; }, RowPlace::top, linkLight);
    // The light goes out only if this criterion is still the lit one: when B is chosen while A is
    // lit, A's timer finds B and leaves it alone.
    QTimer::singleShot(linkLight, this, [this, id] {
        if (m_highlightedCriterion != id)
            return;
        m_highlightedCriterion.reset();
        if (m_rubricPanel)
            m_rubricPanel->setHighlightedCriterion(std::nullopt);
    });
}

void CompletedCritiqueView::refreshFailureBand()
{
    // Phases other than failed hide the band and empty its text. This runs for each phaseChanged,
    // and once from the constructor.
    const CritiqueViewModel::Phase &phase = m_viewModel.phase();
    const bool failed = phase.is(CritiqueViewModel::Phase::Kind::failed);
    m_failureText->setText(failed ? phase.message : QString());
    m_failureBand->setVisible(failed);
}

void CompletedCritiqueView::showSection()
{
    // The order matters. The letter moves out first, or it would be deleted along with its parent;
    // notes are flushed before the old widgets go and new ones read the model. Deletion is put off
    // because the call may come from a click inside the old content, such as a paragraph link in
    // the rubric panel.
    if (m_sectionContent) {
        // The letter outlives the section it shows in.
        if (m_letter)
            park(m_letter);
        m_viewModel.flushNotes();
        m_sectionContent->hide();
        m_sectionContent->deleteLater();
    }
    // Both point into the old content. Each is set again only by its own section, so null tells
    // the link methods that their target is not built.
    m_canvas = nullptr;
    m_rubricPanel = nullptr;
    m_sectionContent = new QWidget;
    auto *content = new QVBoxLayout(m_sectionContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    switch (m_viewModel.activeSection()) {
    case CritiqueSection::findings: {
        // Without outline rows both menus are left out, and the canvas stands alone.
        const std::vector<OutlineNavigator::Row> rows = m_viewModel.outlineRows();
        if (!rows.empty()) {
            auto *menus = new QHBoxLayout;
            menus->setSpacing(6);
            CritiqueButton *jump = menuButton(QStringLiteral("Jump to section"),
                                              QStringLiteral("Scroll the draft to a section. Counts are findings in "
                                                             "that section."),
                                              QStringLiteral("critique-jump-menu"));
            const std::map<int, int> counts = m_viewModel.findingCounts();
            for (const OutlineNavigator::Row &row : rows) {
                // Each level of depth indents by four spaces. A row at depth 1 with two findings
                // reads as four spaces, the title, its word label and "2 findings", with dots
                // between; one without findings ends after the word label.
                QStringList parts{QString(row.depth * 4, QLatin1Char(' ')) + row.title, row.wordsLabel()};
                const auto count = counts.find(row.paragraph);
                if (count != counts.end() && count->second > 0)
                    parts.append(QString::number(count->second) + QStringLiteral(" finding") +
                                 (count->second == 1 ? QString() : QStringLiteral("s")));
                // Copied out for the action, because the row belongs to a local list that is gone
                // when the menu is used.
                const int paragraph = row.paragraph;
                jump->menu()->addAction(parts.join(QStringLiteral("  \u00B7  ")), this,
                                        [this, paragraph] { selectParagraph(paragraph); });
            }
            menus->addWidget(jump);
            const QList<CritiqueSectionScope> sections = m_viewModel.sections();
            if (!sections.isEmpty()) {
                CritiqueButton *read = menuButton(QStringLiteral("Read a section"),
                                                  QStringLiteral("A focused reading of one section, with the whole "
                                                                 "paper as context. Kept under Readings."),
                                                  QStringLiteral("critique-read-section-menu"));
                for (const CritiqueSectionScope &scope : sections)
                    read->menu()->addAction(CritiqueSections::titleWithWordCount(scope, m_viewModel.draftBody()), this,
                                            [this, scope] { m_viewModel.startReading(false, scope); });
                menus->addWidget(read);
            }
            menus->addStretch();
            content->addLayout(menus);
        }
        m_canvas = new MarginCanvas(m_viewModel, m_viewModel.isReadOnly(), m_result.sectionScope());
        // Hands the lit paragraph to the new canvas, so a rebuild does not put its light out
        // early.
        m_canvas->setHighlightedParagraph(m_highlighted);
        content->addWidget(m_canvas);
        break;
    }
    case CritiqueSection::rubric: {
        // A raw value that readinessOf() does not recognise gives no band at all.
        if (const std::optional<CritiqueReadiness> readiness = critiqueScreen::readinessOf(m_result.readinessRaw()))
            content->addWidget(makeReadinessBand(*readiness, m_result.readinessNote()));
        // The notice names what the cut-off reading lacks. Rubric levels count as missing only
        // when the model has levels to estimate; the closing letter is named without a test, so
        // the list is not empty.
        if (m_result.fullCritiqueCutOff()) {
            QStringList missing;
            if (!m_viewModel.rubricLevels().isEmpty() && m_viewModel.displayedRubricLines().isEmpty())
                missing.append(QStringLiteral("the rubric levels"));
            if (m_result.confirmations().isEmpty())
                missing.append(QStringLiteral("the confirmations"));
            if (m_result.openingHook().trimmed().isEmpty())
                missing.append(QStringLiteral("the reader's experience"));
            missing.append(QStringLiteral("the closing letter"));
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(glyphMark(Glyph::scissors, 12, Palette::inkSecondary()), 0, Qt::AlignTop);
            QLabel *notice =
                label(CritiqueStreamParser::cutOffNotice(missing), sans(12), Palette::inkSecondary(), true);
            notice->setObjectName(QStringLiteral("critique-cut-off-notice"));
            row->addWidget(notice, 1);
            content->addLayout(row);
        }
        const QList<CritiqueRubricLine> lines = m_viewModel.displayedRubricLines();
        if (!lines.isEmpty()) {
            m_rubricPanel = new RubricPanel(lines, m_viewModel.rubricLevels(), m_rubricExpanded, m_highlightedCriterion,
                                            [this](int paragraph) { selectParagraph(paragraph); });
            // Remembers the writer's choice, so the next panel built by this view opens the same
            // way.
            connect(m_rubricPanel, &RubricPanel::expandedToggled, this,
                    [this](bool expanded) { m_rubricExpanded = expanded; });
            content->addWidget(m_rubricPanel);
        } else {
            content->addWidget(makeSectionPlaceholder(
                m_viewModel.rubricLevels().isEmpty()
                    ? QStringLiteral("Add the rubric to the brief and the next reading estimates a level for each "
                                     "criterion.")
                    : QStringLiteral("This reading has no rubric estimate. Run a new reading for one.")));
        }
        if (const std::optional<PaperCheck::Result> check = m_viewModel.paperCheck()) {
            // Without a workspace the section starts collapsed, and toggling it is not stored. The
            // pointer is also kept by the handler below, so the preferences must outlive the
            // section.
            Preferences *preferences = m_viewModel.workspace() ? &m_viewModel.workspace()->preferences() : nullptr;
            const bool collapsed = preferences ? booleanPreference(*preferences, paperCheckCollapsedKey, true) : true;
            auto *paper = new PaperCheckSection([this](int paragraph) { selectParagraph(paragraph); }, collapsed);
            // For an earlier reading the audit's progress and failure message are held back,
            // leaving the check itself and the displayed audit.
            const bool earlier = m_viewModel.isViewingEarlierReading();
            paper->setInputs(*check, m_viewModel.displayedAudit(), m_viewModel.auditInProgress() && !earlier,
                             earlier ? std::nullopt : m_viewModel.auditFailureMessage());
            connect(paper, &PaperCheckSection::collapsedToggled, this, [preferences](bool collapsed) {
                if (preferences)
                    preferences->setValue(paperCheckCollapsedKey, collapsed);
            });
            content->addWidget(paper);
        }
        break;
    }
    case CritiqueSection::readerExperience:
        // By now showSection() has parked any letter that was on show, so letter() may reuse or
        // delete it freely. It gives null while no letter is stored.
        content->addWidget(
            new ReaderExperienceSection(m_result, letter(), [this](int paragraph) { selectParagraph(paragraph); }));
        break;
    }
    // Index 1 is the place between the empty top widget and the stretch. The old content may still
    // sit there, hidden, until its deletion runs.
    m_column->insertWidget(1, m_sectionContent);
    // In a view on screen the section shows now rather than a turn later, so
    // a link that switched the section finds its target in place. Showing
    // lays it out at the size it has: it first takes the column's width, so
    // its texts are laid out where they show, not at a new widget's size. A
    // view not shown yet shows it with itself, once placed.
    if (!isVisible())
        return;
    // The side margins are 28 each, so a page 800 wide gives the section a width of 744.
    const QMargins sides = m_column->contentsMargins();
    m_sectionContent->resize(m_scroll->widget()->width() - sides.left() - sides.right(), m_sectionContent->height());
    m_sectionContent->show();
}

void CompletedCritiqueView::park(ClosingLetter *letter)
{
    // As a child of this view the letter is not deleted with the section. It is in no layout here
    // and hidden, so it takes no room.
    letter->hide();
    letter->setParent(this);
}

ClosingLetter *CompletedCritiqueView::letter()
{
    const std::optional<QString> stored = m_viewModel.closingLetter(m_result);
    if (!stored)
        return nullptr;
    // A letter with other text is out of date. Deleting it sets the QPointer to null, so the next
    // test builds a new one from the stored text.
    if (m_letter && !m_letter->shows(*stored))
        delete m_letter;
    if (!m_letter)
        m_letter = new ClosingLetter(*stored);
    return m_letter;
}

void CompletedCritiqueView::selectParagraph(int paragraph)
{
    m_viewModel.showSection(CritiqueSection::findings);
    // Set on the canvas as well, because a rebuild started by showSection() above still used the
    // previous value.
    m_highlighted = paragraph;
    if (m_canvas)
        m_canvas->setHighlightedParagraph(paragraph);
    // The paragraph comes to the centre with a 0.3 s ease-in-out once its
    // row is laid out, and is kept there while it is lit.
    scrollToRow(
        m_scroll, [this, paragraph] { return m_canvas ? m_canvas->row(paragraph) : nullptr; }, RowPlace::centre,
        linkLight);
    // Only the paragraph that is still lit is put out: if 9 is chosen while 4 is lit, the timer
    // for 4 changes nothing.
    QTimer::singleShot(linkLight, this, [this, paragraph] {
        if (m_highlighted != paragraph)
            return;
        m_highlighted.reset();
        if (m_canvas)
            m_canvas->setHighlightedParagraph(std::nullopt);
    });
}

} // namespace scrivet
