/*
 * Shows a guessing game in which the writer picks their own rewrite out of two cards and then says
 * what gave the other one away. The model holds the round and its state, and the widgets are a
 * picture of it: an introduction, a waiting card, the two cards with or without the reveal, or a
 * failure notice. Clicks and typing call the model, and its changed signal leads back to refresh.
 * That compares a small key of the round with the last one, replaces the round's widgets if it
 * differs, and then updates the form and the margin. Pointers into the round part are valid only
 * until the next rebuild.
 */
#include "voicelab/VoiceLabBlindTestView.h"

#include "design/BusyIndicator.h"
#include "design/ClearLayout.h"
#include "design/FlowLayout.h"
#include "design/FocusRing.h"
#include "design/PaintedButton.h"
#include "design/SelectableText.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabGrowingField.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoiceLabBlindTestModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVBoxLayout>

namespace scrivet {

namespace {

using State = VoiceLabBlindTestModel::State;

void paintCard(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel stroke on whole pixels. In a widget 100 wide the
    // outline runs from 0.5 to 99.5, so the pen covers 0 to 1 and 99 to 100 and isn't cut off at
    // the edge.
    shape.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(shape, Palette::surface());
    painter.strokePath(shape, QPen(Palette::hairline(), 1));
}

class BlindTestDivider final : public QWidget {
public:
    BlindTestDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

// The waiting card's frame.
class CardFrame final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { paintCard(this); }
};

// The plain-paragraph disclosure: a chevron and its label.
class DisclosureLink final : public PaintedButton {
public:
    // The left margin of 16 keeps the label clear of the chevron, which paintEvent draws from x 1
    // to 11.
    explicit DisclosureLink(const QString &text) : PaintedButton(text, QMarginsF(16, 2, 0, 2), nullptr)
    {
        setFont(VoiceLabStyle::sans(13).font());
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = isHovering() ? Palette::ink() : Palette::inkSecondary();
        const double middle = height() / 2.0;
        // The chevron is centred on the height: at a height of 20 the middle is 10 and the symbol
        // spans 5 to 15. The checked state picks its direction.
        paintSymbol(painter, isChecked() ? Symbol::chevronDown : Symbol::chevronRight, QRectF(1, middle - 5, 10, 10),
                    color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 2);
    }
};

// A giveaway chip: a capsule, filled with the deep accent while selected.
class Chip final : public PaintedButton {
public:
    explicit Chip(const QString &text) : PaintedButton(text, QMarginsF(14, 6, 14, 6), nullptr)
    {
        setFont(VoiceLabStyle::sans(13).font());
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height rounds the ends fully. A chip 30 high has a shape 29 high after the
        // inset and so a radius of 14.5.
        const double radius = shape.height() / 2;
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accentDeep());
        } else {
            painter.setPen(QPen(Palette::hairline(), 1));
            painter.setBrush(isDown() ? Palette::panel() : Palette::surface());
        }
        painter.drawRoundedRect(shape, radius, radius);
        painter.setPen(isChecked() ? Palette::surface() : Palette::ink());
        painter.setFont(font());
        painter.drawText(labelRect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), radius);
    }
    // Selection follows the form's tells, not the click.
    void nextCheckState() override { }
};

// A card of the round: a bar down its leading edge, ochre on the picked card.
class RewriteCard final : public QWidget {
public:
    explicit RewriteCard(bool picked) : m_picked(picked) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The bar starts 8 down because the card's top 8 are the gap to whatever stands above it.
        // A card 100 high gets a bar from 8 to 100. The top margin of 16 in card() counts on this
        // same 8.
        QPainter(this).fillRect(QRect(0, 8, 2, height() - 8), m_picked ? Palette::ochre() : Palette::hairline());
    }

private:
    bool m_picked;
};

// Widgets added to a shown parent stay hidden until shown.
void showAll(QLayout *layout)
{
    // Spacers and nested layouts have no widget and are passed over, so widgets inside a nested
    // layout are not reached.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            widget->show();
}

// The layout comes back without a parent, so the caller must give it to a widget or another
// layout, which then owns it.
QHBoxLayout *row(int spacing)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

} // namespace

