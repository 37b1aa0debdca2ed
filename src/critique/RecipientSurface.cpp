/*
 * Lays out the screen shown before a reading and keeps its editor and the view model's draft in
 * step. Typing goes to the view model, and a draft changed elsewhere comes back through
 * draftBodyChanged; each direction compares the texts first, which stops the two from echoing each
 * other. The picker and the mechanics switch work on the same view model on their own, so what
 * this class keeps up to date is the text and whether the run button is enabled.
 */
#include "critique/RecipientSurface.h"

#include "critique/CritiqueBars.h"
#include "critique/CritiqueParts.h"
#include "critique/RecipientPicker.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/FocusRingOverlay.h"
#include "design/core/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// The editor's card: the page colour, a faint outline, rounded corners.
class EditorFrame final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
        painter.fillPath(path, Palette::card());
        painter.setPen(QPen(withOpacity(Palette::ink(), 0.15), 0.5));
        painter.drawPath(path);
    }
};

} // namespace

// The view model is kept by reference and must outlive this widget.
RecipientSurface::RecipientSurface(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-recipient-surface"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Lets the page grow to the viewport, which is what gives the editor's stretch spare height to
    // take.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the column's width the same when the page becomes taller
    // than the viewport.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new FocusRingOverlay(scroll, 0);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    // Of the 720 at most, the side margins take 128, leaving 592 for the text; the stretches on
    // both sides centre the column in a wider window.
    column->setMaximumWidth(720);
    centre->addStretch();
    centre->addWidget(column, 1);
    centre->addStretch();
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(64, 56, 64, 56);
    stack->setSpacing(24);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(label(QStringLiteral("Drop a draft to critique"), glyphic(28), Palette::ink()));
    heading->addWidget(label(QStringLiteral("Scrivet reads as a recipient \u2014 substance, structure, what's landing "
                                            "and what isn't. No grammar, no mechanics."),
                             sans(14, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), 0.55), true));
    stack->addLayout(heading);

    auto *frame = new EditorFrame;
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(14, 14, 14, 14);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("critique-draft-editor"));
    m_editor->setAccessibleName(QStringLiteral("Draft to critique"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setFont(sans(14, QFont::Normal, FontDesign::serif).font());
    // Tab moves on towards "Run critique" rather than typing into the draft.
    m_editor->setTabChangesFocus(true);
    // Filled before textChanged is connected, so loading the draft is not reported as typing.
    m_editor->setPlainText(viewModel.draftBody());
    inside->addWidget(m_editor);
    // The frame takes the column's spare height but keeps at least 240 when there is none.
    frame->setMinimumHeight(240);
    stack->addWidget(frame, 1);

    stack->addWidget(new RecipientPicker(viewModel));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new MechanicsToggle(viewModel));
    bottom->addStretch();
    m_run = new CritiqueButton(QStringLiteral("Run critique"), sans(13, QFont::Medium), Palette::paper(),
                               Palette::accent(), QMarginsF(18, 10, 18, 10));
    m_run->setTrailingSymbol(Symbol::arrowRight, 11);
    m_run->setObjectName(QStringLiteral("critique-run"));
    bottom->addWidget(m_run);
    stack->addLayout(bottom);
    scroll->setWidget(page);
    paintOnPaper(scroll);

    // When the editor has just been filled from the view model the texts are equal, and nothing is
    // reported as typed.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_editor->toPlainText() != m_viewModel.draftBody())
            m_viewModel.setDraftBodyTyped(m_editor->toPlainText());
    });
    connect(m_run, &QAbstractButton::clicked, this, [this] { m_viewModel.startReading(false, std::nullopt); });
    // After typing in this editor the texts already match, and skipping setPlainText() then keeps
    // the cursor and the undo history. The refresh() runs either way, since a changed draft can
    // change whether a reading may start.
    connect(&viewModel, &CritiqueViewModel::draftBodyChanged, this, [this] {
        if (m_editor->toPlainText() != m_viewModel.draftBody())
            m_editor->setPlainText(m_viewModel.draftBody());
        refresh();
    });
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &RecipientSurface::refresh);
    refresh();
}

// The view model decides whether a reading may start; this runs after a change of draft or phase
// and once at construction.
void RecipientSurface::refresh()
{
    m_run->setEnabled(m_viewModel.canStartReading());
    m_run->update();
}

} // namespace scrivet
