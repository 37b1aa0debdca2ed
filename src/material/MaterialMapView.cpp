/*
 * Lays out the material map as a header, a banner, one exchangeable body and a save-error line,
 * and redraws them when the view model signals a change. User actions go to the model or out as
 * signals; the widgets are then refreshed from the model's state and not by the click handlers.
 * The body is rebuilt whole at each refresh as an empty state, an introduction or the map. The
 * map's note rows are built in batches as the list is scrolled, and a rebuild puts the scroll
 * position back.
 */
#include "material/MaterialMapView.h"

#include "design/FocusRingOverlay.h"
#include "design/LinkButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "material/MaterialMapControls_p.h"
#include "material/MaterialNoteRow.h"
#include "material/core/MaterialMapText.h"
#include "material/core/MaterialMapViewModel.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// A plain child widget shows its parent's background unless auto-fill is on. Only the Window role
// of the copied palette changes, so text and other colours stay as inherited.
void fill(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(true);
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, color);
    widget->setPalette(colors);
}

// The line sits in a holder so that the inset is left uncoloured: with an inset of 20, the first
// 20 pixels show whatever lies behind.
QWidget *divider(const QColor &color, int inset = 0, QWidget *parent = nullptr)
{
    auto *holder = new QWidget(parent);
    holder->setFixedHeight(1);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(inset, 0, 0, 0);
    auto *line = new QWidget(holder);
    fill(line, color);
    layout->addWidget(line);
    return holder;
}

} // namespace

// Builds the parts that last as long as the view. The closing refresh() writes to the title, the
// banner and the body holder, so it has to come after all of them are created.
MaterialMapView::MaterialMapView(std::shared_ptr<MaterialMapViewModel> viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("materialMap"));
    fill(this, MapColors::canvas());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header and banner, on the surface.
    auto *headerBlock = new QWidget(this);
    fill(headerBlock, MapColors::surface());
    auto *headerColumn = new QVBoxLayout(headerBlock);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    QLabel *eyebrow =
        styledLabel(MaterialMapText::eyebrow.toUpper(), mapStyle(10, QFont::DemiBold, FontDesign::standard, 1.4),
                    MapColors::inkMuted(), false, headerBlock);
    // The visible text is upper-cased, so the accessible name gets the original spelling.
    eyebrow->setAccessibleName(MaterialMapText::eyebrow);
    m_title = styledLabel(QString(), mapSerif(16), MapColors::ink(), false, headerBlock);
    m_title->setObjectName(QStringLiteral("projectTitle"));
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    titles->addWidget(eyebrow);
    titles->addWidget(m_title);
    header->addLayout(titles);
    header->addStretch(1);
    header->addSpacing(12);
    m_recompute = new CapsuleButton(CapsuleButton::Look::outlined, mapStyle(12, QFont::Medium), QMarginsF(11, 6, 11, 6),
                                    headerBlock);
    m_recompute->setObjectName(QStringLiteral("recomputeButton"));
    connect(m_recompute, &QAbstractButton::clicked, this, &MaterialMapView::startScoring);
    header->addWidget(m_recompute, 0, Qt::AlignVCenter);
    m_close = new CloseButton(headerBlock);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QAbstractButton::clicked, this, &MaterialMapView::closeRequested);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    headerColumn->addLayout(header);

    m_banner = new QWidget(headerBlock);
    m_banner->setObjectName(QStringLiteral("banner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(20, 8, 20, 8);
    bannerRow->setSpacing(8);
    m_bannerSentence = styledLabel(QString(), mapStyle(12), MapColors::inkMuted(), false, m_banner);
    m_bannerSentence->setObjectName(QStringLiteral("bannerSentence"));
    m_bannerSentence->setWordWrap(true);
    m_bannerButton = new LinkButton(QString(), ButtonRole::destructive, m_banner);
    m_bannerButton->setObjectName(QStringLiteral("bannerButton"));
    m_bannerButton->setFont(mapStyle(12, QFont::DemiBold).font());
    // One button serves both banner states, and its job is decided from the model at the moment of
    // the click. An error that settings can cure opens them; another error, or stale scores,
    // starts a new run.
    connect(m_bannerButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel->scoreError() && m_viewModel->scoreErrorOpensSettings())
            emit settingsRequested();
        else
            startScoring();
    });
    bannerRow->addWidget(m_bannerSentence, 1);
    bannerRow->addSpacing(8);
    bannerRow->addWidget(m_bannerButton);
    headerColumn->addWidget(m_banner);
    stack->addWidget(headerBlock);
    stack->addWidget(divider(MapColors::ruleStrong(), 0, this));

    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_bodyHolder, 1);

    m_saveError = styledLabel(QString(), mapStyle(11.5), MapColors::umber(), false, this);
    m_saveError->setObjectName(QStringLiteral("saveStatus"));
    m_saveError->setContentsMargins(20, 6, 20, 8);
    m_saveError->setWordWrap(true);
    stack->addWidget(m_saveError);

    MaterialMapViewModel *model = m_viewModel.get();
    // Scoring and record changes touch the header, the banner and the body, so they refresh
    // everything. An error concerns only the banner, and a new filter only the body.
    connect(model, &MaterialMapViewModel::isScoringChanged, this, &MaterialMapView::refresh);
    connect(model, &MaterialMapViewModel::scoreErrorChanged, this, &MaterialMapView::refreshBanner);
    connect(model, &MaterialMapViewModel::promptFilterChanged, this, &MaterialMapView::refreshBody);
    connect(model, &MaterialMapViewModel::recordsChanged, this, &MaterialMapView::refresh);
    connect(model, &MaterialMapViewModel::saveErrorChanged, this, [this] {
        m_saveError->setText(m_viewModel->saveError().value_or(QString()));
        m_saveError->setVisible(m_viewModel->saveError().has_value());
    });
    m_saveError->hide();
    refresh();
}

