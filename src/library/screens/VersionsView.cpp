/*
 * Shows a draft's versions as a timeline and, beside it, the selected version, either compared
 * with a base version or as its whole text. A click on a card selects in the model, whose signals
 * lead to VersionsView::rebuild, which remakes the timeline and chooses the detail page. For a
 * comparison, ComparisonPane passes a key for the two drafts to its builder, and showModel runs
 * when the builder signals a new model. Row widgets are then made in batches as scrolling or a
 * jump to a change needs them. The rows, text indices and selections belong to one model and are
 * replaced together.
 */
#include "library/screens/VersionsView.h"

#include "core/Text.h"
#include "design/BusyIndicator.h"
#include "design/ManuscriptParagraphText.h"
#include "design/ManuscriptTextSelection.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "library/core/VersionsTimeline.h"
#include "library/screens/ShelfParts.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "shell/core/ScreenContext.h"
#include "workspace/WorkspaceStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace shelf;
using HunkKind = ParagraphDiff::HunkKind;

namespace {

// The count beside the title, on a capsule of the panel colour.
class CountPill final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The inner block ends the painter before QLabel paints. Two painters may not be active on one
    // widget at the same time, so without the block the label's own painter would fail to start.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath capsule;
            // A radius of half the height makes the ends full half circles: a pill 20 high gets a
            // radius of 10.
            capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(capsule, Palette::panel());
        }
        // Comes second, so the text lies on top of the capsule and isn't covered by it.
        QLabel::paintEvent(event);
    }
};

// Returns the widget it was given, which lets a new widget be made and filled in one expression.
QWidget *tinted(QWidget *widget, const QColor &color)
{
    fillBackground(widget, color);
    return widget;
}

// One side of a comparison row: its tint, its bar for a change, an optional
// kind label and the paragraph (or a faded dash where the side has none).
// The paragraph joins its side's selection, so a side's text can be
// selected down the rows and copied.
class ComparisonColumn final : public QWidget {
public:
    // Without a display, the selection and its index are left unused; showModel records -1 for
    // such a side. The highlights are ranges within the paragraph of this side alone.
    ComparisonColumn(const std::optional<ManuscriptDisplay> &display, const std::vector<TextRange> &highlights,
                     const QColor &highlightColor, const QString &kindLabel, const QColor &tint, bool changed,
                     ManuscriptTextSelection *selection, int selectionIndex)
        : m_tint(tint)
        , m_changed(changed)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        if (!kindLabel.isEmpty())
            column->addWidget(label(kindLabel, sans(9, QFont::DemiBold, 1.98), Palette::ochreDeep()));
        if (display) {
            auto *text = new ManuscriptParagraphText;
            text->setDisplay(*display, 14, 5, highlights, highlightColor);
            // The paragraph's text already stands in the selection under this index, put there by
            // showModel. The view is attached to that entry and adds no new one.
            selection->attach(text, selectionIndex);
            column->addWidget(text);
        } else {
            column->addWidget(label(QStringLiteral("\u2014"), sans(14, QFont::Normal, 0, true),
                                    withOpacity(Palette::inkMuted(), 0.4)));
        }
        // Both columns of a row are as tall as the taller one. The stretch keeps the shorter
        // paragraph at the top, level with its counterpart.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A fully transparent tint is the default for sides that need none, and is skipped.
        if (m_tint.alpha() > 0)
            painter.fillRect(rect(), m_tint);
        // Drawn after the tint so that it stays visible, 2 wide down the left edge. The flag
        // belongs to the row and not to the side, so the blank side of an added paragraph carries
        // the bar too.
        if (m_changed)
            painter.fillRect(QRect(0, 0, 2, height()), withOpacity(Palette::ochre(), 0.5));
    }

private:
    QColor m_tint;
    bool m_changed;
};

