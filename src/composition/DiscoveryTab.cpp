/*
 * Shows the view model's discovery turns as a column of compact rows, each a speaker label over
 * the turn's text. The tab builds its rows from the view model's list when it is made, then again
 * whenever the discoveryTurns field is reported changed, reusing the row of a turn it already
 * shows. A separate static builder makes the same rows in a loose widget that does not follow
 * later changes.
 */
#include "composition/DiscoveryTab.h"

#include "composition/MarginSidebarLook_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DiscoveryTabText.h"
#include "model/conversation/InterviewTurn.h"

#include <QLabel>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

QFont speakerFont()
{
    return roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 1);
}

QFont turnFont()
{
    return roomLook::pontano(12.5, QFont::Normal, FontDesign::serif);
}

QColor speakerColor(bool mentor)
{
    return mentor ? roomLook::ochre() : roomLook::ink(0.5);
}

QColor textColor(bool mentor)
{
    return mentor ? roomLook::ink(0.85) : roomLook::ink();
}

} // namespace

CompactTurn::CompactTurn(const InterviewTurn &turn, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compactTurn"));
    const DiscoveryTabText::Turn words = DiscoveryTabText::turn(turn);
    setProperty("turnID", words.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    m_speaker = roomLook::label(words.speaker, speakerFont(), speakerColor(words.isMentor), false, this);
    m_speaker->setObjectName(QStringLiteral("turnSpeaker"));
    column->addWidget(m_speaker);
    m_text = new MarginText(words.text, turnFont(), textColor(words.isMentor), 3, this);
    m_text->setObjectName(QStringLiteral("turnText"));
    column->addWidget(m_text);
}

// Replaces only the words. The colours and the turnID property stay as the constructor set them.
void CompactTurn::setTurn(const InterviewTurn &turn)
{
    const DiscoveryTabText::Turn words = DiscoveryTabText::turn(turn);
    m_speaker->setText(words.speaker);
    m_text->setText(words.text);
}

QString CompactTurn::speaker() const
{
    return m_speaker->text();
}

QString CompactTurn::text() const
{
    return m_text->text();
}

DiscoveryTab::DiscoveryTab(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("discoveryTab"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_empty = roomLook::label(DiscoveryTabText::emptyText(), roomLook::italic(roomLook::pontano(12)),
                              roomLook::ink(0.4), true, this);
    m_empty->setObjectName(QStringLiteral("discoveryEmpty"));
    m_column->addWidget(m_empty);
    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        if (field == CompositionViewModel::Field::discoveryTurns)
            refresh();
    });
    // Runs last because it sets the visibility of m_empty, which must exist by then.
    refresh();
}

// Each turn's row is taken out of m_rows as it is reused, so what is left there afterwards belongs
// to turns that are gone and is deleted. The empty label holds place 0 of the column, so turn i
// stands at i + 1. Going from A, B, C to A, C: A stays at 1, C moves from 3 to 2, then B is
// deleted.
void DiscoveryTab::refresh()
{
    const QList<InterviewTurn *> &turns = m_viewModel.discoveryTurns();
    QHash<QUuid, CompactTurn *> kept;
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const InterviewTurn &turn = *turns[i];
        CompactTurn *row = m_rows.take(turn.id());
        if (row)
            row->setTurn(turn);
        else
            row = new CompactTurn(turn, this);
        kept.insert(turn.id(), row);
        // In place: a row already at its position is not moved.
        if (m_column->indexOf(row) != i + 1) {
            m_column->removeWidget(row);
            m_column->insertWidget(i + 1, row);
        }
    }
    for (CompactTurn *gone : std::as_const(m_rows))
        delete gone;
    m_rows = kept;
    m_empty->setVisible(turns.isEmpty());
}

QList<CompactTurn *> DiscoveryTab::turnViews() const
{
    QList<CompactTurn *> views;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *view = qobject_cast<CompactTurn *>(m_column->itemAt(i)->widget()))
            views.append(view);
    }
    return views;
}

bool DiscoveryTab::showsEmptyText() const
{
    // Asks isHidden rather than isVisible, so the answer holds even while the tab itself is not on
    // screen.
    return !m_empty->isHidden();
}

// The widget is returned without a parent, so the caller has to take it over.
QWidget *DiscoveryTab::transcript(const CompositionViewModel &viewModel)
{
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (const InterviewTurn *turn : viewModel.discoveryTurns())
        column->addWidget(new CompactTurn(*turn, widget));
    return widget;
}

} // namespace scrivet
