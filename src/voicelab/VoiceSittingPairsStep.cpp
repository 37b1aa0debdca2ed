/*
 * Lays out one round's page in the constructor and from then on keeps it in step with the model.
 * Clicks and typing call VoiceSittingPairsModel, whose changed signal runs refresh(). That copies
 * the model's state into the widgets and ends with refreshMargin(), which rebuilds the margin only
 * when its texts differ from those last built. The widgets decide nothing themselves, so new
 * behaviour belongs in the model and only its display here. A round without pairs builds no
 * widgets and makes no connections.
 */
#include "voicelab/VoiceSittingPairsStep.h"

#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceSittingParts.h"
#include "voicelab/models/VoiceSittingModel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The pair's position line, where a new pair puts the keyboard: it holds
// the focus, in its ring, and takes no key, so nothing is chosen until the
// writer moves on to a card or an action. A little room around the text
// keeps the ring off it.
class PairPositionLine final : public QLabel {
public:
    PairPositionLine()
    {
        styleLabel(this, QString(), VoiceLabStyle::sans(13), Palette::inkSecondary(), false);
        setObjectName(QStringLiteral("pairPosition"));
        // Tab and setFocus() reach the line, but a mouse click does not.
        setFocusPolicy(Qt::TabFocus);
        setContentsMargins(room, 2, room, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label paints its text first, so the ring goes on top and is not covered by it.
        QLabel::paintEvent(event);
        QPainter painter(this);
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    static constexpr int room = 4;
};

// The writer's own sentence: white at 70 % in the accent's 2 pt outline.
class OwnSentenceCard final : public QWidget {
public:
    OwnSentenceCard()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Declares that the height depends on the width. The number itself comes from the layout
        // the step later puts on the card.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::accentDeep(), 2));
        painter.setBrush(withOpacity(Qt::white, 0.7));
        // A pen 2 wide is centred on its path, so the path is moved in by 1: the outline then
        // covers 0 to 2 from each edge, and none of it is clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

// The composing card: the card colour, no outline.
class ComposerCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen there is no stroke to keep inside, so the shape can fill the whole
        // rectangle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::surface());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
};

// A text field that grows downwards from two lines to four, then scrolls.
class DraftField final : public QWidget {
public:
    // The frame and fill are painted by this widget, while the text, cursor and focus belong to
    // the QPlainTextEdit inside it. The editor is therefore made frameless and transparent, and
    // its changes are passed on to fit().
    DraftField()
    {
        auto *layout = new QVBoxLayout(this);
        const QMarginsF padding = ControlLook::fieldPadding;
        layout->setContentsMargins(qRound(padding.left()), qRound(padding.top()), qRound(padding.right()),
                                   qRound(padding.bottom()));
        m_edit = new QPlainTextEdit;
        m_edit->setObjectName(QStringLiteral("pairDraft"));
        m_edit->setAccessibleName(QStringLiteral("Your sentence"));
        m_edit->setPlaceholderText(QStringLiteral("Your sentence"));
        m_edit->setFrameShape(QFrame::NoFrame);
        m_edit->setFont(VoiceLabStyle::sans(16).font());
        // Tab leaves the field instead of typing a tab character, so the keyboard can get on to
        // the buttons below.
        m_edit->setTabChangesFocus(true);
        m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // fit() counts this margin twice, above and below the text, as its 2 * 2; change the two
        // together.
        m_edit->document()->setDocumentMargin(2);
        QPalette colors = m_edit->palette();
        colors.setColor(QPalette::Base, Qt::transparent);
        colors.setColor(QPalette::Text, Palette::ink());
        colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
        m_edit->setPalette(colors);
        // The viewport would otherwise fill its own background and hide what paintEvent() draws
        // underneath.
        m_edit->viewport()->setAutoFillBackground(false);
        m_edit->installEventFilter(this);
        layout->addWidget(m_edit);
        // Typing can add or remove lines. The layout's own signal below also catches a change in
        // size that comes without a change of text.
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        QObject::connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                         [this] { fit(); });
        // Gives the empty field its two-line height before any signal has arrived.
        fit();
    }

    QPlainTextEdit *edit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The focus lands on the inner editor, but the border that shows it is drawn here, so this
        // widget has to be repainted. The event is only watched: the base call lets it go on to
        // the editor.
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A new width can wrap the text into a different number of lines. Setting the height from
        // here may cause another resize, which ends once fit() finds the height already right.
        fit();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Stroke border = ControlLook::fieldBorder(m_edit->hasFocus());
        // Half the stroke's width, so that a border of any width stays inside the widget.
        const double inset = border.width / 2;
        painter.setPen(QPen(border.color, border.width));
        painter.setBrush(ControlLook::fieldFill());
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ControlLook::cornerRadius,
                                ControlLook::cornerRadius);
    }

