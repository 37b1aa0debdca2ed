/*
 * Shows a project's seed, the coverage its notes reach and its pinned notes in a scrolling sheet
 * of fixed size. The constructor builds the frame with empty labels, a chip row and a notes
 * column; `refresh` fills them, and runs again when the view model reports a change to the pinned
 * notes. Each run discards the old chips and notes and makes new ones, so no entry is ever updated
 * in place. The sheet changes neither the project nor the view model; whoever opens it listens for
 * its closing.
 */
#include "assembly/ConceptBriefSheet.h"

#include "assembly/core/AssemblyViewModel.h"
#include "core/RawEnum.h"
#include "design/PlainScrollArea.h"
#include "design/RuleLine.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/discovery/CoverageMap.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Project.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// Filled when covered, a bare ring when open. The state is fixed at construction, as `refresh`
// replaces the dots instead of changing them.
class ChipDot final : public QWidget {
public:
    ChipDot(bool covered, QWidget *parent) : QWidget(parent), m_covered(covered) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(RoomColors::grey(), 1));
        painter.setBrush(m_covered ? QBrush(RoomColors::deepGreen()) : QBrush(Qt::NoBrush));
        // Inset by half the pen's width: the ring's line runs along 0.5 to 7.5, so its stroke
        // fills 0 to 8, the whole widget, uncut.
        painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    }

private:
    bool m_covered;
};

// The order here is the order of the chips on the sheet. A dimension missing from this list gets
// no chip, even when notes cover it.
const CoverageDimension allDimensions[] = {CoverageDimension::argument,  CoverageDimension::tension,
                                           CoverageDimension::voice,     CoverageDimension::audience,
                                           CoverageDimension::structure, CoverageDimension::context};

// Built from the enum's raw value, so a change to that value also changes the chips and the
// headings above the notes.
QString dimensionName(CoverageDimension dimension)
{
    return rawValue(dimension).toUpper();
}

// Empties a layout but keeps the layout itself for refilling. `takeAt(0)` returns null once
// nothing is left, which ends the loop; a nested layout is emptied by recursion before it is
// deleted.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A widget is deleted later, not at once, because a refresh can be running inside a
        // signal. What lies inside the widget, its own layout included, goes with it.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clear(inner);
        // `takeAt` hands the item over to the caller, and the layout no longer frees it. Spacers,
        // such as the stretch after the chips, match neither branch above and are removed here.
        delete item;
    }
}

} // namespace

ConceptBriefSheet::ConceptBriefSheet(AssemblyViewModel &viewModel, Project &project, QWidget *window)
    : Sheet(window)
    , m_viewModel(viewModel)
    , m_project(project)
{
    setObjectName(QStringLiteral("conceptBriefSheet"));
    setWindowTitle(QStringLiteral("Concept brief"));
    setFixedSize(640, 640);
    // Works on a copy of the palette and changes only the window colour, which gives the sheet its
    // paper background.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, RoomColors::paper());
    setPalette(colors);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(28, 22, 28, 22);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(styledLabel(QStringLiteral("CONCEPT BRIEF"), TextStyles::tracked(10, QFont::DemiBold, 1.2),
                                   RoomColors::amber()));
    // A long title wraps rather than running under Close.
    m_title = styledLabel(QString(), TextStyle{TextStyles::facultyGlyphic, 22, QFont::Normal, FontDesign::serif},
                          RoomColors::ink(), true, this);
    m_title->setObjectName(QStringLiteral("briefTitle"));
    heading->addWidget(m_title);
    // The stretch of 1 gives the heading all the width that Close leaves over.
    header->addLayout(heading, 1);
    RoomButton::Look closeLook;
    closeLook.style = TextStyles::sans(12);
    closeLook.text = RoomColors::mutedInk();
    closeLook.padding = {4, 4, 4, 4};
    auto *close = new RoomButton(QStringLiteral("Close"), closeLook, this);
    close->setObjectName(QStringLiteral("closeConceptBrief"));
    // Closing goes through `reject`, so the dialog emits `finished`, the signal on which
    // AssemblyView lowers the brief's flag.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new RuleLine(RoomColors::lightBorder(), this));

    auto *scroll = plainScrollArea(QStringLiteral("briefScroll"), this);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(28, 28, 28, 28);
    sections->setSpacing(28);
    const TextStyle sectionHeading = TextStyles::tracked(11, QFont::DemiBold, 1);

    auto *seed = new QVBoxLayout;
    seed->setSpacing(8);
    seed->addWidget(styledLabel(QStringLiteral("Seed"), sectionHeading, RoomColors::ink(0.5), false, body));
    m_seed = styledLabel(QString(), {}, RoomColors::ink(0.85), true, body);
    // The label is made with a default style and given its font here, because the italic is set on
    // the QFont itself.
    QFont italic = TextStyles::sans(14, QFont::Normal, FontDesign::serif).font();
    italic.setItalic(true);
    m_seed->setFont(italic);
    m_seed->setObjectName(QStringLiteral("briefSeed"));
    m_seed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    seed->addWidget(m_seed);
    sections->addLayout(seed);

    auto *coverage = new QVBoxLayout;
    coverage->setSpacing(8);
    coverage->addWidget(styledLabel(QStringLiteral("Coverage"), sectionHeading, RoomColors::ink(0.5), false, body));
    m_chips = new QWidget(body);
    m_chips->setObjectName(QStringLiteral("briefCoverage"));
    // `refresh` casts this widget's layout back to QHBoxLayout without a check, so the two must be
    // changed together.
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    coverage->addWidget(m_chips);
    sections->addLayout(coverage);

    auto *pinned = new QVBoxLayout;
    pinned->setSpacing(12);
    auto *pinnedHeader = new QHBoxLayout;
    pinnedHeader->addWidget(
        styledLabel(QStringLiteral("Pinned notes"), sectionHeading, RoomColors::ink(0.5), false, body));
    pinnedHeader->addStretch(1);
    m_count = styledLabel(QString(), TextStyles::sans(11), RoomColors::ink(0.4), false, body);
    m_count->setObjectName(QStringLiteral("briefPinnedCount"));
    pinnedHeader->addWidget(m_count);
    pinned->addLayout(pinnedHeader);
    m_notes = new QVBoxLayout;
    m_notes->setSpacing(12);
    pinned->addLayout(m_notes);
    sections->addLayout(pinned);
    // Takes up the spare height, so a short brief stays at the top instead of spreading its
    // sections apart.
    sections->addStretch(1);
    scroll->setWidget(body);
    // `QScrollArea::setWidget` switches the fill back on, so it has to be turned off again after
    // that call for the sheet's paper colour to show through.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The pinned notes are the only field that triggers a refresh; title, seed and coverage are
    // read again along with them.
    connect(&m_viewModel, &AssemblyViewModel::changed, this, [this](AssemblyViewModel::Field field) {
        if (field == AssemblyViewModel::Field::pinnedNotes)
            refresh();
    });
    // Comes last because it writes to the labels, the chip row and the notes column, which must
    // all exist by then.
    refresh();
}

