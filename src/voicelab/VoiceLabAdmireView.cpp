/*
 * Builds the screen where a writer pastes a passage with an optional author, adds it to a list and
 * removes it again after confirming. What is typed goes straight to the model, and the model's
 * changed signal brings the fields, the "Add it" button and the removal sheet in line with it. The
 * list follows a signal of its own, passagesChanged, so its rows are rebuilt apart from the
 * fields. A removal takes two steps: a row's button files a request with the model, and the sheet
 * then confirms or cancels it.
 */
#include "voicelab/VoiceLabAdmireView.h"

#include "design/AlertSheet.h"
#include "design/ClearLayout.h"
#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/TextField.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceLabAdmireModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrivet {

namespace {

class RemoveButton final : public QAbstractButton {
public:
    RemoveButton()
    {
        setFixedSize(14, 14);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 14 by 14 button keeps 2 free on each side of the 10 by 10 cross, which leaves room
        // for the focus ring. Nothing here is text, so refreshList has to supply the accessible
        // name.
        paintSymbol(painter, Symbol::xmark, QRectF(2, 2, 10, 10), Palette::inkMuted());
        paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
    }
};

class AdmireDivider final : public QWidget {
public:
    AdmireDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

} // namespace

VoiceLabAdmireView::VoiceLabAdmireView(WorkspaceStore &workspace, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceLabAdmireModel>(workspace))
{
    setObjectName(QStringLiteral("voiceLabAdmire"));
    auto *columns = VoiceLabColumns::fill(this, 14);

    QVBoxLayout *main = columns->main();
    main->addWidget(VoiceLabLinkButton::backToEntry(std::move(onBack)), 0, Qt::AlignLeft);
    main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("III · Show me who you admire")));
    main->addWidget(VoiceLabStyle::heading(QStringLiteral("A paragraph you wish you'd written."), 38));
    main->addWidget(
        VoiceLabStyle::body(QStringLiteral("Paste a passage by a writer you'd like to sound like. I read it "
                                           "for what you're reaching toward, not to copy it."),
                            15));
    m_author = new TextField;
    m_author->setObjectName(QStringLiteral("admiredAuthor"));
    m_author->setPlaceholderText(QStringLiteral("Whose is it? (optional)"));
    m_author->setAccessibleName(QStringLiteral("Whose is it? (optional)"));
    m_author->setMaximumWidth(320);
    main->addWidget(m_author);

    auto *box = VoiceLabStyle::fieldBox();
    box->setMinimumHeight(180);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 14, 14, 14);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("admiredPassage"));
    m_text->setAccessibleName(QStringLiteral("Admired passage"));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(VoiceLabStyle::sans(15.5).font());
    // Tab moves on to "Add it" rather than typing into the passage.
    m_text->setTabChangesFocus(true);
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    m_text->setPalette(colors);
    // The viewport would otherwise paint its own background; with it off and a transparent base,
    // the surrounding field box shows through.
    m_text->viewport()->setAutoFillBackground(false);
    boxLayout->addWidget(m_text);
    main->addWidget(box);

    auto *addRow = new QHBoxLayout;
    addRow->addStretch(1);
    m_add = new VoiceLabPrimaryButton(QStringLiteral("Add it"));
    m_add->setObjectName(QStringLiteral("addAdmired"));
    connect(m_add, &QAbstractButton::clicked, m_model.get(), &VoiceLabAdmireModel::add);
    addRow->addWidget(m_add);
    main->addLayout(addRow);
    m_list = new QVBoxLayout;
    // Rows bring their own 6 above and below and are followed by a divider, so extra spacing would
    // pull the lines away from them.
    m_list->setSpacing(0);
    main->addLayout(m_list);

    QVBoxLayout *margin = columns->margin();
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("How I use it")));
    margin->addWidget(
        VoiceLabStyle::body(QStringLiteral("It moves where you reach, lightly. It never confirms a mark by "
                                           "itself, and I'll never ask you to write like it. It's kept in "
                                           "Scrivet, nowhere else."),
                            13.5));
    columns->finish();

    // textEdited fires for the user's typing but not for setText, so refreshFields can write the
    // author without it coming back as an edit.
    connect(m_author, &QLineEdit::textEdited, m_model.get(), &VoiceLabAdmireModel::setAuthor);
    // This signal also fires for setPlainText. The comparison in refreshFields stops the two from
    // calling each other without end.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(m_text->toPlainText()); });
    connect(m_model.get(), &VoiceLabAdmireModel::changed, this, [this] {
        refreshFields();
        showRemoval();
    });
    connect(m_model.get(), &VoiceLabAdmireModel::passagesChanged, this, &VoiceLabAdmireView::refreshList);
    // The signals report later changes only, so the model's first state is fetched by hand.
    refreshFields();
    refreshList();
}

