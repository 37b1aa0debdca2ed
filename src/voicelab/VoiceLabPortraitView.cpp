/*
 * Shows the writer's portrait page: a main column with the written portrait and the marks, a
 * margin with the next step and the open gap, and two dialogs. The model holds the state; clicks
 * change it or call one of the owner's callbacks, and the model's two change signals queue a
 * single redraw. A redraw compares what each region would show with what it showed last, then
 * replaces the main column, single axis rows or the margin only where they differ. It ends by
 * opening or closing the dialogs to match the model. Widgets are mostly built once from values and
 * replaced rather than updated, so whatever a region draws must also be part of its comparison.
 */
#include "voicelab/VoiceLabPortraitView.h"

#include "design/FlowLayout.h"
#include "design/FocusRing.h"
#include "design/FramedBox.h"

#include "core/Clock.h"
#include "design/AlertSheet.h"
#include "design/BusyIndicator.h"
#include "design/CheckBox.h"
#include "design/DestructiveMenuItem.h"
#include "design/DisclosureHeader.h"
#include "design/FlowLayout.h"
#include "design/MenuPlacement.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceAxisGuideView.h"
#include "voicelab/VoiceAxisRow.h"
#include "voicelab/VoiceLabCorrectionSheet.h"
#include "voicelab/VoiceLabNextStepCard.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLegendLabelStyle.h"
#include "voicelab/VoicePortraitParts.h"
#include "voicelab/VoiceVerdictPicker.h"
#include "voicelab/core/VoiceLabPresentation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace scrivet {

namespace {

// Hands back the widget and, through `layout`, the layout to fill. The widget has no parent yet:
// the caller must put it into a layout, which then takes care of its ownership. Margins are set
// even when empty, since Qt would otherwise apply the style's own.
QWidget *column(int spacing, QVBoxLayout **layout, const QMargins &margins = {})
{
    auto *widget = new QWidget;
    auto *l = new QVBoxLayout(widget);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    *layout = l;
    return widget;
}

VoiceLabText *text(const QString &value, const TextStyle &style, const QColor &color, double spacing = 0)
{
    QString shown = value;
    // A newline becomes the Unicode line separator, which breaks the line without starting a new
    // paragraph.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return new VoiceLabText(shown, style, color, spacing);
}

// Starts from the font the label already has, so it must come after the label's style is set. It
// returns the same label, which lets the call be nested where the label is added.
VoiceLabText *italic(VoiceLabText *label)
{
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// A kind chip: the title, "not yet" while unheard, a bar under the one chosen
// and a line under the one the keyboard is on.
class KindChip final : public QAbstractButton {
public:
    explicit KindChip(const VoicePortraitModel::Chip &chip) : m_chip(chip)
    {
        setText(chip.title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The checked state serves the button's own state and assistive tools. Painting goes by
        // the copied chip instead, so a click alone doesn't move the bar; that takes a new chip.
        setCheckable(true);
        setChecked(chip.selected);
        setAccessibleName(chip.heard ? chip.title : chip.title + QStringLiteral(", not yet heard"));
    }

    QSize sizeHint() const override
    {
        // Measured with the same fonts and the same gap of 4 that paintEvent uses; change one and
        // the other must follow, or the text is cut off. A heard title 40.3 wide and 18 high gives
        // 42 by 26: the width is rounded up plus 1, the height adds 6 of space and 2 for the bar.
        const QFontMetricsF title(titleFont());
        double width = title.horizontalAdvance(m_chip.title);
        if (!m_chip.heard)
            width += 4 + QFontMetricsF(VoiceLabStyle::sans(11).font()).horizontalAdvance(QStringLiteral("not yet"));
        return QSize(qCeil(width) + 1, qCeil(title.height()) + 6 + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = titleFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(m_chip.selected ? Palette::ink() : Palette::inkSecondary());
        // The text sits at the top edge, which leaves the extra height of the size hint free below
        // it for the bar and the focus line. "not yet" shares this baseline although its font is
        // smaller.
        const double baseline = metrics.ascent();
        painter.drawText(QPointF(0, baseline), m_chip.title);
        if (!m_chip.heard) {
            painter.setFont(VoiceLabStyle::sans(11).font());
            painter.setPen(Palette::inkMuted());
            painter.drawText(QPointF(metrics.horizontalAdvance(m_chip.title) + 4, baseline), QStringLiteral("not yet"));
        }
        if (m_chip.selected)
            painter.fillRect(QRectF(0, height() - selectionBar, width(), selectionBar), Palette::accentDeep());
        // On the chosen chip the focus line runs above its bar, a gap between
        // them, so the bar never hides it.
        if (showsFocusRing(*this)) {
            // At a height of 26 the chosen chip has its bar from 24 to 26, a gap from 22 to 24 and
            // the focus line from 21 to 22. On another chip the line runs along the bottom edge,
            // from 25 to 26.
            const double bottom = m_chip.selected ? height() - selectionBar - focusGap : height();
            painter.fillRect(QRectF(0, bottom - 1, width(), 1), Palette::accent());
        }
    }

private:
    QFont titleFont() const
    {
        // The chosen chip is set bolder and so may need more width, which is why both measuring
        // and painting ask here for the font.
        return VoiceLabStyle::sans(15, m_chip.selected ? QFont::DemiBold : QFont::Normal).font();
    }

    static constexpr double selectionBar = 2;
    static constexpr double focusGap = 2;
    VoicePortraitModel::Chip m_chip;
};

// One symbol of the legend.
class LegendIcon final : public QWidget {
public:
    enum class Shape { write, reach, pagesDisagree, choicesDisagree };

    explicit LegendIcon(Shape shape) : m_shape(shape)
    {
        const bool capsule = shape == Shape::pagesDisagree || shape == Shape::choicesDisagree;
        // The bands are wider than the dots but share their height of 10, so all the symbols line
        // up with their labels in the same way.
        setFixedSize(capsule ? 24 : 10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (m_shape) {
        case Shape::write:
            painter.setBrush(Palette::ink());
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(0, 0, 10, 10));
            break;
        case Shape::reach:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Palette::ochre(), 2));
            // The pen is 2 wide and centred on its path, so a circle from 1 to 9 is painted from 0
            // to 10 and ends up as large as the filled dot.
            painter.drawEllipse(QRectF(1, 1, 8, 8));
            break;
        case Shape::pagesDisagree:
        case Shape::choicesDisagree: {
            QPainterPath path;
            // A radius of 4 on a band 8 high makes both ends full half circles.
            path.addRoundedRect(QRectF(0, 1, 24, 8), 4, 4);
            painter.fillPath(path,
                             m_shape == Shape::pagesDisagree ? withOpacity(Palette::ink(), 0.12)
                                                             : withOpacity(Palette::ochre(), 0.16));
            break;
        }
        }
    }

private:
    Shape m_shape;
};

// The rule under the kind picker.
class RuledRow final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        // The painter is a temporary that ends with this statement, so painting is closed before
        // the handler returns.
        QPainter(this).fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
    }
};

