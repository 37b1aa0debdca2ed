/*
 * Shows the head of the editor: the title as an editable field, a meta line, a group of pills with
 * the rubric panel under them, and a line for a finalized draft. Signals from the view model, the
 * workspace and the store lead to rebuildMeta, rebuildPills or refreshRubric. rebuildMeta remakes
 * its row when the shape of the line changes and otherwise just sets texts. rebuildPills makes the
 * pills anew when the kind of piece changes and ends in refreshRubric, which needs them in place.
 * Typing reaches the meta line through a short timer.
 */
#include "composition/EditorHeader.h"

#include "brief/core/BriefSheetModel.h"
#include "brief/engine/ProjectBriefLookups.h"
#include "brief/views/BriefChip.h"
#include "brief/views/BriefSheet.h"
#include "composition/AITellsPill.h"
#include "composition/CompositionLook_p.h"
#include "composition/OutlineNavigatorButton.h"
#include "composition/PaperCheckPill.h"
#include "composition/RoomTextButton_p.h"
#include "composition/RubricHeaderPanel.h"
#include "composition/RubricHeaderPill.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/EditorHeaderText.h"
#include "composition/core/HeaderPillText.h"
#include "design/FlowLayout.h"
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/ChangeSet.h"
#include "store/Context.h"
#include "word/flows/WorkspaceFinishing.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

QFont metaFont(bool underline = false)
{
    QFont font = roomLook::pontano(10, QFont::DemiBold, FontDesign::standard, 0.8);
    font.setUnderline(underline);
    return font;
}