private:
    // Sets the fixed height from the number of laid-out lines. The layout of a QPlainTextEdit
    // reports its document height in lines, not pixels, so the value can be used as a count: 1
    // line gives 2, 3 gives 3 and 7 gives 4, with the rest reached by scrolling.
    void fit()
    {
        // Lines as laid out at the present width: two to four shown.
        const int lines = qBound(2, int(m_edit->document()->documentLayout()->documentSize().height()), 4);
        const int lineHeight = QFontMetrics(m_edit->font()).lineSpacing();
        // The lines, the document margin above and below, 2 pixels more, and the padding around
        // the editor. With 3 lines of 20 and a padding of 10 above and below, that is 60 + 4 + 2 +
        // 20 = 86.
        const int height =
            lines * lineHeight + 2 * 2 + 2 + layout()->contentsMargins().top() + layout()->contentsMargins().bottom();
        // Does nothing when the height is already set, which stops the round of resizeEvent() and
        // fit(). The minimum is tested too, because a layout may have given the field this height
        // by chance without it being fixed.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    QPlainTextEdit *m_edit;
};

QLabel *yoursLabel()
{
    TextStyle style = VoiceLabStyle::sans(11);
    style.tracking = 1;
    return styledLabel(QStringLiteral("YOURS"), style, Palette::accentDeep());
}

VoiceLabText *sentenceText()
{
    return new VoiceLabText(QString(), VoiceLabStyle::sans(19), Palette::ink(), 6);
}

VoiceLabText *remark(const QString &text)
{
    return new VoiceLabText(text, VoiceLabStyle::serif(19), Palette::ink());
}

} // namespace