// Each side's paragraph joins its side's selection at the given index.
QWidget *comparisonRow(const ComparisonRow &row, ManuscriptTextSelection *leftText, int leftIndex,
                       ManuscriptTextSelection *rightText, int rightIndex)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("comparisonRow"));
    widget->setProperty("rowID", row.id);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(28, 8, 28, 8);
    layout->setSpacing(24);
    // Passed to both columns, whereas labels and tints are chosen for each side below.
    const bool changed = row.kind != HunkKind::identical;
    QString leftLabel, rightLabel;
    QColor leftTint = Qt::transparent, rightTint = Qt::transparent;
    // A revision marks both sides, while an addition or a removal marks the side that has the
    // text. For an added row the right gets ADDED and the accent tint, and the left keeps an empty
    // label and no tint.
    switch (row.kind) {
    case HunkKind::identical: break;
    case HunkKind::modified:
        leftLabel = rightLabel = QStringLiteral("REVISED");
        leftTint = rightTint = withOpacity(Palette::ochre(), 0.06);
        break;
    case HunkKind::added:
        rightLabel = QStringLiteral("ADDED");
        rightTint = withOpacity(Palette::accent(), 0.10);
        break;
    case HunkKind::removed:
        leftLabel = QStringLiteral("REMOVED");
        leftTint = withOpacity(Palette::ink(), 0.05);
        break;
    }
    // Both columns get the same stretch, so left and right stay equally wide and paragraphs can be
    // compared line by line. The highlights are dim ink on the earlier side and stronger ochre on
    // the later one.
    layout->addWidget(new ComparisonColumn(row.left, row.leftHighlights, withOpacity(Palette::ink(), 0.12), leftLabel,
                                           leftTint, changed, leftText, leftIndex),
                      1);
    layout->addWidget(new ComparisonColumn(row.right, row.rightHighlights, withOpacity(Palette::ochre(), 0.28),
                                           rightLabel, rightTint, changed, rightText, rightIndex),
                      1);
    return widget;
}

// Makes all paragraphs at once, unlike the comparison, which makes its rows in batches. The
// returned view has no parent until the caller places it in a layout.
QWidget *frozenDraftView(const QString &markdown)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("frozenDraft"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The view is the parent, so the selection lives exactly as long as the paragraphs it joins.
    auto *selection = new ManuscriptTextSelection(view);
    selection->setObjectName(QStringLiteral("frozenDraftSelection"));
    for (const QString &paragraph : text::splitIntoParagraphs(markdown)) {
        auto *text = new ManuscriptParagraphText;
        text->setDisplay(ManuscriptDisplay(paragraph), 15, 6, {}, withOpacity(Palette::ochre(), 0.10));
        // Paragraphs are added in reading order, the order in which a selection has to run through
        // them.
        selection->add(text);
        column->addWidget(text);
    }
    column->addStretch(1);
    return view;
}

