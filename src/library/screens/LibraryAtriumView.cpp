/*
 * Shows the library as a top bar over one of two pages: an invitation when it is empty, otherwise
 * a hero card above a scrolling list of pieces. The widgets keep little state of their own;
 * clicks, typing and hovering go to the model, and its signals come back as refreshes. Changed
 * records rebuild the current page, a new query or tag just the list, and hovering touches the
 * card and the row marks alone. List rows are queued as ids and made in batches as scrolling nears
 * the end. One shared time, m_agesAt, words the ages on the card and in the rows.
 */
#include "library/screens/LibraryAtriumView.h"

#include "design/KeepAgesCurrent.h"
#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "library/screens/LibraryPieces.h"
#include "library/screens/ShelfParts.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"
#include "shell/core/ScreenContext.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace scrivet {

using namespace shelf;

namespace {

// The open search field: a capsule on the card colour.
class SearchCapsule final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // Moved in by half a unit so that the outline, centred on the path, is not cut off at the
        // widget's edge. Half the height as radius makes the ends full semicircles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, Palette::surface());
        painter.setPen(QPen(Palette::hairline(), 0.5));
        painter.drawPath(capsule);
    }
};

class SymbolMark final : public QWidget {
public:
    // The widget is rounded up to whole pixels while the symbol keeps its exact size, so a size of
    // 10.5 gets an 11 pixel widget and is not clipped.
    SymbolMark(Symbol symbol, double size, QColor color) : m_symbol(symbol), m_size(size), m_color(std::move(color))
    {
        setFixedSize(static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, m_symbol, QRectF(0, 0, m_size, m_size), m_color);
    }

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
};

// Made without a parent; the layout it is put into hands it to that layout's widget.
QWidget *gap(int height)
{
    auto *space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

} // namespace