VoiceLabAdmireView::~VoiceLabAdmireView()
{
    // The sheet is opened on the window rather than on this view, so it is taken down here. The
    // body of a destructor runs before the members go, so the model still exists at this point. If
    // the sheet has already closed, the QPointer is null and the delete does nothing.
    delete m_removal;
}

void VoiceLabAdmireView::refreshFields()
{
    // Writing only on a difference keeps the cursor and the undo history while the user types,
    // since by then the model already holds the same text.
    if (m_author->text() != m_model->author())
        m_author->setText(m_model->author());
    if (m_text->toPlainText() != m_model->text())
        m_text->setPlainText(m_model->text());
    m_add->setEnabled(m_model->canAdd());
}

void VoiceLabAdmireView::refreshList()
{
    clearLayout(m_list);
    for (const VoiceDecisions::AdmiredPassage &passage : m_model->passages()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("admiredRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(VoiceLabAdmireModel::authorLabel(passage),
                                     VoiceLabStyle::sans(13.5, QFont::DemiBold), Palette::ink()));
        // The label starts empty because twoLines needs the label's own font to shorten the
        // passage.
        QLabel *text = styledLabel(QString(), VoiceLabStyle::sans(13), Palette::inkSecondary(), true);
        text->setText(VoiceLabStyle::twoLines(passage.text, text->font(), 640));
        texts->addWidget(text);
        line->addLayout(texts, 1);
        auto *remove = new RemoveButton;
        remove->setObjectName(QStringLiteral("removeAdmired"));
        remove->setAccessibleName(VoiceLabAdmireModel::removeAccessibleName(passage));
        // The passage is captured by value, as the loop's reference ends long before a click. The
        // row only asks for the removal; showRemoval does the rest.
        connect(remove, &QAbstractButton::clicked, m_model.get(),
                [model = m_model.get(), passage] { model->requestRemoval(passage); });
        line->addWidget(remove, 0, Qt::AlignTop);
        m_list->addWidget(row);
        m_list->addWidget(new AdmireDivider);
    }
}

void VoiceLabAdmireView::showRemoval()
{
    // The changed signal comes for typing too, so this returns unless a removal is pending, and it
    // never opens a second sheet over one that still exists.
    if (!m_model->pendingRemoval() || m_removal)
        return;
    m_removal = new AlertSheet(QStringLiteral("Remove this passage?"),
                               QStringLiteral("It leaves your portrait with it."), window());
    m_removal->setObjectName(QStringLiteral("removeAdmiredSheet"));
    // Once closed, the sheet deletes itself and m_removal turns null, which lets the next request
    // open a new one.
    m_removal->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *cancel = m_removal->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
    cancel->setObjectName(QStringLiteral("cancelRemoveAdmired"));
    QAbstractButton *remove = m_removal->addButton(QStringLiteral("Remove"), AlertSheet::Role::destructive);
    remove->setObjectName(QStringLiteral("confirmRemoveAdmired"));
    // Every way of closing other than "Remove" reaches the model as a cancellation, so a request
    // is answered whichever way the sheet ends.
    connect(m_removal, &QDialog::finished, m_model.get(), [model = m_model.get(), sheet = m_removal, remove] {
        if (sheet && sheet->clickedButton() == remove)
            model->confirmRemoval();
        else
            model->cancelRemoval();
    });
    m_removal->open();
    // The keyboard starts on the harmless choice.
    cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace scrivet