// One version in the timeline: the selection dot, its number, CURRENT and
// its badge, its note (wrapping) and when it was made with its words.
class VersionCard final : public PointerArea {
public:
    // Takes what it needs from the draft into labels and keeps no reference to it. Being current
    // or selected is fixed here as well, so a change of either calls for a new card.
    VersionCard(const Draft &draft, bool isCurrent, bool isSelected, const QDateTime &now) : m_selected(isSelected)
    {
        setObjectName(QStringLiteral("versionCard"));
        setAccessibleName(QStringLiteral("v%1").arg(draft.version()));
        auto *column = new QVBoxLayout(this);
        // The left margin adds up to 36: 18 before the dot, 8 for the dot and 10 between it and
        // the text. paintEvent draws the dot at these same measures, so the two must change
        // together.
        column->setContentsMargins(18 + 8 + 10, 14, 18, 14);
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(label(QStringLiteral("v%1").arg(draft.version()), sans(12, QFont::DemiBold), Palette::ink()));
        if (isCurrent) {
            QLabel *current = label(QStringLiteral("CURRENT"), sans(9, QFont::DemiBold, 0.8), Palette::accent());
            current->setObjectName(QStringLiteral("currentMark"));
            top->addWidget(current);
        }
        if (const std::optional<QString> badge = VersionsTimeline::kindBadge(draft)) {
            QLabel *mark = label(*badge, sans(9, QFont::DemiBold, 0.8), Palette::ochre());
            mark->setObjectName(QStringLiteral("kindBadge"));
            top->addWidget(mark);
        }
        top->addStretch(1);
        column->addLayout(top);
        QLabel *note = label(VersionsTimeline::versionNote(draft), sans(12.5, QFont::Normal, 0, true),
                             withOpacity(Palette::ink(), 0.7), true);
        note->setObjectName(QStringLiteral("versionNote"));
        column->addWidget(note);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(6);
        // The caller passes the same now to each card, so relative dates in one timeline are
        // measured from one moment.
        for (const QString &part : {abbreviatedRelativeDate(draft.createdAt(), now), QStringLiteral("\u00B7"),
                                    VersionsTimeline::metaWords(draft.body())})
            meta->addWidget(label(part, sans(10), Palette::inkMuted()));
        meta->addStretch(1);
        column->addLayout(meta);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The background goes first, because the dot is drawn on top of it.
        if (m_selected)
            painter.fillRect(rect(), Palette::surface());
        // The half pixels make the ring sharp. Its line is 1 wide and centred on the edge, so an
        // edge at 18.5 covers 18 to 19, and the whole ring spans 18 to 26, the 8 that the margin
        // allows for.
        const QRectF dot(18.5, 14 + 6 + 0.5, 7, 7);
        // The filled dot has no pen and so measures 7 across, against 8 for the ring with its
        // line.
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accent());
        } else {
            painter.setPen(QPen(withOpacity(Palette::ink(), 0.25), 1));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(dot);
    }

private:
    bool m_selected;
};

} // namespace

// ---------------------------------------------------------------------------

ComparisonPane::ComparisonPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("comparisonPane"));
    fillBackground(this, Palette::paper());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = tinted(new QWidget, Palette::panel());
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(28, 12, 28, 12);
    row->setSpacing(16);
    m_earlierLabel = label(QString(), sans(10, QFont::DemiBold, 1.8), Palette::inkSecondary());
    // Both outer labels claim at least 120, so the navigator between the two stretches stays near
    // the middle even when the captions differ in length.
    m_earlierLabel->setMinimumWidth(120);
    m_laterLabel = label(QString(), sans(10, QFont::DemiBold, 1.8), Palette::inkSecondary());
    m_laterLabel->setMinimumWidth(120);
    m_laterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_earlierLabel);
    row->addStretch(1);
    m_busy = new BusyIndicator(nullptr, 12, Palette::inkMuted());
    m_busy->setObjectName(QStringLiteral("comparisonBusy"));
    row->addWidget(m_busy);
    // The buttons and the position share one container, so a single call shows or hides the whole
    // group.
    m_navigator = new QWidget;
    auto *nav = new QHBoxLayout(m_navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(16);
    const auto navButton = [](const QString &text, Symbol leading, Symbol trailing, const QString &name) {
        auto *b = new ShelfButton(text,
                                  {.style = sans(11.5),
                                   .text = withOpacity(Palette::ink(), 0.7),
                                   .outline = Palette::hairline(),
                                   .radius = 2,
                                   .padding = {10, 5, 10, 5},
                                   .leading = leading,
                                   .trailing = trailing,
                                   .symbolSize = 9,
                                   .symbolGap = 4});
        b->setObjectName(name);
        return b;
    };
    m_prev = navButton(QStringLiteral("Prev"), Symbol::chevronLeft, Symbol::none, QStringLiteral("comparisonPrev"));
    m_next = navButton(QStringLiteral("Next"), Symbol::none, Symbol::chevronRight, QStringLiteral("comparisonNext"));
    m_position = label(QString(), sans(11.5, QFont::Medium), Palette::inkSecondary());
    m_position->setObjectName(QStringLiteral("comparisonPosition"));
    nav->addWidget(m_prev);
    nav->addWidget(m_position);
    nav->addWidget(m_next);
    row->addWidget(m_navigator);
    m_noChanges =
        label(QStringLiteral("No changes between these versions"), sans(11.5), Palette::inkMuted(), false, true);
    m_noChanges->setObjectName(QStringLiteral("comparisonNoChanges"));
    row->addWidget(m_noChanges);
    row->addStretch(1);
    row->addWidget(m_laterLabel);
    column->addWidget(header);
    column->addWidget(rule(Palette::shade()));
    m_scroll = scrollArea(new QWidget);
    column->addWidget(m_scroll, 1);
    // Makes more rows once the view is within one viewport height of the end. With a maximum of
    // 3000 and a viewport of 800, that starts at 2200. When the rows have run out, makeRows finds
    // nothing left to do.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->viewport()->height())
            makeRows(m_madeRows + rowBatch);
    });
    // The buttons move the builder's index and touch nothing on screen. The label and the scroll
    // position follow from currentIndexChanged, so a change of index from elsewhere is shown as
    // well.
    connect(m_prev, &QAbstractButton::clicked, &m_builder, &ComparisonBuilder::previous);
    connect(m_next, &QAbstractButton::clicked, &m_builder, &ComparisonBuilder::next);
    connect(&m_builder, &ComparisonBuilder::modelChanged, this, &ComparisonPane::showModel);
    connect(&m_builder, &ComparisonBuilder::currentIndexChanged, this, [this] {
        showPosition();
        scrollToCurrent();
    });
    // There is nothing to navigate before the first model, and no ground yet for saying that
    // nothing changed.
    m_navigator->hide();
    m_noChanges->hide();
}