// The pairs and the callback are moved into the model, so the body must ask the model for them and
// not the parameters. The widgets come first, then the connections, then one refresh() to fill
// them.
VoiceSittingPairsStep::VoiceSittingPairsStep(WorkspaceStore &workspace, std::vector<VoiceSittingContent::Pair> pairs,
                                             bool isReserve, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceSittingPairsModel>(workspace, std::move(pairs), isReserve, std::move(onDone)))
{
    setObjectName(isReserve ? QStringLiteral("voiceSittingReserve") : QStringLiteral("voiceSittingPairs"));
    if (m_model->pairs().empty()) {
        // Nothing to ask: an empty page that moves on once it is shown.
        QTimer::singleShot(0, m_model.get(), [model = m_model.get()] { model->appeared(); });
        // The widget pointers stay null on this path. That holds only because refresh() is neither
        // called nor connected here. The timer has the model as its context, so it is dropped if
        // the step goes away first.
        return;
    }
    auto *columns = VoiceLabColumns::fill(this, 14);

    QVBoxLayout *main = columns->main();
    m_position = new PairPositionLine;
    main->addWidget(m_position, 0, Qt::AlignLeft);
    main->addWidget(VoiceLabStyle::heading(QStringLiteral("Which would you rather have written?"), 38));
    main->addWidget(VoiceLabStyle::body(
        QStringLiteral("Both are sound. The question is which one is yours — and if neither is, write your own."), 15));

    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    for (int card = 0; card < 2; ++card) {
        auto *button = new VoiceSittingCard;
        button->setObjectName(card == 0 ? QStringLiteral("sentenceCardA") : QStringLiteral("sentenceCardB"));
        auto *stack = new QVBoxLayout(button);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(14);
        m_letters[card] = styledLabel(card == 0 ? QStringLiteral("A") : QStringLiteral("B"), VoiceLabStyle::sans(11),
                                      Palette::inkMuted());
        stack->addWidget(m_letters[card]);
        m_sentences[card] = sentenceText();
        stack->addWidget(m_sentences[card]);
        stack->addStretch(1);
        // The card's number is captured by value and is its place on the screen. The same number
        // is used in refresh() to ask for the card's sentence and state, so the two must go on
        // matching.
        connect(button, &QAbstractButton::clicked, m_model.get(),
                [model = m_model.get(), card] { model->pickCard(card); });
        m_cards[card] = button;
        // Equal stretch gives both cards the same width. Aligned to the top, each keeps its own
        // height and is not pulled to that of the longer sentence.
        cards->addWidget(button, 1, Qt::AlignTop);
    }
    main->addLayout(cards);

    m_own = new OwnSentenceCard;
    m_own->setObjectName(QStringLiteral("ownSentence"));
    auto *own = new QVBoxLayout(m_own);
    own->setContentsMargins(20, 20, 20, 20);
    own->setSpacing(8);
    own->addWidget(yoursLabel());
    m_ownSentence = sentenceText();
    own->addWidget(m_ownSentence);
    m_own->setAccessibleDescription(QStringLiteral("Selected"));
    main->addWidget(m_own);

    m_composer = new ComposerCard;
    m_composer->setObjectName(QStringLiteral("pairComposer"));
    auto *composer = new QVBoxLayout(m_composer);
    composer->setContentsMargins(20, 20, 20, 20);
    composer->setSpacing(8);
    composer->addWidget(
        new VoiceLabText(QStringLiteral("Say it the way you would."), VoiceLabStyle::serif(18), Palette::ink()));
    m_gist = VoiceLabStyle::body(QString(), 13.5);
    composer->addWidget(m_gist);
    auto *field = new DraftField;
    // The step deals only with the text of the inner editor; the field around it looks after its
    // own size.
    m_draft = field->edit();
    composer->addWidget(field);
    auto *composeActions = new QHBoxLayout;
    m_useMine = new VoiceLabPrimaryButton(QStringLiteral("Use mine"));
    m_useMine->setObjectName(QStringLiteral("useMine"));
    composeActions->addWidget(m_useMine);
    auto *cancel = new VoiceLabLinkButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelComposing"));
    composeActions->addWidget(cancel);
    composeActions->addStretch(1);
    composer->addLayout(composeActions);
    main->addWidget(m_composer);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 8, 0, 0);
    actions->setSpacing(20);
    auto *myWay = new VoiceLabSecondaryButton(QStringLiteral("Write it my way"));
    myWay->setObjectName(QStringLiteral("writeMyWay"));
    actions->addWidget(myWay);
    auto *neither = new VoiceLabLinkButton(QStringLiteral("Neither sounds like me"));
    neither->setObjectName(QStringLiteral("neither"));
    actions->addWidget(neither);
    actions->addStretch(1);
    m_previous = new VoiceLabLinkButton(QStringLiteral("← Previous pair"));
    m_previous->setObjectName(QStringLiteral("previousPair"));
    actions->addWidget(m_previous);
    // Shares its place with the forward button below: refresh() shows exactly one of the two.
    m_pass = new VoiceLabLinkButton(QStringLiteral("Pass"));
    m_pass->setObjectName(QStringLiteral("passPair"));
    actions->addWidget(m_pass);
    m_forward = new VoiceLabPrimaryButton(QStringLiteral("Next pair →"));
    m_forward->setObjectName(QStringLiteral("nextPair"));
    actions->addWidget(m_forward);
    main->addLayout(actions);

    m_margin = std::make_unique<VoiceSittingMargin>(columns->margin());
    columns->finish();
    skipVoiceSittingScrollers(columns);

    VoiceSittingPairsModel *model = m_model.get();
    connect(m_draft, &QPlainTextEdit::textChanged, model, [this, model] {
        // Passes on only what the model does not have yet. When refresh() puts the model's draft
        // into the editor, textChanged fires as well, and this test keeps that from coming back as
        // an edit.
        if (m_draft->toPlainText() != model->draft())
            model->setDraft(m_draft->toPlainText());
    });
    connect(m_useMine, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::useMine);
    connect(cancel, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::cancelComposing);
    // The model is told first, then the draft takes the focus. The cursor moves last, because
    // setPlainText() in refresh() leaves it at the start of the text, and the writer should go on
    // from the end.
    connect(myWay, &QAbstractButton::clicked, this, [this, model] {
        model->writeMyWay();
        m_draft->setFocus();
        m_draft->moveCursor(QTextCursor::End);
    });
    connect(neither, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::neither);
    connect(m_previous, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::previous);
    connect(m_pass, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::pass);
    connect(m_forward, &QAbstractButton::clicked, model, &VoiceSittingPairsModel::next);
    // Connected after all the widgets exist, since refresh() uses them without testing for null.
    connect(model, &VoiceSittingPairsModel::changed, this, &VoiceSittingPairsStep::refresh);
    refresh();
}

