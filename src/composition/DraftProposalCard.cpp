/*
 * Builds the card on which a draft proposal is settled and keeps it in step with the view model.
 * The fixed widgets are laid out once, in the constructor; after that, change signals from the
 * view model lead to refresh, which reads the proposal anew and rewrites the texts, the choice
 * buttons and the primary button. Decisions run the other way, as calls into CompositionMargin,
 * and the card shows their outcome when the view model reports a change. The whole labels of the
 * choices are kept apart from the buttons, so a resize can cut them afresh.
 */
#include "composition/DraftProposalCard.h"

#include "composition/CompositionLook_p.h"
#include "composition/EditorNotices.h"
#include "composition/QueueTrayParts_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DraftProposalCardText.h"
#include "design/FlowLayout.h"
#include "design/LinkButton.h"
#include "design/MenuPlacement.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/SymbolPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace scrivet {

using namespace detail;

namespace {

// A menu item's text shown as written: "&" is no mnemonic.
QString menuText(QString text)
{
    // "Q&A" becomes "Q&&A", which the menu draws as "Q&A". Left single, the "&" would vanish and
    // mark the "A" as a shortcut. The text is taken by value, so the caller's string stays as it
    // was.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

namespace detail {

// The card's headline: the lead, the scope's label in semibold and the
// suffix, wrapped over as many lines as they need. Set as plain text pieces.
class DraftProposalHeadline final : public QWidget {
public:
    explicit DraftProposalHeadline(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("draftProposalHeadline"));
        m_document.setDocumentMargin(0);
        m_document.setDefaultFont(roomLook::pontano(12.5, QFont::Normal, FontDesign::serif));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Lets a layout ask heightForWidth, so the headline gets more height when a narrow card
        // makes it wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setHeadline(const DraftProposalCardText::Headline &headline)
    {
        // A refresh can come while the writer types, so an unchanged headline is left alone. The
        // isEmpty test lets the first call through even if the headline equals the default one
        // m_headline starts with.
        if (headline == m_headline && !m_document.isEmpty())
            return;
        m_headline = headline;
        m_document.clear();
        QTextCursor cursor(&m_document);
        QTextBlockFormat block;
        block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        // Set before any text goes in, so the pieces land in a block that already has the 3 extra
        // pixels between its lines.
        cursor.setBlockFormat(block);
        QTextCharFormat plain;
        plain.setFont(m_document.defaultFont());
        plain.setForeground(roomLook::ink(0.85));
        QTextCharFormat bold = plain;
        bold.setFontWeight(QFont::DemiBold);
        cursor.insertText(headline.lead, plain);
        if (headline.label)
            cursor.insertText(*headline.label, bold);
        cursor.insertText(headline.suffix, plain);
        setAccessibleName(headline.text());
        // The wrapped height depends on the text, so the layout has to ask for it again; update
        // alone would repaint within the old height.
        updateGeometry();
        update();
    }
    QString text() const { return m_headline.text(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measures on a copy, since a layout may try several widths and m_document should keep the
        // one it is painted at. The width is held to at least 1, as a negative one turns wrapping
        // off. The height is rounded up, 31.2 to 32, so the last line is not clipped.
        std::unique_ptr<QTextDocument> measure(m_document.clone());
        measure->setTextWidth(std::max(1, width));
        return int(std::ceil(measure->size().height()));
    }
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }
    // The least height follows the present width: at 200 wide it is the height for 200, below 60
    // the height for 60. A widget that has no real width yet thus does not ask for a tower of
    // single words.
    QSize minimumSizeHint() const override { return {60, heightForWidth(std::max(60, width()))}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_document.setTextWidth(width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, roomLook::ink(0.85));
        m_document.documentLayout()->draw(&painter, context);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_document.setTextWidth(width());
    }

private:
    mutable QTextDocument m_document;
    DraftProposalCardText::Headline m_headline;
};

} // namespace detail

// m_choices is declared ahead of m_choicesLayout in the class and must stay so, as members are
// initialized in that order and the layout is handed the widget. The labels start empty. The
// refresh at the end fills them and decides whether the card shows, so it has to come after the
// last widget is made.
DraftProposalCard::DraftProposalCard(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_close(new CloseGlyphButton(9, 0.45, DraftProposalCardText::closeToolTip, this))
    , m_headline(new DraftProposalHeadline(this))
    , m_choices(new QWidget(this))
    , m_choicesLayout(new QVBoxLayout(m_choices))
{
    setObjectName(QStringLiteral("draftProposalCard"));
    setAccessibleName(QStringLiteral("Draft proposal"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(roomLook::label(
        QStringLiteral("SCRIVET"), roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 1), roomLook::ochre()));
    header->addStretch(1);
    m_close->setObjectName(QStringLiteral("draftProposalCloseButton"));
    header->addWidget(m_close);
    column->addLayout(header);

    column->addWidget(m_headline);
    m_note = roomLook::label(QString(), roomLook::italic(roomLook::pontano(12, QFont::Normal, FontDesign::serif)),
                             roomLook::ink(0.7), true);
    m_note->setObjectName(QStringLiteral("draftProposalNote"));
    column->addWidget(m_note);
    m_flaggedNotes = roomLook::label(QString(), roomLook::pontano(11), roomLook::mutedInk(), true);
    m_flaggedNotes->setObjectName(QStringLiteral("draftProposalFlaggedNotes"));
    column->addWidget(m_flaggedNotes);
    m_notePrompt = roomLook::label(QString(), roomLook::pontano(11), roomLook::mutedInk(), true);
    m_notePrompt->setObjectName(QStringLiteral("draftProposalNotePrompt"));
    column->addWidget(m_notePrompt);

    m_choicesLayout->setContentsMargins(0, 0, 0, 0);
    m_choicesLayout->setSpacing(4);
    // First in the choices' layout, so it stands above the buttons that showChoices appends later.
    m_tooLong = roomLook::label(QString(), roomLook::pontano(11.5), roomLook::mutedInk(), true, m_choices);
    m_tooLong->setObjectName(QStringLiteral("draftProposalTooLong"));
    m_choicesLayout->addWidget(m_tooLong);
    column->addWidget(m_choices);

    // The actions wrap to a second line in a narrow margin rather than
    // widening the card.
    auto *actionRow = new QWidget(this);
    auto *actions = new FlowLayout(8, 6, actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    m_primary = new PrimaryButton(QStringLiteral("Draft it"), actionRow);
    m_primary->setObjectName(QStringLiteral("draftProposalPrimaryButton"));
    m_scope = new QueueTrayButton(QStringLiteral("Change scope"), roomLook::pontano(11.5, QFont::Medium),
                                  roomLook::ink(0.75), actionRow);
    m_scope->setObjectName(QStringLiteral("draftProposalScopeButton"));
    m_scope->setToolTip(QStringLiteral("Change scope"));
    m_scope->setMenuChevron(true);
    m_scope->setFace(QColor(), QColor(), 0, QMarginsF(2, 0, 2, 0));
    // As tall as the buttons beside it, so the three stand centred on a line.
    m_scope->setFixedHeight(m_primary->sizeHint().height());
    m_addNote = new SecondaryButton(QStringLiteral("Add a note"), actionRow);
    m_addNote->setObjectName(QStringLiteral("draftProposalAddNoteButton"));
    m_addNote->setFixedHeight(m_primary->sizeHint().height());
    actions->addWidget(m_primary);
    actions->addWidget(m_scope);
    actions->addWidget(m_addNote);
    column->addSpacing(2);
    column->addWidget(actionRow);

    connect(m_close, &CloseGlyphButton::clicked, this,
            [this] { CompositionMargin::dismissDraftProposal(m_viewModel); });
    connect(m_primary, &QAbstractButton::clicked, this,
            [this] { CompositionMargin::confirmDraftProposal(m_viewModel); });
    connect(m_scope, &QAbstractButton::clicked, this, &DraftProposalCard::openScopeMenu);
    connect(m_addNote, &QAbstractButton::clicked, this, &DraftProposalCard::addNoteRequested);
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // A proposal can appear or go in either state of the card, so the first group refreshes
        // without a test. Typing is tested, which spares a hidden card the work.
        switch (field) {
        case Field::draftProposal:
        case Field::conversationStreaming:
        case Field::pendingReviewNotes:
        case Field::reviewPhase: refresh(); break;
        case Field::editorBuffer:
            // The word count and the sections follow the typing.
            if (m_viewModel.draftProposal())
                refresh();
            break;
        default: break;
        }
    });
    // The signal tells of later changes, so a proposal already standing when the card is made is
    // picked up here.
    refresh();
}

QString DraftProposalCard::headlineText() const
{
    return m_headline->text();
}

QAbstractButton *DraftProposalCard::primaryButton() const
{
    return m_primary;
}

QAbstractButton *DraftProposalCard::scopeButton() const
{
    return m_scope;
}

QAbstractButton *DraftProposalCard::addNoteButton() const
{
    return m_addNote;
}

QList<QAbstractButton *> DraftProposalCard::choiceButtons() const
{
    return m_choiceButtons;
}

// Brings the card in line with the view model. It can run often, as the headline, the lines and
// the choice buttons are compared first and left alone if they would come out the same. Without a
// proposal it clears the id and hides the card but leaves the old texts, which the next proposal
// overwrites before the card shows again.
void DraftProposalCard::refresh()
{
    const std::optional<CompositionViewModel::DraftProposal> &proposal = m_viewModel.draftProposal();
    if (!proposal) {
        m_proposalID = QUuid();
        m_shown = false;
        showAsPart(this, false);
        return;
    }
    m_proposalID = proposal->id;
    using namespace DraftProposalCardText;
    m_headline->setHeadline(headline(m_viewModel, *proposal));

    const auto showLine = [](QLabel *label, const std::optional<QString> &text) {
        if (label->text() != text.value_or(QString()))
            label->setText(text.value_or(QString()));
        // A hidden label takes no place in the column. Presence decides, not content: an empty
        // string that is present would still take up its line.
        label->setVisible(text.has_value());
    };
    showLine(m_note, noteLine(*proposal));
    showLine(m_flaggedNotes, flaggedNotesLine(m_viewModel, *proposal));
    showLine(m_notePrompt, notePrompt(*proposal));

    QStringList labels;
    QList<std::function<void()>> choose;
    std::optional<QString> lead;
    QList<DraftScopeInference::Section> sections;
    // Candidates come first: when they show, tooLongText is not asked and lead stays empty, so no
    // explanation stands above them. Otherwise a lead text brings the piece's sections as choices
    // below it. With neither, the lists stay empty and showChoices hides the whole area.
    if (showsCandidates(*proposal)) {
        sections = proposal->candidates;
    } else if ((lead = tooLongText(m_viewModel, *proposal))) {
        sections = CompositionMargin::draftProposalSections(m_viewModel);
    }
    for (const DraftScopeInference::Section &section : sections) {
        labels.append(sectionButtonLabel(section));
        // The section is captured by value because the list it comes from ends with refresh, while
        // the click comes later.
        choose.append([this, section] {
            CompositionMargin::chooseDraftProposalScope(
                m_viewModel, DraftScope::span(section.title, section.paragraphs, section.words));
        });
    }
    showChoices(labels, choose, lead.value_or(QString()));

    m_primary->setText(primaryLabel(*proposal));
    m_primary->setAccessibleName(m_primary->text());
    m_primary->setEnabled(primaryEnabled(m_viewModel, *proposal));
    m_shown = true;
    showAsPart(this, true);
}

// Shows one button per label under the lead. labels and choose must be equally long, since an
// entry of choose is read by each label's index. If the labels match those of the last call, the
// present buttons are kept and reconnected, so focus and a press in progress survive a refresh
// during typing; otherwise new ones are built.
void DraftProposalCard::showChoices(const QStringList &labels, const QList<std::function<void()>> &choose,
                                    const QString &lead)
{
    if (m_tooLong->text() != lead)
        m_tooLong->setText(lead);
    m_tooLong->setVisible(!lead.isEmpty());
    m_choices->setVisible(!lead.isEmpty() || !labels.isEmpty());
    if (labels == m_choiceLabels) {
        // Same buttons: only what they choose may have changed.
        for (qsizetype i = 0; i < m_choiceButtons.size(); ++i) {
            // The old connection goes first, or one click would run both the earlier choice and
            // the new one. The earlier one holds the section as it was, perhaps with paragraphs
            // that have since changed.
            m_choiceButtons.at(i)->disconnect(this);
            connect(m_choiceButtons.at(i), &QAbstractButton::clicked, this, choose.at(i));
        }
        return;
    }
    for (QAbstractButton *button : std::as_const(m_choiceButtons)) {
        // deleteLater leaves the button alive until control is back in the event loop, so it is
        // taken out and hidden now, or it would stand among the new ones. A plain delete could
        // strike a button whose own click led here.
        m_choicesLayout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_choiceButtons.clear();
    // Holds the whole labels at the same indexes as m_choiceButtons. fitChoiceLabels walks both
    // lists together, so they have to change together.
    m_choiceLabels = labels;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *button = new LinkButton(labels.at(i), ButtonRole::none, m_choices);
        button->setObjectName(QStringLiteral("draftProposalChoice"));
        // A long heading is cut to the card, never widens it.
        button->setMinimumWidth(1);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, choose.at(i));
        m_choicesLayout->addWidget(button, 0, Qt::AlignLeft);
        m_choiceButtons.append(button);
    }
    // New buttons start with the whole label; without this they would stay uncut until the next
    // resize.
    fitChoiceLabels();
}

// The actions are connected with the card as context, so they fall silent if the card is destroyed
// before the menu, whoever owns the menu.
QMenu *DraftProposalCard::buildScopeMenu(QWidget *parent)
{
    using namespace DraftProposalCardText;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("draftProposalScopeMenu"));
    QAction *passage = menu->addAction(menuText(passageItem(m_viewModel)));
    passage->setEnabled(passageItemEnabled(m_viewModel));
    connect(passage, &QAction::triggered, this, [this] {
        // The passage is read again on the click and may be gone by then, in which case nothing is
        // chosen.
        if (const std::optional<DraftScope> scope = CompositionMargin::draftProposalPassageScope(m_viewModel))
            CompositionMargin::chooseDraftProposalScope(m_viewModel, *scope);
    });
    const QList<DraftScopeInference::Section> sections = CompositionMargin::draftProposalSections(m_viewModel);
    if (!sections.isEmpty()) {
        QMenu *sub = menu->addMenu(QStringLiteral("A section"));
        for (const DraftScopeInference::Section &section : sections) {
            connect(sub->addAction(menuText(sectionItem(section))), &QAction::triggered, this, [this, section] {
                CompositionMargin::chooseDraftProposalScope(
                    m_viewModel, DraftScope::span(section.title, section.paragraphs, section.words));
            });
        }
    }
    const QList<std::pair<int, QString>> paragraphs = CompositionMargin::draftProposalParagraphChoices(m_viewModel);
    if (!paragraphs.isEmpty()) {
        QMenu *sub = menu->addMenu(QStringLiteral("A paragraph"));
        for (const auto &[number, preview] : paragraphs) {
            // A plain copy for the lambda, as a structured binding cannot be captured before
            // C++20. It is just the number: paragraphScope makes the scope on the click, from the
            // view model as it is then, whereas a section item carries the section read when the
            // menu was built.
            const int chosen = number;
            connect(sub->addAction(menuText(paragraphItem(number, preview))), &QAction::triggered, this,
                    [this, chosen] {
                        CompositionMargin::chooseDraftProposalScope(m_viewModel, m_viewModel.paragraphScope(chosen));
                    });
        }
    }
    connect(menu->addAction(QStringLiteral("The whole piece")), &QAction::triggered, this,
            [this] { CompositionMargin::chooseDraftProposalScope(m_viewModel, m_viewModel.wholePieceScope()); });
    return menu;
}

void DraftProposalCard::openScopeMenu()
{
    QMenu *menu = buildScopeMenu(this);
    // The card is the menu's parent, so without this closed menus would pile up until the card
    // goes, one for each opening.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    popUpMenu(menu, m_scope, 2);
}

void DraftProposalCard::fitChoiceLabels()
{
    // The 22 are the column's margins, 11 on each side, and 4 more are held back. A card 300 wide
    // leaves 274 for a label; below 106 the floor of 80 takes over, so a card without its real
    // width yet does not cut labels to almost nothing.
    const int available = std::max(80, width() - 22 - 4);
    for (qsizetype i = 0; i < m_choiceButtons.size(); ++i) {
        QAbstractButton *button = m_choiceButtons.at(i);
        // Starts from the whole label, not from the button's text, so a cut label grows back when
        // the card widens.
        const QString &label = m_choiceLabels.at(i);
        const QString shown = QFontMetrics(button->font()).elidedText(label, Qt::ElideRight, available);
        if (button->text() != shown) {
            button->setText(shown);
            // A label that fits again gets an empty tool tip, which clears the one from when it
            // was cut. The accessible name stays whole either way.
            button->setToolTip(shown == label ? QString() : label);
            button->setAccessibleName(label);
            button->updateGeometry();
        }
    }
}

void DraftProposalCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChoiceLabels();
}

bool DraftProposalCard::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Qt hides a widget when its parent changes, so the state last set by refresh is applied
    // again. m_shown keeps it, as the widget's own visibility is lost in the move.
    if (event->type() == QEvent::ParentChange)
        showAsPart(this, m_shown);
    return handled;
}

void DraftProposalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, roomLook::ochre(0.07));
}

} // namespace scrivet