// "Make it final" on an outlined capsule, or the filled final badge.
class FinalCapsule final : public QAbstractButton {
public:
    // One class serves both looks: the flag picks the font, the inset, fill or outline, and the
    // symbol. It is fixed here, so going from one look to the other takes a new widget, which
    // remakeMetaRow makes.
    FinalCapsule(const QString &text, bool badge, QWidget *parent) : QAbstractButton(parent), m_badge(badge)
    {
        setText(text);
        setAccessibleName(text);
        setFont(badge ? metaFont() : roomLook::pontano(11, QFont::Medium));
        if (!badge)
            setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double inset = m_badge ? 8 : 9;
        // The inset on both sides, 9 for the symbol and 4 between it and the text. A text 60 wide
        // gives 89 for the badge and 91 for the outlined capsule. paintEvent repeats these
        // numbers, so they have to change in both places.
        return QSize(int(std::ceil(inset * 2 + 9 + 4 + metrics.horizontalAdvance(text()))),
                     int(std::ceil(metrics.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn in by half a pixel, so the outline, 0.75 wide and thus reaching 0.375 beyond the
        // box, is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_badge) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roomLook::deepGreen(0.1));
        } else {
            painter.setPen(QPen(roomLook::deepGreen(0.5), 0.75));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const double inset = m_badge ? 8 : 9;
        paintSymbol(painter, m_badge ? Symbol::checkmarkSealFill : Symbol::checkmarkCircle,
                    QRectF(inset, (height() - 9) / 2.0, 9, 9), roomLook::deepGreen());
        painter.setFont(font());
        painter.setPen(roomLook::deepGreen());
        // The 13 are the symbol's 9 and the gap of 4. In a badge 89 wide the text gets 89 - 8 - 13
        // = 68, which is its own 60 and the right inset.
        painter.drawText(QRectF(inset + 13, 0, width() - inset - 13, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }

private:
    bool m_badge;
};

} // namespace

EditableTitle::EditableTitle(Project &project, WorkspaceStore &workspace, QWidget *parent)
    : QLineEdit(parent)
    , m_project(project)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("editableTitle"));
    setAccessibleName(QStringLiteral("Title"));
    setPlaceholderText(QStringLiteral("Untitled"));
    setFrame(false);
    setFont(TextStyle{QString::fromLatin1(ScrivetFonts::facultyGlyphic), 36, QFont::Normal, FontDesign::serif}.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, roomLook::ink());
    palette.setColor(QPalette::PlaceholderText, roomLook::ink(0.3));
    setPalette(palette);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    showStoredTitle();
    // Return commits while the field keeps the focus; focusOutEvent commits for a writer who moves
    // on without pressing it.
    connect(this, &QLineEdit::returnPressed, this, &EditableTitle::commit);
}

// Takes over a title changed elsewhere, but not while the field has the focus, where it would wipe
// out what is being typed.
void EditableTitle::followStoredTitle()
{
    if (!hasFocus() && text() != m_project.title())
        showStoredTitle();
}

void EditableTitle::showStoredTitle()
{
    setText(m_project.title());
    // The caret at the start keeps the title's beginning in view, also once
    // the field takes the keyboard; setText leaves it at the end.
    setCursorPosition(0);
}

// Stores the title without its outer blanks: "  Essay " renames the project to "Essay". A blank
// field counts as no title and falls back to the stored one. The comparison keeps Return followed
// by leaving the field from renaming again to a title the project already has.
void EditableTitle::commit()
{
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty()) {
        showStoredTitle();
        return;
    }
    if (trimmed != m_project.title())
        m_workspace.renameProject(m_project, trimmed);
}

void EditableTitle::paintEvent(QPaintEvent *event)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The field's own margin on each side of its text.
    constexpr int inset = 2;
    // Has to match where QLineEdit puts its own text, or the title would shift as the focus comes
    // and goes. With no text margins, a contents rectangle 400 wide leaves 396.
    const QRect box = style()
                          ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                          .marginsRemoved(textMargins())
                          .adjusted(inset, 0, -inset, 0);
    // QLineEdit would simply clip a title that is too long, while the code below ends it with an
    // ellipsis. The base class still paints the focused field, which needs its caret and
    // selection, the empty one, which needs its placeholder, and a title that fits.
    if (hasFocus() || text().isEmpty() || fontMetrics().horizontalAdvance(text()) <= box.width()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

void EditableTitle::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    commit();
    // commit does not touch the field's text when it renames, so " Essay " would keep its blanks;
    // now that the focus is gone, the stored title replaces it. This has to follow commit, or the
    // edit would be overwritten before it is stored.
    followStoredTitle();
}

// Builds the fixed column, connects the sources of change and ends with a first build of the meta
// line and the pills. Those two come last because they write to the title, the final line and the
// panel's slot, which have to exist by then.
EditorHeader::EditorHeader(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
                           QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("editorHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = new EditableTitle(project, context.workspace, this);
    column->addWidget(m_title);
    m_meta = new QWidget(this);
    m_metaRow = new QHBoxLayout(m_meta);
    m_metaRow->setContentsMargins(0, 0, 0, 0);
    m_metaRow->setSpacing(6);
    column->addWidget(m_meta);
    m_pillArea = new QWidget(this);
    m_pillArea->setObjectName(QStringLiteral("editorHeaderPills"));
    column->addWidget(m_pillArea);
    // The rubric panel's place, 10 points under the pills.
    m_rubricPanelSlot = new QWidget(this);
    m_rubricPanelSlot->setObjectName(QStringLiteral("rubricPanelSlot"));
    auto *slot = new QVBoxLayout(m_rubricPanelSlot);
    slot->setContentsMargins(0, 4, 0, 0);
    slot->setSpacing(0);
    m_rubricPanelSlot->hide();
    column->addWidget(m_rubricPanelSlot);
    m_finalLine = roomLook::label(QString(), roomLook::italic(roomLook::pontano(12)), roomLook::ink(0.45), true, this);
    m_finalLine->setObjectName(QStringLiteral("finalLine"));
    column->addWidget(m_finalLine);

    // The word count and the last edit are worked out a moment after
    // typing stops rather than on every keystroke.
    m_metaTimer.setSingleShot(true);
    m_metaTimer.setInterval(150);
    connect(&m_metaTimer, &QTimer::timeout, this, &EditorHeader::rebuildMeta);
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        switch (field) {
        // Starting a running timer begins its 150 ms again. Keys at 0, 100 and 200 ms lead to one
        // rebuild, at 350 ms.
        case Field::editorBuffer: m_metaTimer.start(); break;
        case Field::paragraphs:
        case Field::phase:
            rebuildMeta();
            rebuildPills();
            break;
        case Field::paperCheck:
        case Field::plainOutlineRows:
        case Field::aiTells: rebuildPills(); break;
        default: break;
        }
    });
    connect(&context.workspace, &WorkspaceStore::activeProjectChanged, m_title, &EditableTitle::followStoredTitle);
    // Versions and the final mark are records of their own: the meta line
    // follows the operations that make them.
    connect(&context.finishing, &WorkspaceFinishing::finalMomentChanged, &m_metaTimer, qOverload<>(&QTimer::start));
    // The empty qOverload picks start() rather than start(int), so nothing the signal carries can
    // be taken for an interval. Several of these signals close together restart the timer and end
    // in one rebuild.
    connect(&context.workspace, &WorkspaceStore::draftVersionToastMessageChanged, &m_metaTimer,
            qOverload<>(&QTimer::start));
    connect(&context.workspace, &WorkspaceStore::draftVersionToastVisibleChanged, &m_metaTimer,
            qOverload<>(&QTimer::start));
    // The standing follows the readings and the brief.
    connect(&context.workspace.modelContext(), &store::Context::objectsChanged, this,
            [this](const store::ChangeSet &changes) {
                // The signal covers other kinds of record too. Without this test the standing
                // would be worked out again on each change the store reports.
                if (changes.contains<CritiqueResult>() || changes.contains<BriefDocument>() ||
                    changes.contains<Draft>())
                    refreshRubric();
            });
    rebuildMeta();
    rebuildPills();
}

