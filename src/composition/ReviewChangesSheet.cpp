/*
 * Builds the sheet's fixed frame once, a header, a scrolling body and a footer, and leaves what
 * changes to refresh(). Signals from the view model and the store lead there, and so do the rows'
 * own requests, once the decision has been passed to the view model. Rows are held by change id in
 * m_rows, while m_order keeps the order last shown. Every way of ending the review calls finish()
 * first, and from then on refresh() returns at once, so signals sent during the ending no longer
 * reach the rows.
 */
#include "composition/ReviewChangesSheet.h"

#include "composition/CompositionLook_p.h"
#include "composition/MarginSymbol_p.h"
#include "composition/ReviewChangeRow.h"
#include "composition/ReviewChangeRow_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/ReviewSheetText.h"
#include "design/FocusRingOverlay.h"
#include "design/SecondaryButton.h"
#include "design/core/Palette.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewResult.h"
#include "store/ChangeSet.h"
#include "store/Context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// A full-width strip of a colour: the sheet's dividers.
QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own as a child, so the palette colour shows only
    // with this set.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, roomLook::lightRule());
    line->setPalette(palette);
    return line;
}

// The button size for a text: padding on both sides, plus `extra` for whatever else stands in the
// row. Both results are rounded up, because a size cut down to whole pixels could clip the last
// letter.
QSize textSize(const QFont &font, const QString &text, double padX, double padY, double extra = 0)
{
    const QFontMetricsF metrics(font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text) + extra + 2 * padX)),
                 int(std::ceil(metrics.height() + 2 * padY)));
}

} // namespace