void ComparisonPane::setDrafts(const Draft &earlier, const Draft &later)
{
    // The captions change at once, while the rows of the previous comparison stay in place until
    // the new model arrives.
    m_earlierLabel->setText(QStringLiteral("EARLIER \u00B7 v%1").arg(earlier.version()));
    m_laterLabel->setText(QStringLiteral("LATER \u00B7 v%1").arg(later.version()));
    const ComparisonModel::Key key = ComparisonModel::Key::of(earlier, later);
    m_builder.request(key);
    // When the request leaves nothing building, this block is skipped and the header stays as the
    // builder's signals have left it, so the indicator doesn't flash up for a result that is
    // already there.
    if (m_builder.isBuilding()) {
        // The indicator stands until the build for these two arrives.
        m_busy->show();
        m_navigator->hide();
        m_noChanges->hide();
    }
}

QString ComparisonPane::positionText() const
{
    // Read from the label itself, so it is the text last set by showPosition.
    return m_position->text();
}

void ComparisonPane::showModel()
{
    // The new content is put together apart from the scroll area and swapped in whole, so the old
    // rows remain on screen until the new ones are ready.
    auto *content = new QWidget;
    fillBackground(content, Palette::paper());
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(0, 28, 0, 28);
    m_rowsLayout->setSpacing(0);
    // This stretch has to be there before the first row, as makeRows inserts in front of the last
    // item and takes that to be the stretch.
    m_rowsLayout->addStretch(1);
    // The map points at widgets of the old content, which is about to be deleted, and ids may
    // recur in the new model. It has to be emptied together with the count of rows made.
    m_rows.clear();
    m_madeRows = 0;
    // Both selections are children of the content, so they go away with the rows whose text they
    // hold.
    m_leftText = new ManuscriptTextSelection(content);
    m_leftText->setObjectName(QStringLiteral("comparisonEarlierSelection"));
    m_rightText = new ManuscriptTextSelection(content);
    m_rightText->setObjectName(QStringLiteral("comparisonLaterSelection"));
    // Every row's text joins its side at once, so a selection reaches rows
    // not made yet; only the views wait until they come near.
    m_textIndices.clear();
    if (const auto &model = m_builder.model()) {
        // Keeps one pair of indices for each row, in the order of the rows. A side without text
        // gets -1 and adds nothing to its selection, so after an added or removed paragraph the
        // left and right index of a row can differ.
        for (const ComparisonRow &row : model->rows)
            m_textIndices.append({row.left ? m_leftText->append(row.left->text) : -1,
                                  row.right ? m_rightText->append(row.right->text) : -1});
    }
    // The first batch is made before the content is installed, so the scroll area starts out with
    // real rows to measure.
    makeRows(rowBatch);
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // The scroll position isn't carried over here as it is for the timeline, since these rows
    // belong to another comparison.
    m_scroll->setWidget(content);
    m_busy->hide();
    // Comes after the model is in place and brings back either the navigator or the note about no
    // changes, which setDrafts hid for the time of the build.
    showPosition();
}

