/*
 * Shows the working notes and keeps them in step with the view model. The constructor builds the
 * fixed parts once and connects them; clicks go to the view model, whose signals lead back to
 * refresh or refreshManualEditor. refresh updates the count, filter chips, error and extract
 * button, then throws the cards away and builds them anew. The manual editor has a signal and a
 * method of its own and sits outside the card widget, so rebuilding the cards leaves a
 * half-written note in place.
 */
#include "concept/ConceptNotesPane.h"

#include "concept/ConceptMessageParts_p.h"
#include "concept/DiscoveryNoteCard.h"
#include "concept/ManualNoteEditor.h"
#include "concept/core/ConceptViewModel.h"
#include "design/PlainScrollArea.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// An active chip differs from the others in colour alone; font and padding stay the same, so
// toggling a filter doesn't shift the row.
RoomButton::Look filterLook(bool active)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(10, QFont::DemiBold);
    look.style.tracking = 0.8;
    look.text = active ? RoomColors::ink() : RoomColors::ink(0.5);
    look.fill = active ? RoomColors::ink(0.06) : QColor(Qt::transparent);
    look.stroke = active ? RoomColors::ink(0.1) : QColor(Qt::transparent);
    look.radius = -1;
    look.padding = {9, 5, 9, 5};
    return look;
}

// Sets the disabled colours too, since refresh disables the button while an extraction runs or
// when there are no turns.
RoomButton::Look extractLook(bool extracting)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(12, QFont::Medium);
    look.text = RoomColors::paper();
    look.fill = RoomColors::deepGreen();
    look.disabledText = RoomColors::deepGreen(0.4);
    look.disabledFill = RoomColors::deepGreen(0.1);
    look.padding = {14, 10, 14, 10};
    look.symbol = extracting ? Symbol::ellipsis : Symbol::sparkles;
    look.symbolSize = 12;
    look.spacing = 8;
    return look;
}

class NotesRule final : public QWidget {
public:
    explicit NotesRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), RoomColors::lightBorder()); }
};

} // namespace

