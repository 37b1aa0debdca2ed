/*
 * Shows the conversation about the scaffold: a header, a scrolling list of turns, and a message
 * box with a send button. The view model holds the state and the pane mirrors it. Typing goes to
 * the model through setPendingWriterMessage and sending through sendMessage, and its changed
 * signal names the field to refresh. New turns lead to rebuildTurns, which replaces the turn
 * widgets; streaming, errors and the pending text lead to refreshState, which sets what is visible
 * and enabled. The constructor calls both once to show what the model already holds.
 */
#include "assembly/AssemblyChatPane.h"

#include "assembly/ScaffoldText_p.h"
#include "assembly/core/AssemblyViewModel.h"
#include "design/BusyIndicator.h"
#include "design/FramedBox.h"
#include "design/PlainScrollArea.h"
#include "design/RuleLine.h"
#include "design/ShowRestoredText.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/TextStyles.h"
#include "model/conversation/InterviewTurn.h"
#include "shell/parts/MessageField.h"
#include "shell/parts/RoomColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// One turn: the speaker upper-cased over the text; a writer's turn is
// indented behind a thin bar.
class CompactTurnView final : public QWidget {
public:
    CompactTurnView(const InterviewTurn &turn, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("compactTurn"));
        // Every speaker other than the mentor is shown as the writer.
        m_writer = turn.speaker() != InterviewSpeaker::mentor;
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(m_writer ? 12 : 0, 0, 0, 0);
        column->setSpacing(6);
        auto *speaker = styledLabel(m_writer ? QStringLiteral("YOU") : QStringLiteral("SCRIVET"),
                                    TextStyles::tracked(9, QFont::DemiBold, 1),
                                    m_writer ? RoomColors::ink(0.5) : RoomColors::amber(), false, this);
        speaker->setObjectName(QStringLiteral("turnSpeaker"));
        column->addWidget(speaker);
        QWidget *text = detail::scaffoldLabel(turn.text(), TextStyles::sans(13, QFont::Normal, FontDesign::serif),
                                              m_writer ? RoomColors::ink() : RoomColors::ink(0.85), true, true, this);
        text->setObjectName(QStringLiteral("turnText"));
        column->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The bar is 1.5 wide and lies in the left margin of 12 that the constructor sets for a
        // writer's turn, so it stays clear of the text.
        if (m_writer)
            QPainter(this).fillRect(QRectF(0, 0, 1.5, height()), RoomColors::ink(0.18));
    }

private:
    bool m_writer = false;
};

// The message box: 56 to 140 points high, scrolling beyond.
class ChatInput final : public MessageField {
public:
    explicit ChatInput(std::function<bool()> send, QWidget *parent)
        : MessageField(
              {.style = TextStyles::sans(13, QFont::Normal, FontDesign::serif),
               .inset = {10, 10, 10, 10},
               .minimumLines = 2,
               .minimumHeight = 56,
               .maximumHeight = 140,
               .placeholder = QStringLiteral("Ask about a block, a transition, or the shape of the scaffold\u2026"),
               .placeholderTop = 3},
              parent)
    {
        setObjectName(QStringLiteral("assemblyChatInput"));
        setAccessibleName(QStringLiteral("Ask about the scaffold"));
        setSend(std::move(send));
    }
};

class SendButton final : public QAbstractButton {
public:
    explicit SendButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sendMessage"));
        setAccessibleName(QStringLiteral("Send"));
        setCursor(Qt::PointingHandCursor);
        // paintEvent places the arrow by fixed numbers that suit this size: 7.5 + 11 + 7.5 = 26.
        // Change them together.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool can = isEnabled();
        painter.setPen(QPen(RoomColors::ink(can ? 0.3 : 0.15), 0.5));
        // A pen 0.5 wide reaches 0.25 to each side of its path, so the circle is drawn in by 0.25
        // to keep its edge from being clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
        paintSymbol(painter, Symbol::arrowRight, QRectF(7.5, 7.5, 11, 11), RoomColors::ink(can ? 0.7 : 0.3));
    }
};

} // namespace