MaterialMapView::~MaterialMapView() = default;

void MaterialMapView::refresh()
{
    refreshHeader();
    refreshBanner();
    refreshBody();
}

// Recompute appears only once there is a computed result; before that the introduction's start
// button offers the first run. During a run the button is disabled and its ring takes the glyph's
// place.
void MaterialMapView::refreshHeader()
{
    const Project *project = m_viewModel->project();
    m_title->setText(MaterialMapText::projectTitle(project ? project->title() : QString()));
    const bool scoring = m_viewModel->isScoring();
    m_recompute->setVisible(m_viewModel->lastComputedAt().has_value());
    m_recompute->show(scoring ? MaterialMapText::mapping : MaterialMapText::recompute, CapsuleButton::Glyph::recompute,
                      scoring);
    m_recompute->setEnabled(!scoring);
}

// An error takes precedence over staleness, and with neither the banner is hidden and its old text
// left alone. The stale state's button is disabled during a run and comes back through the refresh
// that isScoringChanged triggers.
void MaterialMapView::refreshBanner()
{
    const bool stale = m_viewModel->isStale();
    QColor ground;
    if (const std::optional<QString> &error = m_viewModel->scoreError()) {
        m_bannerSentence->setText(*error);
        m_bannerButton->setText(m_viewModel->scoreErrorOpensSettings() ? MaterialMapText::openSettings
                                                                       : MaterialMapText::retry);
        m_bannerButton->setEnabled(true);
        ground = withOpacity(MapColors::umber(), 0.1);
    } else if (stale) {
        m_bannerSentence->setText(MaterialMapText::staleSentence);
        m_bannerButton->setText(MaterialMapText::recompute);
        m_bannerButton->setEnabled(!m_viewModel->isScoring());
        ground = withOpacity(MapColors::amber(), 0.1);
    } else {
        m_banner->hide();
        return;
    }
    m_bannerButton->setAccessibleName(m_bannerButton->text());
    // The tint is laid over the surface, as the banner sits on it.
    const QColor surface = MapColors::surface();
    // Each channel is mixed by the tint's alpha: with alpha 0.1, a surface value of 1.0 and a tint
    // value of 0.5 give 1.0 * 0.9 + 0.5 * 0.1 = 0.95. The result is an opaque colour.
    const double a = ground.alphaF();
    fill(m_banner,
         QColor::fromRgbF(surface.redF() * (1 - a) + ground.redF() * a,
                          surface.greenF() * (1 - a) + ground.greenF() * a,
                          surface.blueF() * (1 - a) + ground.blueF() * a));
    m_banner->show();
}

