/*
 * Builds a fixed-size dialog for choosing another reader for a critique, and ties its buttons to a
 * sheet model. The constructor starts the model, lays out header, scrolling picker and footer,
 * then connects the signals. View model changes lead to refresh(), which re-evaluates whether
 * applying is allowed. Closing by any button passes through done(), which ends the model once; the
 * destructor covers a sheet that was never finished.
 */
#include "critique/ChangeRecipientSheet.h"

#include "critique/CritiqueParts.h"
#include "critique/RecipientPicker.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// The header's round cancel button, painted by hand. The 11-unit cross sits 6 units in from each
// side of the 23-unit square (6 + 11 + 6), and darkens from 0.5 to 0.8 opacity while pressed.
class CloseButton final : public QAbstractButton {
public:
    CloseButton()
    {
        setFixedSize(23, 23);
        setToolTip(QStringLiteral("Cancel"));
        setAccessibleName(QStringLiteral("Cancel"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::xmark, QRectF(6, 6, 11, 11), withOpacity(Palette::ink(), isDown() ? 0.8 : 0.5));
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }
};

} // namespace

ChangeRecipientSheet::ChangeRecipientSheet(CritiqueViewModel &viewModel, std::optional<Recipient> currentRecipient,
                                           QWidget *window)
    : Sheet(window)
    , m_viewModel(viewModel)
    , m_model(viewModel, std::move(currentRecipient))
{
    setObjectName(QStringLiteral("critique-change-reader-sheet"));
    setWindowTitle(QStringLiteral("Change reader"));
    setFixedSize(560, 560);
    // Paired with exactly one disappear(), sent from done() or else from the destructor.
    m_model.appear();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 24, 12);
    header->addWidget(label(QStringLiteral("Change reader"), glyphic(18), Palette::ink()));
    header->addStretch();
    // Made without a parent: the sheet takes ownership once the header layout joins the stack,
    // which is installed on the sheet.
    m_close = new CloseButton;
    m_close->setObjectName(QStringLiteral("critique-sheet-close"));
    header->addWidget(m_close);
    stack->addLayout(header);
    stack->addWidget(washRule());

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    new FocusRingOverlay(scroll, 0);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(14);
    column->addWidget(label(QStringLiteral("Scrivet will re-read this draft as the reader you describe. The structural "
                                           "verdict stays anchored to the prior reading; the recipient experience is "
                                           "generated fresh."),
                            sans(13, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), 0.65), true));
    m_picker = new RecipientPicker(viewModel);
    column->addWidget(m_picker);
    // Takes up the spare height, so the text and picker stay at the top of the page.
    column->addStretch();
    scroll->setWidget(page);
    paintOnPaper(scroll);
    // The stretch factor gives the scroll area the height left between header and footer, so a
    // tall picker scrolls and the footer stays in view.
    stack->addWidget(scroll, 1);
    stack->addWidget(washRule());

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 12, 24, 12);
    footer->setSpacing(10);
    footer->addStretch();
    m_cancel = new CritiqueButton(QStringLiteral("Cancel"), sans(12.5, QFont::Medium), withOpacity(Palette::ink(), 0.6),
                                  QColor(), QMarginsF(14, 7, 14, 7));
    m_cancel->setObjectName(QStringLiteral("critique-sheet-cancel"));
    footer->addWidget(m_cancel);
    auto *apply = new CritiqueButton(QStringLiteral("Read as this reader"), sans(12.5, QFont::DemiBold),
                                     Palette::paper(), Palette::accent(), QMarginsF(16, 7, 16, 7));
    apply->setTrailingSymbol(Symbol::arrowRight, 10);
    apply->setObjectName(QStringLiteral("critique-sheet-apply"));
    m_apply = apply;
    footer->addWidget(m_apply);
    stack->addLayout(footer);

    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        // The sheet closes as accepted when the model reports success; otherwise it stays open
        // with the choice intact for another try or a cancel.
        if (m_model.apply())
            accept();
    });
    connect(&viewModel, &CritiqueViewModel::recipientChanged, this, &ChangeRecipientSheet::refresh);
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &ChangeRecipientSheet::refresh);
    connect(&viewModel, &CritiqueViewModel::draftBodyChanged, this, &ChangeRecipientSheet::refresh);
    // Sets the button's first state, since no signal has arrived yet. This and the connections
    // come after the layout because refresh() dereferences m_apply.
    refresh();
}

ChangeRecipientSheet::~ChangeRecipientSheet()
{
    // Reached with the flag unset when the sheet is deleted without being accepted or rejected,
    // for instance along with its parent.
    if (!m_finished)
        m_model.disappear();
}

void ChangeRecipientSheet::done(int result)
{
    if (!m_finished) {
        // Set before the model is told, so that a nested done() or the later destructor does not
        // send disappear() twice.
        m_finished = true;
        m_model.disappear();
    }
    // Runs on every call, even a repeated one, after the model has ended, so whatever reacts to
    // the dialog's result finds it already closed down.
    Sheet::done(result);
}

void ChangeRecipientSheet::refresh()
{
    m_apply->setEnabled(m_model.canApply());
    m_apply->update();
}

} // namespace scrivet