VoiceLabBlindTestView::VoiceLabBlindTestView(WorkspaceStore &workspace, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceLabBlindTestModel>(workspace, std::move(onBack)))
{
    setObjectName(QStringLiteral("voiceLabBlindTest"));
    auto *columns = VoiceLabColumns::fill(this, 14);

    m_main = columns->main();
    auto *back = new VoiceLabLinkButton(QStringLiteral("← Your portrait"));
    back->setObjectName(QStringLiteral("blindTestBack"));
    back->setAccessibleName(QStringLiteral("Your portrait"));
    // The lambdas capture this plain pointer and name the model as their context object, so the
    // connections end when the model is destroyed.
    VoiceLabBlindTestModel *model = m_model.get();
    connect(back, &QAbstractButton::clicked, model, [model] { model->back(); });
    m_main->addWidget(back, 0, Qt::AlignLeft);
    m_main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Spot the Scrivet")));

    m_margin = columns->margin();
    // The margin's changing content sits in a widget of its own, so rebuildMargin can empty that
    // layout without touching anything else in the column.
    m_marginContent = new QWidget;
    auto *marginStack = new QVBoxLayout(m_marginContent);
    marginStack->setContentsMargins(0, 0, 0, 0);
    marginStack->setSpacing(14);
    m_margin->addWidget(m_marginContent);
    columns->finish();

    connect(model, &VoiceLabBlindTestModel::changed, this, &VoiceLabBlindTestView::refresh);
    // Both m_shape and m_marginShown are still empty here and differ from any value, so this first
    // call builds the round and the margin.
    refresh();
}

VoiceLabBlindTestView::~VoiceLabBlindTestView() = default;

void VoiceLabBlindTestView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view is shown again, but the model hears of the first
    // one only. The flag is set before the call, so a show event arriving during it can't repeat
    // it.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appeared();
}

VoiceLabBlindTestView::Shape VoiceLabBlindTestView::shape() const
{
    const auto &round = m_model->round();
    // A missing round counts as generation 0. Opening the plain paragraph turns the last value
    // from false to true and so causes a rebuild, while a typed note or a toggled tell changes
    // none of the four. Anything new that adds or removes widgets in the round has to be part of
    // this key.
    return {static_cast<int>(m_model->state()), round ? round->generation : 0, m_model->noted(), m_model->showSource()};
}

void VoiceLabBlindTestView::refresh()
{
    if (const Shape now = shape(); now != m_shape) {
        // The new shape is stored before the rebuild, so a changed signal raised while the widgets
        // are being built finds no difference and doesn't start a second rebuild.
        m_shape = now;
        rebuildRound();
    }
    // This has to follow the rebuild, because new chips start unchecked and the new button has not
    // yet asked the model whether it may be used.
    refreshForm();
    rebuildMargin();
}

void VoiceLabBlindTestView::rebuildRound()
{
    if (m_round) {
        // Deleted later, as this may run inside a click of the old round;
        // out of the screen at once.
        m_round->hide();
        // Leaving the layout frees the slot for the new round. Without a parent, the old one is
        // then deleted by deleteLater alone.
        m_main->removeWidget(m_round);
        m_round->setParent(nullptr);
        m_round->deleteLater();
    }
    // These point at children of the old round, which are about to go. Clearing them first keeps
    // refreshForm away from them, and they stay empty in the states that have no giveaway form.
    m_chips.clear();
    m_note = nullptr;
    m_tell = nullptr;
    m_round = new QWidget;
    m_round->setObjectName(QStringLiteral("blindTestRound"));
    auto *stack = new QVBoxLayout(m_round);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    if (m_model->state() == State::none)
        addIntroduction(stack);
    else
        addRound(stack);
    // Index 2 is the place after the back link and the eyebrow that the constructor adds. Putting
    // another widget ahead of the round means changing this number too.
    m_main->insertWidget(2, m_round);
    m_round->show();
}

void VoiceLabBlindTestView::addIntroduction(QVBoxLayout *stack)
{
    VoiceLabText *heading = VoiceLabStyle::heading(m_model->heading(), 38);
    heading->setObjectName(QStringLiteral("blindTestHeading"));
    stack->addWidget(heading);
    stack->addWidget(VoiceLabStyle::body(
        QStringLiteral("I'll put one of your sitting rewrites beside one I write from your voice brief, without "
                       "looking at yours. If you can't tell them apart, the brief is doing its job. If you can, tell "
                       "me what gave me away."),
        15));
    auto *play = new VoiceLabPrimaryButton(QStringLiteral("Play a round →"));
    play->setObjectName(QStringLiteral("blindTestPlay"));
    // The spoken name leaves out the arrow of the visible label.
    play->setAccessibleName(QStringLiteral("Play a round"));
    play->setEnabled(m_model->canPlayBlindRound());
    VoiceLabBlindTestModel *model = m_model.get();
    connect(play, &QAbstractButton::clicked, model, [model] { model->startRound(); });
    stack->addWidget(play, 0, Qt::AlignLeft);
}