// Defined here because the header only declares the model and margin types, and the unique_ptr
// members need them complete to delete them.
VoiceSittingPairsStep::~VoiceSittingPairsStep() = default;

// Writes the whole state each time instead of tracking what changed, so it can run after any
// change of the model. When the model has no current pair, the page stays as it was last drawn.
void VoiceSittingPairsStep::refresh()
{
    const std::optional<VoiceSittingContent::Pair> pair = m_model->pair();
    if (!pair)
        return;
    // A new pair starts the keyboard at its position line, as does a control
    // that hides: never on a card, where Space would choose for the writer.
    VoiceSittingFocusKeeper focus(this);
    focus.setFallback(m_position);
    // The focus moves only if it was in the step and the pair really changed. Going from pair 0 to
    // 1 moves it; redrawing pair 1 does not. The first fill, with the shown index still -1, takes
    // no focus either.
    if (focus.hadFocus() && m_shownIndex != m_model->index() && m_shownIndex >= 0)
        m_position->setFocus(Qt::OtherFocusReason);
    // Stored only after the test above, which needs the index of the pair shown before.
    m_shownIndex = m_model->index();
    m_position->setText(m_model->positionLine());
    for (int card = 0; card < 2; ++card) {
        const QString sentence = m_model->sentenceOfCard(card);
        // A new sentence's height reaches the step's layout in this turn, not
        // one after the label's: the next paint never cuts its last line.
        if (m_sentences[card]->text() != sentence) {
            m_sentences[card]->setText(sentence);
            m_cards[card]->updateGeometry();
        }
        m_cards[card]->setSelected(m_model->isCardSelected(card));
        m_cards[card]->setDimmed(m_model->isCardDimmed(card));
        // Read out as "Sentence A: " and the sentence, so the card's letter and text are heard
        // together.
        m_cards[card]->setAccessibleName(QStringLiteral("Sentence ") + m_letters[card]->text() + QStringLiteral(": ") +
                                         sentence);
    }
    const std::optional<QString> own = m_model->ownSentence();
    m_own->setVisible(own.has_value());
    if (own) {
        m_ownSentence->setText(*own);
        m_own->setAccessibleName(QStringLiteral("Your sentence: ") + *own);
    }
    m_composer->setVisible(m_model->isComposing());
    m_gist->setText(QStringLiteral("The gist: ") + pair->gist);
    // While the writer types, the two texts are already equal. Setting the text regardless would
    // throw the cursor back to the start and clear the undo history at each change.
    if (m_draft->toPlainText() != m_model->draft())
        m_draft->setPlainText(m_model->draft());
    m_useMine->setEnabled(m_model->canUseMine());
    m_previous->setVisible(m_model->showsPrevious());
    m_pass->setVisible(m_model->forwardIsPass());
    m_forward->setVisible(!m_model->forwardIsPass());
    // The title is asked for only when the button that carries it is shown.
    if (!m_model->forwardIsPass())
        m_forward->setText(m_model->forwardTitle());
    refreshMargin();
}