// Builds both pages once and connects the model before filling anything. The two calls near the
// end then apply the model's present state, because its signals report changes from here on and
// not what already holds.
LibraryAtriumView::LibraryAtriumView(const ScreenContext &context, QWidget *parent)
    : ScreenWidget(parent)
    , m_model(context.workspace)
{
    setObjectName(QStringLiteral("libraryAtrium"));
    fillBackground(this, Palette::paper());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QVBoxLayout *column = nullptr;
    QWidget *centred = centredColumn(920, &column);
    outer->addWidget(centred);
    column->addWidget(buildTopBar());

    auto *pagesHolder = new QWidget;
    m_pages = new QStackedLayout(pagesHolder);
    m_emptyPage = buildEmptyLibrary();
    m_pages->addWidget(m_emptyPage);

    m_mainPage = new QWidget;
    auto *main = new QVBoxLayout(m_mainPage);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_heroHolder = new QWidget;
    m_heroHolderLayout = new QVBoxLayout(m_heroHolder);
    m_heroHolderLayout->setContentsMargins(40, 8, 40, 24);
    m_hero = new HeroCard;
    // The effect fades the card as a whole. The card owns it, and applyHeroAppearance sets its
    // opacity.
    m_heroFade = new QGraphicsOpacityEffect(m_hero);
    m_heroFade->setOpacity(1);
    m_hero->setGraphicsEffect(m_heroFade);
    m_heroHolderLayout->addWidget(m_hero);
    connect(m_hero, &HeroCard::continueClicked, &m_model, &LibraryAtriumModel::continueHero);
    connect(m_hero, &HeroCard::versionsClicked, &m_model, &LibraryAtriumModel::openHeroVersions);
    // The card swaps back to its own piece a moment after the pointer leaves
    // a row: the menu acts on the piece the card showed when it opened.
    offerPieceMenu(m_hero, [this]() -> std::optional<PieceMenu> {
        const QUuid id = m_hero->projectID();
        // A card that shows no piece yet has nothing for a menu to act on.
        if (id.isNull())
            return std::nullopt;
        return PieceMenu{.open = [this, id] { m_model.continuePiece(id); },
                         .move = QStringLiteral("Archive"),
                         .moveSymbol = Symbol::tray,
                         .moveAway = [this, id] { m_model.archivePiece(id); },
                         .trash = [this, id] { m_model.movePieceToTrash(id); }};
    });
    main->addWidget(m_heroHolder);
    main->addWidget(rule(withOpacity(Palette::shade(), 0.5)));
    // The empty widget is a placeholder that rebuildList swaps for the real list.
    m_scroll = scrollArea(new QWidget);
    m_scroll->setObjectName(QStringLiteral("libraryList"));
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Near the end: the next rows.
        if (value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->viewport()->height())
            makeMoreRows();
    });
    main->addWidget(m_scroll, 1);
    m_pages->addWidget(m_mainPage);
    column->addWidget(pagesHolder, 1);

    // Runs from 0 to 1 as a plain fraction of the way; animateHero maps it to the opacity and lift
    // of each change.
    m_heroAnimation = new QVariantAnimation(this);
    m_heroAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_heroAnimation->setStartValue(0.0);
    m_heroAnimation->setEndValue(1.0);

    connect(&m_model, &LibraryAtriumModel::recordsChanged, this, &LibraryAtriumView::rebuild);
    connect(&m_model, &LibraryAtriumModel::debouncedQueryChanged, this, &LibraryAtriumView::rebuildList);
    connect(&m_model, &LibraryAtriumModel::activeTagFilterChanged, this, &LibraryAtriumView::rebuildList);
    connect(&m_model, &LibraryAtriumModel::searchExpandedChanged, this, &LibraryAtriumView::refreshSearch);
    connect(&m_model, &LibraryAtriumModel::searchTextChanged, this, [this] {
        // Typing in the field comes back through this signal with the text already there. Setting
        // it again would throw the cursor to the end in the middle of an edit.
        if (m_searchField->text() != m_model.searchText())
            m_searchField->setText(m_model.searchText());
    });
    // The list itself is left alone: rebuilding it would replace the very row the pointer is on.
    connect(&m_model, &LibraryAtriumModel::hoveredProjectChanged, this, [this] {
        refreshHero();
        refreshActiveRows();
    });
    connect(&m_model, &LibraryAtriumModel::heroAppearanceChanged, this, &LibraryAtriumView::animateHero);
    refreshSearch();
    rebuild();
    keepAgesCurrent(*this, [this] {
        // Kept as well as used, so that rows made later by makeMoreRows count their ages from the
        // same moment as those reworded here.
        m_agesAt = m_model.now();
        refreshHero();
        for (AtriumPieceRow *row : std::as_const(m_rows))
            if (row)
                row->rewordAge(m_agesAt);
    });
}

