/*
 * Shows what a draft revealed about one finding and takes the writer's answer to it. The
 * constructor creates the model, builds either the confirmed or the disconfirmed page, and from
 * then on control runs in a loop: a click or an edit calls the model, the model signals `changed`,
 * and `refresh` copies its state back onto the widgets. The widgets for the choice steps are all
 * built up front and then shown or hidden; only the reply is made later, when a result exists. The
 * small classes at the top do the painting and hold no decisions.
 */
#include "voicelab/VoiceLabMirrorView.h"

#include "design/FocusRing.h"
#include "design/PaintedButton.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "design/core/ToolTipText.h"
#include "voicelab/VoiceLabGrowingField.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceLabMirrorModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

namespace scrivet {

namespace {

using Result = VoiceLabMirrorModel::Result;
using Choice = VoiceLabMirrorModel::Choice;
using Outcome = VoiceDecisions::MirrorFinding::Outcome;

// A wrapping plain text with extra space between lines and, where given,
// a dotted underline in the deep accent under each hedge phrase.
class MarkedText final : public QWidget {
public:
    // Each pair in `marks` is a start and a length in `text`, so the ranges must have been
    // computed on this same string. The text is painted rather than put in a label, which is why
    // it is also set as the accessible name.
    MarkedText(const QString &text, const QList<std::pair<qsizetype, qsizetype>> &marks, const TextStyle &style,
               double lineSpacing)
        : m_text(text)
        , m_lineSpacing(lineSpacing)
    {
        setFont(style.font());
        setAccessibleName(text);
        for (const auto &[start, length] : marks) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(start);
            range.length = static_cast<int>(length);
            range.format.setUnderlineStyle(QTextCharFormat::DotLine);
            range.format.setUnderlineColor(Palette::accentDeep());
            m_marks.append(range);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the parent layout that the height depends on the width, so it asks
        // `heightForWidth` instead of trusting the size hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    int markCount() const { return static_cast<int>(m_marks.size()); }

    bool hasHeightForWidth() const override { return true; }
    // Breaks the lines with the same helper and spacing as `paintEvent`, so the height reserved is
    // the height painted. The width is held to at least 1 in case a layout asks with zero, and the
    // result is rounded up so that a fraction of a pixel does not cut the last line.
    int heightForWidth(int width) const override
    {
        QTextLayout layout(m_text, font());
        return qCeil(VoiceLabStyle::layOutLines(layout, qMax(width, 1), m_lineSpacing));
    }
    // 320 is only a starting width for the hint; the real height follows from the width the layout
    // grants.
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    QSize minimumSizeHint() const override { return QSize(40, QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Palette::ink());
        // The lines are laid out again on each paint, so there is no cached layout to go stale
        // when the width changes.
        QTextLayout layout(m_text, font());
        layout.setFormats(m_marks);
        VoiceLabStyle::layOutLines(layout, width(), m_lineSpacing);
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    QString m_text;
    double m_lineSpacing;
    QList<QTextLayout::FormatRange> m_marks;
};

// The path is inset by half the stroke so the outline is not clipped at the widget's edge: 0.5 for
// a stroke of 1, and 1 for a stroke of 2. The fill goes first, or it would cover the inner half of
// the outline. The painter ends when this returns, so a caller may then open its own on the same
// widget.
void paintCard(QWidget *widget, const QColor &fill, const QColor &stroke, double strokeWidth)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = strokeWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(stroke, strokeWidth));
}

// One of the two sentences: its label above it, at least 150 tall.
class SentenceCard final : public QWidget {
public:
    SentenceCard(const QString &label, const QString &sentence, const QList<std::pair<qsizetype, qsizetype>> &marks,
                 const QColor &fill)
        : m_fill(fill)
    {
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(14);
        stack->addWidget(VoiceLabStyle::eyebrow(label));
        // Public so that the view can give the text its own object name.
        text = new MarkedText(sentence, marks, VoiceLabStyle::sans(20), 6);
        stack->addWidget(text);
        stack->addStretch(1);
        setMinimumHeight(150);
        // An empty sentence leaves the label alone, without a dangling colon.
        setAccessibleName(sentence.isEmpty() ? label : label + QStringLiteral(": ") + sentence);
    }