// Gathers all the changing texts of the margin into one key and leaves the margin alone if the key
// is the same. A new changing text shown here must also go into the key, or it would stay out of
// date.
void VoiceSittingPairsStep::refreshMargin()
{
    const std::optional<QString> reply = m_model->replyNote();
    const auto &last = m_model->lastReply();
    const std::vector<VoiceSittingPairsModel::SoFarRow> rows = m_model->soFar();
    // The first three places are always filled, with an empty string for a missing note, so a
    // reply and a note on the last pair cannot be mistaken for each other.
    QStringList key{reply.value_or(QString()), last ? last->note : QString(), m_model->listenedLine()};
    for (const VoiceSittingPairsModel::SoFarRow &row : rows)
        key << row.label << row.wording;
    // The separator keeps neighbouring texts apart: without it, "ab" and "c" would give the same
    // key as "a" and "bc".
    const QString joined = key.join(QChar(0x1F));
    if (!m_margin->needs(joined))
        return;

    QVBoxLayout *margin = m_margin->begin(joined);
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("In the margin")));
    // A reply to the present pair comes first, then the note on the last one, and the general
    // advice only when there is neither.
    if (reply) {
        VoiceLabText *note = remark(*reply);
        note->setObjectName(QStringLiteral("pairReply"));
        margin->addWidget(note);
        margin->addWidget(VoiceLabStyle::body(m_model->listenedLine(), 13));
        margin->addWidget(VoiceLabStyle::aside(QStringLiteral("In pencil — one choice isn't a pattern.")));
    } else if (last) {
        margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("On the last pair")));
        VoiceLabText *note = remark(last->note);
        note->setObjectName(QStringLiteral("lastPairReply"));
        margin->addWidget(note);
        margin->addWidget(VoiceLabStyle::body(m_model->listenedLine(), 13));
    } else {
        margin->addWidget(VoiceLabStyle::body(
            QStringLiteral("Choose by ear, not by rule. Go with the first sentence you'd sign — or write your own. "
                           "I'll say what I noticed after each one."),
            15));
    }
    margin->addWidget(new VoiceSittingDivider(8));
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("So far")));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("soFar"));
    auto *stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // With no rows the loop below adds nothing, so this line stands in for the list.
    if (rows.empty())
        stack->addWidget(VoiceLabStyle::body(QStringLiteral("Nothing marked yet."), 13));
    for (const VoiceSittingPairsModel::SoFarRow &row : rows) {
        auto *line = new QHBoxLayout;
        line->addWidget(styledLabel(row.label, VoiceLabStyle::sans(12.5), Palette::inkSecondary()));
        // Pushes the wording to the right edge, with its label at the left.
        line->addStretch(1);
        QLabel *wording = styledLabel(row.wording, VoiceLabStyle::sans(12.5), Palette::ink());
        wording->setObjectName(QStringLiteral("soFarWording"));
        line->addWidget(wording);
        stack->addLayout(line);
    }
    margin->addWidget(list);
    m_margin->show();
}

} // namespace scrivet
