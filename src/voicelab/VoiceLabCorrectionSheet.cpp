/*
 * Asks the writer why a reading is wrong, on one of two pages: three choice cards, or a field for
 * a sentence of their own. The model knows which page applies and what may be used; the buttons
 * only call it. Its changed signal runs refresh, which rebuilds the page when composing has
 * flipped and otherwise updates the button and the note in place, so the field keeps its cursor
 * while the writer types.
 */
#include "voicelab/VoiceLabCorrectionSheet.h"

#include <QPlainTextEdit>

#include "design/FramedBox.h"
#include "design/HoverButton.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceLabCorrectionModel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A choice of the sheet: its title and explanation on a card; the whole card
// is the button.
class CorrectionChoiceCard final : public HoverButton {
public:
    CorrectionChoiceCard(const QString &title, const QString &explanation)
    {
        // The text is never painted by the button, as paintEvent draws just the frame. The visible
        // words are the two child texts in the layout.
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setAccessibleDescription(explanation);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(4);
        m_title = new VoiceLabText(title, VoiceLabStyle::serif(18), Palette::ink());
        m_explanation = new VoiceLabText(explanation, VoiceLabStyle::sans(13), Palette::inkSecondary());
        column->addWidget(m_title);
        column->addWidget(m_explanation);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    // The wrapped texts need more height as the card gets narrower, so the height is asked of the
    // layout at the given width instead of being taken from a fixed hint.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A disabled card doesn't react to the pointer, so it never looks clickable. Keyboard
        // focus shows as an accent-coloured border.
        FramedBox::paint(painter, rect(), 4, underMouse() && isEnabled() ? Palette::shade() : Palette::surface(),
                         hasFocus() ? Palette::accent() : Palette::hairline(), 1);
    }
    void changeEvent(QEvent *event) override
    {
        // The texts fade with the card.
        if (event->type() == QEvent::EnabledChange) {
            m_title->setColor(isEnabled() ? Palette::ink() : Palette::inkMuted());
            m_explanation->setColor(isEnabled() ? Palette::inkSecondary() : Palette::inkMuted());
        }
        QAbstractButton::changeEvent(event);
    }

private:
    VoiceLabText *m_title;
    VoiceLabText *m_explanation;
};

} // namespace

VoiceLabCorrectionSheet::VoiceLabCorrectionSheet(WorkspaceStore &workspace, VoiceAxis axis, std::optional<Mode> mode,
                                                 std::function<void()> onBringPages, std::function<void()> onDone,
                                                 QWidget *window)
    : Sheet(window)
    , m_model(
          std::make_unique<VoiceLabCorrectionModel>(workspace, axis, mode, std::move(onBringPages), std::move(onDone)))
{
    setObjectName(QStringLiteral("voiceLabCorrectionSheet"));
    setWindowTitle(QStringLiteral("Which reading is wrong?"));
    setFixedWidth(520);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(32, 32, 32, 32);
    m_layout->setSpacing(14);
    m_layout->addWidget(VoiceLabStyle::heading(QStringLiteral("Which reading is wrong?"), 26));
    // The sheet takes its size from its content, so it grows and shrinks with the page and the
    // sentence field.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_model.get(), &VoiceLabCorrectionModel::changed, this, &VoiceLabCorrectionSheet::refresh);
    // Called directly, because refresh only rebuilds when the page shown differs from the model's,
    // and nothing is shown yet.
    rebuild();
}

VoiceLabCorrectionSheet::~VoiceLabCorrectionSheet() = default;

QPlainTextEdit *VoiceLabCorrectionSheet::sentenceField() const
{
    // Null while the choice cards are shown, and a different object after each return to the
    // sentence page.
    return m_field;
}