// upTo is the total number of rows wanted and not the number to add. With 40 rows made, a call
// with 30 does nothing and a call with 60 makes 20 more, so overlapping calls can't make a row
// twice.
void ComparisonPane::makeRows(qsizetype upTo)
{
    // The scroll bar can report a value before the first model, when there are no rows, layout or
    // selections to work with.
    if (!m_builder.model() || !m_rowsLayout || !m_leftText || !m_rightText)
        return;
    const QList<ComparisonRow> &rows = m_builder.model()->rows;
    // Callers may ask for more than there is; the request is cut to the number of rows in the
    // model.
    const qsizetype end = std::min(upTo, rows.size());
    for (; m_madeRows < end; ++m_madeRows) {
        const ComparisonRow &row = rows.at(m_madeRows);
        // Looked up by the same position as the row, which is why showModel must fill the list
        // before it calls this method.
        const auto [leftIndex, rightIndex] = m_textIndices.value(m_madeRows, {-1, -1});
        QWidget *widget = comparisonRow(row, m_leftText, leftIndex, m_rightText, rightIndex);
        // scrollToCurrent looks here by id, and a missing id tells it that the row hasn't been
        // made yet.
        m_rows.insert(row.id, widget);
        // Before the closing stretch.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, widget);
    }
}

void ComparisonPane::showPosition()
{
    const int count = m_builder.changeCount();
    // The navigator needs at least one change and the note needs a finished model with none. While
    // a build is running neither is shown, so the header makes no statement about a comparison
    // that isn't there yet.
    m_navigator->setVisible(count > 0 && !m_builder.isBuilding());
    m_noChanges->setVisible(count == 0 && m_builder.model() && !m_builder.isBuilding());
    m_position->setText(changePositionText(m_builder.currentIndex(), count));
    m_prev->setEnabled(m_builder.canGoPrevious());
    m_next->setEnabled(m_builder.canGoNext());
}