// An invalid tint falls back to the room's green. Code below must therefore read m_tint, not the
// parameter, for the highlight, the rows and the Apply button.
ReviewChangesSheet::ReviewChangesSheet(CompositionViewModel &viewModel, QColor tint, QWidget *window)
    : Sheet(window)
    , m_viewModel(viewModel)
    , m_tint(tint.isValid() ? tint : roomLook::green())
{
    setObjectName(QStringLiteral("reviewChangesSheet"));
    setWindowTitle(ReviewSheetText::title);
    setMinimumSize(minimumSheetSize);
    resize(idealSheetSize);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, roomLook::paper());
    colors.setColor(QPalette::Highlight, m_tint);
    setPalette(colors);

    auto *column = new QVBoxLayout(this);
    // No margins here, so that the dividers reach both edges; header, body and footer each bring
    // their own 24 at the sides.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 14, 24, 14);
    headerColumn->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel *title = roomLook::label(
        ReviewSheetText::title,
        TextStyle{QString::fromLatin1(ScrivetFonts::facultyGlyphic), 18, QFont::Normal, FontDesign::serif}.font(),
        roomLook::ink(), false, header);
    title->setObjectName(QStringLiteral("reviewSheetTitle"));
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    // The 11 wide mark is centred in the 22 wide button, so it starts at (22 - 11) / 2 = 5.5. A
    // ring radius of 11, half the side, makes the focus ring a circle.
    m_close = new ReviewSheetButton(
        QStringLiteral("Close"), QSize(22, 22), 11, [](QPainter &painter, const QAbstractButton &b) {
            paintSymbol(painter, Symbol::xmark, QRectF((b.width() - 11) / 2.0, (b.height() - 11) / 2.0, 11, 11),
                        roomLook::ink(0.45));
        });
    m_close->setParent(header);
    m_close->setObjectName(QStringLiteral("reviewCloseButton"));
    m_close->setToolTip(ReviewSheetText::closeToolTip);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignVCenter);
    headerColumn->addLayout(titleRow);
    m_summary = roomLook::label(QString(), roomLook::pontano(11), roomLook::ink(0.55), true, header);
    m_summary->setObjectName(QStringLiteral("reviewSummaryLine"));
    headerColumn->addWidget(m_summary);
    column->addWidget(header);
    column->addWidget(divider(this));

    // The changes.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reviewChangesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which lets its labels wrap; with the horizontal bar
    // off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    new FocusRingOverlay(scroll, 0);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    body->setAutoFillBackground(true);
    body->setPalette(colors);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 20, 24, 20);
    bodyColumn->setSpacing(14);

    // The banner, the dropped block and the empty notice are all built here whatever the result
    // holds. refresh() then only shows or hides them.
    m_incomplete = new ReviewTint(roomLook::ochre(0.08), 4, body);
    m_incomplete->setObjectName(QStringLiteral("reviewIncompleteBanner"));
    auto *banner = new QHBoxLayout(m_incomplete);
    banner->setContentsMargins(12, 12, 12, 12);
    banner->setSpacing(8);
    banner->addWidget(new MarginSymbol(Symbol::exclamationmarkTriangle, 10, roomLook::ochre(), 3), 0, Qt::AlignTop);
    m_incompleteText = roomLook::label(QString(), roomLook::pontano(12), roomLook::ink(0.8), true);
    banner->addWidget(m_incompleteText, 1, Qt::AlignTop);
    banner->addSpacing(8);
    // Asked once, while the sheet is built. Without the button m_runAgain stays null, so callers
    // of runAgainButton() have to check it.
    if (CompositionMargin::canRunReviewAgain(viewModel)) {
        auto *again = new SecondaryButton(QStringLiteral("Run again"));
        again->setObjectName(QStringLiteral("reviewRunAgainButton"));
        again->setToolTip(QStringLiteral("Ask Scrivet for the whole revision again"));
        connect(again, &QAbstractButton::clicked, this, &ReviewChangesSheet::runAgain);
        m_runAgain = again;
        banner->addWidget(again, 0, Qt::AlignTop);
    }
    bodyColumn->addWidget(m_incomplete);

    m_dropped = new ReviewTint(roomLook::ink(0.04), 4, body);
    m_dropped->setObjectName(QStringLiteral("reviewDroppedBlock"));
    m_droppedLines = new QVBoxLayout(m_dropped);
    m_droppedLines->setContentsMargins(12, 12, 12, 12);
    m_droppedLines->setSpacing(4);
    m_droppedTitle = roomLook::label(QString(), roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 0.8),
                                     roomLook::ink(0.5));
    // The title has to stay the first item of this layout: refresh() clears the old lines from
    // index 1 on.
    m_droppedLines->addWidget(m_droppedTitle);
    bodyColumn->addWidget(m_dropped);

    m_empty = roomLook::label(ReviewSheetText::emptyResult,
                              roomLook::italic(roomLook::pontano(13, QFont::Normal, FontDesign::serif)),
                              roomLook::ink(0.55), true, body);
    m_empty->setObjectName(QStringLiteral("reviewEmptyResult"));
    m_empty->setContentsMargins(28, 28, 28, 28);
    bodyColumn->addWidget(m_empty);

    // The rows have a layout to themselves, so a row's index in it can be compared directly with
    // its index in the order of changes.
    m_rowColumn = new QVBoxLayout;
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(14);
    bodyColumn->addLayout(m_rowColumn);
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // out.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(divider(this));

    // Footer.
    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 14, 24, 14);
    footerRow->setSpacing(10);
    const QString discardTitle = QStringLiteral("Discard revision");
    const QFont discardFont = roomLook::pontano(12, QFont::Medium);
    // The painter runs long after the constructor has returned, so it captures the font by value.
    m_discard = new ReviewSheetButton(discardTitle, textSize(discardFont, discardTitle, 12, 5), 5,
                                      [discardFont](QPainter &painter, const QAbstractButton &b) {
                                          // Half a pixel in on each side puts the middle of the 1
                                          // wide pen inside the button; on the bare edge, half of
                                          // the line would be cut off.
                                          const QRectF box = QRectF(b.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                                          painter.setPen(QPen(roomLook::ink(b.isDown() ? 0.3 : 0.18), 1));
                                          painter.setBrush(roomLook::lightPaper());
                                          painter.drawRoundedRect(box, 5, 5);
                                          painter.setFont(discardFont);
                                          painter.setPen(Palette::red());
                                          painter.drawText(b.rect(), Qt::AlignCenter, b.text());
                                      });
    m_discard->setParent(footer);
    m_discard->setObjectName(QStringLiteral("reviewDiscardButton"));
    m_discard->setToolTip(QStringLiteral("Throw this revision away; your draft stays as it is"));
    connect(m_discard, &QAbstractButton::clicked, this, &ReviewChangesSheet::discard);
    footerRow->addWidget(m_discard, 0, Qt::AlignVCenter);
    footerRow->addStretch(1);
    const QString applyTitle = QStringLiteral("Apply accepted changes");
    const QFont applyFont = roomLook::pontano(12, QFont::Medium);
    const QColor tintColor = m_tint;
    // The extra 10 + 6 is the check mark and the gap after it. These numbers have to match the
    // painter below, which puts the mark at 14 and the text at 14 + 10 + 6 = 30.
    m_apply = new ReviewSheetButton(applyTitle, textSize(applyFont, applyTitle, 14, 7, 10 + 6), 4,
                                    [applyFont, tintColor](QPainter &painter, const QAbstractButton &b) {
                                        painter.setPen(Qt::NoPen);
                                        painter.setBrush(b.isDown() ? tintColor.darker(115) : tintColor);
                                        painter.drawRoundedRect(QRectF(b.rect()), 4, 4);
                                        const QColor face = roomLook::paper();
                                        paintSymbol(painter, Symbol::checkmark,
                                                    QRectF(14, (b.height() - 10) / 2.0, 10, 10), face);
                                        painter.setFont(applyFont);
                                        painter.setPen(face);
                                        // From 30 the rectangle is the width less 30, so it ends
                                        // at the button's right edge. The text thus has the right
                                        // padding of 14 as slack.
                                        painter.drawText(QRectF(14 + 10 + 6, 0, b.width() - 14 - 16, b.height()),
                                                         Qt::AlignLeft | Qt::AlignVCenter, b.text());
                                    });
    m_apply->setParent(footer);
    m_apply->setObjectName(QStringLiteral("reviewApplyButton"));
    m_apply->setToolTip(QStringLiteral("Write the checked changes into the draft as one step you can undo"));
    connect(m_apply, &QAbstractButton::clicked, this, &ReviewChangesSheet::apply);
    footerRow->addWidget(m_apply, 0, Qt::AlignVCenter);
    column->addWidget(footer);

    // With the sheet as context object, both connections here end when it is destroyed.
    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // Covers a result that goes away while the sheet is open. m_finishing keeps this branch
        // out of the sheet's own endings: if one of them clears the result, the sheet must still
        // close as accepted, not as rejected from in here.
        if (field == Field::reviewResult && !m_viewModel.reviewResult() && !m_finishing) {
            // The review ended elsewhere: nothing is left to decide.
            finish();
            reject();
            return;
        }
        // The draft counts as well as the result, since a row also shows whether its change is
        // stale and what the text reads now.
        if (field == Field::reviewResult || field == Field::editorBuffer)
            refresh();
    });
    // Store changes that touch neither record type are passed over. A toggle may refresh twice,
    // here and in the row's handler, which does no harm because refresh() only brings the widgets
    // to the current state.
    connect(&viewModel.modelContext(), &store::Context::objectsChanged, this, [this](const store::ChangeSet &changes) {
        if (changes.contains<ReviewChange>() || changes.contains<ReviewResult>())
            refresh();
    });
    // The labels were made empty and nothing has been hidden yet, so the sheet is complete only
    // after this first pass.
    refresh();
}

