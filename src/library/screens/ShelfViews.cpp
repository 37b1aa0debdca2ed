/*
 * Builds the Archive and Trash screens: a fixed header bar over a scroll area whose body is laid
 * out afresh when the model reports a change. Clicks and menu items call the model, and once it
 * signals recordsChanged, rebuild fills a new body and installBody swaps it in for the old one.
 * Row handlers carry an id or a copied row, because they run long after the list they were built
 * from has gone. Permanent removal in the Trash takes a second path: a request to the model, a
 * signal that opens a sheet, and the sheet's result passed back as confirm or cancel.
 */
#include "library/screens/ShelfViews.h"

#include "design/AlertSheet.h"
#include "design/DestructiveMenuItem.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "library/core/LibraryWording.h"
#include "library/screens/ShelfParts.h"
#include "model/project/Project.h"
#include "shell/core/ScreenContext.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace scrivet {

using namespace shelf;

namespace {

// The name serves as the caption and as the end of the tooltip, so "Library" gives "Back to the
// Library". The click is left unconnected; each screen ties it to its own model.
ShelfButton *backButton(const QString &name)
{
    auto *back = new ShelfButton(name,
                                 {.style = sans(12, QFont::Medium),
                                  .text = Palette::ink(),
                                  .radius = 0,
                                  .leading = Symbol::chevronLeft,
                                  .symbolSize = 11,
                                  .symbolGap = 5});
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back to the ") + name);
    return back;
}

// The name argument becomes the object name and isn't shown; the visible words are in text.
ShelfButton *textButton(const QString &text, const TextStyle &style, const QColor &color, const QString &name,
                        const QString &tip)
{
    auto *button = new ShelfButton(text, {.style = style, .text = color, .radius = 0});
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

// The title line of both screens: the heading and, when given, the count.
QHBoxLayout *titleLine(const QString &heading, const std::optional<QString> &count)
{
    // The layout is made without a parent. The caller must add it to a layout that ends up on a
    // widget, which then takes ownership of it and gives the labels their parent.
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    QLabel *title = label(heading, glyphic(32), Palette::ink());
    title->setObjectName(QStringLiteral("screenTitle"));
    // The heading is set at 32 and the count at 12, so both align on the baseline; centring them
    // would leave the small count floating above the foot of the heading.
    line->addWidget(title, 0, Qt::AlignBaseline);
    line->addStretch(1);
    if (count) {
        QLabel *counted = label(*count, sans(12, QFont::Normal, 0.3), Palette::inkSecondary());
        counted->setObjectName(QStringLiteral("itemCount"));
        line->addWidget(counted, 0, Qt::AlignBaseline);
    }
    return line;
}

// A row that offers a context menu built at the moment it is asked for.
class MenuRow final : public QWidget {
public:
    using BuildMenu = std::function<void(QMenu &)>;
    // The callback is kept for the life of the row and runs again for each context menu event, so
    // whatever it captures has to stay valid that long.
    explicit MenuRow(BuildMenu build) : m_build(std::move(build)) { }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The menu lives on the stack. exec blocks until it closes, and the menu then goes away
        // with the actions it owns, so each opening starts from an empty menu.
        QMenu menu(this);
        m_build(menu);
        menu.exec(event->globalPos());
    }

private:
    BuildMenu m_build;
};

// Returns the widget to install and hands back through column the layout to fill. Of the 880
// width, the two margins of 64 leave 752 for the content. The body has no parent yet, so the
// caller has to pass it to installBody.
QWidget *screenBody(QVBoxLayout **column)
{
    // At most 880 wide with its 64 margins, centred.
    QVBoxLayout *outer = nullptr;
    QWidget *holder = centredColumn(880, &outer);
    *column = new QVBoxLayout;
    (*column)->setContentsMargins(64, 48, 64, 48);
    (*column)->setSpacing(0);
    outer->addLayout(*column);
    // Takes up the spare height, so a short list stays at the top of the screen.
    outer->addStretch(1);
    fillBackground(holder, Palette::paper());
    return holder;
}

// Puts a filled body in place of the old one, keeping the scroll position.
void installBody(QScrollArea *scroll, QWidget *body)
{
    // Read before the old body is taken out, because swapping the widget resets the bar and the
    // reader's place would be lost.
    const int scrolled = scroll->verticalScrollBar()->value();
    // takeWidget gives up ownership, so the old body has to be deleted here. The deletion is
    // deferred because the rebuild may have been set off by a button inside that body, which is
    // still delivering its click.
    if (QWidget *old = scroll->takeWidget())
        old->deleteLater();
    // The body must already have its layout when it is set, or the scroll area can't size it. That
    // is why the callers install it last.
    scroll->setWidget(body);
    // The bar clamps the value to its range: a position of 600 in a body that now scrolls no
    // further than 400 ends at 400.
    scroll->verticalScrollBar()->setValue(scrolled);
}

// A null right leaves just the left widget and the stretch, as in the Archive. The bar takes
// ownership of both widgets.
QWidget *header(QWidget *left, QWidget *right)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(40, 16, 40, 16);
    row->addWidget(left);
    row->addStretch(1);
    if (right)
        row->addWidget(right);
    return bar;
}

} // namespace