void ComparisonPane::scrollToCurrent()
{
    const std::optional<int> id = m_builder.currentChangeID();
    // Without a current change there is nowhere to go, and the view stays where it is.
    if (!id)
        return;
    if (!m_rows.contains(*id)) {
        // Rows are made as they come near; make those up to this change.
        const QList<ComparisonRow> &rows = m_builder.model()->rows;
        const auto at = std::find_if(rows.begin(), rows.end(), [&id](const ComparisonRow &r) { return r.id == *id; });
        // Makes the rows before the change as well, since its height down the page depends on
        // them, and half a batch beyond it, so that there is content below to scroll into when the
        // row is centred.
        makeRows(std::distance(rows.begin(), at) + rowBatch / 2);
        // New rows get their place only when the layout runs, which would otherwise happen later
        // in the event loop. The position read below would then be wrong.
        m_scroll->widget()->layout()->activate();
    }
    QWidget *row = m_rows.value(*id);
    // Covers an id that isn't among the model's rows: the search then ran to the end and all rows
    // were made, but none matched.
    if (!row)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Puts the middle of the row at the middle of the viewport. A row at 2000 with a height of 100
    // in a viewport of 600 gives 2000 + 50 - 300 = 1750.
    const int target = row->y() + row->height() / 2 - m_scroll->viewport()->height() / 2;
    // Rows near either end can't be centred. One at 28 with a height of 60 would give -242 in the
    // same viewport and is held at the top.
    const int value = std::clamp(target, bar->minimum(), bar->maximum());
    if (reduceMotion()) {
        bar->setValue(value);
        return;
    }
    // No start value is set, so the movement begins where the bar stands. Each step also passes
    // through valueChanged, so further rows are made on the way if the end comes near. The
    // animation deletes itself when it stops.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---------------------------------------------------------------------------

VersionsView::VersionsView(const ScreenContext &context, QWidget *parent) : ScreenWidget(parent)
{
    setObjectName(QStringLiteral("versionsView"));
    fillBackground(this, Palette::paper());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Project *project = context.workspace.activeProject();
    // Without an active project the view stays blank: m_model is null and the widgets below are
    // never made. Methods that can be called from outside must check m_model first, as appeared
    // does.
    if (!project)
        return;
    m_model = std::make_unique<VersionsModel>(context.workspace, *project);

    // Header.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(40, 16, 40, 16);
    row->setSpacing(0);
    auto *back = new ShelfButton(m_model->backLabel(),
                                 {.style = sans(12, QFont::Medium),
                                  .text = Palette::ink(),
                                  .radius = 0,
                                  .leading = Symbol::chevronLeft,
                                  .symbolSize = 11,
                                  .symbolGap = 5});
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(m_model->backToolTip());
    // At least 120 wide, to match the spacing of 120 at the right end of the row. With equal space
    // on both sides, the two stretches keep the title in the middle.
    back->setFixedWidth(std::max(back->sizeHint().width(), 120));
    connect(back, &QAbstractButton::clicked, m_model.get(), &VersionsModel::back);
    row->addWidget(back);
    row->addStretch(1);
    auto *titleGroup = new QHBoxLayout;
    titleGroup->setSpacing(10);
    m_title = label(QString(), glyphic(18), Palette::ink());
    m_title->setObjectName(QStringLiteral("versionsTitle"));
    titleGroup->addWidget(m_title, 0, Qt::AlignBaseline);
    m_countPill = new CountPill;
    {
        // The label helper returns a plain QLabel, while the pill needs its own class for
        // painting. The font and palette are therefore taken from a temporary label, which has no
        // parent and is deleted by hand.
        QLabel *styled = label(QString(), sans(11, QFont::Normal, 0.3), Palette::inkSecondary());
        m_countPill->setFont(styled->font());
        m_countPill->setPalette(styled->palette());
        m_countPill->setForegroundRole(QPalette::WindowText);
        m_countPill->setTextFormat(Qt::PlainText);
        delete styled;
    }
    m_countPill->setObjectName(QStringLiteral("versionCount"));
    m_countPill->setContentsMargins(8, 3, 8, 3);
    titleGroup->addWidget(m_countPill, 0, Qt::AlignBaseline);
    row->addLayout(titleGroup);
    row->addStretch(1);
    row->addSpacing(120);
    outer->addWidget(header);
    outer->addWidget(rule(Palette::shade()));

    auto *contentHolder = new QWidget;
    // Has two pages, the empty state and the columns; rebuild picks one according to whether there
    // is a count to show.
    m_content = new QStackedLayout(contentHolder);
    outer->addWidget(contentHolder, 1);

    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("versionsEmpty"));
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(40, 40, 40, 40);
    empty->setSpacing(10);
    empty->addWidget(label(QStringLiteral("No versions yet."), glyphic(20), withOpacity(Palette::ink(), 0.7)));
    empty->addWidget(label(QStringLiteral("Snapshots will appear here once you create a new version of this draft."),
                           sans(14, QFont::Normal, 0, true), Palette::inkSecondary(), true));
    empty->addStretch(1);
    m_content->addWidget(m_emptyState);

    m_columns = new QWidget;
    auto *columns = new QHBoxLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    m_timeline = scrollArea(new QWidget);
    m_timeline->setObjectName(QStringLiteral("versionsTimeline"));
    m_timeline->setFixedWidth(340);
    // The viewport is filled as well as the content, so the panel colour has no gaps where the
    // content doesn't reach.
    fillBackground(m_timeline->viewport(), Palette::panel());
    columns->addWidget(m_timeline);
    columns->addWidget(rule(Palette::shade(), true));

    auto *detail = new QWidget;
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *detailHeader = tinted(new QWidget, Palette::panel());
    auto *detailRow = new QHBoxLayout(detailHeader);
    detailRow->setContentsMargins(28, 12, 28, 12);
    detailRow->setSpacing(12);
    m_detailVersion = label(QString(), sans(12, QFont::DemiBold), Palette::ink());
    detailRow->addWidget(m_detailVersion);
    m_detailNote = new ElidedLabel(sans(12, QFont::Normal, 0, true), Palette::inkSecondary(), true);
    m_detailNote->setObjectName(QStringLiteral("detailNote"));
    detailRow->addWidget(m_detailNote, 1);
    m_restore = new ShelfButton(QStringLiteral("Restore this version"),
                                {.style = sans(11.5, QFont::Medium),
                                 .text = Palette::paper(),
                                 .fill = Palette::accent(),
                                 .radius = 2,
                                 .padding = {12, 6, 12, 6},
                                 .leading = Symbol::arrowUturnBackward,
                                 .symbolSize = 10});
    m_restore->setObjectName(QStringLiteral("restoreVersion"));
    m_restore->setToolTip(QStringLiteral("Mints a new version from this one \u2014 your current draft is preserved"));
    connect(m_restore, &QAbstractButton::clicked, m_model.get(), &VersionsModel::restoreSelected);
    detailRow->addWidget(m_restore);
    // Fixes the height while the restore button still counts towards it. rebuildDetail hides the
    // button for some versions, and the header would otherwise change height and shift the text
    // below it.
    detailHeader->setFixedHeight(detailHeader->sizeHint().height());
    detailColumn->addWidget(detailHeader);
    detailColumn->addWidget(rule(Palette::shade()));
    auto *bodyHolder = new QWidget;
    // Has three pages: the comparison, the whole text of one version, and a blank one for when
    // nothing is selected.
    m_body = new QStackedLayout(bodyHolder);
    m_comparison = new ComparisonPane;
    m_body->addWidget(m_comparison);
    m_frozen = scrollArea(new QWidget);
    m_frozen->setObjectName(QStringLiteral("frozenScroll"));
    m_body->addWidget(m_frozen);
    m_clear = new QWidget;
    m_body->addWidget(m_clear);
    detailColumn->addWidget(bodyHolder, 1);
    columns->addWidget(detail, 1);
    m_content->addWidget(m_columns);

    // Both signals lead to a full rebuild. They are connected after the widgets have been made,
    // because rebuild uses nearly all of them.
    connect(m_model.get(), &VersionsModel::recordsChanged, this, &VersionsView::rebuild);
    connect(m_model.get(), &VersionsModel::selectionChanged, this, &VersionsView::rebuild);
    m_model->selectCurrentIfNone();
    // Selecting changes nothing when a version is already selected or none exists, so the first
    // display can't be left to the signal.
    rebuild();
}