// The signature move's 2 pt rule down its leading edge.
class InsetRule final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRectF(0, 0, 2, height()), Palette::hairline()); }
};

// Gone from view and from lookups now; deleted once the click that may have
// led here has returned.
void retirePortraitWidget(QWidget *widget)
{
    // Once it has no parent, nothing else will delete the widget, so the deferred delete below is
    // what frees it. The caller must not use it as live content afterwards.
    widget->setParent(nullptr);
    widget->hide();
    widget->deleteLater();
}

// The control of `fresh` that stands where `focused` stood in `old`: the
// same kind with the same name, counted in the same order; none when the
// new row has no such control.
QWidget *portraitRowCounterpart(const QWidget *old, const QWidget *focused, const QWidget *fresh)
{
    // Collects the children of a row that share the focused control's class and object name. An
    // unnamed control matches other unnamed ones of its class, which is why the position among
    // them is needed as well.
    const auto alike = [focused](const QWidget *row) {
        QList<QWidget *> found;
        for (QWidget *child : row->findChildren<QWidget *>())
            if (child->metaObject() == focused->metaObject() && child->objectName() == focused->objectName())
                found.append(child);
        return found;
    };
    // If the focus was on the second of three like controls, the index is 1 and the second one in
    // the new row is picked. If the new row has just one, 1 is past its end and there is no
    // counterpart. An index of -1 means the focused widget wasn't found in the old row.
    const qsizetype index = alike(old).indexOf(focused);
    const QList<QWidget *> candidates = alike(fresh);
    if (index < 0 || index >= candidates.size())
        return nullptr;
    QWidget *counterpart = candidates.at(index);
    // A disabled control, or one that takes no focus, can't receive it, so it counts as no
    // counterpart.
    return counterpart->isEnabled() && counterpart->focusPolicy() != Qt::NoFocus ? counterpart : nullptr;
}

QWidget *busyRow(QWidget *indicator, QWidget *label)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(indicator, 0, Qt::AlignVCenter);
    // The label gets all the stretch, so the indicator keeps its own width and long text can use
    // the rest of the row.
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

// The columns must exist before the first redraw, which inserts into them. That redraw is called
// directly rather than queued, so the page has its content when the constructor returns; later
// ones go through scheduleRedraw.
VoiceLabPortraitView::VoiceLabPortraitView(WorkspaceStore &workspace, const Clock &clock, Callbacks callbacks,
                                           QTimeZone zone, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_clock(clock)
    , m_callbacks(std::move(callbacks))
    , m_model(std::make_unique<VoicePortraitModel>(workspace, clock, std::move(zone)))
{
    setObjectName(QStringLiteral("voiceLabPortrait"));
    m_columns = VoiceLabColumns::fill(this, 0);
    connect(m_model.get(), &VoicePortraitModel::voiceChanged, this, &VoiceLabPortraitView::scheduleRedraw);
    connect(m_model.get(), &VoicePortraitModel::localChanged, this, &VoiceLabPortraitView::scheduleRedraw);
    redraw();
}

VoiceLabPortraitView::~VoiceLabPortraitView()
{
    // Both dialogs are children of the window, not of this view, so they would outlive it and
    // their handlers would reach a model that is gone. Deleting them in the body works because the
    // members, the model among them, are destroyed only after it.
    delete m_reset;
    delete m_correction;
}

VoiceLabCorrectionSheet *VoiceLabPortraitView::correctionSheet() const
{
    return m_correction;
}

AlertSheet *VoiceLabPortraitView::resetConfirmation() const
{
    return m_reset;
}

// Turns a burst of model signals into one redraw. The zero timer fires after control is back in
// the event loop, so the click that changed the model has returned before its button may be
// replaced. With this view as the timer's context, nothing fires once the view is destroyed.
void VoiceLabPortraitView::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, &VoiceLabPortraitView::redrawNow);
}

void VoiceLabPortraitView::redrawNow()
{
    // Carries out a waiting redraw and otherwise does nothing. A direct call doesn't cancel the
    // timer, but the timer then finds the flag cleared and leaves the page alone.
    if (!m_redrawPending)
        return;
    redraw();
}