// m_rows holds plain pointers and needs no clearing here: the rows are children of the scroll
// area's body and go with it.
ReviewChangesSheet::~ReviewChangesSheet() = default;

// Looks the record up again by id at the moment it is needed. Null when there is no result or the
// change is no longer in it, and callers then do nothing.
ReviewChange *ReviewChangesSheet::changeFor(const QUuid &id) const
{
    if (ReviewResult *result = m_viewModel.reviewResult()) {
        for (ReviewChange *change : result->orderedChanges()) {
            if (change->id() == id)
                return change;
        }
    }
    return nullptr;
}

// Brings the whole sheet in line with the current result and draft. It can be called at any time
// and any number of times; a missing result counts as one without changes, which removes all rows
// and shows the empty notice.
void ReviewChangesSheet::refresh()
{
    // Once the ending has begun the records may be on their way out, so nothing below may read
    // them.
    if (m_finishing)
        return;
    ReviewResult *result = m_viewModel.reviewResult();
    const QList<ReviewChange *> changes = result ? result->orderedChanges() : QList<ReviewChange *>();

    // Rows by id: kept, added or taken away, never all rebuilt.
    QList<QUuid> order;
    order.reserve(changes.size());
    for (ReviewChange *change : changes) {
        order.append(change->id());
        ReviewChangeRow *row = m_rows.value(change->id());
        if (!row) {
            // The row has no parent yet and gets one from insertWidget() below. That step is sure
            // to be reached, because a new id makes the order differ from m_order.
            row = new ReviewChangeRow(*change, m_tint);
            // The handlers keep the id and not the record's pointer, since the row can outlive the
            // record object it was made from.
            const QUuid id = change->id();
            connect(row, &ReviewChangeRow::toggleRequested, this, [this, id] {
                if (ReviewChange *found = changeFor(id)) {
                    m_viewModel.toggleReviewChange(*found);
                    refresh();
                }
            });
            connect(row, &ReviewChangeRow::confirmStaleRequested, this, [this, id] {
                if (ReviewChange *found = changeFor(id)) {
                    CompositionMargin::confirmStaleReviewChange(m_viewModel, *found);
                    refresh();
                }
            });
            m_rows.insert(id, row);
        }
        // Worked out afresh for kept rows as well as new ones: the draft may have moved on while
        // the record itself stayed the same.
        const ReviewChangeRow::State state{CompositionMargin::isReviewChangeStale(m_viewModel, *change),
                                           m_viewModel.reviewChangeWillApply(*change),
                                           CompositionMargin::currentTextForReviewChange(m_viewModel, *change)};
        row->refresh(*change, state);
    }
    // erase() returns the next iterator, so only the branch that keeps a row may advance by
    // itself.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!order.contains(it.key())) {
            m_rowColumn->removeWidget(it.value());
            delete it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // Moves as few rows as it can. After step i, places 0 to i are final. Going from A, B, C to C,
    // A, B, step 0 finds C at index 2 and moves it to 0; A and B then already stand at 1 and 2 and
    // are left alone. A new row has index -1, so removing it does nothing and it is simply
    // inserted.
    if (order != m_order) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            ReviewChangeRow *row = m_rows.value(order.at(i));
            if (m_rowColumn->indexOf(row) != i) {
                m_rowColumn->removeWidget(row);
                m_rowColumn->insertWidget(int(i), row);
            }
        }
        m_order = order;
    }

    // Without a result all counts have their default values, and the summary line and the Apply
    // button follow from those.
    const ReviewSheetText::Counts counts =
        result ? ReviewSheetText::counts(m_viewModel, *result) : ReviewSheetText::Counts{};
    m_summary->setText(ReviewSheetText::summaryLine(counts));
    // apply() asks for this enabled state again, so it is the one place where canApply() decides.
    m_apply->setEnabled(ReviewSheetText::canApply(counts));

    m_incomplete->setVisible(result && result->incomplete());
    if (result && result->incomplete())
        m_incompleteText->setText(CompositionMargin::reviewIncompleteNotice(counts.total));

    const QStringList dropped = result ? result->droppedItems() : QStringList();
    m_dropped->setVisible(!dropped.isEmpty());
    // The lines are rebuilt only when the list differs, so text selected in them survives the
    // refresh that each edit of the draft brings. m_droppedShown starts empty, which leaves the
    // title unset for a result without dropped items, but the block is hidden then.
    if (dropped != m_droppedShown) {
        m_droppedShown = dropped;
        m_droppedTitle->setText(ReviewSheetText::droppedTitle(dropped.size()));
        // takeAt() only takes the item out of the layout, so the label and the item must both be
        // deleted. With three old lines the count goes 4, 3, 2, 1 and the title is left.
        while (m_droppedLines->count() > 1) {
            QLayoutItem *item = m_droppedLines->takeAt(1);
            delete item->widget();
            delete item;
        }
        for (const QString &line : dropped) {
            QLabel *label = roomLook::label(line, roomLook::pontano(11.5), roomLook::ink(0.65), true, m_dropped);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_droppedLines->addWidget(label);
        }
    }
    // Goes by the changes alone: a result with dropped items but no changes shows both the block
    // and this notice.
    m_empty->setVisible(changes.isEmpty());
}