// Puts both states of the search control side by side in the row, the button and the open capsule.
// refreshSearch shows one and hides the other, so it has to run after this.
QWidget *LibraryAtriumView::buildTopBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(40, 28, 40, 18);
    row->setSpacing(16);
    row->addWidget(label(QStringLiteral("SCRIVET"), sans(11, QFont::Medium, 2.2), Palette::inkSecondary()));
    row->addWidget(label(QStringLiteral("\u00B7"), sans(11), Palette::inkMuted()));
    row->addWidget(label(QStringLiteral("LIBRARY"), sans(11, QFont::Medium, 2.2), Palette::inkSecondary()));
    row->addStretch(1);

    auto *search = new ShelfButton(QStringLiteral("Search"),
                                   {.style = sans(11.5),
                                    .text = Palette::inkMuted(),
                                    .outline = Palette::hairline(),
                                    .padding = {12, 6, 12, 6},
                                    .leading = Symbol::magnifyingGlass,
                                    .symbolSize = 11,
                                    .symbolGap = 8});
    search->setObjectName(QStringLiteral("librarySearchButton"));
    search->setToolTip(QStringLiteral("Search the Library"));
    connect(search, &QAbstractButton::clicked, &m_model, &LibraryAtriumModel::expandSearch);
    m_searchCollapsed = search;
    row->addWidget(search);

    auto *capsule = new SearchCapsule;
    capsule->setObjectName(QStringLiteral("librarySearchCapsule"));
    capsule->setToolTip(QStringLiteral("Press the X to close search"));
    auto *inside = new QHBoxLayout(capsule);
    inside->setContentsMargins(12, 6, 12, 6);
    inside->setSpacing(6);
    inside->addWidget(new SymbolMark(Symbol::magnifyingGlass, 11, Palette::inkMuted()));
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("librarySearchField"));
    m_searchField->setAccessibleName(QStringLiteral("Search the Library"));
    m_searchField->setPlaceholderText(QStringLiteral("Search the Library"));
    m_searchField->setFrame(false);
    m_searchField->setFont(sans(12).font());
    // As tall as its line, so the capsule is its 6 pt padding around the text.
    m_searchField->setTextMargins(0, 0, 0, 0);
    // The height is the line rounded up plus 2: a line of 14.3 gives 17.
    m_searchField->setFixedSize(200, static_cast<int>(std::ceil(QFontMetricsF(m_searchField->font()).height())) + 2);
    // The native focus ring would be drawn around the field, inside the capsule's own outline.
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colors = m_searchField->palette();
    // Lets the capsule painted behind the field show through.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
    m_searchField->setPalette(colors);
    // textEdited reports the user's typing and not setText, so text the model puts into the field
    // is not sent back to it.
    connect(m_searchField, &QLineEdit::textEdited, &m_model, &LibraryAtriumModel::setSearchText);
    inside->addWidget(m_searchField);
    auto *close = new ShelfButton(
        QString(),
        {.style = sans(10, QFont::DemiBold), .text = Palette::inkMuted(), .leading = Symbol::xmark, .symbolSize = 10});
    close->setObjectName(QStringLiteral("librarySearchClose"));
    // The button has a symbol and no text, so assistive tools need a name for it.
    close->setAccessibleName(QStringLiteral("Close search"));
    connect(close, &QAbstractButton::clicked, &m_model, &LibraryAtriumModel::closeSearch);
    inside->addWidget(close);
    m_searchExpanded = capsule;
    row->addWidget(capsule);

    auto *newPiece = new ShelfButton(QStringLiteral("New"),
                                     {.style = sans(11.5, QFont::Medium),
                                      .text = Palette::paper(),
                                      .fill = Palette::accent(),
                                      .padding = {14, 7, 14, 7},
                                      .leading = Symbol::plus,
                                      .symbolSize = 11});
    newPiece->setObjectName(QStringLiteral("libraryNewButton"));
    newPiece->setToolTip(QStringLiteral("Start a new writing room (Ctrl+N)"));
    connect(newPiece, &QAbstractButton::clicked, this, &LibraryAtriumView::startNewPiece);
    row->addWidget(newPiece);
    return bar;
}

// Builds the page's fixed parts. The invitation and the shelf links depend on the records, and
// rebuild brings them up to date whenever this page is shown.
QWidget *LibraryAtriumView::buildEmptyLibrary()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyLibrary"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(56, 0, 56, 0);
    outer->setSpacing(0);
    // One part of the spare height goes above and two below, which sets the text higher than the
    // middle: with 300 to spare, 100 above and 200 below.
    outer->addStretch(1);
    auto *eyebrow = new QHBoxLayout;
    eyebrow->setSpacing(8);
    eyebrow->addWidget(new StarMark(withOpacity(Palette::accent(), 0.55), 9));
    eyebrow->addWidget(
        label(QStringLiteral("SCRIVET \u00B7 YOUR LIBRARY"), sans(10, QFont::DemiBold, 1.8), Palette::accent()));
    eyebrow->addStretch(1);
    outer->addLayout(eyebrow);
    outer->addWidget(gap(22));
    outer->addWidget(label(QStringLiteral("A quiet room."), glyphic(38), Palette::ink()));
    outer->addWidget(gap(16));
    m_invitation = label(m_model.emptyLibraryInvitation(), sans(15.5, QFont::Normal, 0, true), Palette::inkSecondary(),
                         true, true);
    m_invitation->setObjectName(QStringLiteral("emptyLibraryInvitation"));
    m_invitation->setMaximumWidth(480);
    outer->addWidget(m_invitation);
    outer->addWidget(gap(28));
    auto *begin = new ShelfButton(QStringLiteral("Begin a piece"),
                                  {.style = sans(12.5, QFont::Medium),
                                   .text = Palette::paper(),
                                   .fill = Palette::accent(),
                                   .padding = {18, 10, 18, 10},
                                   .trailing = Symbol::arrowRight,
                                   .symbolSize = 11,
                                   .symbolGap = 7});
    begin->setObjectName(QStringLiteral("beginPieceButton"));
    begin->setToolTip(QStringLiteral("Begin a piece (Ctrl+N)"));
    connect(begin, &QAbstractButton::clicked, this, &LibraryAtriumView::startNewPiece);
    outer->addWidget(begin, 0, Qt::AlignLeft);
    outer->addStretch(2);
    // The pieces in the Archive or the Trash are still reached from here.
    m_emptyShelfLinks = new QWidget;
    // Stays without a layout until refreshEmptyShelfLinks fills it.
    m_emptyShelfLinks->setObjectName(QStringLiteral("emptyLibraryShelves"));
    outer->addWidget(m_emptyShelfLinks);
    return page;
}