    MarkedText *text;

protected:
    void paintEvent(QPaintEvent *) override { paintCard(this, m_fill, Palette::hairline(), 1); }

private:
    QColor m_fill;
};

// A choice card: a title over a subtitle, at least 92 tall; drawn selected
// with a deeper, wider outline.
class ChoiceCard final : public QAbstractButton {
public:
    // The title and subtitle are child widgets in a layout, so they wrap and the card can grow.
    // The button's own text is set but not painted by this class.
    ChoiceCard(const QString &title, const QString &subtitle)
    {
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->setSpacing(6);
        auto *titleText = new VoiceLabText(title, VoiceLabStyle::serif(21), Palette::ink());
        auto *subtitleText = new VoiceLabText(subtitle, VoiceLabStyle::sans(13.5), Palette::inkSecondary());
        for (QWidget *child : {static_cast<QWidget *>(titleText), static_cast<QWidget *>(subtitleText)}) {
            // Lets presses and hover over the texts reach the card itself, so the whole surface
            // acts as one button.
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
            stack->addWidget(child);
        }
        stack->addStretch(1);
        setMinimumHeight(92);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // The only way the checked state changes here, since `nextCheckState` does nothing.
    // `setChecked` does not emit `clicked`, so calling this from `refresh` cannot start another
    // answer.
    void setSelected(bool selected)
    {
        if (isChecked() == selected)
            return;
        setChecked(selected);
        update();
    }

    // Keeps the hint from falling below the minimum height of 92 when the texts are short.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 92)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Selection wins over the pressed look, so a selected card does not change its fill while
        // held down.
        if (isChecked())
            paintCard(this, withOpacity(Qt::white, 0.7), Palette::accentDeep(), 2);
        else
            paintCard(this, isDown() ? Palette::panel() : Palette::surface(), Palette::hairline(), 1);
        // Opened only after `paintCard` has finished with its own painter, because a widget can
        // have just one active at a time. The focus ring is told the width of the selected
        // outline, 2, or 0 when there is none to allow for.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusRingInside(painter, *this, QRectF(rect()), 4, isChecked() ? 2 : 0);
    }
    // The card is drawn from the model's choice alone: a click never toggles it.
    void nextCheckState() override { }
};

// An answer under "That isn't me": ink text in a muted capsule outline.
class AnswerButton final : public PaintedButton {
public:
    explicit AnswerButton(const QString &text) : PaintedButton(text, QMarginsF(16, 11, 16, 11), nullptr)
    {
        setFont(VoiceLabStyle::sans(14).font());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled button is drawn at 0.4, outline and text alike. The opacity is put back to 1
        // before the focus ring, which is not meant to fade with the rest.
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height as corner radius turns the rectangle into a capsule at any size.
        const double radius = shape.height() / 2;
        painter.setPen(QPen(withOpacity(Palette::inkMuted(), 0.6), 1));
        painter.setBrush(isDown() ? withOpacity(Palette::panel(), 0.6) : QColor(Qt::transparent));
        painter.drawRoundedRect(shape, radius, radius);
        painter.setPen(Palette::ink());
        painter.setFont(font());
        painter.drawText(labelRect(), Qt::AlignCenter, text());
        painter.setOpacity(1.0);
        paintFocusRing(painter, *this, QRectF(rect()), radius);
    }
};

class Divider final : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

// The others list: the draft's other sentences on the panel colour.
class OthersPanel final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::panel()); }
};

// The frame around the field, painted on its parent so the viewport's
// margins stay inside the outline.
class FieldFrame final : public QWidget {
public:
    // Adding the field to the layout makes it a child of the frame, so the two live and die
    // together. The event filter is there because the outline depends on the field's focus.
    explicit FieldFrame(QTextEdit *field) : m_field(field)
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(8, 6, 8, 6);
        box->addWidget(field);
        field->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Stroke border = ControlLook::fieldBorder(m_field->hasFocus());
        const double inset = border.width / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ControlLook::cornerRadius,
                             ControlLook::cornerRadius);
        painter.fillPath(shape, ControlLook::fieldFill());
        painter.strokePath(shape, QPen(border.color, border.width));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A focus change repaints the field but not its parent, so without this the outline would
        // keep its old look. The event itself is passed on, and the field still handles it.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }

private:
    QTextEdit *m_field;
};

// Puts the widgets in one holder, top to bottom in list order; the holder becomes their parent.
// The holder itself has no parent until the caller adds it somewhere. Its layout is a QVBoxLayout,
// and callers rely on that when they cast it to add one more widget.
QWidget *stackOf(const QList<QWidget *> &children, int spacing, const QMargins &margins = {})
{
    auto *holder = new QWidget;
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(margins);
    stack->setSpacing(spacing);
    for (QWidget *child : children)
        stack->addWidget(child);
    return holder;
}

} // namespace