// Gathers what decides which widgets the meta line holds into one value that rebuildMeta can
// compare with the last. Whatever adds or removes a piece of the line belongs in it, or the change
// would go unnoticed. The word count and the time of the last edit stay out, as they would remake
// the row while the writer works. The values follow the order of MetaShape's fields.
EditorHeader::MetaShape EditorHeader::metaShape() const
{
    const QString raw = m_project.writingTypeRaw();
    const std::optional<QDateTime> finalizedAt = m_viewModel.currentDraftFinalizedAt();
    return MetaShape{editorHeader::kindOfWriting(raw),
                     editorHeader::isStudentWork(raw),
                     m_viewModel.currentDraftVersion(),
                     finalizedAt,
                     editorHeader::showsMakeItFinal(finalizedAt, !m_viewModel.paragraphs().isEmpty()),
                     !m_viewModel.isAcademicPaper()};
}

// m_metaEdited is written without a test because remakeMetaRow has made it, so the first call must
// find a shape that differs from the initial m_metaShape. m_metaWords is tested, as an academic
// paper has no word count in this line.
void EditorHeader::rebuildMeta()
{
    m_title->followStoredTitle();
    // Only a change of what the line holds remakes it; the word count and
    // the last edit change their labels' texts, which repaint only when
    // they differ.
    if (const MetaShape shape = metaShape(); shape != m_metaShape) {
        m_metaShape = shape;
        remakeMetaRow(shape);
    }
    if (m_metaWords)
        m_metaWords->setText(editorHeader::wordCountText(m_viewModel.editorWordCount()));
    m_metaEdited->setText(editorHeader::lastEditedText(m_project.updatedAt(), m_context.clock.now()));
}