// Adds a link for each shelf that holds something and returns how many, so the caller can tell an
// empty row. The empty page and the list's footer both use it, and the same object names can
// therefore occur under either.
int LibraryAtriumView::addShelfLinks(QHBoxLayout *row)
{
    const auto link = [](const QString &text, const QString &name, const QString &tip) {
        auto *button = new ShelfButton(text, {.style = sans(11.5), .text = Palette::inkMuted(), .radius = 0});
        button->setObjectName(name);
        button->setToolTip(tip);
        return button;
    };
    int added = 0;
    if (m_model.trashCount() > 0) {
        auto *trash =
            link(QStringLiteral("Trash"), QStringLiteral("libraryTrashLink"), QStringLiteral("Open the Trash"));
        connect(trash, &QAbstractButton::clicked, &m_model, &LibraryAtriumModel::openTrash);
        row->addWidget(trash);
        ++added;
    }
    if (!m_model.archivedProjects().isEmpty()) {
        auto *archive =
            link(QStringLiteral("Archive"), QStringLiteral("libraryArchiveLink"), QStringLiteral("Open the Archive"));
        connect(archive, &QAbstractButton::clicked, &m_model, &LibraryAtriumModel::openArchive);
        row->addWidget(archive);
        ++added;
    }
    return added;
}