void VersionsView::appeared()
{
    // The model is missing when there was no active project. No rebuild is needed here, as a new
    // selection announces itself through selectionChanged.
    if (m_model)
        m_model->selectCurrentIfNone();
}

void VersionsView::rebuild()
{
    m_title->setText(m_model->title());
    const std::optional<QString> pill = m_model->countPill();
    m_countPill->setText(pill.value_or(QString()));
    m_countPill->setVisible(pill.has_value());
    // No count means no versions. The timeline and detail keep their old content, unseen behind
    // the empty page, until a later rebuild replaces it.
    if (!pill) {
        m_content->setCurrentWidget(m_emptyState);
        return;
    }
    m_content->setCurrentWidget(m_columns);
    // Runs for a mere change of selection too, since a card takes its selected state when it is
    // made.
    rebuildTimeline();
    rebuildDetail();
}

void VersionsView::rebuildTimeline()
{
    auto *content = new QWidget;
    fillBackground(content, Palette::panel());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Read once, so that the division into sections and the dates on the cards agree even when
    // midnight passes during the loop.
    const QDateTime now = m_model->now();
    for (const VersionsTimeline::Section &section :
         VersionsTimeline::sections(m_model->versions(), now, m_model->firstDayOfWeek(), m_model->timeZone())) {
        QLabel *heading =
            label(VersionsTimeline::label(section.bucket), sans(10, QFont::DemiBold, 1.2), Palette::inkMuted());
        heading->setObjectName(QStringLiteral("timelineSection"));
        heading->setContentsMargins(18, 18, 18, 8);
        column->addWidget(heading);
        for (Draft *draft : section.versions) {
            auto *card = new VersionCard(*draft, m_model->isCurrent(*draft), m_model->isSelected(*draft), now);
            // The handler keeps the id, as the draft may be gone by the time the card is clicked.
            const QUuid id = draft->id();
            connect(card, &PointerArea::clicked, m_model.get(), [this, id] { m_model->select(id); });
            column->addWidget(card);
            column->addWidget(rule(Palette::shade()));
        }
    }
    column->addStretch(1);
    // Taken before the swap and set again after it, so that clicking a card far down doesn't throw
    // the list back to the top.
    const int scrolled = m_timeline->verticalScrollBar()->value();
    // A click on a card can lead straight here, with that card inside the content being replaced.
    // Deferred deletion lets its signal finish first.
    if (QWidget *old = m_timeline->takeWidget())
        old->deleteLater();
    m_timeline->setWidget(content);
    m_timeline->verticalScrollBar()->setValue(scrolled);
}

