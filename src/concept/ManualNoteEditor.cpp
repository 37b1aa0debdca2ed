/*
 * The view model holds the draft and the chosen dimension, and this widget only mirrors them.
 * Typing sends the text to the view model, a chip sends its dimension, and manualNoteChanged
 * brings both back through refresh. Cancel and Save carry no data, because the view model already
 * has the text by the time they are clicked.
 */
#include "concept/ManualNoteEditor.h"

#include "concept/core/ConceptViewModel.h"
#include "design/FramedBox.h"
#include "design/SelectionColors.h"
#include "design/ShowRestoredText.h"
#include "design/core/TextStyles.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The two states differ only in colour; font, tracking and padding are shared, so choosing a chip
// does not call for another size.
RoomButton::Look tagLook(bool active)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(9, QFont::DemiBold);
    look.style.tracking = 0.6;
    look.text = active ? RoomColors::paper() : RoomColors::ink(0.6);
    look.fill = active ? RoomColors::deepGreen() : QColor(Qt::transparent);
    look.stroke = active ? QColor(Qt::transparent) : RoomColors::ink(0.15);
    look.radius = -1;
    look.padding = {7, 3, 7, 3};
    return look;
}

} // namespace

// The view model is kept by reference and must outlive the editor.
ManualNoteEditor::ManualNoteEditor(ConceptViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("manualNoteEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *frame = new FramedBox(4, RoomColors::paper(), RoomColors::ink(0.18), 0.5, this);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QPlainTextEdit(frame);
    m_editor->setObjectName(QStringLiteral("manualNoteText"));
    m_editor->setAccessibleName(QStringLiteral("Note"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(TextStyles::sans(13, QFont::Normal, FontDesign::serif).font());
    m_editor->document()->setDocumentMargin(10);
    // Base and window are made transparent, and the viewport's own fill is turned off below, so
    // that the paper of the surrounding frame shows through.
    QPalette colors = m_editor->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, RoomColors::ink());
    m_editor->setPalette(colors);
    m_editor->viewport()->setAutoFillBackground(false);
    applySelectionColors(m_editor);
    // A note holds no tab characters: Tab moves on to the dimension chips.
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(70);
    m_editor->setMaximumHeight(140);
    // The draft goes in before textChanged is connected, so restoring it here does not write it
    // back to the view model.
    showRestoredText(*m_editor, viewModel.manualNoteDraft());
    frameLayout->addWidget(m_editor);
    column->addWidget(frame);
    // Each edit sends the whole text, which keeps the stored draft level with what is on screen.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_viewModel.setManualNoteDraft(m_editor->toPlainText()); });

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const auto &dimension : allCases<CoverageDimension>()) {
        auto *chip = new RoomButton(ConceptViewModel::dimensionShortLabel(dimension.value), tagLook(false), this);
        chip->setObjectName(QStringLiteral("manualDimension-") + rawValue(dimension.value));
        chip->setToolTip(ConceptViewModel::dimensionName(dimension.value));
        // The value is captured by copy because the loop variable is gone when the click comes.
        // Clicking the chosen chip clears the choice, and clicking another replaces it, so no more
        // than one dimension is set. The colours wait for refresh.
        connect(chip, &QAbstractButton::clicked, this, [this, value = dimension.value] {
            m_viewModel.setManualNoteDimension(
                m_viewModel.manualNoteDimension() == value ? std::nullopt : std::optional<CoverageDimension>(value));
        });
        chips->addWidget(chip);
        // Chips are appended in the order of allCases, and refresh relies on it to match them by
        // index.
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto *buttons = new QHBoxLayout;
    RoomButton::Look cancelLook;
    cancelLook.style = TextStyles::sans(11);
    cancelLook.text = RoomColors::ink(0.55);
    cancelLook.padding = {0, 6, 0, 6};
    auto *cancel = new RoomButton(QStringLiteral("Cancel"), cancelLook, this);
    cancel->setObjectName(QStringLiteral("manualNoteCancel"));
    connect(cancel, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::cancelManualNote);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    RoomButton::Look saveLook;
    saveLook.style = TextStyles::sans(11, QFont::Medium);
    saveLook.text = RoomColors::paper();
    saveLook.fill = RoomColors::deepGreen();
    saveLook.padding = {12, 6, 12, 6};
    m_save = new RoomButton(QStringLiteral("Save note"), saveLook, this);
    m_save->setObjectName(QStringLiteral("manualNoteSave"));
    connect(m_save, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::saveManualNote);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(&m_viewModel, &ConceptViewModel::manualNoteChanged, this, &ManualNoteEditor::refresh);
    // All chips were built as inactive, so this call marks a dimension already chosen and sets
    // whether Save is enabled.
    refresh();
}

void ManualNoteEditor::refresh()
{
    showRestoredText(*m_editor, m_viewModel.manualNoteDraft());
    // Chip i stands for case i, so a chip added or left out in the constructor would shift the
    // marks.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setLook(tagLook(m_viewModel.manualNoteDimension() == allCases<CoverageDimension>()[i].value));
    // A draft of spaces or line breaks alone keeps Save disabled.
    m_save->setEnabled(!m_viewModel.manualNoteDraft().trimmed().isEmpty());
}

void ManualNoteEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(RoomColors::paper());
    painter.setPen(QPen(RoomColors::lightBorder(), 0.5));
    // The quarter-pixel inset is half the pen's width, which keeps the whole outline inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
}

} // namespace scrivet