// Chooses the body from the model, takes note of the scroll position, discards the old page and
// builds the new one. The order matters: the position and the row count must be read before m_list
// and m_builtRows are reset.
void MaterialMapView::refreshBody()
{
    // Having nothing to map is tested first, so the empty state shows even if a result was
    // computed earlier.
    Body kind = Body::map;
    if (!m_viewModel->canMap())
        kind = Body::empty;
    else if (!m_viewModel->lastComputedAt())
        kind = Body::introduction;

    int scroll = 0;
    qsizetype builtRows = rowBatch;
    // The place is kept only when one map replaces another. If scrolling had built 60 rows and a
    // batch is smaller, 60 are built again at once, so that the list can be tall enough for the
    // old position.
    if (m_bodyKind == Body::map && kind == Body::map && m_list) {
        scroll = m_list->verticalScrollBar()->value();
        builtRows = std::max(builtRows, m_builtRows);
    }
    if (m_body) {
        // The old body may hold the button whose click got here: it goes
        // once control returns to the event loop.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // These two point into the page just discarded. Clearing them makes appendRows and
    // appendRowsNearTheEnd return early while no list exists; map() sets them again.
    m_list = nullptr;
    m_rows = nullptr;
    m_unbuiltNotes.clear();
    m_builtRows = 0;
    switch (kind) {
    case Body::empty: m_body = emptyState(); break;
    case Body::introduction: m_body = introduction(); break;
    case Body::map:
    case Body::none: m_body = map(); break;
    }
    m_bodyKind = kind;
    m_bodyHolder->addWidget(m_body);
    m_body->show();
    // The position is stored before the rows are added, because adding them changes the scroll
    // range and that signal is what restores it.
    if (m_list) {
        // The place in the list comes back once the rows' height allows it.
        m_pendingScroll = scroll > 0 ? std::optional(scroll) : std::nullopt;
        appendRows(builtRows);
    }
}

// Returns a widget without a parent; the layout it is added to gives it one, and with it an owner.
// The same holds for the pages built below.
QWidget *MaterialMapView::messageBlock(const QString &title, const QString &body)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *heading = styledLabel(title, mapSerif(18), MapColors::ink(), false, block);
    heading->setObjectName(QStringLiteral("messageTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    QLabel *text = styledLabel(body, mapStyle(13), MapColors::inkMuted(), false, block);
    text->setObjectName(QStringLiteral("messageBody"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    text->setFixedWidth(380);
    // Reserves the height the wrapped text needs at the fixed width of 380, so the layout cannot
    // squeeze the label and cut off lines.
    text->setMinimumHeight(text->heightForWidth(380));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return block;
}

QWidget *MaterialMapView::emptyState()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(messageBlock(MaterialMapText::emptyTitle, MaterialMapText::emptyBody), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *MaterialMapView::introduction()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("introduction"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(20);
    column->addStretch(1);
    column->addWidget(messageBlock(MaterialMapText::introTitle, MaterialMapText::introBody), 0, Qt::AlignHCenter);
    auto *start =
        new CapsuleButton(CapsuleButton::Look::filled, mapStyle(13, QFont::DemiBold), QMarginsF(16, 9, 16, 9), page);
    start->setObjectName(QStringLiteral("startButton"));
    // The label and the enabled state are read once, while the page is built; a run that starts or
    // ends replaces the whole page through refresh().
    const bool scoring = m_viewModel->isScoring();
    start->show(scoring ? MaterialMapText::introMapping : MaterialMapText::introStart, CapsuleButton::Glyph::none,
                scoring);
    start->setEnabled(!scoring);
    connect(start, &QAbstractButton::clicked, this, &MaterialMapView::startScoring);
    column->addWidget(start, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *MaterialMapView::filterBar()
{
    auto *bar = new QScrollArea;
    bar->setObjectName(QStringLiteral("filterBar"));
    // Every chip is a Tab stop, and the bar scrolls to the one the keyboard
    // is on: the bar itself is none.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setFrameShape(QFrame::NoFrame);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setWidgetResizable(true);
    auto *chips = new QWidget;
    fill(chips, MapColors::surface());
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(7);
    // Equal stretches before the first chip and after the last keep the chips centred while they
    // fit in the bar.
    row->addStretch(1);
    const std::optional<QUuid> &filter = m_viewModel->promptFilter();
    auto *all = new FilterChip(MaterialMapText::allNotes, chips);
    all->setObjectName(QStringLiteral("filterAll"));
    // Selection is set only here. A click changes the model's filter, and the rebuilt bar then
    // shows the new selection, so chips never toggle themselves.
    all->setSelected(!filter);
    connect(all, &QAbstractButton::clicked, this, [this] { m_viewModel->setPromptFilter(std::nullopt); });
    row->addWidget(all);
    const QList<Prompt *> prompts = m_viewModel->sortedPrompts();
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        // The handler captures the id and not the Prompt pointer, so a later click does not depend
        // on that object still existing.
        const QUuid id = prompts[i]->id();
        auto *chip = new FilterChip(MaterialMapText::promptChip(i + 1), chips);
        chip->setObjectName(QStringLiteral("filterPrompt%1").arg(i + 1));
        // An absent filter compares unequal to any id, so no prompt chip is selected while "all
        // notes" is.
        chip->setSelected(filter == id);
        connect(chip, &QAbstractButton::clicked, this, [this, id] { m_viewModel->setPromptFilter(id); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    bar->setWidget(chips);
    // Measured after all chips are in the row. The bar is exactly as high as its content, which
    // leaves only sideways scrolling.
    bar->setFixedHeight(chips->sizeHint().height());
    return bar;
}

// Builds the filter bar and an empty list, and queues the notes without making rows. refreshBody
// adds the first rows once the page is in place.
QWidget *MaterialMapView::map()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("map"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(filterBar());
    column->addWidget(divider(MapColors::rule(), 0, page));

    m_list = new QScrollArea(page);
    m_list->setObjectName(QStringLiteral("noteList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard scrolls the notes past those with no control to stop at.
    new FocusRingOverlay(m_list, 0);
    auto *rows = new QWidget;
    fill(rows, MapColors::canvas());
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays the last item and takes up the spare height, so a few notes sit at the top
    // and do not spread over the viewport.
    m_rows->addStretch(1);
    // Ids are queued because a row may be built much later, by which time its note may be gone.
    for (const WorkingNote *note : m_viewModel->orderedNotes())
        m_unbuiltNotes.append(note->id());
    m_list->setWidget(rows);
    QScrollBar *bar = m_list->verticalScrollBar();
    // Scrolling changes the value and new rows change the range. Listening to both lets the list
    // go on filling when the first batch does not reach the bottom and there is nothing to scroll
    // yet.
    connect(bar, &QScrollBar::valueChanged, this, &MaterialMapView::appendRowsNearTheEnd);
    connect(bar, &QScrollBar::rangeChanged, this, &MaterialMapView::appendRowsNearTheEnd);
    column->addWidget(m_list, 1);
    return page;
}

// Takes up to the given number of notes off the queue and adds a row and a divider for each. A
// note that can no longer be found uses up one of the count but adds nothing and is not counted as
// built.
void MaterialMapView::appendRows(qsizetype count)
{
    if (!m_rows)
        return;
    QWidget *rows = m_list->widget();
    for (qsizetype i = 0; i < count && !m_unbuiltNotes.isEmpty(); ++i) {
        WorkingNote *note = m_viewModel->context().object<WorkingNote>(m_unbuiltNotes.takeFirst());
        if (!note)
            continue;
        // Before the closing stretch.
        const int at = m_rows->count() - 1;
        auto *row = new MaterialNoteRow(*note, *m_viewModel, rows);
        QWidget *line = divider(MapColors::rule(), 20, rows);
        // The index is that of the closing stretch. With only the stretch present it is 0, so the
        // row goes to 0, the divider to 1 and the stretch moves to 2, where the next row will go.
        m_rows->insertWidget(at, row);
        m_rows->insertWidget(at + 1, line);
        row->show();
        line->show();
        ++m_builtRows;
    }
}

// Does two jobs whenever the scroll bar changes: it restores a remembered position and it builds
// further rows as the end comes near.
void MaterialMapView::appendRowsNearTheEnd()
{
    if (!m_list)
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    // Qt clamps a value to the bar's range, so a position of 900 set while the maximum is 400
    // would end up at 400. It therefore waits until the range is long enough.
    if (m_pendingScroll && bar->maximum() >= *m_pendingScroll) {
        const int scroll = *m_pendingScroll;
        // Cleared before the bar is moved, because setValue() signals the change and calls this
        // method again; the inner call must find nothing left to restore.
        m_pendingScroll.reset();
        bar->setValue(scroll);
    }
    // Near the end means within one viewport height: with a maximum of 2000 and a viewport of 500,
    // building starts at 1500. If everything fits, the maximum is 0 and the condition holds at
    // once.
    if (!m_unbuiltNotes.isEmpty() && !m_pendingScroll && bar->value() >= bar->maximum() - m_list->viewport()->height())
        appendRows(rowBatch);
}

// Recompute, the banner's button and the introduction's start button all lead here. Nothing is
// redrawn directly; the model's signals bring the view up to date.
void MaterialMapView::startScoring()
{
    m_viewModel->runScoring();
}

} // namespace scrivet