// The model takes over the finding and both callbacks, and the builders read everything back from
// it. It must therefore exist before any of them runs.
VoiceLabMirrorView::VoiceLabMirrorView(WorkspaceStore &workspace, VoiceDecisions::MirrorFinding finding,
                                       std::function<void()> onPortrait, std::function<void()> onBringPages,
                                       QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceLabMirrorModel>(workspace, std::move(finding), std::move(onPortrait),
                                                    std::move(onBringPages)))
{
    setObjectName(QStringLiteral("voiceLabMirror"));
    auto *columns = VoiceLabColumns::fill(this, 20);

    // Kept because `refresh` later inserts the reply into this layout.
    m_mainLayout = columns->main();
    QLabel *eyebrow = VoiceLabStyle::eyebrow(m_model->eyebrow());
    eyebrow->setObjectName(QStringLiteral("mirrorEyebrow"));
    m_mainLayout->addWidget(eyebrow);
    // Which page is built is settled here for the life of the view. Only the confirmed one creates
    // `m_choiceArea`, and `refresh` uses that to tell the two apart.
    if (m_model->finding().outcome == Outcome::confirmed)
        buildConfirmed(m_mainLayout);
    else
        buildDisconfirmed(m_mainLayout);
    buildMargin(columns->margin());
    columns->finish();

    // Connected once the widgets exist, since `refresh` reaches straight into them. The direct
    // call afterwards sets the first visible state, because until then every step of the choice
    // area counts as shown.
    connect(m_model.get(), &VoiceLabMirrorModel::changed, this, &VoiceLabMirrorView::refresh);
    refresh();
}

// Defined here, where the model's type is complete, as the unique_ptr needs in order to delete it.
VoiceLabMirrorView::~VoiceLabMirrorView() = default;