void LibraryAtriumView::refreshEmptyShelfLinks()
{
    // Made again each time: the links come and go with what the shelves hold.
    if (QLayout *old = m_emptyShelfLinks->layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            // Deleted later rather than at once, since a link inside may be the one whose click
            // led here. The layout item is not a widget and can go immediately.
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // A widget takes one layout at a time; the new one below would be refused while the old
        // one is still installed.
        delete old;
    }
    auto *column = new QVBoxLayout(m_emptyShelfLinks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *links = new QWidget;
    auto *row = new QHBoxLayout(links);
    row->setContentsMargins(0, 22, 0, 56);
    row->setSpacing(18);
    const bool any = addShelfLinks(row) > 0;
    row->addStretch(1);
    column->addWidget(rule(Palette::shade()));
    column->addWidget(links);
    // Without links the rule and the margins would still take up room, so the whole block is
    // hidden.
    m_emptyShelfLinks->setVisible(any);
}

void LibraryAtriumView::startNewPiece()
{
    // One shortcut for Ctrl+N, the menu's: a second one here would make Qt
    // fire neither.
    if (QAction *action = window()->findChild<QAction *>(QStringLiteral("startNewWritingRoom"));
        action && action->isEnabled()) {
        action->trigger();
        return;
    }
    // Reached when the window has no such action or the action is disabled.
    m_model.openNewDraftDesk();
}

void LibraryAtriumView::refreshSearch()
{
    // The open field does not take the keyboard by itself: the writer clicks
    // into it to type. Only a state of the control that held the keyboard as
    // it went passes it on, to the field when the search opens and to the
    // Search button when it closes; hidden first, it would let the keyboard
    // fall to the next button along.
    const bool expanded = m_model.isSearchExpanded();
    QWidget *going = expanded ? m_searchCollapsed : m_searchExpanded;
    QWidget *coming = expanded ? m_searchExpanded : m_searchCollapsed;
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf also holds for the widget itself. That covers the Search button, which has the
    // keyboard directly, as well as the field and the close button inside the capsule.
    const bool passesKeyboard = going->isVisible() && focus && going->isAncestorOf(focus);
    // Shown before the focus moves, because a hidden widget cannot take the keyboard right away.
    coming->setVisible(true);
    if (passesKeyboard)
        (expanded ? static_cast<QWidget *>(m_searchField) : m_searchCollapsed)->setFocus(Qt::OtherFocusReason);
    going->setVisible(false);
    // Picks up a text the model already held when the screen was built, for which no change signal
    // arrives.
    if (m_searchField->text() != m_model.searchText())
        m_searchField->setText(m_model.searchText());
}

void LibraryAtriumView::rebuild()
{
    // Set before anything is shown, as the card and the rows both take their ages from it.
    m_agesAt = m_model.now();
    const bool empty = m_model.isEmptyLibrary();
    m_pages->setCurrentWidget(empty ? m_emptyPage : m_mainPage);
    if (empty) {
        m_invitation->setText(m_model.emptyLibraryInvitation());
        refreshEmptyShelfLinks();
        // The card and the list are left as they were behind the empty page. The next change of
        // the records that brings pieces back refreshes both.
        return;
    }
    refreshHero();
    rebuildList();
}

void LibraryAtriumView::refreshHero()
{
    Project *hero = m_model.heroProject();
    // Without a hero the card keeps what it last showed.
    if (!hero)
        return;
    m_hero->show(*hero, m_model.isPreviewing(), m_agesAt);
}

// Marks the row of the hovered piece and clears the others; with nothing hovered they are all
// cleared. This reaches the rows made so far, while later ones are given their mark on creation in
// makeMoreRows.
void LibraryAtriumView::refreshActiveRows()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (AtriumPieceRow *row = it.value()) {
            const Project *project = m_model.hoveredProject();
            row->setActive(project && project->id() == it.key());
        }
    }
}