void ConceptBriefSheet::refresh()
{
    const QString title = m_project.title();
    m_title->setText(title.isEmpty() ? QStringLiteral("Untitled") : title);
    const QString seed = m_project.seedText();
    // An empty seed shows a dash, so the section never stands as a heading with nothing beneath
    // it.
    m_seed->setText(seed.isEmpty() ? QStringLiteral("\u2014") : seed);

    // Every note counts towards coverage, pinned or extracted, of any prompt.
    const CoverageMap map = WorkingNote::coverage(m_project.workingNotes());
    clear(m_chips->layout());
    auto *chips = static_cast<QHBoxLayout *>(m_chips->layout());
    for (CoverageDimension dimension : allDimensions) {
        const bool covered = map.covered.contains(dimension);
        auto *chip = new QWidget(m_chips);
        chip->setObjectName(QStringLiteral("coverageChip"));
        // The dot shows covered or open by sight alone, so the accessible name says it in words.
        // Chips use the first three letters: a name of ARGUMENT would read "ARG covered".
        chip->setAccessibleName(dimensionName(dimension).left(3) +
                                (covered ? QStringLiteral(" covered") : QStringLiteral(" open")));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new ChipDot(covered, chip), 0, Qt::AlignVCenter);
        row->addWidget(styledLabel(dimensionName(dimension).left(3), TextStyles::tracked(9, QFont::DemiBold, 0.6),
                                   covered ? RoomColors::mutedInk() : RoomColors::grey(), false, chip));
        chips->addWidget(chip);
    }
    // Pushes the chips to the left. It has to be added on each run, since `clear` removed the
    // previous one.
    chips->addStretch(1);

    const QList<WorkingNote *> &notes = m_viewModel.pinnedNotes();
    // Counts the pinned notes only, unlike the coverage above. It is set before the early return
    // below, so an empty list reads 0.
    m_count->setText(QString::number(notes.size()));
    clear(m_notes);
    // The scroll body is not kept in a member; it is reached as the parent the count label was
    // made with. New entries need it as their parent to scroll with the rest.
    QWidget *body = m_count->parentWidget();
    if (notes.isEmpty()) {
        QFont italic = TextStyles::sans(12).font();
        italic.setItalic(true);
        QLabel *none = styledLabel(QStringLiteral("No pinned notes yet."), {}, RoomColors::ink(0.4), false, body);
        none->setFont(italic);
        none->setObjectName(QStringLiteral("briefNoPinnedNotes"));
        m_notes->addWidget(none);
        return;
    }
    for (const WorkingNote *note : notes) {
        auto *entry = new QWidget(body);
        entry->setObjectName(QStringLiteral("briefPinnedNote"));
        auto *layout = new QVBoxLayout(entry);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // A note need not have a dimension; one without shows its text alone, with no empty
        // heading above it.
        if (const std::optional<CoverageDimension> dimension = note->dimension())
            layout->addWidget(styledLabel(dimensionName(*dimension), TextStyles::tracked(9, QFont::DemiBold, 1),
                                          RoomColors::ink(0.5), false, entry));
        QLabel *text = styledLabel(note->text(), TextStyles::sans(13, QFont::Normal, FontDesign::serif),
                                   RoomColors::ink(), true, entry);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
        m_notes->addWidget(entry);
    }
}

} // namespace scrivet