// ---------------------------------------------------------------------------

ArchiveView::ArchiveView(const ScreenContext &context, QWidget *parent)
    : ScreenWidget(parent)
    , m_model(context.workspace)
{
    setObjectName(QStringLiteral("archiveView"));
    fillBackground(this, Palette::paper());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ShelfButton *back = backButton(QStringLiteral("Library"));
    connect(back, &QAbstractButton::clicked, &m_model, &ArchiveModel::back);
    outer->addWidget(header(back, nullptr));
    outer->addWidget(rule(Palette::shade()));
    // The bare widget is a placeholder; the first rebuild takes it out and deletes it like any
    // other old body.
    m_scroll = scrollArea(new QWidget);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll, 1);
    connect(&m_model, &ArchiveModel::recordsChanged, this, &ArchiveView::rebuild);
    // The signal reports later changes, so the first body has to be built by hand. This comes last
    // because rebuild needs m_scroll.
    rebuild();
}

void ArchiveView::rebuild()
{
    QVBoxLayout *column = nullptr;
    QWidget *body = screenBody(&column);
    // Installs the body on each way out of this method, including the early return for an empty
    // archive. It runs after the rows have been added, which gives the scroll area a finished
    // layout to measure.
    const auto install = qScopeGuard([this, body] { installBody(m_scroll, body); });
    column->addLayout(titleLine(QStringLiteral("Archive"), m_model.countText()));
    column->addSpacing(36);
    const QList<Project *> pieces = m_model.archivedProjects();
    if (pieces.isEmpty()) {
        auto *empty = new QVBoxLayout;
        empty->setContentsMargins(0, 28, 0, 28);
        empty->setSpacing(8);
        empty->addWidget(label(QStringLiteral("Archive is empty."), glyphic(20), withOpacity(Palette::ink(), 0.7)));
        empty->addWidget(label(QStringLiteral("Completed pieces you set aside are kept here, out of the main Library."),
                               sans(14, QFont::Normal, 0, true), Palette::inkSecondary(), true));
        column->addLayout(empty);
        return;
    }
    for (Project *project : pieces) {
        // The handlers below keep this id and not the project pointer. The pointer is used while
        // the row is being built; by the time of a click the project may no longer be there, and
        // the model looks it up by id.
        const QUuid id = project->id();
        auto *row = new QWidget;
        // The context menu offers the same three actions as the row's own controls, through the
        // same model calls, so a change to one belongs in the other too.
        offerPieceMenu(row,
                       {.open = [this, id] { m_model.open(id); },
                        .move = QStringLiteral("Move to Library"),
                        .moveSymbol = Symbol::trayAndArrowUp,
                        .moveAway = [this, id] { m_model.moveToLibrary(id); },
                        .trash = [this, id] { m_model.moveToTrash(id); }});
        row->setObjectName(QStringLiteral("archiveRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->setSpacing(16);
        // The clickable area covers the title and the meta line and takes the width left over by
        // the actions. The two buttons sit beside it and not inside it, so pressing one of them
        // doesn't open the piece.
        auto *open = new PointerArea;
        open->setObjectName(QStringLiteral("archiveOpen"));
        // The title is drawn by a label inside the area, so the area needs a name of its own for
        // screen readers.
        open->setAccessibleName(LibraryWording::displayTitle(project->title()));
        auto *text = new QVBoxLayout(open);
        text->setContentsMargins(0, 0, 0, 0);
        text->setSpacing(6);
        auto *title = new ElidedLabel(glyphic(18), Palette::ink());
        title->setFullText(LibraryWording::displayTitle(project->title()));
        text->addWidget(title);
        text->addWidget(label(m_model.metaLine(*project), sans(11), withOpacity(Palette::ink(), 0.45)));
        connect(open, &PointerArea::clicked, &m_model, [this, id] { m_model.open(id); });
        layout->addWidget(open, 1);
        auto *actions = new QHBoxLayout;
        actions->setContentsMargins(0, 2, 0, 0);
        actions->setSpacing(14);
        ShelfButton *toLibrary =
            textButton(QStringLiteral("To Library"), sans(12, QFont::Medium), Palette::accentDeep(),
                       QStringLiteral("archiveToLibrary"), QStringLiteral("Move this piece back to the Library"));
        connect(toLibrary, &QAbstractButton::clicked, &m_model, [this, id] { m_model.moveToLibrary(id); });
        ShelfButton *trash =
            textButton(QStringLiteral("Trash"), sans(12), Palette::ochreDeep(), QStringLiteral("archiveToTrash"),
                       QStringLiteral("Move this piece to the Trash"));
        connect(trash, &QAbstractButton::clicked, &m_model, [this, id] { m_model.moveToTrash(id); });
        actions->addWidget(toLibrary);
        actions->addWidget(trash);
        layout->addLayout(actions);
        // Without this the buttons would be centred against the two lines of text; they are meant
        // to line up with the title.
        layout->setAlignment(actions, Qt::AlignTop);
        column->addWidget(row);
        column->addSpacing(4);
    }
}

// ---------------------------------------------------------------------------

TrashView::TrashView(const ScreenContext &context, QWidget *parent) : ScreenWidget(parent), m_model(context.workspace)
{
    setObjectName(QStringLiteral("trashView"));
    fillBackground(this, Palette::paper());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ShelfButton *back = backButton(QStringLiteral("Library"));
    connect(back, &QAbstractButton::clicked, &m_model, &TrashModel::back);
    auto *empty = new ShelfButton(QStringLiteral("Empty Trash"),
                                  {.style = sans(12),
                                   .text = Palette::red(),
                                   .outline = withOpacity(Palette::red(), 0.35),
                                   .outlineWidth = 1,
                                   .radius = 4,
                                   .padding = {10, 4, 10, 4}});
    empty->setObjectName(QStringLiteral("emptyTrashButton"));
    empty->setToolTip(QStringLiteral("Permanently remove everything in the Trash"));
    connect(empty, &QAbstractButton::clicked, &m_model, &TrashModel::requestEmptyTrash);
    // Kept as a member because rebuild shows or hides the button, which sits in the fixed header
    // and is not remade with the body.
    m_emptyButton = empty;
    outer->addWidget(header(back, empty));
    outer->addWidget(rule(Palette::shade()));
    m_scroll = scrollArea(new QWidget);
    outer->addWidget(m_scroll, 1);
    connect(&m_model, &TrashModel::recordsChanged, this, &TrashView::rebuild);
    // The button and rows merely ask the model. These two signals bring the request back here,
    // where the handlers read the model's state before they open a sheet, so a signal that the
    // request was cleared opens nothing.
    connect(&m_model, &TrashModel::pendingDeleteChanged, this, &TrashView::showDeleteConfirmation);
    connect(&m_model, &TrashModel::confirmEmptyChanged, this, &TrashView::showEmptyConfirmation);
    rebuild();
}

void TrashView::rebuild()
{
    // With nothing in the Trash there is nothing to empty, so the button goes away until a later
    // rebuild finds an item.
    m_emptyButton->setVisible(m_model.itemCount() > 0);
    QVBoxLayout *column = nullptr;
    QWidget *body = screenBody(&column);
    // The swap waits until the notice at the end has been added. The return inside the section
    // lambda leaves that lambda alone and doesn't trigger it.
    const auto install = qScopeGuard([this, body] { installBody(m_scroll, body); });
    column->addLayout(titleLine(QStringLiteral("Trash"), m_model.countText()));
    column->addSpacing(28);
    const QList<TrashModel::Row> pieces = m_model.projectRows();
    const QList<TrashModel::Row> drafts = m_model.draftRows();
    // There is no early return here, unlike in the Archive: both sections then add nothing, and
    // the notice still follows below the message.
    if (pieces.isEmpty() && drafts.isEmpty()) {
        column->addWidget(label(QStringLiteral("Trash is empty."), glyphic(20), withOpacity(Palette::ink(), 0.7)));
        column->addSpacing(8);
        column->addWidget(
            label(QStringLiteral("Deleted pieces and drafts land here, restorable until auto-clean removes them."),
                  sans(14, QFont::Normal, 0, true), Palette::inkSecondary(), true));
    }
    // Adds a heading and its rows, or nothing at all for an empty list. With no pieces and three
    // drafts, the screen shows DRAFTS over three rows and no PIECES heading.
    const auto section = [this, column](const QString &name, const QList<TrashModel::Row> &rows) {
        if (rows.isEmpty())
            return;
        QLabel *heading = label(name.toUpper(), sans(11, QFont::DemiBold, 1), Palette::inkSecondary());
        heading->setObjectName(QStringLiteral("trashSection"));
        column->addWidget(heading);
        column->addSpacing(6);
        for (const TrashModel::Row &item : rows) {
            // The row data is captured by value, since the lists are locals of rebuild and are
            // gone when the menu is asked for. Restore appears under the same condition as the
            // button further down.
            auto *row = new MenuRow([this, item](QMenu &menu) {
                if (item.canRestore)
                    menu.addAction(symbolIcon(Symbol::arrowUturnBackward, Palette::ink()), QStringLiteral("Restore"),
                                   this, [this, item] { m_model.restore(item); });
                connect(addDestructiveItem(&menu, Symbol::trash, QStringLiteral("Delete Now")), &QAction::triggered,
                        this, [this, item] { m_model.requestDelete(item); });
            });
            row->setObjectName(item.isProject ? QStringLiteral("trashPieceRow") : QStringLiteral("trashDraftRow"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 12, 0, 12);
            layout->setSpacing(16);
            auto *text = new QVBoxLayout;
            text->setSpacing(4);
            auto *title = new ElidedLabel(glyphic(18), Palette::ink());
            title->setFullText(item.title);
            text->addWidget(title);
            auto *meta = new QHBoxLayout;
            meta->setSpacing(6);
            meta->addWidget(label(item.subtitle, sans(11), withOpacity(Palette::ink(), 0.45)));
            // The dot is added together with the countdown, so an item without one doesn't end in
            // a stray separator.
            if (item.countdown) {
                QLabel *dot =
                    label(QStringLiteral("\u00B7"), TextStyle{QString(), 11}, withOpacity(Palette::ink(), 0.3));
                meta->addWidget(dot);
                QLabel *countdown = label(*item.countdown, sans(11), withOpacity(Palette::ink(), 0.45));
                countdown->setObjectName(QStringLiteral("trashCountdown"));
                meta->addWidget(countdown);
            }
            meta->addStretch(1);
            text->addLayout(meta);
            layout->addLayout(text, 1);
            auto *actions = new QHBoxLayout;
            actions->setSpacing(14);
            if (item.canRestore) {
                ShelfButton *restore =
                    textButton(QStringLiteral("Restore"), sans(12, QFont::Medium), Palette::accentDeep(),
                               QStringLiteral("trashRestore"), QStringLiteral("Restore this item to the Library"));
                connect(restore, &QAbstractButton::clicked, &m_model, [this, item] { m_model.restore(item); });
                actions->addWidget(restore);
            }
            ShelfButton *remove =
                textButton(QStringLiteral("Delete Now"), sans(12), Palette::red(), QStringLiteral("trashDelete"),
                           QStringLiteral("Permanently remove this item"));
            // Asks for the deletion without carrying it out; confirmDelete is called once the
            // sheet has been answered.
            connect(remove, &QAbstractButton::clicked, &m_model, [this, item] { m_model.requestDelete(item); });
            actions->addWidget(remove);
            layout->addLayout(actions);
            layout->setAlignment(actions, Qt::AlignTop);
            column->addWidget(row);
        }
        column->addSpacing(20);
    };
    section(QStringLiteral("Pieces"), pieces);
    section(QStringLiteral("Drafts"), drafts);
    column->addSpacing(16);
    QLabel *notice = label(m_model.notice(), sans(11), withOpacity(Palette::ink(), 0.4), true);
    notice->setObjectName(QStringLiteral("trashNotice"));
    column->addWidget(notice);
}

void TrashView::showDeleteConfirmation()
{
    // The model's signal also arrives when nothing is pending, and a sheet may already be
    // standing. Both cases end here, so a second sheet is never stacked on the first.
    if (!m_model.pendingDelete() || m_alert)
        return;
    auto *alert = new AlertSheet(QStringLiteral("Delete permanently?"), m_model.deleteMessage(), this);
    alert->setObjectName(QStringLiteral("deleteConfirmation"));
    // The sheet deletes itself after closing, which sets the guarded pointer m_alert back to null
    // and so makes room for the next confirmation. Qt defers that deletion, so the sheet can still
    // be asked for its clicked button in the finished handler.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
    // The button is kept to compare with the one clicked. Closing the sheet in any other way, such
    // as with Escape, counts as cancelling.
    QAbstractButton *confirm = alert->addButton(QStringLiteral("Delete Permanently"), AlertSheet::Role::destructive);
    connect(alert, &QDialog::finished, &m_model, [this, alert, confirm] {
        // However the sheet closes, nothing waits any more.
        if (alert->clickedButton() == confirm)
            m_model.confirmDelete();
        else
            m_model.cancelDelete();
    });
    m_alert = alert;
    // open returns at once and doesn't wait for an answer, so the result can only come through
    // finished, which is why that is connected first.
    alert->open();
}

void TrashView::showEmptyConfirmation()
{
    // m_alert is shared with the delete confirmation, so while one of the two sheets stands the
    // other isn't opened.
    if (!m_model.isConfirmingEmpty() || m_alert)
        return;
    auto *alert =
        new AlertSheet(QStringLiteral("Empty the Trash?"),
                       QStringLiteral("Everything in the Trash will be removed for good. This can't be undone."), this);
    alert->setObjectName(QStringLiteral("emptyConfirmation"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
    QAbstractButton *confirm = alert->addButton(QStringLiteral("Empty Trash"), AlertSheet::Role::destructive);
    // Works like the delete sheet: the destructive button confirms and everything else cancels, so
    // the model hears one of the two answers when the sheet finishes.
    connect(alert, &QDialog::finished, &m_model, [this, alert, confirm] {
        if (alert->clickedButton() == confirm)
            m_model.confirmEmptyTrash();
        else
            m_model.cancelEmptyTrash();
    });
    m_alert = alert;
    alert->open();
}

} // namespace scrivet