void VoiceLabBlindTestView::addRound(QVBoxLayout *stack)
{
    VoiceLabBlindTestModel *model = m_model.get();
    VoiceLabText *heading = VoiceLabStyle::heading(model->heading(), 38);
    heading->setObjectName(QStringLiteral("blindTestHeading"));
    stack->addWidget(heading);
    // An empty prompt adds no widget, so it leaves no gap in the column either.
    if (const QString prompt = model->prompt(); !prompt.isEmpty()) {
        VoiceLabText *instruction = VoiceLabStyle::body(prompt, 15);
        instruction->setObjectName(QStringLiteral("blindTestPrompt"));
        stack->addWidget(instruction);
    }

    auto *disclosure = new DisclosureLink(QStringLiteral("The plain paragraph you both started from"));
    disclosure->setObjectName(QStringLiteral("blindTestShowSource"));
    disclosure->setChecked(model->showSource());
    // The new value is worked out from the model and not from the button. The change alters the
    // shape, and the link built next takes its checked state from the model.
    connect(disclosure, &QAbstractButton::clicked, model, [model] { model->setShowSource(!model->showSource()); });
    // The link and the paragraph share a holder with no spacing, so they stand 8 apart instead of
    // the 14 between the parts of the round.
    auto *source = new QWidget;
    auto *sourceStack = new QVBoxLayout(source);
    sourceStack->setContentsMargins(0, 0, 0, 0);
    sourceStack->setSpacing(0);
    sourceStack->addWidget(disclosure, 0, Qt::AlignLeft);
    // Relies on showSource() being true only while the model holds a round, because the text is
    // read from that round.
    if (model->showSource()) {
        auto *plain =
            new VoiceLabText(model->round()->source.text, VoiceLabStyle::sans(15), Palette::inkSecondary(), 4);
        plain->setObjectName(QStringLiteral("blindTestSource"));
        sourceStack->addSpacing(8);
        sourceStack->addWidget(plain);
    }
    stack->addWidget(source);

    switch (model->state()) {
    // Both states show the same two cards. card() itself decides from the state whether a card can
    // still be picked, and the reveal follows below once one has been.
    case State::ready:
    case State::picked:
        for (int index = 0; index < 2; ++index)
            stack->addWidget(card(index));
        if (model->state() == State::picked)
            stack->addWidget(reveal());
        break;
    case State::failed: {
        VoiceLabText *failure = VoiceLabStyle::body(
            QStringLiteral("Scrivet couldn't write its version just now. Nothing was recorded."), 15);
        failure->setObjectName(QStringLiteral("blindTestFailure"));
        stack->addWidget(failure);
        // "Try again" goes through startRound like any other new round.
        stack->addWidget(leaveRow(QStringLiteral("Try again"), QStringLiteral("blindTestTryAgain")));
        break;
    }
    case State::waiting:
    // rebuildRound sends State::none to the introduction, so here it only completes the switch.
    case State::none: {
        auto *waiting = new CardFrame;
        waiting->setObjectName(QStringLiteral("blindTestWaiting"));
        auto *line = new QHBoxLayout(waiting);
        line->setContentsMargins(20, 20, 20, 20);
        line->setSpacing(14);
        auto *busy = new BusyIndicator(nullptr, 12, Palette::inkMuted());
        line->addWidget(busy, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new VoiceLabText(QStringLiteral("I'm writing my version from your brief."),
                                          VoiceLabStyle::serif(19), Palette::ink()));
        texts->addWidget(VoiceLabStyle::body(
            QStringLiteral("About a minute. I haven't seen yours — only the plain paragraph and the brief. Meanwhile, "
                           "try to remember one thing you did to that paragraph. It may help you spot yourself."),
            14));
        line->addLayout(texts, 1);
        stack->addWidget(waiting);
        break;
    }
    }
}