void VoiceLabPortraitView::redraw()
{
    // Cleared before any work, so a model change that arrives during this redraw queues another
    // one instead of being lost.
    m_redrawPending = false;
    // Counts every pass, including those that find nothing to replace.
    ++m_redraws;
    // One portrait for every region of this redraw.
    const VoicePortraitModel::Snapshot snapshot = m_model->snapshot();
    // All rows are computed up front, since either path needs them: a rebuild to create the
    // widgets, a partial update to compare them with the rows on view.
    Rows rows;
    for (const auto *axes : {&VoiceLabPresentation::coreAxes(), &VoiceLabPresentation::registerAxes()})
        for (VoiceAxis axis : *axes)
            rows.emplace(axis, m_model->row(snapshot, axis));
    // Both sets of inputs come from the same snapshot as the rows, so the main column and the
    // margin can't show different states of the portrait.
    MainInputs main = mainInputs(snapshot);
    MarginInputs margin = marginInputs(snapshot);
    // A row whose widget has gone forces a full rebuild, because replaceChangedRows uses the
    // stored widgets without checking them. Before the first build the map is empty and this is
    // true, but the missing main content already leads to a rebuild.
    const bool rowsOnView =
        std::all_of(m_rows.begin(), m_rows.end(), [](const auto &shown) { return !shown.second.first.isNull(); });
    if (!m_main || !rowsOnView || main != m_mainInputs) {
        // Stored before the rebuild, not after it: mainContent reads the kind caption and the
        // learned line from here.
        m_mainInputs = std::move(main);
        replaceMain(snapshot, rows);
    } else {
        // Nothing outside the rows has changed, so the rest of the column keeps its widgets.
        replaceChangedRows(rows);
    }
    if (!m_margin || margin != m_marginInputs) {
        m_marginInputs = std::move(margin);
        // The new margin is built completely before the old one is retired. It is judged apart
        // from the main column, so a change in one needn't rebuild the other.
        QWidget *content = marginContent(m_marginInputs);
        if (m_margin)
            retirePortraitWidget(m_margin);
        m_columns->margin()->insertWidget(0, content, 1);
        // Shown now, not by the layout's queued show, so the new margin is
        // painted with the rows rather than after a blank pass.
        content->show();
        m_margin = content;
    }
    // The scrolled columns take the new content's height.
    for (QScrollArea *area : m_columns->findChildren<QScrollArea *>())
        QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
    // Runs on every pass, even when neither column changed, because asking for a dialog changes
    // the model but need not change the inputs of either column.
    syncDialogs();
}

// Gathers what the main column shows apart from its axis rows; any difference rebuilds the whole
// column. A new value drawn by mainContent or its helpers must be added here too, or a change to
// it stays invisible until something else triggers a rebuild. The rows are left out on purpose,
// since they are compared and swapped one at a time.
VoiceLabPortraitView::MainInputs VoiceLabPortraitView::mainInputs(const VoicePortraitModel::Snapshot &snapshot) const
{
    const VoicePortraitModel &model = *m_model;
    MainInputs inputs;
    inputs.face = model.face();
    inputs.reading = model.reading();
    inputs.footer = model.footer();
    inputs.readingCardProgress = model.readingCardProgress();
    inputs.failureNote = model.failureNote();
    inputs.chips = model.chips(snapshot);
    inputs.kindCaption = model.kindCaption(snapshot);
    inputs.learnedLine = model.learnedLine(snapshot);
    inputs.mode = model.mode();
    inputs.showBrief = model.showBrief();
    inputs.briefTravels = model.briefTravels();
    inputs.briefTravelsLabel = model.briefTravelsLabel();
    inputs.offersBlindTest = model.offersBlindTest();
    inputs.blindTestOfferText = model.blindTestOfferText();
    return inputs;
}

// The margin is drawn from this struct alone, so comparing it covers all that is shown there. The
// next step stays unset when the model shows none, and its appearing or vanishing therefore counts
// as a change.
VoiceLabPortraitView::MarginInputs
VoiceLabPortraitView::marginInputs(const VoicePortraitModel::Snapshot &snapshot) const
{
    MarginInputs inputs;
    if (m_model->showsNextStep())
        inputs.nextStep = m_model->nextStep();
    inputs.gapSection = m_model->gapSection(snapshot);
    inputs.heardSummary = m_model->heardSummary(snapshot);
    return inputs;
}

// Building comes first, and mainContent refills the row map as it goes, so the map already points
// at the new widgets when the old content is retired. The stretch is added just once, on the first
// call; each content goes in above it and stays at the top.
void VoiceLabPortraitView::replaceMain(const VoicePortraitModel::Snapshot &snapshot, const Rows &rows)
{
    QWidget *content = mainContent(snapshot, rows);
    if (m_main)
        retirePortraitWidget(m_main);
    else
        m_columns->main()->addStretch(1);
    m_columns->main()->insertWidget(0, content);
    m_main = content;
}

// Swaps the rows that differ and leaves the others untouched. It relies on redraw having checked
// that each stored widget still exists, and on the main content being in place.
void VoiceLabPortraitView::replaceChangedRows(const Rows &rows)
{
    for (const auto &[axis, row] : rows) {
        // These are references into the map, so the assignments at the end of the loop update what
        // the next redraw compares with.
        auto &[widget, shown] = m_rows[axis];
        if (shown == row)
            continue;
        QWidget *fresh = axisRow(row);
        // replaceWidget returns the layout item of the old row, which now belongs to the caller.
        // Deleting it frees the item, not the row's widget, which is retired further down.
        delete m_main->layout()->replaceWidget(widget, fresh);
        // Shown at once rather than by the layout's queued show, so the row can take the focus
        // below and no blank pass is painted.
        fresh->show();
        // The focus moves to the new row before the old one goes, so it
        // neither falls to the next row nor scrolls the column there.
        QWidget *focused = QApplication::focusWidget();
        if (focused && widget->isAncestorOf(focused))
            if (QWidget *counterpart = portraitRowCounterpart(widget, focused, fresh))
                counterpart->setFocus(Qt::OtherFocusReason);
        // Deferred deletion matters here as well: the old row may hold the control whose signal
        // started this change.
        retirePortraitWidget(widget);
        widget = fresh;
        shown = row;
    }
}