// Lays out the two sentences, the line on how they differ, the list of further examples and the
// choice area. It creates the widgets of each step at once and leaves their visibility to
// `refresh`.
void VoiceLabMirrorView::buildConfirmed(QVBoxLayout *main)
{
    const VoiceDecisions::MirrorFinding &finding = m_model->finding();
    VoiceLabText *heading = VoiceLabStyle::heading(m_model->heading(), 40);
    heading->setObjectName(QStringLiteral("mirrorHeading"));
    main->addWidget(heading);

    auto *sentences = new QHBoxLayout;
    sentences->setSpacing(14);
    auto *chosen = new SentenceCard(m_model->chosenLabel(), finding.chose.value_or(QString()), {}, Palette::surface());
    chosen->setObjectName(QStringLiteral("mirrorChosenCard"));
    // A missing sentence becomes an empty string, and its card then shows only the label. The
    // hedge ranges below are found in this very string, so the underlines fall on the right words.
    const QString wrote = finding.wrote.value_or(QString());
    auto *written =
        new SentenceCard(m_model->wroteLabel(), wrote, VoiceLabMirrorModel::hedgeRanges(finding.axis, wrote),
                         withOpacity(Qt::white, 0.7));
    written->setObjectName(QStringLiteral("mirrorWroteCard"));
    written->text->setObjectName(QStringLiteral("mirrorWroteText"));
    // Equal stretch gives both cards the same width, while the top alignment lets each keep its
    // own height.
    sentences->addWidget(chosen, 1, Qt::AlignTop);
    sentences->addWidget(written, 1, Qt::AlignTop);
    main->addLayout(sentences);

    auto *disagreement = new QHBoxLayout;
    disagreement->setSpacing(14);
    auto *line = new VoiceLabText(m_model->disagreementLine(), VoiceLabStyle::serif(22), Palette::ink());
    line->setObjectName(QStringLiteral("mirrorDisagreement"));
    disagreement->addWidget(line, 1, Qt::AlignTop);
    // The link and the list further down are built under the same test, so there is never a link
    // without a list. With no other sentences `refresh` skips both.
    if (!finding.others.isEmpty()) {
        m_othersLink = new VoiceLabLinkButton(m_model->othersLinkTitle());
        m_othersLink->setObjectName(QStringLiteral("mirrorOthersLink"));
        // On the first line's baseline.
        const int lift = qRound(QFontMetricsF(line->font()).ascent() - QFontMetricsF(m_othersLink->font()).ascent());
        auto *linkBox = new QVBoxLayout;
        // The top margin is the difference between the two ascents: if the line's is 21 and the
        // link's 13, the link starts 8 lower and both share a baseline. Should the link have the
        // taller font, the margin stays at 0 instead of going negative.
        linkBox->setContentsMargins(0, qMax(0, lift), 0, 0);
        linkBox->addWidget(m_othersLink);
        linkBox->addStretch(1);
        disagreement->addLayout(linkBox);
        // The click only tells the model; the link's new title and the list's visibility come back
        // through `refresh`.
        connect(m_othersLink, &QAbstractButton::clicked, m_model.get(), &VoiceLabMirrorModel::toggleOthers);
    }
    main->addLayout(disagreement);

    if (!finding.others.isEmpty()) {
        m_othersList = new OthersPanel;
        m_othersList->setObjectName(QStringLiteral("mirrorOthersList"));
        auto *stack = new QVBoxLayout(m_othersList);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->setSpacing(8);
        // Each sentence gets hedge ranges of its own, as positions from one sentence mean nothing
        // in another.
        for (const QString &other : finding.others)
            stack->addWidget(new MarkedText(other, VoiceLabMirrorModel::hedgeRanges(finding.axis, other),
                                            VoiceLabStyle::sans(15.5), 0));
        main->addWidget(m_othersList);
    }

    main->addWidget(new Divider);

    // The choice area.
    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    auto *follow =
        new ChoiceCard(QStringLiteral("Work toward it"), QStringLiteral("Help me say it the way I'd choose it."));
    follow->setObjectName(QStringLiteral("mirrorWorkTowardIt"));
    auto *leave = new ChoiceCard(QStringLiteral("Leave it"), QStringLiteral("This belongs here."));
    leave->setObjectName(QStringLiteral("mirrorLeaveIt"));
    auto *notMe = new ChoiceCard(QStringLiteral("That isn't me"), QStringLiteral("One of those readings is wrong."));
    notMe->setObjectName(QStringLiteral("mirrorThatIsntMe"));
    // The only card kept in a member, because it is the only one `refresh` draws as selected.
    m_notMeCard = notMe;
    for (ChoiceCard *card : {follow, leave, notMe})
        cards->addWidget(card, 1, Qt::AlignTop);
    VoiceLabMirrorModel *model = m_model.get();
    // The model is both the captured pointer and the context object, so the connection ends with
    // it and the lambda cannot run on a dead model.
    connect(follow, &QAbstractButton::clicked, model, [model] { model->followGap(); });
    connect(leave, &QAbstractButton::clicked, model, [model] { model->leaveGap(); });
    connect(notMe, &QAbstractButton::clicked, model, &VoiceLabMirrorModel::openNotMe);

    const auto answer = [](const QString &text, const QString &name) {
        auto *button = new AnswerButton(text);
        button->setObjectName(name);
        return button;
    };
    auto *dismiss = answer(QStringLiteral("I don't write like that"), QStringLiteral("mirrorDontWriteLikeThat"));
    auto *reject = answer(QStringLiteral("This draft isn't in my voice"), QStringLiteral("mirrorNotMyVoice"));
    auto *admire = answer(QStringLiteral("I admire it, but I wouldn't write it"), QStringLiteral("mirrorAdmire"));
    auto *neither = answer(QStringLiteral("Neither felt right. I chose the closest."), QStringLiteral("mirrorNeither"));
    // Without a write mark there is nowhere to move the reach to.
    if (!model->canAdmireNotWrite()) {
        // Decided once, while building: the button stays as it is even if a write mark appears
        // later. The reason is given twice, as a tooltip for the pointer and as a description for
        // screen readers.
        admire->setEnabled(false);
        admire->setToolTip(plainToolTip(VoiceLabMirrorModel::admireUnavailableHelp()));
        admire->setAccessibleDescription(VoiceLabMirrorModel::admireUnavailableHelp());
    }
    connect(dismiss, &QAbstractButton::clicked, model, [model] { model->notMe(); });
    connect(reject, &QAbstractButton::clicked, model, [model] { model->rejectDraft(); });
    connect(admire, &QAbstractButton::clicked, model, [model] { model->admireNotWrite(); });
    connect(neither, &QAbstractButton::clicked, model, &VoiceLabMirrorModel::openNeither);
    m_answers = new QWidget;
    m_answers->setObjectName(QStringLiteral("mirrorAnswers"));
    auto *answers = new QVBoxLayout(m_answers);
    answers->setContentsMargins(0, 0, 0, 0);
    answers->setSpacing(8);
    // Left alignment keeps each capsule at the width of its text; without it they would stretch
    // across the column.
    for (QWidget *button : {dismiss, reject, admire, neither})
        answers->addWidget(button, 0, Qt::AlignLeft);

    m_sentenceField = new VoiceLabGrowingField(2, 4);
    m_sentenceField->setPlaceholderText(QStringLiteral("Say it the way you would"));
    m_sentenceField->setAccessibleName(QStringLiteral("Say it the way you would"));
    m_sentenceField->setObjectName(QStringLiteral("mirrorSentence"));
    // Filled before `textChanged` is connected, so restoring the sentence is not taken for an edit
    // and sent back to the model.
    m_sentenceField->setPlainText(model->sentence());
    // The text flows one way, from the field to the model. `refresh` reads the sentence there but
    // does not write to the field, so typing causes no loop and does not move the cursor.
    connect(m_sentenceField, &QTextEdit::textChanged, model,
            [this, model] { model->setSentence(m_sentenceField->toPlainText()); });
    m_unplaceable = VoiceLabStyle::aside(VoiceLabMirrorModel::unplaceableNote());
    m_unplaceable->setObjectName(QStringLiteral("mirrorUnplaceable"));
    m_place = new VoiceLabPrimaryButton(QStringLiteral("Use this as my reach"));
    m_place->setObjectName(QStringLiteral("mirrorUseAsReach"));
    // Reads the sentence at the moment of the click, so what is placed is the last edit and not
    // the text from when the page was built.
    connect(m_place, &QAbstractButton::clicked, model, [model] { model->placeSentence(model->sentence()); });
    auto *claim = VoiceLabStyle::body(model->claimLine(), 15);
    claim->setObjectName(QStringLiteral("mirrorClaim"));
    m_neither = stackOf({claim, new FieldFrame(m_sentenceField), m_unplaceable}, 14);
    m_neither->setObjectName(QStringLiteral("mirrorNeitherArea"));
    // Added apart from the list because `stackOf` sets no alignment and would stretch the button
    // to full width.
    static_cast<QVBoxLayout *>(m_neither->layout())->addWidget(m_place, 0, Qt::AlignLeft);

    // `stackOf` takes widgets only, so the row of cards needs a holder. The margins are cleared
    // because a layout set on a widget otherwise gets the style's default ones and would sit in
    // from the eyebrow above.
    auto *cardsRow = new QWidget;
    cardsRow->setLayout(cards);
    cards->setContentsMargins(0, 0, 0, 0);
    // One holder for the entire choice, so `refresh` can hide it in a single call once there is an
    // answer and use its place to position the reply.
    m_choiceArea = stackOf(
        {VoiceLabStyle::eyebrow(QStringLiteral("What should we do with it?")), cardsRow, m_answers, m_neither}, 14);
    m_choiceArea->setObjectName(QStringLiteral("mirrorChoiceArea"));
    main->addWidget(m_choiceArea);
}