void VersionsView::rebuildDetail()
{
    const Draft *selected = m_model->selectedDraft();
    // The pointer serves as a yes or no: without a selection, the version and the note disappear.
    // The restore button follows a rule of its own in the model.
    m_detailVersion->setVisible(selected);
    m_detailNote->setVisible(selected);
    m_restore->setVisible(m_model->offersRestore());
    if (!selected) {
        // Shows the blank page, so that the text of an earlier selection doesn't remain under an
        // empty header.
        m_body->setCurrentWidget(m_clear);
        return;
    }
    m_detailVersion->setText(QStringLiteral("v%1").arg(selected->version()));
    m_detailNote->setFullText(VersionsTimeline::versionNote(*selected));
    // With a base to compare against, the selected version goes in as the later side. Otherwise
    // its text is shown alone below.
    if (const Draft *base = m_model->comparisonBase()) {
        m_comparison->setDrafts(*base, *selected);
        m_body->setCurrentWidget(m_comparison);
        return;
    }
    QVBoxLayout *outer = nullptr;
    // The 128 are the two side margins of 64, which leaves 760 for the text itself.
    QWidget *holder = centredColumn(760 + 128, &outer);
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(64, 48, 64, 48);
    padded->addWidget(frozenDraftView(selected->body()));
    outer->addLayout(padded);
    fillBackground(holder, Palette::paper());
    // The scroll position isn't kept, so the newly built text is read from its beginning.
    if (QWidget *old = m_frozen->takeWidget())
        old->deleteLater();
    m_frozen->setWidget(holder);
    // Switched last, when the new text is already in place, so the page doesn't come up with the
    // previous version on it.
    m_body->setCurrentWidget(m_frozen);
}

} // namespace scrivet
