/*
 * Gives a button a popover for pasting another prompt, built on first use and reused afterwards.
 * The AddPromptFlow holds the text and whether the popover is presented: a click only asks the
 * flow to open, and its isPresentedChanged shows or hides the popover. Typing goes from the field
 * to the flow's draft, and draftChanged comes back to bring the field in line and enable the add
 * button, so the text does not depend on the popover staying open.
 */
#include "shell/parts/AddPromptAffordance.h"

#include "design/FocusRing.h"
#include "design/Popover.h"
#include "design/StyledLabel.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/core/AddPromptFlow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// "Cancel" as plain text, or "Add prompt" in paper on deep green.
class PopoverButton final : public QAbstractButton {
public:
    PopoverButton(const QString &text, bool filled) : m_filled(filled)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyles::sans(12, filled ? QFont::Medium : QFont::Normal).font());
        const QFontMetricsF metrics(font());
        // Measured from the font set above, so that has to come first. The centred text gets 14
        // pixels on each side when filled and 2 when plain: a filled label 60.3 wide gives 61 + 28
        // = 89.
        setFixedSize(qCeil(metrics.horizontalAdvance(text)) + (filled ? 28 : 4), qCeil(metrics.height()) + 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_filled) {
            painter.setOpacity(isEnabled() ? 1.0 : 0.4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? Palette::accent() : Palette::accentDeep());
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
            painter.setPen(Palette::paper());
        } else {
            painter.setPen(isDown() ? Palette::ink() : Palette::inkSecondary());
        }
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), m_filled ? 4 : ControlLook::smallCornerRadius);
    }

private:
    bool m_filled;
};

// The prompt field: 3 to 8 lines, on the card colour, framed in the rail edge.
class PromptField final : public QPlainTextEdit {
public:
    PromptField()
    {
        setFrameShape(QFrame::NoFrame);
        setFont(TextStyles::sans(13, QFont::Normal, FontDesign::serif).font());
        setPlaceholderText(QStringLiteral("The prompt…"));
        // Tab moves the focus on instead of typing a tab character into the prompt.
        setTabChangesFocus(true);
        document()->setDocumentMargin(8);
        QPalette colors = palette();
        colors.setColor(QPalette::Base, Palette::surface());
        colors.setColor(QPalette::Text, Palette::ink());
        colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
        setPalette(colors);
        // paintEvent draws the card with rounded corners; a fill by the viewport itself would
        // square them off.
        viewport()->setAutoFillBackground(false);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
        // No contents change has been signalled yet, so the empty field gets its height here.
        fit();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter must end before the base class opens its own on the same viewport,
            // hence the inner block. The card is drawn first so that the text lies over it.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Palette::hairline(), 1));
            painter.setBrush(Palette::surface());
            painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        QPlainTextEdit::paintEvent(event);
    }

private:
    void fit()
    {
        const int lineHeight = fontMetrics().lineSpacing();
        // A plain text document's layout reports its height in lines, not pixels, and wrapped
        // lines count. Five lines at a spacing of 18 give 5 * 18 + 18 = 108 pixels; an empty field
        // still gets three lines, and text past eight scrolls.
        const int lines = std::clamp(static_cast<int>(document()->size().height()), 3, 8);
        setFixedHeight(lines * lineHeight + 16 + 2);
    }
};

} // namespace

AddPromptAffordance::AddPromptAffordance(WorkspaceStore &workspace, QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_flow(new AddPromptFlow(workspace, this))
{
    button->setToolTip(QStringLiteral("Add another prompt to this project"));
    button->setAccessibleName(QStringLiteral("Add a prompt"));
    connect(button, &QAbstractButton::clicked, m_flow, &AddPromptFlow::open);
    connect(m_flow, &AddPromptFlow::isPresentedChanged, this, [this] {
        if (m_flow->isPresented())
            present();
        else if (m_popover)
            m_popover->hide();
    });
}

AddPromptAffordance::~AddPromptAffordance()
{
    // The popover is made over the button's window, not as a child of this object, so it is
    // deleted here; before the first use the pointer is null and nothing happens.
    delete m_popover;
}

void AddPromptAffordance::build()
{
    auto *content = new QWidget;
    content->setFixedWidth(320);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(styledLabel(QStringLiteral("Add a prompt"), TextStyles::sans(13, QFont::Medium), Palette::ink()));
    column->addWidget(styledLabel(QStringLiteral("Paste the next prompt this project should hold — another "
                                                 "supplemental essay, a related piece. It gets its own Discovery and "
                                                 "draft, sharing the writer's profile and voice."),
                                  TextStyles::sans(11), Palette::inkSecondary(), true));
    m_field = new PromptField;
    m_field->setObjectName(QStringLiteral("addPromptField"));
    m_field->setAccessibleName(QStringLiteral("The prompt…"));
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    buttons->addStretch(1);
    auto *cancel = new PopoverButton(QStringLiteral("Cancel"), false);
    cancel->setObjectName(QStringLiteral("addPromptCancel"));
    m_add = new PopoverButton(QStringLiteral("Add prompt"), true);
    m_add->setObjectName(QStringLiteral("addPromptConfirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    m_popover = new Popover(content, m_button->window());
    m_popover->setObjectName(QStringLiteral("addPromptPopover"));
    // A click outside closes the popover: the flow keeps the text.
    connect(m_popover, &Popover::closed, m_flow, &AddPromptFlow::dismiss);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_flow->setDraft(m_field->toPlainText()); });
    connect(m_flow, &AddPromptFlow::draftChanged, this, [this] {
        // After typing, both texts are already equal. Setting the field again would send the
        // cursor to the start and drop the undo history, so only a draft changed elsewhere is
        // written back.
        if (m_field->toPlainText() != m_flow->draft())
            m_field->setPlainText(m_flow->draft());
        m_add->setEnabled(m_flow->canAdd());
    });
    connect(cancel, &QAbstractButton::clicked, m_flow, &AddPromptFlow::cancel);
    connect(m_add, &QAbstractButton::clicked, m_flow, &AddPromptFlow::add);
}

void AddPromptAffordance::present()
{
    if (!m_popover)
        build();
    // Field and button are brought up to date by hand at each showing: build connects to
    // draftChanged only at the first one, so earlier changes of the draft have not reached them.
    m_field->setPlainText(m_flow->draft());
    m_add->setEnabled(m_flow->canAdd());
    m_popover->popUp(m_button);
    m_field->setFocus();
}

} // namespace scrivet