// There is nothing to choose on this page, so it leaves `m_choiceArea` unset and `refresh` returns
// at once. The one button clears the finding through the model.
void VoiceLabMirrorView::buildDisconfirmed(QVBoxLayout *main)
{
    VoiceLabText *heading = VoiceLabStyle::heading(m_model->heading(), 40);
    heading->setObjectName(QStringLiteral("mirrorHeading"));
    main->addWidget(heading);
    VoiceLabText *body = VoiceLabStyle::body(m_model->disconfirmedBody(), 18);
    body->setObjectName(QStringLiteral("mirrorDisconfirmedBody"));
    main->addWidget(body);
    auto *back = new VoiceLabPrimaryButton(QStringLiteral("Back to the portrait"));
    back->setObjectName(QStringLiteral("mirrorClearFinding"));
    VoiceLabMirrorModel *model = m_model.get();
    connect(back, &QAbstractButton::clicked, model, [model] { model->clearFinding(); });
    main->addWidget(back, 0, Qt::AlignLeft);
}

// Filled once and not touched by `refresh`, so its texts must not depend on the writer's answer.
void VoiceLabMirrorView::buildMargin(QVBoxLayout *margin)
{
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Why I'm showing you this")));
    VoiceLabText *lead = VoiceLabStyle::body(m_model->marginLead(), 15);
    lead->setObjectName(QStringLiteral("mirrorMarginLead"));
    margin->addWidget(lead);
    // A finding that was not confirmed gets only the lead; the rest speaks of a distance that the
    // draft has shown.
    if (m_model->finding().outcome != Outcome::confirmed)
        return;
    margin->addWidget(
        VoiceLabStyle::aside(QStringLiteral("Pencil to ink: your choices and this draft show the same distance.")));
    margin->addWidget(new Divider);
    margin->addWidget(VoiceLabStyle::body(
        QStringLiteral("This isn't a flaw report. Plenty of good writing lives on either side of this line. Your "
                       "choices tell me what you like to read. Only you can say whether it's what you want to write."),
        13.5));
    // One aside for each note, in the finding's order, and none when the list is empty. They share
    // an object name, so looking one up by name alone finds only the first.
    for (const VoiceDecisions::JustifiedNote &note : m_model->finding().leftAlone) {
        VoiceLabText *aside = VoiceLabStyle::aside(VoiceLabMirrorModel::leftAloneLine(note));
        aside->setObjectName(QStringLiteral("mirrorLeftAlone"));
        margin->addWidget(aside);
    }
}