// Builds the whole column from top to bottom and records each axis row in m_rows on the way.
// `rows` must hold an entry for each core and register axis, since a missing one makes the lookup
// throw. m_mainInputs must already be the current one.
QWidget *VoiceLabPortraitView::mainContent(const VoicePortraitModel::Snapshot &snapshot, const Rows &rows)
{
    QVBoxLayout *main = nullptr;
    QWidget *content = column(14, &main);
    content->setObjectName(QStringLiteral("portraitMain"));
    VoicePortraitModel *model = m_model.get();

    // Top bar.
    auto *bar = new QHBoxLayout;
    auto *back = new VoiceLabLinkButton(QStringLiteral("← Voice Lab"));
    back->setObjectName(QStringLiteral("backToEntry"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onBack)
            m_callbacks.onBack();
    });
    bar->addWidget(back);
    bar->addStretch(1);
    auto *more = new VoiceLabPlainButton(QStringLiteral("More"), VoiceLabStyle::sans(13), Palette::inkSecondary());
    more->setObjectName(QStringLiteral("portraitMore"));
    more->setAccessibleName(more->text());
    // The menu is a child of its button, so it goes away with the button when the column is
    // rebuilt.
    auto *menu = new QMenu(more);
    QAction *startOver = addDestructiveItem(menu, Symbol::arrowClockwise, QStringLiteral("Start over…"));
    startOver->setObjectName(QStringLiteral("startOver"));
    // Only asks the model to confirm. The dialog itself is opened by syncDialogs on the redraw
    // that follows, and nothing is reset until its own button is pressed.
    connect(startOver, &QAction::triggered, this, [model] { model->setConfirmingReset(true); });
    connect(more, &QAbstractButton::clicked, menu, [more, menu] { popUpMenu(menu, more); });
    bar->addWidget(more, 0, Qt::AlignVCenter);
    main->addLayout(bar);

    main->addWidget(VoiceLabStyle::heading(QStringLiteral("Your voice, so far."), 40));

    // The written portrait, the reading card or the invitation.
    switch (model->face()) {
    // The reading is dereferenced without a check: the written face requires the model to have
    // one.
    case VoicePortraitModel::Face::written: main->addWidget(writtenPortrait(*model->reading())); break;
    case VoicePortraitModel::Face::reading: main->addWidget(readingCard()); break;
    case VoicePortraitModel::Face::unwritten: main->addWidget(unwrittenPortrait()); break;
    }

    QVBoxLayout *ruled = nullptr;
    QWidget *divider = column(0, &ruled, QMargins(0, 14, 0, 14));
    ruled->addWidget(new VoicePortraitDivider);
    main->addWidget(divider);

    // The marks.
    main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("The marks")));
    main->addWidget(VoiceLabStyle::body(VoicePortraitModel::marksIntro(), 15));
    main->addWidget(kindPicker(snapshot));
    main->addWidget(legend());
    QLabel *core = VoiceLabStyle::eyebrow(QStringLiteral("Holds across everything you write"));
    core->setContentsMargins(0, 8, 0, 0);
    main->addWidget(core);
    // The map still names the rows of the previous content, which is about to be retired. It is
    // emptied here and filled again by addRow, with the widget and the exact values it was built
    // from.
    m_rows.clear();
    const auto addRow = [&](VoiceAxis axis) {
        const VoicePortraitModel::Row &row = rows.at(axis);
        QWidget *widget = axisRow(row);
        m_rows[axis] = {widget, row};
        main->addWidget(widget);
    };
    for (VoiceAxis axis : VoiceLabPresentation::coreAxes())
        addRow(axis);
    QLabel *shifts = VoiceLabStyle::eyebrow(QStringLiteral("Shifts with purpose"));
    shifts->setContentsMargins(0, 14, 0, 0);
    main->addWidget(shifts);
    // The caption stands here only while no single kind is chosen in the picker.
    if (!model->mode())
        main->addWidget(
            new VoicePortraitMarkdown(m_mainInputs.kindCaption, VoiceLabStyle::sans(12), Palette::inkMuted(), 0));
    for (VoiceAxis axis : VoiceLabPresentation::registerAxes())
        addRow(axis);

    const QString &learned = m_mainInputs.learnedLine;
    if (!learned.isEmpty()) {
        VoiceLabText *line = VoiceLabStyle::aside(learned);
        line->setObjectName(QStringLiteral("learnedLine"));
        main->addWidget(line);
    }
    return content;
}