// Empties the row and fills it again from the shape. The labels for the word count and the last
// edit come out blank, so the caller has to set their texts afterwards, as rebuildMeta does.
void EditorHeader::remakeMetaRow(const MetaShape &shape)
{
    // takeAt hands the item over, so it is deleted here. That does not delete the widget in it,
    // and spacers hold none. The widget is hidden at once but deleted later, because a remake may
    // start from a click on a button in this very row.
    while (QLayoutItem *item = m_metaRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto meta = [this](const QString &text, const QString &name = {}) {
        QLabel *label = roomLook::label(text, metaFont(), roomLook::ink(0.4), false, m_meta);
        label->setObjectName(name);
        m_metaRow->addWidget(label);
        return label;
    };
    meta(shape.kind, QStringLiteral("metaKind"));
    if (shape.version) {
        meta(QStringLiteral("·"));
        auto *button =
            new RoomTextButton(editorHeader::versionLabel(*shape.version), metaFont(true), roomLook::ink(0.55), m_meta);
        button->setObjectName(QStringLiteral("versionButton"));
        button->setToolTip(editorHeader::versionToolTip());
        connect(button, &QAbstractButton::clicked, this, [this] {
            // The view model may have no workspace, and then the click does nothing.
            if (WorkspaceStore *workspace = m_viewModel.workspace())
                workspace->openVersions();
        });
        m_metaRow->addWidget(button);
    }
    if (shape.finalizedAt) {
        auto *badge = new FinalCapsule(editorHeader::finalBadgeText(*shape.finalizedAt, shape.student), true, m_meta);
        badge->setObjectName(QStringLiteral("finalBadge"));
        badge->setToolTip(editorHeader::finalBadgeToolTip());
        m_metaRow->addSpacing(4);
        m_metaRow->addWidget(badge);
    } else if (shape.showsMakeItFinal) {
        auto *button = new FinalCapsule(editorHeader::makeItFinalTitle(shape.student), false, m_meta);
        button->setObjectName(QStringLiteral("makeItFinal"));
        button->setToolTip(editorHeader::makeItFinalToolTip());
        connect(button, &QAbstractButton::clicked, this, [this] {
            m_viewModel.markFinal();
            // Leaves the remaking of the row to the timer, after the click has returned, instead
            // of replacing the button from within its own handler. It also brings the badge in if
            // no other signal follows the marking.
            m_metaTimer.start();
        });
        m_metaRow->addSpacing(4);
        m_metaRow->addWidget(button);
    }
    // The old label is on its way out, so the pointer is cleared before the test. For an academic
    // paper it stays null, and rebuildMeta skips the count.
    m_metaWords = nullptr;
    if (shape.showsWords) {
        meta(QStringLiteral("·"));
        m_metaWords = meta(QString(), QStringLiteral("metaWords"));
    }
    meta(QStringLiteral("·"));
    m_metaEdited = meta(QString(), QStringLiteral("metaEdited"));
    m_metaRow->addStretch(1);

    m_finalLine->setVisible(shape.finalizedAt.has_value());
    m_finalLine->setText(shape.finalizedAt ? editorHeader::finalLine(*shape.finalizedAt, shape.student) : QString());
}

// Works in two parts: the pills are made when the kind of piece changes, while the area's
// visibility and the rubric are brought up to date on each call.
void EditorHeader::rebuildPills()
{
    const bool academic = m_viewModel.isAcademicPaper();
    if (m_builtForAcademic != academic) {
        // The pills are made once per kind of piece, so an open popover
        // survives the check and the scan being refreshed.
        m_builtForAcademic = academic;
        // A widget takes no second layout while it has one, so the old one goes first; on the
        // first build it is null and delete does nothing. Then the children go, listed one level
        // deep, since each takes its descendants along and a recursive list would hold pointers
        // already deleted.
        delete m_pillArea->layout();
        for (QWidget *child : m_pillArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        // Made again for an academic paper alone. Null tells refreshRubric that there is no pill
        // to update and no panel to open; left alone, the pointers would lead to widgets just
        // deleted.
        m_paperCheck = nullptr;
        m_briefChip = nullptr;
        m_rubricPill = nullptr;
        m_aiTells = new AITellsPill(m_viewModel, m_pillArea);
        m_outline = new OutlineNavigatorButton(m_viewModel, m_pillArea);
        if (academic) {
            auto *flow = new FlowLayout(8, 8, m_pillArea);
            flow->setContentsMargins(0, 4, 0, 0);
            m_paperCheck = new PaperCheckPill(m_viewModel, m_pillArea);
            // The rubric pill's place; the brief chip stands in it.
            m_briefChip = new BriefChip(
                m_project, BriefSheetServices::from(m_context, m_context.workspace.modelContext()),
                [this] {
                    // The id is cleared first, so the sheet is not presented while a document from
                    // an earlier opening is still set.
                    m_viewModel.setBriefSheetDocumentID(std::nullopt);
                    m_viewModel.setBriefSheetPresented(true);
                },
                m_pillArea);
            m_briefChip->setObjectName(QStringLiteral("briefChip"));
            // The chip and the rubric pill share one place in the flow: only
            // one of them shows.
            auto *briefSlot = new QWidget(m_pillArea);
            auto *briefRow = new QHBoxLayout(briefSlot);
            briefRow->setContentsMargins(0, 0, 0, 0);
            briefRow->setSpacing(0);
            m_briefChip->setParent(briefSlot);
            briefRow->addWidget(m_briefChip);
            m_rubricPill = new RubricHeaderPill(briefSlot);
            m_rubricPill->hide();
            briefRow->addWidget(m_rubricPill);
            // The header changes its own state before it tells others. setRubricExpanded does not
            // emit and returns at once for the present state, so a listener can call it in answer
            // without starting a loop.
            connect(m_rubricPill, &RubricHeaderPill::expandRequested, this, [this](bool expanded) {
                setRubricExpanded(expanded);
                emit rubricExpandRequested(expanded);
            });
            flow->addWidget(m_paperCheck);
            flow->addWidget(m_aiTells);
            flow->addWidget(briefSlot);
            flow->addWidget(m_outline);
        } else {
            auto *row = new QHBoxLayout(m_pillArea);
            row->setContentsMargins(0, 4, 0, 0);
            row->setSpacing(8);
            row->addWidget(m_outline);
            row->addWidget(m_aiTells);
            row->addStretch(1);
        }
    }
    // Read again on each call, since the outline and the scan change while the pills stay. If
    // neither row has anything to show, the whole area hides and takes no place in the column.
    const std::vector<OutlineNavigator::Row> rows =
        outlinePill::rows(m_viewModel.paperCheck(), academic, m_viewModel.plainOutlineRows());
    const editorHeader::PillRows shown = editorHeader::pillRows(academic, rows, m_viewModel.aiTells());
    m_pillArea->setVisible(shown.pillFlow || shown.outlineRow);
    refreshRubric();
}

// Keeps the wish even when there is no standing to show; refreshRubric opens the panel once both
// are there.
void EditorHeader::setRubricExpanded(bool expanded)
{
    if (expanded == m_rubricExpanded)
        return;
    m_rubricExpanded = expanded;
    refreshRubric();
}

void EditorHeader::refreshRubric()
{
    // A piece that is not an academic paper is treated like a paper without a standing: no rubric
    // pill shows, and an open panel closes.
    const std::optional<RubricStanding> standing =
        m_viewModel.isAcademicPaper() ? briefLookups::rubricStanding(m_project) : std::nullopt;
    const QString title = briefLookups::briefKindLabel(m_project);
    if (m_rubricPill) {
        // The brief chip stands in the pill's place until there is a standing.
        m_rubricPill->setVisible(standing.has_value());
        if (m_briefChip)
            m_briefChip->setVisible(!standing);
        if (standing)
            m_rubricPill->setStanding(*standing, title);
        m_rubricPill->setExpanded(m_rubricExpanded);
    }
    const bool panelShows = standing && m_rubricExpanded && m_rubricPill;
    // Opening makes the panel, and a change while it is open updates it in place. Closing passes
    // both branches: the panel has to stay until its fade is over, so the callback below deletes
    // it.
    if (panelShows && !m_rubricPanel) {
        m_rubricPanel = new RubricHeaderPanel(
            *standing, title, [this](int paragraph) { m_viewModel.highlightParagraph(paragraph, std::nullopt, false); },
            [this] { m_viewModel.selectMarginTab(CompositionViewModel::MarginTab::rubric); }, m_rubricPanelSlot);
        m_rubricPanelSlot->layout()->addWidget(m_rubricPanel);
    } else if (panelShows) {
        m_rubricPanel->setStanding(*standing, title);
    }
    // The panel comes down from under the status row as it fades in, and
    // goes back up as it fades out, with the pill's 0.18 s ease-out. A panel
    // is made afresh each time it opens: a closed one lasts only while it
    // fades, so no popover survives it.
    transitions::fadeAndSlide(m_rubricPanelSlot, panelShows, 180, QEasingCurve::OutCubic, [this, panelShows] {
        // Carries the panelShows of the call that started the transition. Clearing the pointer
        // makes the next opening build a new panel; until then an opening finds the old one and
        // updates it. If there was no panel, delete does nothing.
        if (!panelShows) {
            delete m_rubricPanel;
            m_rubricPanel = nullptr;
        }
    });
}

// Lists the texts in the row's order, separators included. Spacing and the stretch have no widget,
// so both casts give null and they are skipped. A piece with a version and a word count but no
// capsule gives seven: kind, dot, version, dot, words, dot, last edit.
QStringList EditorHeader::metaTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_metaRow->count(); ++i) {
        QWidget *widget = m_metaRow->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts.append(button->text());
    }
    return texts;
}

QString EditorHeader::finalLineText() const
{
    // isVisible is false while a parent is not on screen, so a line that is meant to show is also
    // recognized by not being hidden itself.
    return m_finalLine->isVisible() || !m_finalLine->isHidden() ? m_finalLine->text() : QString();
}

} // namespace scrivet