// Builds a complete new list beside the old one and swaps them at the end. The filters and the
// footer are made at once, the rows between them in batches. m_rows, m_pending, m_listLayout and
// m_insertAt all describe the same list and have to be reset together.
void LibraryAtriumView::rebuildList()
{
    // A changed query or tag can call this while the empty page is showing, where there is no list
    // to build.
    if (m_model.isEmptyLibrary())
        return;
    // Read before the old content goes, to put the new list back at the same place.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    fillBackground(content, Palette::paper());
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(40, 0, 40, 0);
    list->setSpacing(0);

    // Tag filters.
    auto *tags = new QHBoxLayout;
    tags->setContentsMargins(0, 18, 0, 22);
    tags->setSpacing(18);
    // A chip without a tag id is "all", and choosing it passes no tag on. The id is copied into
    // the click handler, so the chip does not depend on the Tag object staying alive.
    const auto chip = [this](const QString &text, bool active, const std::optional<QUuid> &tagID) {
        auto *button = new ShelfButton(text,
                                       {.style = sans(12, QFont::Normal, 0.48),
                                        .text = active ? Palette::ink() : Palette::inkMuted(),
                                        .radius = 0,
                                        .padding = {0, 0, 0, 0},
                                        .underline = active ? Palette::accent() : QColor(Qt::transparent),
                                        .underlineGap = 2});
        button->setObjectName(tagID ? QStringLiteral("tagChip") : QStringLiteral("tagChipAll"));
        button->setCheckable(false);
        button->setProperty("active", active);
        connect(button, &QAbstractButton::clicked, &m_model, [this, tagID] { m_model.chooseTag(tagID); });
        return button;
    };
    tags->addWidget(chip(QStringLiteral("all"), !m_model.activeTagFilter(), std::nullopt));
    for (const Tag *tag : m_model.allTags())
        tags->addWidget(chip(tag->name(), m_model.activeTagFilter() == tag->id(), tag->id()));
    tags->addStretch(1);
    list->addLayout(tags);

    // The old rows live on until control returns to the event loop, but without an entry here they
    // get no more marks or new ages.
    m_rows.clear();
    m_pending.clear();
    const QList<LibraryBucket> buckets = m_model.buckets();
    m_listLayout = list;
    if (!buckets.isEmpty()) {
        // Rows are made in batches as the list scrolls towards its end.
        for (qsizetype b = 0; b < buckets.size(); ++b) {
            // Headings and pieces go into one flat queue, with a note on whether space comes
            // first. Buckets of two pieces and one piece give heading, piece, piece, heading,
            // piece, of which the third and fourth are spaced.
            m_pending.append(PendingItem{buckets.at(b).kind.title(), {}, b > 0});
            // The id is queued instead of the project, which may be gone by the time its row is
            // due.
            for (qsizetype i = 0; i < buckets.at(b).projects.size(); ++i)
                m_pending.append(PendingItem{{}, buckets.at(b).projects.at(i)->id(), i > 0});
        }
        // At this point the list holds the filter row alone, so the rows start at index 1. The
        // footer is appended after it and moves down as rows are inserted.
        m_insertAt = list->count();
    } else {
        // Nothing is queued in this case, so makeMoreRows returns at once and the message stands
        // directly above the footer.
        auto *noMatch = new QVBoxLayout;
        noMatch->setContentsMargins(0, 16, 0, 16);
        noMatch->setSpacing(8);
        noMatch->addWidget(label(QStringLiteral("No matches."), glyphic(18), withOpacity(Palette::ink(), 0.7)));
        QLabel *message =
            label(m_model.noMatchMessage(), sans(13, QFont::Normal, 0, true), Palette::inkSecondary(), true, true);
        message->setObjectName(QStringLiteral("noMatchMessage"));
        noMatch->addWidget(message);
        auto *clear = new ShelfButton(QStringLiteral("Clear search & filter"),
                                      {.style = sans(11.5, QFont::Medium), .text = Palette::accent(), .radius = 0});
        clear->setObjectName(QStringLiteral("clearSearchAndFilter"));
        connect(clear, &QAbstractButton::clicked, &m_model, &LibraryAtriumModel::clearSearchAndFilter);
        noMatch->addSpacing(4);
        noMatch->addWidget(clear, 0, Qt::AlignLeft);
        list->addLayout(noMatch);
    }

    // Footer.
    list->addWidget(gap(40));
    list->addWidget(rule(Palette::shade()));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 22, 0, 56);
    footer->setSpacing(18);
    addShelfLinks(footer);
    footer->addStretch(1);
    QLabel *summary = label(m_model.footerSummary(), sans(11.5), Palette::inkMuted());
    summary->setObjectName(QStringLiteral("footerSummary"));
    footer->addWidget(summary);
    list->addLayout(footer);
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    list->addStretch(1);

    // The old list goes once control returns: a row may be in its own signal.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // Setting a widget deletes the one still in place on the spot, which is why the old one was
    // taken out first.
    m_scroll->setWidget(content);
    m_listContent = content;
    // The first batch must not wait for scrolling: a list without rows may have nothing to scroll.
    makeMoreRows();
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Makes the next rows from the front of the queue and inserts them at m_insertAt, which points
// just past the last item made. It grows with each heading, gap and row: in a new list the first
// heading goes to 1, its gap to 2, the first row to 3, then a gap at 4 and the second row at 5.
void LibraryAtriumView::makeMoreRows()
{
    if (m_pending.isEmpty() || !m_listLayout)
        return;
    store::Context &context = m_model.workspace().modelContext();
    int made = 0;
    // Rows alone count towards the batch. A heading is taken only while there is room for another
    // row, so a batch does not stop right after a heading that has pieces.
    while (!m_pending.isEmpty() && made < rowBatch) {
        const PendingItem item = m_pending.takeFirst();
        if (!item.heading.isEmpty()) {
            if (item.spaced)
                m_listLayout->insertWidget(m_insertAt++, gap(36));
            auto *heading = new QHBoxLayout;
            heading->setSpacing(14);
            QLabel *title = label(item.heading.toUpper(), sans(10.5, QFont::DemiBold, 2.31), Palette::inkSecondary());
            title->setObjectName(QStringLiteral("bucketHeading"));
            title->setAccessibleName(item.heading);
            heading->addWidget(title);
            heading->addWidget(rule(Palette::shade()), 1, Qt::AlignVCenter);
            m_listLayout->insertLayout(m_insertAt++, heading);
            m_listLayout->insertWidget(m_insertAt++, gap(14));
            continue;
        }
        Project *project = context.object<Project>(item.projectID);
        // The piece has gone since it was queued; it is passed over without counting towards the
        // batch.
        if (!project)
            continue;
        // The mark is read from the model here because the pointer may already be on a piece whose
        // row did not exist when the hover began.
        auto *row = new AtriumPieceRow(*project, m_agesAt, m_model.isActive(*project));
        // The handlers below hold the id and not the project, so a row that outlives its piece
        // keeps no dangling pointer.
        const QUuid id = project->id();
        connect(row, &PointerArea::entered, &m_model, [this, id] { m_model.hoverBegan(id); });
        connect(row, &PointerArea::left, &m_model, &LibraryAtriumModel::hoverEnded);
        connect(row, &PointerArea::clicked, &m_model, [this, id] { m_model.openPiece(id); });
        offerPieceMenu(row,
                       {.open = [this, id] { m_model.openPiece(id); },
                        .move = QStringLiteral("Archive"),
                        .moveSymbol = Symbol::tray,
                        .moveAway = [this, id] { m_model.archivePiece(id); },
                        .trash = [this, id] { m_model.movePieceToTrash(id); }});
        m_rows.insert(id, row);
        if (item.spaced)
            m_listLayout->insertWidget(m_insertAt++, gap(2));
        m_listLayout->insertWidget(m_insertAt++, row);
        ++made;
    }
}