// Lays out a finished reading. Moves, avoided habits and reach each bring their own eyebrow and
// are left out entirely when empty; the brief, its controls and the footer are added in every
// case.
QWidget *VoiceLabPortraitView::writtenPortrait(const VoicePortraitReading &reading)
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(14, &layout);
    content->setObjectName(QStringLiteral("writtenPortrait"));
    layout->addWidget(text(reading.headline, VoiceLabStyle::serif(24), Palette::ink()));
    for (const QString &paragraph : reading.portrait)
        layout->addWidget(text(paragraph, VoiceLabStyle::sans(16.5), Palette::ink(), 6));
    const auto eyebrow = [&](const QString &title) {
        QLabel *label = VoiceLabStyle::eyebrow(title);
        label->setContentsMargins(0, 8, 0, 0);
        layout->addWidget(label);
    };
    if (!reading.signatureMoves.empty()) {
        eyebrow(QStringLiteral("Your signature moves"));
        for (const VoicePortraitReading::SignatureMove &move : reading.signatureMoves) {
            QVBoxLayout *moveLayout = nullptr;
            QWidget *moveColumn = column(4, &moveLayout, QMargins(14, 0, 0, 0));
            // The rule is a child of the column but not part of its layout, so it takes no space
            // there. It uses the left margin: 14 wide, 2 of them for the rule, which leaves 12
            // before the text.
            auto *rule = new InsetRule;
            rule->setParent(moveColumn);
            moveLayout->addWidget(text(move.name, VoiceLabStyle::sans(15, QFont::DemiBold), Palette::ink()));
            moveLayout->addWidget(text(move.description, VoiceLabStyle::sans(14.5), Palette::inkSecondary(), 3));
            // Without an example the line is skipped, so no empty pair of quotation marks appears.
            if (!move.example.isEmpty())
                moveLayout->addWidget(italic(text(QChar(0x201C) + move.example + QChar(0x201D), VoiceLabStyle::sans(15),
                                                  Palette::inkSecondary())));
            // The rule follows the column's height.
            struct Follow : QObject {
                QWidget *rule;
                Follow(QWidget *r, QObject *parent) : QObject(parent), rule(r) { }
                bool eventFilter(QObject *watched, QEvent *event) override
                {
                    // Because the layout doesn't manage the rule, its height is set whenever the
                    // column is resized, also when text wraps differently and the column grows.
                    // Returning false below lets the column handle the event as usual.
                    if (event->type() == QEvent::Resize)
                        rule->setGeometry(0, 0, 2, static_cast<QWidget *>(watched)->height());
                    return false;
                }
            };
            // The column owns the filter, so both go away together.
            moveColumn->installEventFilter(new Follow(rule, moveColumn));
            layout->addWidget(moveColumn);
        }
    }
    if (!reading.avoids.isEmpty()) {
        eyebrow(QStringLiteral("What you steer clear of"));
        for (const QString &avoid : reading.avoids)
            layout->addWidget(
                text(QStringLiteral("— ") + avoid, VoiceLabStyle::sans(14.5), Palette::inkSecondary(), 3));
    }
    if (!reading.reach.isEmpty()) {
        eyebrow(QStringLiteral("Where you reach"));
        layout->addWidget(text(reading.reach, VoiceLabStyle::sans(14.5), Palette::inkSecondary(), 3));
    }
    QWidget *briefPart = brief(reading.brief);
    briefPart->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(briefPart);
    layout->addWidget(briefTravelsControls());
    layout->addWidget(footer());
    return content;
}

// The header is present in either state, the table only when the brief is open. A click flips the
// flag in the model; since that flag is one of the main inputs, the column is rebuilt with or
// without the table.
QWidget *VoiceLabPortraitView::brief(const VoicePortraitReading::Brief &brief)
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(8, &layout);
    VoicePortraitModel *model = m_model.get();
    auto *header =
        new DisclosureHeader(QStringLiteral("The voice brief Scrivet writes from"), QString(), model->showBrief());
    header->setObjectName(QStringLiteral("briefDisclosure"));
    connect(header, &QAbstractButton::clicked, this, [model] { model->setShowBrief(!model->showBrief()); });
    layout->addWidget(header);
    if (!model->showBrief())
        return content;
    QVBoxLayout *table = nullptr;
    QWidget *tableWidget = column(8, &table, QMargins(0, 8, 0, 0));
    tableWidget->setObjectName(QStringLiteral("briefTable"));
    table->addWidget(VoiceLabStyle::aside(VoicePortraitModel::briefAside()));
    // The style is copied so that the wider tracking applies to these labels alone.
    TextStyle labelStyle = VoiceLabStyle::sans(10.5);
    labelStyle.tracking = 1;
    for (const VoicePortraitModel::BriefRow &row : VoicePortraitModel::briefRows(brief)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(14);
        VoiceLabText *label = text(row.label.toUpper(), labelStyle, Palette::inkMuted());
        // A fixed label width lines the values up: with the spacing of 14, each one starts 144
        // from the left edge.
        label->setFixedWidth(130);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(text(row.value, VoiceLabStyle::sans(13.5), Palette::ink()), 1, Qt::AlignTop);
        table->addLayout(line);
    }
    layout->addWidget(tableWidget);
    return content;
}

QWidget *VoiceLabPortraitView::briefTravelsControls()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(8, &layout);
    VoicePortraitModel *model = m_model.get();
    auto *box = new CheckBox(model->briefTravelsLabel());
    box->setObjectName(QStringLiteral("briefTravels"));
    box->setFont(VoiceLabStyle::sans(13.5).font());
    // Set before the signal is connected, so showing the stored choice doesn't write it back to
    // the model as if the writer had clicked.
    box->setChecked(model->briefTravels());
    connect(box, &QAbstractButton::toggled, this, [model](bool on) { model->setBriefTravels(on); });
    layout->addWidget(box, 0, Qt::AlignLeft);
    if (model->offersBlindTest()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *offer = new VoiceLabSecondaryButton(QStringLiteral("Spot the Scrivet"));
        offer->setObjectName(QStringLiteral("spotTheScrivet"));
        connect(offer, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onBlindTest)
                m_callbacks.onBlindTest();
        });
        row->addWidget(offer, 0, Qt::AlignVCenter);
        row->addWidget(VoiceLabStyle::aside(model->blindTestOfferText()), 1, Qt::AlignVCenter);
        layout->addLayout(row);
    }
    return content;
}