QWidget *VoiceLabBlindTestView::card(int index)
{
    VoiceLabBlindTestModel *model = m_model.get();
    // The index is 0 or 1, and it is the same number that pick() gets from the button below.
    // Before the pick, neither the label's colour nor the mark beside it may hint at whose card
    // this is.
    const bool picked = model->pickedCard() == index;
    const bool revealed = model->state() == State::picked;
    auto *card = new RewriteCard(picked);
    card->setObjectName(index == 0 ? QStringLiteral("blindTestCardA") : QStringLiteral("blindTestCardB"));
    auto *stack = new QVBoxLayout(card);
    // 8 above the card, then the card's own 8 above and below.
    stack->setContentsMargins(14, 16, 0, 8);
    stack->setSpacing(8);

    QHBoxLayout *header = row(6);
    TextStyle labelStyle = VoiceLabStyle::sans(11, QFont::DemiBold);
    labelStyle.tracking = 1.2;
    // Whose card it is may colour the label only after the pick; ochre any earlier would give the
    // answer away.
    const bool scrivets = revealed && !model->isWritersCard(index);
    QLabel *label =
        styledLabel(model->cardLabel(index), labelStyle, scrivets ? Palette::ochreDeep() : Palette::inkMuted());
    label->setObjectName(QStringLiteral("blindTestCardLabel"));
    header->addWidget(label);
    if (picked) {
        QLabel *mark = styledLabel(QStringLiteral("· you picked this"), VoiceLabStyle::sans(11), Palette::inkMuted());
        mark->setObjectName(QStringLiteral("blindTestYouPicked"));
        header->addWidget(mark);
    }
    header->addStretch(1);
    stack->addLayout(header);

    auto *text = new SelectableText(model->cardText(index), VoiceLabStyle::sans(16.5).font(), Palette::ink(), 6);
    // The card keeps a line's spacing under the rewrite's last line.
    text->setSpaceBelow(6);
    QPalette colors = text->palette();
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    text->setPalette(colors);
    // Read back from the widget, so a screen reader gets the text that the card holds.
    text->setAccessibleName(text->text());
    text->setObjectName(QStringLiteral("blindTestCardText"));
    stack->addWidget(text);
    // After the pick the button is left out altogether, so a round can't be answered twice from
    // the cards.
    if (!revealed) {
        auto *mine = new VoiceLabSecondaryButton(QStringLiteral("This one's mine"));
        mine->setObjectName(QStringLiteral("blindTestPick"));
        // Both cards carry the same visible label, so the card's name is added to tell the buttons
        // apart for a screen reader.
        mine->setAccessibleName(QStringLiteral("This one's mine: ") + model->cardLabel(index));
        connect(mine, &QAbstractButton::clicked, model, [model, index] { model->pick(index); });
        stack->addSpacing(4);
        stack->addWidget(mine, 0, Qt::AlignLeft);
    }
    card->setAccessibleName(model->cardLabel(index));
    return card;
}

// Builds what follows the pick: the verdict, then either the form for naming the giveaway or, once
// that is noted, a short aside in its place. Noting changes the shape, so the switch between the
// two happens through a rebuild.
QWidget *VoiceLabBlindTestView::reveal()
{
    VoiceLabBlindTestModel *model = m_model.get();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("blindTestReveal"));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addSpacing(8);
    stack->addWidget(new BlindTestDivider);
    stack->addSpacing(8);
    VoiceLabText *body = VoiceLabStyle::body(model->revealBody(), 15);
    body->setObjectName(QStringLiteral("blindTestRevealBody"));
    stack->addWidget(body);

    if (model->noted()) {
        VoiceLabText *aside = VoiceLabStyle::aside(VoiceLabBlindTestModel::notedAside());
        aside->setObjectName(QStringLiteral("blindTestNoted"));
        stack->addWidget(aside);
    } else {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("blindTestTells"));
        auto *flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &option : VoiceLabPresentation::giveawayTells()) {
            auto *chip = new Chip(option);
            chip->setObjectName(QStringLiteral("blindTestTell"));
            // The option is copied into the lambda, since the loop's reference is gone by the time
            // of a click. The same string is the chip's text, by which refreshForm finds it among
            // the tells.
            connect(chip, &QAbstractButton::clicked, model, [model, option] { model->toggleTell(option); });
            flow->addWidget(chip);
            // The list only refers to the chips; they belong to their parent widget and go with
            // the round.
            m_chips.append(chip);
        }
        stack->addWidget(chips);

        auto *noteCard = new CardFrame;
        auto *noteBox = new QVBoxLayout(noteCard);
        noteBox->setContentsMargins(14, 14, 14, 14);
        m_note = new VoiceLabGrowingField(2, 5);
        m_note->setObjectName(QStringLiteral("blindTestNote"));
        m_note->setPlaceholderText(model->notePlaceholder());
        m_note->setAccessibleName(model->notePlaceholder());
        // Opening the plain paragraph rebuilds the form in the middle of typing, so the note is
        // restored from the model. It is set before the connection below, so restoring it isn't
        // reported as an edit.
        m_note->setPlainText(model->note());
        connect(m_note, &QTextEdit::textChanged, model, [this, model] {
            // rebuildRound sets m_note to null while the old field still waits to be deleted, so a
            // late signal finds nothing to read.
            if (m_note)
                model->setNote(m_note->toPlainText());
        });
        noteBox->addWidget(m_note);
        stack->addWidget(noteCard);

        // Whether it is enabled is left to refreshForm, which refresh calls right after the
        // rebuild.
        m_tell = new VoiceLabPrimaryButton(QStringLiteral("Tell the brief"));
        m_tell->setObjectName(QStringLiteral("blindTestTellBrief"));
        connect(m_tell, &QAbstractButton::clicked, model, [model] { model->tellBrief(); });
        stack->addWidget(m_tell, 0, Qt::AlignLeft);
    }
    stack->addWidget(leaveRow(QStringLiteral("Another round"), QStringLiteral("blindTestAnotherRound")));
    return section;
}