// Moves the card from what is on screen now to the model's present opacity and lift. Starting from
// the shown values avoids a jump when one change interrupts another: stopped at opacity 0.4 on its
// way and now sent to 1, the card is at 0.7 halfway through.
void LibraryAtriumView::animateHero(std::chrono::milliseconds duration)
{
    m_heroAnimation->stop();
    const double fromOpacity = m_shownOpacity;
    const double fromLift = m_shownLift;
    const double toOpacity = m_model.heroOpacity();
    const double toLift = m_model.heroLift();
    // With reduced motion or no duration the end state is applied directly. The animation has been
    // stopped above, so no later step can overwrite it.
    if (reduceMotion() || duration.count() <= 0) {
        applyHeroAppearance(toOpacity, toLift);
        return;
    }
    // Drops the handler of the previous run, which still holds that run's start and end values.
    // Otherwise both would set the card at every step.
    m_heroAnimation->disconnect(this);
    connect(m_heroAnimation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
        const double t = value.toDouble();
        applyHeroAppearance(fromOpacity + (toOpacity - fromOpacity) * t, fromLift + (toLift - fromLift) * t);
    });
    m_heroAnimation->setDuration(static_cast<int>(duration.count()));
    m_heroAnimation->start();
}

void LibraryAtriumView::applyHeroAppearance(double opacity, double lift)
{
    // The exact values are kept for the next animateHero to start from, even though the margins
    // below use whole pixels.
    m_shownOpacity = opacity;
    m_shownLift = lift;
    m_heroFade->setOpacity(opacity);
    const int down = static_cast<int>(std::lround(lift));
    // What is added above the card is taken away below, so the holder keeps its height and the
    // list does not move. A lift of 6 gives margins of 14 and 18, together 32 as at rest.
    m_heroHolderLayout->setContentsMargins(40, 8 + down, 40, 24 - down);
}

} // namespace scrivet