// The text is there in every state. The spinner joins it for progress only, and the link only when
// the model names an action; that name is also the link's text.
QWidget *VoiceLabPortraitView::footer()
{
    const VoicePortraitModel::Footer footer = m_model->footer();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("portraitFooter"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (footer.kind == VoicePortraitModel::Footer::Kind::progress)
        layout->addWidget(new BusyIndicator(nullptr, 12, Palette::inkMuted()), 0, Qt::AlignVCenter);
    layout->addWidget(VoiceLabStyle::aside(footer.text), 1, Qt::AlignVCenter);
    if (!footer.action.isEmpty()) {
        auto *action = new VoiceLabLinkButton(footer.action);
        action->setObjectName(QStringLiteral("refreshPortrait"));
        VoicePortraitModel *model = m_model.get();
        connect(action, &QAbstractButton::clicked, this, [model] { model->startPortraitRefresh(); });
        layout->addWidget(action, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget *VoiceLabPortraitView::readingCard()
{
    auto *card = new VoicePortraitCard;
    card->setObjectName(QStringLiteral("readingCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(busyRow(new BusyIndicator(nullptr, 12, Palette::inkMuted()),
                              text(VoicePortraitModel::readingCardTitle(), VoiceLabStyle::serif(20), Palette::ink())));
    // With no progress to report the line is dropped, so the card keeps no gap for it.
    if (const QString progress = m_model->readingCardProgress(); !progress.isEmpty())
        layout->addWidget(VoiceLabStyle::aside(progress));
    layout->addWidget(VoiceLabStyle::body(VoicePortraitModel::readingCardBody(), 15));
    layout->addWidget(VoiceLabStyle::body(VoicePortraitModel::readingCardInvitation(), 14));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    // The handler keeps its own copy of the callback, taken when the card is built. The check for
    // an empty one happens at the click, so a button without a callback is shown but does nothing.
    const auto add = [&](QAbstractButton *button, const std::function<void()> &action) {
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    };
    add(new VoiceLabSecondaryButton(QStringLiteral("Rewrite another paragraph")), m_callbacks.onRewriteParagraph);
    add(new VoiceLabSecondaryButton(QStringLiteral("Bring a page")), m_callbacks.onBringPages);
    add(new VoiceLabLinkButton(QStringLiteral("Show me who you admire")), m_callbacks.onAdmire);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

QWidget *VoiceLabPortraitView::unwrittenPortrait()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(8, &layout);
    content->setObjectName(QStringLiteral("unwrittenPortrait"));
    // The note is there only when the model has a failure to tell; otherwise the invitation starts
    // with its body text.
    if (const std::optional<QString> note = m_model->failureNote())
        layout->addWidget(VoiceLabStyle::aside(*note));
    layout->addWidget(VoiceLabStyle::body(VoicePortraitModel::unwrittenBody(), 15));
    auto *write = new VoiceLabSecondaryButton(QStringLiteral("Write my portrait"));
    write->setObjectName(QStringLiteral("writeMyPortrait"));
    VoicePortraitModel *model = m_model.get();
    // Starts the same refresh as the link in the footer of a written portrait.
    connect(write, &QAbstractButton::clicked, this, [model] { model->startPortraitRefresh(); });
    layout->addWidget(write, 0, Qt::AlignLeft);
    return content;
}

QWidget *VoiceLabPortraitView::kindPicker(const VoicePortraitModel::Snapshot &snapshot)
{
    auto *row = new RuledRow;
    row->setObjectName(QStringLiteral("kindPicker"));
    // The kinds flow onto a second line in a narrow window.
    auto *layout = new FlowLayout(20, 8, row);
    layout->setContentsMargins(0, 8, 0, 8);
    VoicePortraitModel *model = m_model.get();
    for (const VoicePortraitModel::Chip &chip : model->chips(snapshot)) {
        auto *button = new KindChip(chip);
        // The mode is copied into the handler, because the chip belongs to a list that is gone
        // after the loop. The chips are part of the main inputs, so a changed selection rebuilds
        // the picker and brings the bar to the new chip.
        connect(button, &QAbstractButton::clicked, this, [model, mode = chip.mode] { model->setMode(mode); });
        layout->addWidget(button);
    }
    return row;
}

QWidget *VoiceLabPortraitView::legend()
{
    QVBoxLayout *layout = nullptr;
    QWidget *content = column(6, &layout);
    content->setObjectName(QStringLiteral("marksLegend"));
    // The entries flow onto a second line in a narrow window.
    auto *labelRow = new QWidget;
    auto *labels = new FlowLayout(20, 6, labelRow);
    labels->setContentsMargins(0, 0, 0, 0);
    using Shape = LegendIcon::Shape;
    const std::pair<Shape, QString> entries[] = {
        {Shape::write, QStringLiteral("Where you write")},
        {Shape::reach, QStringLiteral("Where you reach")},
        {Shape::pagesDisagree, QStringLiteral("Your pages disagree; the band spans them")},
        {Shape::choicesDisagree, QStringLiteral("Your choices disagree")},
    };
    // Collects the titles in the order shown, so the spoken legend can't drift from the visible
    // one.
    QStringList spoken;
    for (const auto &[shape, title] : entries) {
        labels->addWidget(VoiceLegendLabelStyle::label(new LegendIcon(shape), title));
        spoken << title;
    }
    layout->addWidget(labelRow);
    layout->addWidget(text(VoicePortraitModel::legendExplanation(), VoiceLabStyle::sans(12.5), Palette::inkMuted()));
    // Font and text colour are set on the container, from which children without settings of their
    // own inherit them.
    content->setFont(VoiceLabStyle::sans(12.5).font());
    QPalette colors = content->palette();
    colors.setColor(QPalette::WindowText, Palette::inkSecondary());
    content->setPalette(colors);
    // The symbols say nothing to a screen reader, so the container speaks the titles and the
    // explanation as one text: "Where you write. Where you reach." and so on.
    content->setAccessibleName(spoken.join(QStringLiteral(". ")) + QStringLiteral(". ") +
                               VoicePortraitModel::legendExplanation());
    return content;
}

// Builds one row from its values: the axis with a side column at the top, then the explanation,
// then the guide. Everything shown must come from `row` or be read live from the model, because
// redraw replaces a row only when its values differ.
QWidget *VoiceLabPortraitView::axisRow(const VoicePortraitModel::Row &row)
{
    const VoiceAxis axis = row.axis;
    // The box is there whether or not the row is highlighted, only with a transparent fill, so
    // highlighting moves nothing.
    auto *background =
        new FramedBox(8, row.highlighted ? QColor(0xED, 0xEA, 0xE3) : QColor(Qt::transparent), Qt::transparent, 0);
    background->setObjectName(QStringLiteral("axisRow-") + rawValue(axis));
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    VoiceAxisRow::Inputs inputs;
    inputs.axis = axis;
    inputs.write = row.write;
    inputs.reach = row.reach;
    // Without a gap the axis gets no verdict at all, which is different from a gap whose verdict
    // is still open.
    inputs.verdict = row.gap ? std::optional(row.gap->verdict) : std::nullopt;
    inputs.kinds = row.kinds;
    // Called later, on hover, when the row passed in here is gone. The readings, the axis and the
    // kind are therefore copied into the function.
    inputs.writeHelp = [readings = row.readings, axis, kind = row.kind](std::optional<Mode> hovered) {
        return std::optional(VoicePortraitModel::writeHelp(hovered, readings, axis, kind));
    };
    inputs.reachHelp = row.reachHelp;
    inputs.y = 12;
    top->addWidget(new VoiceAxisRow(std::move(inputs)), 1, Qt::AlignTop);

    QVBoxLayout *sideLayout = nullptr;
    QWidget *side = column(0, &sideLayout, QMargins(0, 3, 0, 0));
    // The side column has its fixed width even when it is empty, so the axes have the same length
    // in every row and can be compared from one to the next.
    side->setFixedWidth(150);
    side->setObjectName(QStringLiteral("axisSide"));
    if (row.side == VoicePortraitModel::Row::Side::picker) {
        VoicePortraitModel *model = m_model.get();
        // The picker side requires a gap, which is dereferenced unchecked. The copy lives on in
        // the picker's handler, which passes the gap's own axis and mode along with the verdict;
        // no value there means no verdict is chosen.
        const PortraitBuilder::Gap gap = *row.gap;
        sideLayout->addWidget(new VoiceVerdictPicker(gap,
                                                     [model, gap](std::optional<VoiceVerdict> verdict) {
                                                         model->chooseVerdict(gap.axis, gap.mode, verdict);
                                                     }),
                              0, Qt::AlignLeft);
    } else if (row.side == VoicePortraitModel::Row::Side::text) {
        VoiceLabText *label = text(row.sideText, VoiceLabStyle::sans(12), Palette::inkMuted());
        label->setObjectName(QStringLiteral("sideText"));
        sideLayout->addWidget(label);
    }
    sideLayout->addStretch(1);
    top->addWidget(side, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto *explanation = new VoicePortraitMarkdown(row.explanation, VoiceLabStyle::sans(13), Palette::inkSecondary(), 2);
    explanation->setObjectName(QStringLiteral("explanation"));
    auto *explained = new QHBoxLayout;
    // The right margin equals the width of the side column, so the explanation ends where the axis
    // above it ends. The left one is the same as the guide's below; the two must change together.
    explained->setContentsMargins(124, 0, 150, 0);
    explained->addWidget(explanation);
    layout->addLayout(explained);

    VoicePortraitModel *model = m_model.get();
    // Whether the guide is open is kept in the model and reached through these two functions. A
    // row that is replaced thus finds its guide as the writer left it.
    auto *guide = new VoiceAxisGuideView(axis, row.readings,
                                         {[model, axis] { return model->isGuideOpen(axis); },
                                          [model, axis](bool open) { model->setGuideOpen(axis, open); }});
    auto *guided = new QHBoxLayout;
    guided->setContentsMargins(124, 0, 0, 0);
    guided->addWidget(guide);
    layout->addLayout(guided);
    return background;
}

// Builds the margin from `inputs` alone; the model and the callbacks are used only in the click
// handlers. A value read from the model here would escape the comparison in redraw.
QWidget *VoiceLabPortraitView::marginContent(const MarginInputs &inputs)
{
    QVBoxLayout *margin = nullptr;
    QWidget *content = column(14, &margin);
    content->setObjectName(QStringLiteral("portraitMargin"));
    if (inputs.nextStep) {
        // Uses the full size with its eyebrow. The callback is looked up at the click, so a step
        // without one is still shown.
        auto *card = new VoiceLabNextStepCard(*inputs.nextStep, false, true, [this](auto action) {
            if (m_callbacks.onNextStep)
                m_callbacks.onNextStep(action);
        });
        margin->addWidget(card);
        margin->addSpacing(14);
    }
    addGapSection(margin, inputs.gapSection);
    // Takes up all spare height and so pushes the summary to the bottom of the margin. When the
    // content is tall it still keeps at least 32 between the two.
    margin->addItem(new QSpacerItem(0, 32, QSizePolicy::Minimum, QSizePolicy::Expanding));
    margin->addWidget(new VoicePortraitDivider);
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Heard so far")));
    VoiceLabText *heard = VoiceLabStyle::body(inputs.heardSummary, 13);
    heard->setObjectName(QStringLiteral("heardSummary"));
    margin->addWidget(heard);
    return content;
}

// The eyebrow and the body are added in every case, while the title and the three buttons each
// depend on their own value in the section, so several buttons can stand below each other.
void VoiceLabPortraitView::addGapSection(QVBoxLayout *margin, const VoicePortraitModel::GapSection &section)
{
    QLabel *eyebrow = VoiceLabStyle::eyebrow(section.eyebrow);
    eyebrow->setObjectName(QStringLiteral("gapEyebrow"));
    margin->addWidget(eyebrow);
    if (!section.title.isEmpty())
        margin->addWidget(VoiceLabStyle::heading(section.title, section.titleSize));
    margin->addWidget(VoiceLabStyle::body(section.body, 15));
    if (section.offersFinish) {
        auto *finish = new VoiceLabPrimaryButton(QStringLiteral("Finish the sitting →"));
        finish->setObjectName(QStringLiteral("finishSitting"));
        connect(finish, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onFinishSitting)
                m_callbacks.onFinishSitting();
        });
        margin->addWidget(finish, 0, Qt::AlignLeft);
    }
    if (section.correctable) {
        auto *notMe = new VoiceLabSecondaryButton(QStringLiteral("That isn't me"));
        notMe->setObjectName(QStringLiteral("thatIsntMe"));
        VoicePortraitModel *model = m_model.get();
        // `correctable` holds the axis to correct, and its copy goes into the handler. The click
        // only records that axis in the model; the sheet is opened by syncDialogs.
        connect(notMe, &QAbstractButton::clicked, this,
                [model, axis = *section.correctable] { model->setCorrectingAxis(axis); });
        margin->addWidget(notMe, 0, Qt::AlignLeft);
    }
    if (section.offersLeave) {
        auto *leave = new VoiceLabLinkButton(QStringLiteral("Don't listen for this"));
        leave->setObjectName(QStringLiteral("dontListen"));
        VoicePortraitModel *model = m_model.get();
        // No axis is passed: the model itself decides which gap is left.
        connect(leave, &QAbstractButton::clicked, this, [model] { model->leaveGap(); });
        margin->addWidget(leave, 0, Qt::AlignLeft);
    }
}

// Brings both dialogs in line with the model, in either direction, and does nothing where they
// already agree. That makes it fine to call on every redraw, and also directly when a sheet has to
// go at once.
void VoiceLabPortraitView::syncDialogs()
{
    VoicePortraitModel *model = m_model.get();
    // The second test keeps repeated redraws from stacking up confirmations while one is open.
    if (model->confirmingReset() && !m_reset) {
        m_reset = new AlertSheet(VoicePortraitModel::resetTitle(), VoicePortraitModel::resetMessage(), window());
        m_reset->setObjectName(QStringLiteral("resetConfirmation"));
        m_reset->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
        QAbstractButton *reset = m_reset->addButton(QStringLiteral("Start over"), AlertSheet::Role::destructive);
        connect(reset, &QAbstractButton::clicked, this, [model] { model->resetPortrait(); });
        // Closed by any means: the confirmation is no longer on view.
        connect(m_reset, &QDialog::finished, this, [model] { model->setConfirmingReset(false); });
        m_reset->setAttribute(Qt::WA_DeleteOnClose);
        // open() is modal to the window and returns at once, so the redraw that led here can
        // finish while the question is on view.
        m_reset->open();
    } else if (!model->confirmingReset() && m_reset) {
        // The flag was cleared while the dialog is still up. Closing it also deletes it, through
        // the attribute set when it was opened.
        m_reset->close();
    }

    const std::optional<VoiceAxis> axis = model->correctingAxis();
    if (axis && !m_correction) {
        // The kind to correct is taken from a fresh snapshot when the sheet opens and handed to it
        // as a value.
        const std::optional<Mode> mode = model->correctionMode(model->snapshot());
        // "Bring pages" closes the sheet before it leaves for the tray.
        const auto bringPages = [this, model] {
            // The axis is cleared first and the dialogs are synced directly, because waiting for
            // the queued redraw would leave the sheet up while the callback already moves on.
            model->setCorrectingAxis(std::nullopt);
            syncDialogs();
            if (m_callbacks.onBringPages)
                m_callbacks.onBringPages();
        };
        m_correction = new VoiceLabCorrectionSheet(
            m_workspace, *axis, mode, bringPages, [model] { model->setCorrectingAxis(std::nullopt); }, window());
        m_correction->setAttribute(Qt::WA_DeleteOnClose);
        // However the sheet is closed, the axis is cleared; if it stayed set, the next redraw
        // would open the sheet again.
        connect(m_correction, &QDialog::finished, this, [model] { model->setCorrectingAxis(std::nullopt); });
        m_correction->open();
    } else if (!axis && m_correction) {
        // Closed later: this may run inside the sheet's own click.
        QPointer<VoiceLabCorrectionSheet> sheet = m_correction;
        // Forgotten before it is hidden, so a new correction can open its own sheet while this one
        // still waits to be deleted.
        m_correction = nullptr;
        sheet->hide();
        // Hiding a dialog is not closing it, so the delete-on-close attribute doesn't apply and
        // the deletion has to be asked for.
        sheet->deleteLater();
    }
}

} // namespace scrivet