ConceptNotesPane::ConceptNotesPane(ConceptViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("conceptNotesPane"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(28, 24, 28, 14);
    header->setSpacing(8);
    TextStyle titleStyle = TextStyles::sans(11, QFont::DemiBold);
    titleStyle.tracking = 1;
    header->addWidget(styledLabel(QStringLiteral("Working Notes"), titleStyle, RoomColors::ink(0.5), false, this));
    m_count = new CapsuleLabel(QString(), RoomColors::ink(0.06), this);
    m_count->setFont(TextStyles::sans(10).font());
    setLabelColor(m_count, RoomColors::ink(0.55));
    m_count->setObjectName(QStringLiteral("notesCount"));
    header->addWidget(m_count);
    header->addStretch(1);
    RoomButton::Look addLook;
    addLook.style = TextStyles::sans(11);
    addLook.text = RoomColors::ink(0.6);
    addLook.stroke = RoomColors::ink(0.2);
    addLook.padding = {12, 6, 12, 6};
    m_add = new RoomButton(QStringLiteral("+ Add note"), addLook, this);
    m_add->setObjectName(QStringLiteral("addNote"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowManualNoteEditor(true); });
    header->addWidget(m_add);
    outer->addLayout(header);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(20, 0, 20, 12);
    filters->setSpacing(4);
    auto *all = new RoomButton(QStringLiteral("ALL"), filterLook(true), this);
    all->setObjectName(QStringLiteral("filter-all"));
    all->setToolTip(QStringLiteral("ALL"));
    connect(all, &QAbstractButton::clicked, this, [this] { m_viewModel.toggleFilter(std::nullopt); });
    filters->addWidget(all);
    // ALL must stay at index 0 and the chips must follow in the order of allCases, because refresh
    // finds a chip's dimension by its index.
    m_filters.append(all);
    for (const auto &dimension : allCases<CoverageDimension>()) {
        auto *chip = new RoomButton(ConceptViewModel::dimensionShortLabel(dimension.value), filterLook(false), this);
        chip->setObjectName(QStringLiteral("filter-") + rawValue(dimension.value));
        chip->setToolTip(ConceptViewModel::dimensionName(dimension.value));
        // The value is captured by copy because the loop's variable is gone by the time of a
        // click.
        connect(chip, &QAbstractButton::clicked, this,
                [this, value = dimension.value] { m_viewModel.toggleFilter(value); });
        filters->addWidget(chip);
        m_filters.append(chip);
    }
    filters->addStretch(1);
    outer->addLayout(filters);
    outer->addWidget(new NotesRule(this));

    QScrollArea *scroll = plainScrollArea(QStringLiteral("notesScroll"), this);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // From top to bottom this column holds the error, the extract button and the cards; an open
    // manual editor goes in above them at index 0.
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->setSpacing(12);
    m_error = styledLabel(QString(), TextStyles::sans(11), RoomColors::amber(), true, content);
    m_error->setObjectName(QStringLiteral("notesError"));
    m_error->setContentsMargins(4, 0, 4, 0);
    m_column->addWidget(m_error);
    m_extract = new RoomButton(QStringLiteral("Extract from conversation"), extractLook(false), content);
    m_extract->setObjectName(QStringLiteral("extractFromConversation"));
    m_extract->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_extract->setToolTip(QStringLiteral(
        "Have Scrivet skim the conversation and pull out the moments, phrases, and tensions worth remembering when "
        "you draft \u2014 added to working notes below."));
    connect(m_extract, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::extractFromConversation);
    m_column->addWidget(m_extract);
    m_cards = new QWidget(content);
    m_cardColumn = new QVBoxLayout(m_cards);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(12);
    m_column->addWidget(m_cards);
    // Takes the spare height, so a few cards stay at the top instead of spreading out.
    m_column->addStretch(1);
    scroll->setWidget(content);
    // The scroll area paints its widget by default; the pane's own colour shows through.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    // The loop works because the three signals share one pointer type. The turns matter here
    // because the extract button depends on whether there are any.
    for (auto signal : {&ConceptViewModel::notesChanged, &ConceptViewModel::visibleTurnsReloaded,
                        &ConceptViewModel::transitionChanged})
        connect(&m_viewModel, signal, this, &ConceptNotesPane::refresh);
    connect(&m_viewModel, &ConceptViewModel::manualNoteChanged, this, &ConceptNotesPane::refreshManualEditor);
    // Signals report later changes alone, so both are called once by hand to show what the view
    // model already holds.
    refresh();
    refreshManualEditor();
}

void ConceptNotesPane::refreshManualEditor()
{
    const bool show = m_viewModel.showManualNoteEditor();
    m_add->setEnabled(!show);
    // Acts on a change of state alone: with an editor already open, another signal leaves it and
    // its text untouched.
    if (show && !m_manualEditor) {
        m_manualEditor = new ManualNoteEditor(m_viewModel, m_cards->parentWidget());
        m_column->insertWidget(0, m_manualEditor);
        m_manualEditor->editor()->setFocus();
    } else if (!show && m_manualEditor) {
        // Deletion waits for the event loop, as the call may come from a click inside the editor.
        // The pointer is cleared at once, so showing the editor again before then builds a new
        // one.
        m_manualEditor->deleteLater();
        m_manualEditor = nullptr;
    }
}

void ConceptNotesPane::refresh()
{
    // Counts the notes regardless of the filter: with 12 notes of which 3 match, it still says 12.
    m_count->setText(QString::number(m_viewModel.workingNotes().size()));
    const std::optional<CoverageDimension> filter = m_viewModel.activeFilter();
    m_filters[0]->setLook(filterLook(!filter));
    // Chip i stands for case i - 1, since index 0 is ALL: chip 1 lights up when the filter is the
    // first dimension. With no filter set, the comparison is false for these chips.
    for (qsizetype i = 1; i < m_filters.size(); ++i)
        m_filters[i]->setLook(filterLook(filter == allCases<CoverageDimension>()[i - 1].value));
    m_error->setText(m_viewModel.notesError().value_or(QString()));
    m_error->setVisible(m_viewModel.notesError().has_value());
    const bool extracting = m_viewModel.notesExtracting();
    m_extract->setLook(extractLook(extracting));
    m_extract->setText(extracting ? QStringLiteral("Extracting\u2026") : QStringLiteral("Extract from conversation"));
    m_extract->setEnabled(!extracting && !m_viewModel.visibleTurns().isEmpty());

    // takeAt hands over the item, and deleting a widget's item does not delete the widget, so both
    // are deleted here. The labels of the empty state sit in a nested layout but belong to
    // m_cards; without the inner loop they would stay on screen after their layout is gone.
    while (QLayoutItem *item = m_cardColumn->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        // A layout is its own item.
        delete item;
    }
    const QList<WorkingNote *> notes = m_viewModel.filteredNotes();
    // The card's callback keeps the note's pointer, so the note has to outlive the card.
    for (WorkingNote *note : notes)
        m_cardColumn->addWidget(new DiscoveryNoteCard(
            *note, m_viewModel.noteSourceLabel(*note), [this, note] { m_viewModel.togglePinned(*note); }, m_cards));
    // Tells a filter without matches from an empty notebook: 5 notes with none matching give the
    // first message, no notes at all give the second, and with matches neither shows.
    if (notes.isEmpty() && !m_viewModel.workingNotes().isEmpty()) {
        QLabel *none = styledLabel(QStringLiteral("No notes match this filter."), TextStyles::sans(12),
                                   RoomColors::ink(0.45), true, m_cards);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setContentsMargins(0, 8, 0, 0);
        m_cardColumn->addWidget(none);
    } else if (m_viewModel.workingNotes().isEmpty()) {
        auto *empty = new QVBoxLayout;
        empty->setContentsMargins(0, 8, 0, 0);
        empty->setSpacing(6);
        empty->addWidget(styledLabel(QStringLiteral("No notes yet."),
                                     {TextStyles::facultyGlyphic, 15, QFont::Normal, FontDesign::serif},
                                     RoomColors::ink(0.5), false, m_cards));
        empty->addWidget(styledLabel(
            QStringLiteral("Extract from the conversation when something specific lands, or add one manually."),
            TextStyles::sans(11.5), RoomColors::ink(0.45), true, m_cards));
        m_cardColumn->addLayout(empty);
    }
}

void ConceptNotesPane::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), RoomColors::palePaper());
}

} // namespace scrivet