// Must come before the call that ends the review. The flag is never set back, so a sheet can end
// only once and cannot be used for another pass.
void ReviewChangesSheet::finish()
{
    m_finishing = true;
    // The records go with the review: the rows must not read them again.
    for (ReviewChangeRow *row : std::as_const(m_rows))
        row->setEnabled(false);
}

// Does nothing while the button is disabled, so the review cannot end here without something to
// apply.
void ReviewChangesSheet::apply()
{
    if (m_finishing || !m_apply->isEnabled())
        return;
    // Applying edits the draft, and the signals from that would otherwise refresh rows whose
    // records are being used up.
    finish();
    m_viewModel.applyReviewChanges();
    accept();
}

// Unlike apply() this asks nothing of the counts: a revision can be discarded whatever has been
// checked.
void ReviewChangesSheet::discard()
{
    if (m_finishing)
        return;
    finish();
    // The notes the writer left for the pass stay for the next one.
    m_viewModel.discardReview(false);
    accept();
}

// The new pass does not show in this sheet, which stays finished and closes; its result needs a
// sheet of its own.
void ReviewChangesSheet::runAgain()
{
    if (m_finishing)
        return;
    finish();
    m_viewModel.runReviewAgain();
    accept();
}

QString ReviewChangesSheet::summaryText() const
{
    return m_summary->text();
}

// Follows m_order, because the hash has no order of its own; the list therefore runs from the top
// row to the bottom one.
QList<ReviewChangeRow *> ReviewChangesSheet::rows() const
{
    QList<ReviewChangeRow *> list;
    for (const QUuid &id : m_order)
        list.append(m_rows.value(id));
    return list;
}

// Null for an id that has no row.
ReviewChangeRow *ReviewChangesSheet::rowFor(const QUuid &changeID) const
{
    return m_rows.value(changeID);
}

// isHidden() tells what refresh() decided even before the sheet is on screen; isVisible() would be
// false until every parent is shown. The two methods below ask in the same way.
bool ReviewChangesSheet::showsIncompleteBanner() const
{
    return !m_incomplete->isHidden();
}

bool ReviewChangesSheet::showsDroppedBlock() const
{
    return !m_dropped->isHidden();
}

bool ReviewChangesSheet::showsEmptyResult() const
{
    return !m_empty->isHidden();
}

} // namespace scrivet