// Sets the widgets from the model's present state rather than from what has changed, so calling it
// twice in a row has the same effect as calling it once.
void VoiceLabMirrorView::refresh()
{
    if (!m_choiceArea)
        return;
    if (m_othersLink) {
        m_othersLink->setText(m_model->othersLinkTitle());
        m_othersLink->setAccessibleName(m_model->othersLinkTitle());
        // The new title may be wider or narrower, so the layout is asked to measure the link
        // again.
        m_othersLink->updateGeometry();
    }
    if (m_othersList)
        m_othersList->setVisible(m_model->showOthers());

    const std::optional<Result> &result = m_model->result();
    if (result) {
        // Once answered, the reply replaces the choices for good.
        m_choiceArea->hide();
        // The reply is built on the first pass that finds a result. Later passes keep it as it is,
        // so further signals do not add a second one.
        if (!m_reply) {
            QList<QWidget *> children;
            VoiceLabText *heading = VoiceLabStyle::heading(VoiceLabMirrorModel::replyHeading(*result), 26);
            heading->setObjectName(QStringLiteral("mirrorReplyHeading"));
            children.append(heading);
            // Only this result has a sentence of the writer's own to quote back; for the others
            // the heading is followed directly by the body.
            if (*result == Result::reach) {
                auto *quoted = new VoiceLabText(QStringLiteral("“") + m_model->placedSentence() + QStringLiteral("”"),
                                                VoiceLabStyle::sans(18), Palette::ink());
                quoted->setObjectName(QStringLiteral("mirrorReplySentence"));
                children.append(quoted);
            }
            children.append(VoiceLabStyle::body(VoiceLabMirrorModel::replyBody(*result), 15));
            auto *back = new VoiceLabLinkButton(QStringLiteral("Back to the portrait"));
            back->setObjectName(QStringLiteral("mirrorBackToPortrait"));
            VoiceLabMirrorModel *model = m_model.get();
            connect(back, &QAbstractButton::clicked, model, [model] { model->backToPortrait(); });
            m_reply = stackOf(children, 20);
            m_reply->setObjectName(QStringLiteral("mirrorReply"));
            static_cast<QVBoxLayout *>(m_reply->layout())->addWidget(back, 0, Qt::AlignLeft);
            // A hidden widget keeps its index in the layout, so the reply lands right where the
            // choices were: with the choice area at 6 it goes in at 7, ahead of whatever comes
            // after.
            m_mainLayout->insertWidget(m_mainLayout->indexOf(m_choiceArea) + 1, m_reply);
        }
        return;
    }
    const Choice choice = m_model->choice();
    // The card stays selected through both steps that follow it. At `notMe` the four answers show;
    // at `notMeNeither` they give way to the sentence field, so the two areas are never visible
    // together. The cast holds because the member is only ever set from a ChoiceCard.
    static_cast<ChoiceCard *>(m_notMeCard)->setSelected(choice != Choice::none);
    m_answers->setVisible(choice == Choice::notMe);
    m_neither->setVisible(choice == Choice::notMeNeither);
    m_unplaceable->setVisible(m_model->isUnplaceable());
    // Checked again on each pass against the model's sentence, so the button follows the text as
    // it is typed, as long as the model signals the edit.
    m_place->setEnabled(VoiceLabMirrorModel::canPlace(m_model->sentence()));
}

} // namespace scrivet