// The pane keeps a reference to the view model and does not own it, so the model has to outlive
// the pane.
AssemblyChatPane::AssemblyChatPane(AssemblyViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("assemblyChatPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(22, 16, 22, 16);
    header->addWidget(
        styledLabel(QStringLiteral("Conversation"), TextStyles::tracked(11, QFont::DemiBold, 1), RoomColors::ink(0.5)));
    header->addStretch(1);
    header->addWidget(
        styledLabel(QStringLiteral("ASSEMBLY"), TextStyles::tracked(9, QFont::DemiBold, 0.8), RoomColors::ink(0.32)));
    column->addLayout(header);
    column->addWidget(new RuleLine(RoomColors::lightBorder(), this));

    m_scroll = plainScrollArea(QStringLiteral("assemblyTurnList"), this);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(22, 22, 22, 22);
    listColumn->setSpacing(22);
    // The turns have a layout of their own, so rebuildTurns can empty it without touching the
    // hint, the reply row and the error label, which follow in the outer column.
    m_turns = new QVBoxLayout;
    m_turns->setContentsMargins(0, 0, 0, 0);
    m_turns->setSpacing(22);
    listColumn->addLayout(m_turns);

    m_empty = new QWidget(list);
    m_empty->setObjectName(QStringLiteral("assemblyChatEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(8);
    empty->addWidget(styledLabel(QStringLiteral("Ask Scrivet about the scaffold"),
                                 TextStyle{TextStyles::facultyGlyphic, 14, QFont::Normal, FontDesign::serif},
                                 RoomColors::ink(0.6), true, m_empty));
    empty->addWidget(styledLabel(QStringLiteral("Push back on a prompt, ask for guidance on a transition, or check "
                                                "whether a fragment is in the right spot."),
                                 TextStyles::sans(11.5), RoomColors::ink(0.45), true, m_empty));
    listColumn->addWidget(m_empty);

    // This row and the error label are made once and afterwards only shown or hidden by
    // refreshState, which keeps their place below the turns.
    m_replying = new QWidget(list);
    m_replying->setObjectName(QStringLiteral("assemblyReplying"));
    auto *replying = new QHBoxLayout(m_replying);
    replying->setContentsMargins(0, 0, 0, 0);
    replying->setSpacing(6);
    replying->addWidget(new BusyIndicator(m_replying, 12, RoomColors::ink(0.5)));
    replying->addWidget(styledLabel(QStringLiteral("Scrivet is replying\u2026"), TextStyles::sans(11),
                                    RoomColors::ink(0.5), false, m_replying));
    replying->addStretch(1);
    listColumn->addWidget(m_replying);

    m_error = styledLabel(QString(), TextStyles::sans(11), RoomColors::amber(), true, list);
    m_error->setObjectName(QStringLiteral("assemblyChatError"));
    listColumn->addWidget(m_error);
    // Takes up the spare height, so a short conversation stays at the top of the list.
    listColumn->addStretch(1);
    // The list was made without a parent; from here on the scroll area owns it, and rebuildTurns
    // reaches it through m_scroll->widget().
    m_scroll->setWidget(list);
    // The scroll area fills its widget's background; the pane shows through instead.
    list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    column->addWidget(new RuleLine(RoomColors::lightBorder(), this));

    auto *inputArea = new QVBoxLayout;
    inputArea->setContentsMargins(18, 14, 18, 14);
    inputArea->setSpacing(8);
    auto *box = new FramedBox(4, Qt::transparent, RoomColors::ink(0.15), 0.5, this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    // The callback asks canSend() itself because the box, unlike the button, is disabled only
    // while a reply is streaming. It returns false when nothing was sent.
    m_input = new ChatInput(
        [this] {
            if (!m_viewModel.canSend())
                return false;
            m_viewModel.sendMessage();
            return true;
        },
        box);
    boxLayout->addWidget(m_input);
    inputArea->addWidget(box);
    auto *hint = new QHBoxLayout;
    hint->addWidget(styledLabel(QStringLiteral("Return to send \u00b7 Shift+Return for line break"),
                                TextStyles::tracked(9, QFont::DemiBold, 0.6), RoomColors::ink(0.35)));
    hint->addStretch(1);
    m_send = new SendButton(this);
    // A click calls sendMessage without asking canSend(); the guard is the enabled state that
    // refreshState gives the button.
    connect(m_send, &QAbstractButton::clicked, &m_viewModel, &AssemblyViewModel::sendMessage);
    hint->addWidget(m_send);
    inputArea->addLayout(hint);
    column->addLayout(inputArea);

    // Each edit hands the model the whole text of the box. The pendingWriterMessage case below
    // carries text the other way, from the model into the box.
    connect(m_input, &QPlainTextEdit::textChanged, this,
            [this] { m_viewModel.setPendingWriterMessage(m_input->toPlainText()); });
    connect(&m_viewModel, &AssemblyViewModel::changed, this, [this](AssemblyViewModel::Field field) {
        switch (field) {
        case AssemblyViewModel::Field::discoveryTurns: rebuildTurns(); break;
        case AssemblyViewModel::Field::pendingWriterMessage:
            showRestoredText(*m_input, m_viewModel.pendingWriterMessage());
            // Run here as well, so that the send button follows canSend() when the text changes.
            refreshState();
            break;
        case AssemblyViewModel::Field::conversationStreaming:
        case AssemblyViewModel::Field::conversationError: refreshState(); break;
        default: break;
        }
    });
    // The signal tells only of later changes, so the present state is shown by hand. Both calls
    // use the widgets made above and must stay after them.
    rebuildTurns();
    m_turnCount = m_viewModel.discoveryTurns().size();
    refreshState();
}

void AssemblyChatPane::rebuildTurns()
{
    // takeAt passes ownership of the layout item to the caller, hence the delete below. The widget
    // belongs to its parent and not to the item, so it has to be disposed of separately.
    while (QLayoutItem *item = m_turns->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop; hiding the old turn
            // keeps it from showing among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *list = m_scroll->widget();
    for (const InterviewTurn *turn : m_viewModel.discoveryTurns())
        m_turns->addWidget(new CompactTurnView(*turn, list));
    m_empty->setVisible(m_viewModel.discoveryTurns().isEmpty());
    const qsizetype count = m_viewModel.discoveryTurns().size();
    // Jumps to the end only when the number of turns has changed: going from 4 to 5 scrolls, while
    // a rebuild that still has 5 does not pull the reader down. An empty list has no end to show.
    if (count != m_turnCount && count > 0) {
        // Once the list has laid out its new turn, show its end.
        QTimer::singleShot(0, this, [this] {
            // The list takes its new height first, so the maximum read next includes the added
            // turn. With the pane as the timer's context, the call is dropped if the pane is
            // destroyed before it runs.
            m_scroll->widget()->adjustSize();
            m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
        });
    }
    m_turnCount = count;
}

void AssemblyChatPane::refreshState()
{
    const bool streaming = m_viewModel.isConversationStreaming();
    m_replying->setVisible(streaming);
    // Read before setEnabled changes it, so that the test below can recognise the moment a reply
    // ends. The caret comes back only if no other widget has the focus, so a writer who has moved
    // on to another field is not interrupted.
    const bool wasEnabled = m_input->isEnabled();
    m_input->setEnabled(!streaming);
    // The box lost the caret when it was disabled for the reply.
    if (!wasEnabled && !streaming && !QApplication::focusWidget())
        m_input->setFocus(Qt::OtherFocusReason);
    m_send->setEnabled(m_viewModel.canSend());
    m_send->update();
    // Without an error the label is emptied as well as hidden, so an old message does not linger
    // in it.
    m_error->setText(m_viewModel.conversationError().value_or(QString()));
    m_error->setVisible(m_viewModel.conversationError().has_value());
}

void AssemblyChatPane::paintEvent(QPaintEvent *)
{
    // This is the background seen behind the turn list, whose own fill is switched off in the
    // constructor.
    QPainter(this).fillRect(rect(), RoomColors::paper());
}

} // namespace scrivet
