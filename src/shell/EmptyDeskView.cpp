/*
 * Lays out the desk's start page and ties it to its model, which holds the typed text and decides
 * what a start does. Text goes both ways: the writer's edits go to the model, and changes in the
 * model come back to the field. Return, the form chips and the card's actions are all passed to
 * the model, while the Word link calls the hook it was given. The card has a slot of its own in
 * the column, so it can come and go without the rest being rebuilt.
 */
#include "shell/EmptyDeskView.h"

#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/DeskColumn.h"
#include "shell/DeskHeading.h"
#include "shell/DeskLink.h"
#include "shell/FormChip.h"
#include "shell/core/EmptyDeskModel.h"
#include "voicelab/VoiceLabNextStepCard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The desk's one field: a frameless line on the card colour at 60 %, inside
// a 0.5 pt rounded border; its placeholder is set in italics.
class DeskField final : public QWidget {
public:
    // The layout makes the line a child of this widget, which paints the background and border;
    // the line's own base is transparent so that they show through.
    explicit DeskField(QLineEdit *line)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(line);
        line->setFrame(false);
        line->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette colors = line->palette();
        colors.setColor(QPalette::Base, Qt::transparent);
        colors.setColor(QPalette::Text, Palette::ink());
        colors.setColor(QPalette::PlaceholderText, withOpacity(Palette::ink(), 0.45));
        colors.setColor(QPalette::Highlight, Palette::selection());
        colors.setColor(QPalette::HighlightedText, Palette::ink());
        line->setPalette(colors);
        // The placeholder is drawn in the line's own font, so the whole line is italic while empty
        // and turns upright with the first character.
        const auto setFace = [line] {
            QFont font = TextStyles::sans(16).font();
            font.setItalic(line->text().isEmpty());
            line->setFont(font);
        };
        setFace();
        QObject::connect(line, &QLineEdit::textChanged, line, setFace);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Palette::ink(), 0.1), 0.5));
        painter.setBrush(withOpacity(Palette::surface(), 0.6));
        // Moved in by half the pen's width, 0.25, so that the 0.5 border lies fully inside the
        // widget instead of being cut off at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    }
};

} // namespace

