/*
 * Builds the critique header and the two popovers its chips open. The constructors lay the widgets
 * out from the view model and the reading; afterwards the view model's mechanicsChanged and
 * phaseChanged signals call refresh(), which updates the parts that depend on the next reading's
 * options. Choices travel the other way, from a click through a std::function to the view model or
 * to the header's Actions. The readings popover gets a newly gathered set of inputs each time it
 * opens, while the options popover and the header keep a reference to the view model, which
 * therefore has to outlive them.
 */
#include "critique/CritiqueHeader.h"

#include "brief/engine/ProjectBriefLookups.h"
#include "brief/views/BriefChip.h"
#include "brief/views/BriefSheet.h"
#include "brief/views/RubricStrip.h"
#include "critique/CritiqueBars.h"
#include "critique/CritiqueChips.h"
#include "critique/CritiqueParts.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/engine/CritiqueSections.h"
#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/HoverButton.h"
#include "design/Popover.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueResult.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// An empty optional compares unequal to both verdicts, so a reading without a verdict gets the
// same secondary ink as one that is neither ready nor close.
QColor verdictLineColor(const std::optional<CritiqueReadiness> &readiness)
{
    if (readiness == CritiqueReadiness::ready)
        return Palette::accentDeep();
    if (readiness == CritiqueReadiness::close)
        return Palette::ochreDeep();
    return Palette::inkSecondary();
}

QLabel *italic(QLabel *label)
{
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// A small capsule tag: "Latest", "Section: …", "Grammar check".
class ReadingTag final : public QLabel {
public:
    ReadingTag(const QString &text, const QColor &color) : m_color(color)
    {
        // Section titles reach this tag, so the format is fixed to plain text; otherwise QLabel
        // could take a title that looks like markup as rich text.
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(sans(9.5, QFont::Medium).font());
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setContentsMargins(5, 1, 5, 1);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    // The outline's painter sits in its own block because it must end before QLabel::paintEvent()
    // starts another one on the same widget. When the text is too wide, the tag draws the elided
    // form itself and returns, since QLabel would draw the full text cut off at the edge. The side
    // margins of 5 count here: a tag 60 wide leaves 50 for the text.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
            painter.setPen(QPen(withOpacity(m_color, 0.4), 0.5));
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        const QString full = text();
        const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, contentsRect().width());
        if (shown != full) {
            QPainter painter(this);
            painter.setPen(m_color);
            painter.setFont(font());
            painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
            return;
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

// A plain button whose face is its layout: an action of the popover or a
// reading's row.
class FaceButton final : public HoverButton {
public:
    explicit FaceButton(bool sunken = false) : m_sunken(sunken)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The sizes come from the layout, which lets a wrapped explanation set the button's height
    // from its width. Without a layout the answers are neutral: an invalid size, no height for
    // width, and -1.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }
    double opacity = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A sunken face takes precedence over hover, so the row of the reading on screen looks the
        // same under the pointer. The text is drawn by child labels on top of this fill.
        if (m_sunken || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(path, m_sunken ? Palette::sunken() : withOpacity(Palette::ink(), 0.04));
        }
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    bool m_sunken;
};

// Dims a widget and everything in it.
void dim(QWidget *widget, double opacity)
{
    // Full opacity installs no effect, which spares the widget an offscreen render. It also means
    // that a call with 1 does not lift an earlier dimming.
    if (opacity >= 1)
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

class PaperBackground final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::paper()); }
};

} // namespace

// --- Reading options.

ReadingOptionsPopover::ReadingOptionsPopover(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-options-popover"));
    setFixedWidth(320);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(10);
    m_column->addWidget(label(QStringLiteral("READING OPTIONS"), sans(9.5, QFont::DemiBold, FontDesign::standard, 1.3),
                              Palette::ochre()));
    m_toggle = new MechanicsToggle(viewModel);
    m_column->addWidget(m_toggle);
    m_column->addWidget(label(QStringLiteral("Adds grammar, punctuation, and Chicago-style note checks to the next "
                                             "reading, as a separate quiet group in the margin. Off by default; "
                                             "remembered for this piece."),
                              sans(11.5), Palette::inkSecondary(), true));
    connect(&viewModel, &CritiqueViewModel::mechanicsChanged, this, &ReadingOptionsPopover::refresh);
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &ReadingOptionsPopover::refresh);
    refresh();
}