void VoiceLabCorrectionSheet::rebuild()
{
    if (m_content) {
        // The rebuild can run inside the click of a button on this very page, so the page is
        // hidden and taken out at once but deleted only when control is back in the event loop.
        m_content->hide();
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_choices.clear();
    m_field = nullptr;
    // Remembers which page is being built; refresh compares the model with it to tell a change of
    // page from a change within one.
    m_shownComposing = m_model->composing();
    auto *content = new QWidget;
    // 520 less the margins of 32 on both sides leaves 456. As the layout sizes the sheet by its
    // content, this width is also what holds the sheet at 520.
    content->setFixedWidth(520 - 64);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    VoiceLabCorrectionModel *model = m_model.get();

    if (!m_shownComposing) {
        auto *wrong =
            new CorrectionChoiceCard(QStringLiteral("I don't write like that"),
                                     QStringLiteral("Then I misread your pages. Show me something that argues the way "
                                                    "you usually do, and I'll redraw where you write."));
        connect(wrong, &QAbstractButton::clicked, this, [model] { model->bringPages(); });
        auto *admire = new CorrectionChoiceCard(
            QStringLiteral("I admire it, but I wouldn't write it"),
            QStringLiteral("Liking a sentence as a reader isn't wanting to write it. Your reach moves "
                           "back to where you already write, so there's no gap here."));
        // Disabling the card triggers its changeEvent, which mutes both texts; the tooltip takes
        // its wording from the model.
        admire->setEnabled(model->canAdmire());
        admire->setToolTip(model->admireHelp());
        connect(admire, &QAbstractButton::clicked, this, [model] { model->admire(); });
        auto *neither =
            new CorrectionChoiceCard(QStringLiteral("Neither felt right. I chose the closest."),
                                     QStringLiteral("Then the pair was wrong. Your own sentence becomes the aim, in "
                                                    "pencil until your drafts agree."));
        // Unlike the other two, this choice leads on to the second page, where the sentence is
        // written.
        connect(neither, &QAbstractButton::clicked, this, [model] { model->compose(); });
        for (CorrectionChoiceCard *card : {wrong, admire, neither}) {
            column->addWidget(card);
            m_choices.append(card);
        }
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new VoiceLabLinkButton(QStringLiteral("Cancel"));
        connect(cancel, &QAbstractButton::clicked, this, [model] { model->cancel(); });
        row->addWidget(cancel);
        column->addLayout(row);
    } else {
        column->addWidget(VoiceLabStyle::body(model->composingBody(), 15));
        m_field = new QPlainTextEdit;
        m_field->setObjectName(QStringLiteral("ownSentence"));
        m_field->setPlaceholderText(QStringLiteral("Say it the way you would"));
        m_field->setFont(VoiceLabStyle::sans(15).font());
        m_field->setTabChangesFocus(true);
        // Brings back a sentence the model already holds. It runs before the connection below, so
        // it isn't reported as an edit.
        m_field->setPlainText(model->sentence());
        const int line = QFontMetrics(m_field->font()).lineSpacing();
        // With a line spacing of 18 this gives 2 * 18 + 26 = 62, the least height of the field.
        m_field->setFixedHeight(2 * line + 26);
        // name() yields the colour without its alpha, so the palette's colours appear opaque here.
        m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: "
                                              "4px; padding: 4px; color: %3; }")
                                   .arg(Palette::surface().name(), Palette::hairline().name(), Palette::ink().name()));
        connect(m_field, &QPlainTextEdit::textChanged, this, [this, model, line] {
            model->setSentence(m_field->toPlainText());
            // Grows from two lines to four, then scrolls.
            const int lines = qBound(2, static_cast<int>(m_field->document()->size().height()), 4);
            // A plain text document gives its height in lines, not pixels, so it can be clamped
            // directly: one line counts as 2, three stay 3 and seven become 4. At a spacing of 18
            // the field then ranges from 62 to 98 high.
            m_field->setFixedHeight(lines * line + 26);
        });
        column->addWidget(m_field);
        // The note is built even when it isn't needed and only shown or hidden, so refresh can
        // bring it up without a rebuild that would replace the field being typed in.
        m_unplaceable = VoiceLabStyle::aside(VoiceLabCorrectionModel::unplaceableNote());
        m_unplaceable->setVisible(model->unplaceable());
        column->addWidget(m_unplaceable);
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *use = new VoiceLabPrimaryButton(QStringLiteral("Use this as my reach"));
        m_use = use;
        connect(use, &QAbstractButton::clicked, this, [model] { model->useSentence(); });
        auto *back = new VoiceLabLinkButton(QStringLiteral("Back"));
        connect(back, &QAbstractButton::clicked, this, [model] { model->back(); });
        row->addWidget(use);
        row->addWidget(back);
        row->addStretch(1);
        column->addLayout(row);
        // Sets the first state; from here on refresh repeats this on each change, for as long as
        // the page stays the same.
        m_use->setEnabled(model->canUseSentence());
        m_field->setFocus();
    }
    m_content = content;
    m_layout->addWidget(content);
}

void VoiceLabCorrectionSheet::refresh()
{
    // A change of page replaces all the widgets, and the new ones read the model as they are
    // built, so there is nothing left to update afterwards.
    if (m_model->composing() != m_shownComposing) {
        rebuild();
        return;
    }
    if (m_use)
        m_use->setEnabled(m_model->canUseSentence());
    if (m_unplaceable)
        m_unplaceable->setVisible(m_model->unplaceable());
}

void VoiceLabCorrectionSheet::paintEvent(QPaintEvent *event)
{
    // The paper goes down first, so whatever the base class paints lands on top of it.
    QPainter(this).fillRect(rect(), Palette::paper());
    Sheet::paintEvent(event);
}

void VoiceLabCorrectionSheet::keyPressEvent(QKeyEvent *event)
{
    // The sheet has no dismissal of its own: Escape answers "Cancel" or "Back".
    if (event->key() == Qt::Key_Escape) {
        if (m_model->composing())
            m_model->back();
        else
            m_model->cancel();
        // Escape ends here and isn't passed to the base class, so the model alone decides what it
        // leads to.
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