EmptyDeskView::EmptyDeskView(EmptyDeskModel &model, std::function<void(QWidget *)> openWordFile, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("emptyDesk"));
    QVBoxLayout *column = addDeskColumn(this);

    auto *heading = new DeskHeading(QStringLiteral("A room for writing"));
    heading->setObjectName(QStringLiteral("deskHeading"));
    column->addWidget(heading);
    column->addSpacing(64);

    auto *start = new QWidget;
    start->setAccessibleName(QStringLiteral("How would you like to start?"));
    auto *startColumn = new QVBoxLayout(start);
    startColumn->setContentsMargins(0, 0, 0, 0);
    startColumn->setSpacing(14);
    m_field->setObjectName(QStringLiteral("deskField"));
    m_field->setPlaceholderText(QStringLiteral("I'm working on a…"));
    m_field->setAccessibleName(QStringLiteral("I'm working on a…"));
    m_field->setAccessibleDescription(QStringLiteral("Describe what you're working on, or pick a form below."));
    startColumn->addWidget(new DeskField(m_field));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    for (const EmptyDeskModel::Chip &chip : EmptyDeskModel::chips()) {
        auto *button = new FormChip(chip.label);
        // Only the label's first word goes into the name: a label "Short story" would give
        // formChip_Short. First words must differ for the names to be unique.
        button->setObjectName(QStringLiteral("formChip_") + chip.label.section(QLatin1Char(' '), 0, 0));
        // Copied for the handler, which runs long after this pass of the loop and its chip
        // reference are gone.
        const FormClassifier form = chip.form;
        connect(button, &QAbstractButton::clicked, this, [this, form] { m_model.startFromForm(form); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    startColumn->addLayout(chips);
    column->addWidget(start);

    column->addSpacing(18);
    QFont promise = TextStyles::sans(14).font();
    promise.setItalic(true);
    QLabel *line = styledLabel(QStringLiteral("I'll ask a few questions, then we draft together."),
                               TextStyles::sans(14), withOpacity(Palette::ink(), 0.5));
    // The style passed above is upright, so the italic font is set over it afterwards.
    line->setFont(promise);
    column->addWidget(line);

    m_wordLink = new DeskLink(DeskLink::Glyph::document,
                              QStringLiteral("Already have a draft in Word? Open a Word file…"), 12.5);
    m_wordLink->setObjectName(QStringLiteral("openWordFile"));
    m_wordLink->setToolTip(QStringLiteral("Bring a .docx in with its headings, notes, and tables. "
                                          "Scrivet shows what it found before anything is created."));
    // Without a hook the link stays hidden, which keeps the click handler below from calling an
    // empty function.
    m_wordLink->setVisible(static_cast<bool>(openWordFile));
    connect(m_wordLink, &QAbstractButton::clicked, this, [this, openWordFile] { openWordFile(this); });
    column->addSpacing(14);
    column->addWidget(m_wordLink, 0, Qt::AlignLeft);
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(0, 48, 0, 0);
    column->addLayout(m_cardSlot);
    column->addStretch(1);
    // Shows the card the model already has; the signal connected next reports only later changes.
    showVoiceLabCard();
    connect(&m_model, &EmptyDeskModel::voiceLabCardChanged, this, &EmptyDeskView::showVoiceLabCard);

    m_field->setText(m_model.typedInput());
    // textEdited fires for the writer's typing but not for setText(), so text coming from the
    // model is not sent back to it.
    connect(m_field, &QLineEdit::textEdited, &m_model, &EmptyDeskModel::setTypedInput);
    connect(&m_model, &EmptyDeskModel::typedInputChanged, this, [this] {
        // Typing returns here through the model with equal text. Setting it again would move the
        // cursor to the end in the middle of an edit.
        if (m_field->text() != m_model.typedInput())
            m_field->setText(m_model.typedInput());
    });
    connect(m_field, &QLineEdit::returnPressed, &m_model, &EmptyDeskModel::submitTypedInput);
}

// Takes down the present card, if there is one, and builds a new one from the model's current
// step, so it can be called at any time and leaves at most one card in the slot.
void EmptyDeskView::showVoiceLabCard()
{
    if (m_voiceLabCard) {
        // Deleted later: the card's own button may have asked for this.
        m_voiceLabCard->hide();
        m_cardSlot->removeWidget(m_voiceLabCard);
        m_voiceLabCard->deleteLater();
        m_voiceLabCard = nullptr;
    }
    const auto step = m_model.voiceLabCard();
    // The gap above the card goes when there is none, so an empty slot takes no height.
    m_cardSlot->setContentsMargins(0, step ? 48 : 0, 0, 0);
    if (!step)
        return;
    // The callback holds the model alone, so it does not depend on this view.
    EmptyDeskModel *model = &m_model;
    m_voiceLabCard =
        new VoiceLabNextStepCard(*step, true, true, [model](auto action) { model->performNextStepAction(action); });
    m_voiceLabCard->setMaximumWidth(620);
    m_cardSlot->addWidget(m_voiceLabCard);
}

void EmptyDeskView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The desk takes the keyboard for its field whenever it is shown, so ContentView finds the
    // focus already inside and leaves it there.
    m_field->setFocus(Qt::OtherFocusReason);
}

void EmptyDeskView::hideEvent(QHideEvent *event)
{
    // Qt passes focus to the next control once a focused widget is hidden, so the field gives it
    // to the window first.
    if (m_field->hasFocus())
        window()->setFocus(Qt::OtherFocusReason);
    QWidget::hideEvent(event);
}

void EmptyDeskView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