// Brings the note in line with the view model: an unchanged text leaves the widget alone, a
// changed one replaces it, and an empty one removes it. With no note and no text, neither branch
// acts and only the size is adjusted.
void ReadingOptionsPopover::refresh()
{
    const QString text = critiqueScreen::mechanicsNoteText(m_viewModel.mechanicsNoteState());
    if (m_note && m_note->textLabel()->text() == text)
        return;
    if (m_note) {
        // Layouts skip hidden widgets, so hiding the note takes it out of the height before
        // adjustSize() runs. Its deletion waits for the event loop because refresh() can run while
        // the note's own button is still handling the click that started a reading.
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }
    if (!text.isEmpty()) {
        m_note = new MechanicsNextReadingNote(text, [this] { m_viewModel.startReading(false, std::nullopt); });
        m_column->addWidget(m_note);
    }
    adjustSize();
}

// --- Readings.

ReadingsPopover::ReadingsPopover(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    // The constructor's argument has been moved from by now, so the rest reads m_inputs. The rows,
    // count and enabled states are set once from it and do not follow later changes; reopening
    // through CritiqueHeader::toggleReadings() gathers them again.
    setObjectName(QStringLiteral("critique-readings-popover"));
    setFixedWidth(380);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *actions = new QWidget;
    auto *actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(14, 14, 14, 14);
    actionColumn->setSpacing(8);
    // Makes one of the two top actions. The handler keeps its own copy of onPress and checks it,
    // since calling an empty std::function throws. When no reading can start, the button is
    // disabled and its whole face dimmed to 45 %.
    const auto action = [this](const QString &title, const QString &explanation, const QString &name,
                               std::function<void()> onPress) {
        auto *button = new FaceButton;
        button->setObjectName(name);
        button->setAccessibleName(title);
        auto *column = new QVBoxLayout(button);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(label(title, sans(12.5, QFont::DemiBold), Palette::accent()));
        column->addWidget(label(explanation, sans(11), Palette::inkSecondary(), true));
        button->setEnabled(m_inputs.canRun);
        dim(button, m_inputs.canRun ? 1 : 0.45);
        connect(button, &QAbstractButton::clicked, this, [onPress] {
            if (onPress)
                onPress();
        });
        return button;
    };
    m_new =
        action(QStringLiteral("New reading"), QStringLiteral("Re-read this draft, consistent with its first reading."),
               QStringLiteral("critique-readings-new"), m_inputs.onNewReading);
    actionColumn->addWidget(m_new);
    m_second = action(QStringLiteral("Get a second read"),
                      QStringLiteral("An independent reading, not anchored to earlier ones."),
                      QStringLiteral("critique-readings-second"), m_inputs.onSecondRead);
    actionColumn->addWidget(m_second);
    if (!m_inputs.sections.isEmpty()) {
        auto *group = new QWidget;
        auto *groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(2);
        auto *menuButton = new CritiqueButton(QStringLiteral("Read a section\u2026"), sans(12.5, QFont::DemiBold),
                                              Palette::accent(), QColor(), QMarginsF(0, 3, 4, 3));
        menuButton->setObjectName(QStringLiteral("critique-readings-section-menu"));
        menuButton->setTrailingSymbol(Symbol::chevronDown, 8);
        auto *menu = new QMenu;
        for (const SectionItem &item : std::as_const(m_inputs.sections)) {
            // The scope is copied for the handler, which runs after the loop's reference has gone.
            const CritiqueSectionScope scope = item.scope;
            menu->addAction(item.label, this, [this, scope] {
                if (m_inputs.onReadSection)
                    m_inputs.onReadSection(scope);
            });
        }
        menuButton->setMenu(menu);
        groupColumn->addWidget(menuButton, 0, Qt::AlignLeft);
        groupColumn->addWidget(label(QStringLiteral("Reads the whole paper for context and reports on one section."),
                                     sans(11), Palette::inkSecondary(), true));
        // Disabling the group also disables the menu button inside it, and the dimming covers the
        // explanation too.
        group->setEnabled(m_inputs.canRun);
        dim(group, m_inputs.canRun ? 1 : 0.45);
        actionColumn->addWidget(group);
        m_sectionMenu = menuButton;
    }
    actionColumn->addWidget(
        italic(label(QStringLiteral("Every reading is kept under Readings."), sans(11.5), Palette::inkSecondary())));
    stack->addWidget(actions);
    stack->addWidget(washRule());

    auto *listHeader = new QHBoxLayout;
    listHeader->setContentsMargins(14, 10, 14, 4);
    listHeader->addWidget(
        label(QStringLiteral("READINGS"), sans(9.5, QFont::DemiBold, FontDesign::standard, 1.3), Palette::ochre()));
    m_count = label(QString::number(m_inputs.summaries.size()), sans(11), Palette::inkSecondary());
    m_count->setObjectName(QStringLiteral("critique-readings-count"));
    listHeader->addWidget(m_count);
    listHeader->addStretch();
    stack->addLayout(listHeader);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("critique-readings-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new FocusRingOverlay(scroll, 0);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(6, 0, 6, 8);
    rows->setSpacing(2);
    for (const CritiqueReadingSummary &summary : std::as_const(m_inputs.summaries)) {
        const bool displayed = m_inputs.displayedID && *m_inputs.displayedID == summary.id;
        auto *row = new FaceButton(displayed);
        row->setObjectName(QStringLiteral("critique-reading-row"));
        // The visible text belongs to child labels and the button is given no text of its own, so
        // it needs an explicit name for assistive tools.
        row->setAccessibleName(summary.dateVersionLine() + QStringLiteral(", ") + summary.verdictLine());
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(8, 7, 8, 7);
        column->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(label(summary.dateVersionLine(), sans(12, QFont::DemiBold), Palette::ink()));
        if (summary.isLatest)
            top->addWidget(new ReadingTag(QStringLiteral("Latest"), Palette::accent()));
        if (summary.sectionTitle) {
            auto *tag = new ReadingTag(QStringLiteral("Section: ") + *summary.sectionTitle, Palette::ochreDeep());
            // The section tag gives way when the row is tight. Ignored lets the layout squeeze it
            // below its natural width, down to 40, and ReadingTag then elides the text; the
            // maximum stops it from growing past its full text. A tag whose hint is 130 ends up
            // between 40 and 130 wide, and the stretch below takes what is left, which keeps the
            // eye at the right edge.
            tag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            tag->setMinimumWidth(40);
            tag->setMaximumWidth(tag->sizeHint().width());
            top->addWidget(tag, 1);
        }
        if (summary.ranGrammarCheck)
            top->addWidget(new ReadingTag(QStringLiteral("Grammar check"), Palette::inkSecondary()));
        top->addStretch(0);
        if (displayed) {
            QWidget *eye = glyphMark(Glyph::eye, 10, Palette::inkSecondary());
            eye->setObjectName(QStringLiteral("critique-reading-on-screen"));
            eye->setToolTip(QStringLiteral("On screen"));
            top->addWidget(eye);
        }
        column->addLayout(top);
        column->addWidget(label(summary.verdictLine(), sans(11.5), verdictLineColor(summary.readiness)));
        if (!summary.rubricSummary.isEmpty()) {
            QLabel *rubric = label(summary.rubricSummary, sans(11), withOpacity(Palette::ink(), 0.6), true);
            // Holds the rubric summary to two lines: a line spacing of 14 gives 2 * 14 + 2 = 30,
            // and text beyond that is cut off.
            rubric->setMaximumHeight(2 * rubric->fontMetrics().lineSpacing() + 2);
            column->addWidget(rubric);
        }
        const QUuid id = summary.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (m_inputs.onSelect)
                m_inputs.onSelect(id);
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch();
    scroll->setWidget(list);
    paintOnPaper(scroll);
    list->adjustSize();
    // The list is as tall as its rows up to 340 and scrolls beyond that: a height of 120 stays
    // 120, and 900 becomes 340. With no readings, the bottom margin of 8 is the height.
    scroll->setFixedHeight(std::min(340, std::max(8, list->sizeHint().height())));
    stack->addWidget(scroll);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    setPalette(palette);
}

// --- Header.

CritiqueHeader::CritiqueHeader(CritiqueViewModel &viewModel, CritiqueResult &result, WorkspaceFinishing *finishing,
                               Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_result(result)
    , m_actions(std::move(actions))
{
    // The title, meta line, chips and rubric strip are filled once here; refresh() leaves them
    // alone apart from the badge on the options chip. The actions argument has been moved from, so
    // callbacks are taken from m_actions.
    setObjectName(QStringLiteral("critique-header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(10);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(16);

    auto *titleBox = new QWidget;
    // Ignoring the title's natural width keeps a long title from pushing the chips aside: the box
    // takes the room they leave, and the title and meta line shorten with an ellipsis.
    titleBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleColumn = new QVBoxLayout(titleBox);
    m_titleColumn->setContentsMargins(0, 0, 0, 0);
    m_titleColumn->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    QLabel *eyebrow = label(QStringLiteral("CRITIQUE"), sans(10, QFont::DemiBold, FontDesign::standard, 1.2),
                            withOpacity(Palette::accent(), 0.55));
    eyebrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(eyebrow, 0, Qt::AlignBaseline);
    m_title = elidedLabel(viewModel.draftTitle(), glyphic(15), Palette::ink(), Qt::ElideRight);
    m_title->setObjectName(QStringLiteral("critique-header-title"));
    titleRow->addWidget(m_title, 1, Qt::AlignBaseline);
    m_titleColumn->addLayout(titleRow);
    m_meta = elidedLabel(critiqueScreen::readingMetaLine(result), sans(11.5), withOpacity(Palette::ink(), 0.5),
                         Qt::ElideRight);
    m_meta->setObjectName(QStringLiteral("critique-header-meta"));
    m_titleColumn->addWidget(m_meta);
    bar->addWidget(titleBox, 1);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_readerChip = new RecipientChip(CritiqueReaderChipText::forRecipient(result.recipient()));
    m_readerChip->setObjectName(QStringLiteral("critique-reader-chip"));
    connect(m_readerChip, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onChangeRecipient)
            m_actions.onChangeRecipient();
    });
    chips->addWidget(m_readerChip);
    // The chip is made only when the view model yields brief facts. A rubric picks the checklist
    // symbol, and documents pick the accent tint; without documents the chip falls back to the 55
    // % ink that RecipientChip uses when it has no reader.
    if (const std::optional<CritiqueBriefFacts> brief = CritiqueBriefFacts::of(viewModel)) {
        m_briefChip =
            new HeaderChip(brief->hasRubric ? Symbol::checklist : Symbol::docText,
                           BriefChip::titleText(brief->kindLabel, brief->documentCount, brief->criteriaCount),
                           brief->hasDocuments ? Palette::accent() : withOpacity(Palette::ink(), 0.55), false);
        m_briefChip->setObjectName(QStringLiteral("critique-brief-chip"));
        m_briefChip->setToolTip(QStringLiteral("How the paper is graded: the assignment, rubric, and references."));
        connect(m_briefChip, &QAbstractButton::clicked, this, [this] {
            if (m_actions.onOpenBrief)
                m_actions.onOpenBrief();
        });
        chips->addWidget(m_briefChip);
    }
    m_optionsChip = new HeaderChip(Glyph::sliders, QStringLiteral("Options"), withOpacity(Palette::ink(), 0.7), false);
    m_optionsChip->setObjectName(QStringLiteral("critique-options-chip"));
    m_optionsChip->setToolTip(QStringLiteral("Reading options: grammar & citation check."));
    connect(m_optionsChip, &QAbstractButton::clicked, this, &CritiqueHeader::toggleOptions);
    chips->addWidget(m_optionsChip);
    m_readingsChip = new HeaderChip(Symbol::clockArrowCirclepath, QStringLiteral("Readings"), Palette::accent(), true);
    m_readingsChip->setObjectName(QStringLiteral("critique-readings-chip"));
    m_readingsChip->setToolTip(QStringLiteral("Run a new reading, get a second read, or open an earlier reading. "
                                              "Every reading is kept."));
    connect(m_readingsChip, &QAbstractButton::clicked, this, &CritiqueHeader::toggleReadings);
    chips->addWidget(m_readingsChip);
    m_primary = new CritiquePrimaryActions(viewModel, finishing, true);
    chips->addWidget(m_primary);
    bar->addLayout(chips, 0);
    column->addLayout(bar);

    // The strip needs an academic paper, an active project and a rubric standing. If one is
    // missing, the header ends with the bar.
    if (viewModel.isAcademicPaper()) {
        if (Project *project = viewModel.activeProject()) {
            if (const std::optional<RubricStanding> standing = briefLookups::rubricStanding(*project)) {
                m_strip = new RubricStrip(*standing, briefLookups::briefKindLabel(*project),
                                          m_actions.onSelectParagraph, m_actions.onSelectCriterion);
                m_strip->setObjectName(QStringLiteral("critique-rubric-strip"));
                column->addWidget(m_strip);
            }
        }
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Connected last, because refresh() uses the options chip, the title column and the primary
    // actions without null checks and so cannot run before they exist.
    connect(&viewModel, &CritiqueViewModel::mechanicsChanged, this, &CritiqueHeader::refresh);
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &CritiqueHeader::refresh);
    refresh();
}

// Sets the badge, the note under the title and the primary actions from the view model. A note
// whose text still matches is kept, so a signal that changes nothing does not make it fade in
// again. A changed text passes through both branches: the first drops the old note and clears the
// pointer, and the second then builds the new one.
void CritiqueHeader::refresh()
{
    const QString text = critiqueScreen::mechanicsNoteText(m_viewModel.mechanicsNoteState());
    m_optionsChip->setBadge(!text.isEmpty());
    if (m_note && m_note->textLabel()->text() != text) {
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }
    if (!m_note && !text.isEmpty()) {
        m_note = new MechanicsNextReadingNote(text, [this] { m_viewModel.startReading(false, std::nullopt); });
        // Hidden before it joins the layout, so that it is not seen at full strength before the
        // fade begins.
        m_note->hide();
        m_titleColumn->addWidget(m_note);
        // The note fades in with the header's 0.15 s ease-out.
        transitions::fade(m_note, true, 150, QEasingCurve::OutCubic);
    }
    m_primary->refresh();
}

// Clicking the chip again closes an open popover; otherwise a new one is built around fresh
// content. Since the popover is deleted on close, the test here depends on the member reading null
// once that object is gone.
void CritiqueHeader::toggleOptions()
{
    if (m_optionsPopover && m_optionsPopover->isVisible()) {
        m_optionsPopover->close();
        return;
    }
    auto *content = new ReadingOptionsPopover(m_viewModel);
    m_optionsPopover = new Popover(content, window());
    m_optionsPopover->setAttribute(Qt::WA_DeleteOnClose);
    m_optionsPopover->popUp(m_optionsChip);
}

void CritiqueHeader::closeReadings()
{
    if (m_readingsPopover)
        m_readingsPopover->close();
}

// Gathers the inputs at the moment of opening, so the list, the marked row, the section titles and
// whether a reading can start all reflect that moment.
void CritiqueHeader::toggleReadings()
{
    if (m_readingsPopover && m_readingsPopover->isVisible()) {
        m_readingsPopover->close();
        return;
    }
    ReadingsPopover::Inputs inputs;
    inputs.summaries = m_viewModel.readingSummaries();
    if (CritiqueResult *shown = m_viewModel.displayedReading())
        inputs.displayedID = shown->id();
    inputs.canRun = m_viewModel.canStartReading();
    // The callbacks capture the view model and not the header, so they still reach it if the
    // header is gone when they run. The QPointer is null in that case: there is nothing to close,
    // and the action still goes ahead.
    CritiqueViewModel *vm = &m_viewModel;
    QPointer<CritiqueHeader> self(this);
    const auto closeFirst = [self] {
        if (self)
            self->closeReadings();
    };
    // In these callbacks the first argument of startReading() is true only for a second read, and
    // the second holds a scope only for a section. The popover is closed before each call, so it
    // is no longer open when the view model begins to change.
    inputs.onNewReading = [vm, closeFirst] {
        closeFirst();
        vm->startReading(false, std::nullopt);
    };
    inputs.onSecondRead = [vm, closeFirst] {
        closeFirst();
        vm->startReading(true, std::nullopt);
    };
    inputs.onSelect = [vm, closeFirst](const QUuid &id) {
        closeFirst();
        vm->selectReading(id);
    };
    for (const CritiqueSectionScope &scope : m_viewModel.sections())
        inputs.sections.append({scope, CritiqueSections::titleWithWordCount(scope, m_viewModel.draftBody())});
    inputs.onReadSection = [vm, closeFirst](const CritiqueSectionScope &scope) {
        closeFirst();
        vm->startReading(false, scope);
    };
    auto *content = new ReadingsPopover(std::move(inputs));
    m_readingsPopover = new Popover(content, window());
    // Qt defers this deletion to the event loop, which lets a callback held by the popover's
    // content finish after closeFirst() has closed that same popover.
    m_readingsPopover->setAttribute(Qt::WA_DeleteOnClose);
    m_readingsPopover->popUp(m_readingsChip);
}

void CritiqueHeader::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::card());
}

} // namespace scrivet