// Serves both the failure and the reveal. The first button starts a new round under the label and
// object name passed in, and the second leaves the screen through the model's back().
QWidget *VoiceLabBlindTestView::leaveRow(const QString &again, const QString &againName)
{
    VoiceLabBlindTestModel *model = m_model.get();
    auto *holder = new QWidget;
    QHBoxLayout *line = row(14);
    holder->setLayout(line);
    auto *start = new VoiceLabSecondaryButton(again);
    start->setObjectName(againName);
    connect(start, &QAbstractButton::clicked, model, [model] { model->startRound(); });
    auto *back = new VoiceLabLinkButton(QStringLiteral("Back to your portrait"));
    back->setObjectName(QStringLiteral("blindTestBackToPortrait"));
    connect(back, &QAbstractButton::clicked, model, [model] { model->back(); });
    line->addWidget(start, 0, Qt::AlignVCenter);
    line->addWidget(back, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return holder;
}

void VoiceLabBlindTestView::refreshForm()
{
    for (QAbstractButton *chip : std::as_const(m_chips)) {
        const bool selected = m_model->tells().contains(chip->text());
        // Chips can't check themselves, so this is where a selection becomes visible. The note is
        // deliberately not written here: the field is the source of each edit, and setting its
        // text again would move the cursor.
        if (chip->isChecked() != selected) {
            chip->setChecked(selected);
            chip->update();
        }
    }
    // The button exists only while a giveaway can still be named.
    if (m_tell)
        m_tell->setEnabled(m_model->canTellBrief());
}

void VoiceLabBlindTestView::rebuildMargin()
{
    const QStringList giveaways = m_model->lastGiveaways();
    // One list holds everything in the margin that can change: the tally line first, then the
    // giveaways. With two giveaways it has three entries. Typing a note normally leaves it equal,
    // so the margin isn't rebuilt on every key.
    const QStringList shown = QStringList{m_model->tallyLine()} + giveaways;
    if (m_marginShown == shown)
        return;
    m_marginShown = shown;
    // The constructor gave this widget a QVBoxLayout, which is what makes the cast valid.
    auto *stack = static_cast<QVBoxLayout *>(m_marginContent->layout());
    clearLayout(stack);
    stack->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("How the brief is doing")));
    VoiceLabText *tally = VoiceLabStyle::body(m_model->tallyLine(), 14);
    tally->setObjectName(QStringLiteral("blindTestTally"));
    stack->addWidget(tally);
    stack->addWidget(VoiceLabStyle::aside(QStringLiteral(
        "Every giveaway you name goes into your next brief. Nothing I write here counts toward your portrait.")));
    // Without giveaways the heading for them is left out too. The widgets made so far must still
    // be shown before leaving, just as at the end.
    if (giveaways.isEmpty()) {
        showAll(stack);
        return;
    }
    stack->addSpacing(14);
    QLabel *told = VoiceLabStyle::eyebrow(QStringLiteral("You've told the brief"));
    told->setObjectName(QStringLiteral("blindTestToldHeading"));
    stack->addWidget(told);
    for (const QString &giveaway : giveaways) {
        VoiceLabText *line = VoiceLabStyle::body(QStringLiteral("— ") + giveaway, 13);
        line->setObjectName(QStringLiteral("blindTestGiveaway"));
        stack->addWidget(line);
    }
    showAll(stack);
}

} // namespace scrivet
