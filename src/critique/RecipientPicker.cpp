/*
 * Puts the choice of a draft's reader on screen: archetype cards, a step-by-step wizard for a
 * described person, and the picker that swaps between these and a row for the reader already
 * chosen. The widgets pass clicks and typing to their models and then show what the models answer.
 * The picker's content is made only in its refresh(), which drops the old content widget and
 * builds the view named by the model's shows(). View model signals reach it through a zero timer,
 * so a burst of them costs one rebuild, while a tab or Edit click calls it directly.
 */
#include "critique/RecipientPicker.h"

#include "critique/CritiqueParts.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/FocusRing.h"
#include "design/core/Palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// A tab of the picker: filled with the accent when selected.
class PickerTab final : public QAbstractButton {
public:
    // Whether a tab is selected is fixed when it is made. The picker builds new tabs when its mode
    // changes, so there is no setter and no repaint to keep in step.
    PickerTab(const QString &text, bool selected) : m_selected(selected)
    {
        setText(text);
        setAccessibleName(text);
        setFont(sans(12, selected ? QFont::DemiBold : QFont::Normal).font());
        setCursor(Qt::PointingHandCursor);
        // A fixed policy holds the tab to its size hint and leaves the row's spare width to the
        // stretch after the tabs.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Adds 12 on each side, 6 above and below, and 1 more in width because toSize() rounds to
        // the nearest integer: text 80.4 wide gives 105.4, rounded to 105, still more than the
        // 104.4 needed.
        return QSizeF(metrics.horizontalAdvance(text()) + 24 + 1, metrics.height() + 12).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset is half the 0.5 pen, so the outline's whole stroke falls inside the widget
        // instead of being clipped at its edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
        if (m_selected) {
            painter.fillPath(path, Palette::accent());
        } else {
            painter.setPen(QPen(withOpacity(Palette::ink(), 0.2), 0.5));
            painter.drawPath(path);
        }
        painter.setPen(m_selected ? Palette::paper() : withOpacity(Palette::ink(), 0.65));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    bool m_selected;
};

// The answer field: grows from two to four lines, then scrolls.
class AnswerField final : public QPlainTextEdit {
public:
    AnswerField()
    {
        setFrameShape(QFrame::NoFrame);
        setFont(sans(13, QFont::Normal, FontDesign::serif).font());
        // An unfilled viewport lets the card around the field show through.
        viewport()->setAutoFillBackground(false);
        // Without the document's own margin, the height set in fit() needs to allow for the lines
        // and a fixed 4 only.
        document()->setDocumentMargin(0);
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        // No text change has happened yet, so the two-line starting height has to be set by hand.
        fit();
    }
    // Sets the height from the number of lines, held between 2 and 4. With a line spacing of 18,
    // one line gives 2 * 18 + 4 = 40, three give 58, and seven are held to four and give 76, the
    // rest being reached by scrolling.
    void fit()
    {
        const QFontMetrics metrics(font());
        // A plain text edit's document layout reports its height in lines, not pixels, which is
        // why this value can be clamped to 2 and 4 and then multiplied by the line spacing.
        const int lines = std::clamp(int(document()->size().height()), 2, 4);
        setFixedHeight(lines * metrics.lineSpacing() + 4);
    }
};

} // namespace

// --- Card.

RecipientArchetypeCard::RecipientArchetypeCard(const RecipientArchetype &archetype, QWidget *parent)
    : QAbstractButton(parent)
    , m_archetype(archetype)
{
    setText(archetype.label);
    setAccessibleName(QStringLiteral("Reader archetype: ") + archetype.label);
    // The blurb is painted by hand, so it is also given as the description for assistive
    // technology to read.
    setAccessibleDescription(archetype.blurb);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Measures the card with the fonts, margins and gaps that paintEvent() draws with; a change to one
// must be made in the other. At width 240 the text has 216. With a title 20 high and three blurb
// lines of 16, the height is 12 + 20 + 6 + 48 + 4 + 12 = 102. With one line the sum is 66, so the
// floor of 84 applies.
int RecipientArchetypeCard::heightForWidth(int width) const
{
    const QFontMetricsF title(glyphic(15).font());
    const QFontMetricsF blurb(sans(12, QFont::Normal, FontDesign::serif).font());
    // The height of 10000 only leaves room to wrap freely. The width is held to at least 40
    // because a card narrower than 24 would otherwise ask for a negative one.
    const QRectF text =
        blurb.boundingRect(QRectF(0, 0, std::max(40, width - 24), 10000), Qt::TextWordWrap, m_archetype.blurb);
    // The line count is recovered from the measured height, 48 / 16 = 3, and allows 2 more for
    // each gap between lines.
    const int lines = int(std::ceil(text.height() / blurb.height()));
    return std::max(84, int(std::ceil(12 + title.height() + 6 + text.height() + (lines - 1) * 2 + 12)));
}

QSize RecipientArchetypeCard::sizeHint() const
{
    // Takes its height from heightForWidth(), so the hint and the laid-out card agree at 240.
    return {240, heightForWidth(240)};
}

QSize RecipientArchetypeCard::minimumSizeHint() const
{
    // The minimum height equals the floor in heightForWidth(), so the two cannot contradict each
    // other.
    return {120, 84};
}

void RecipientArchetypeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.fillPath(path, isDown() ? Palette::sunken() : Palette::card());
    painter.setPen(QPen(withOpacity(Palette::ink(), underMouse() ? 0.25 : 0.12), 0.5));
    painter.drawPath(path);
    const QFont titleFont = glyphic(15).font();
    painter.setFont(titleFont);
    painter.setPen(Palette::ink());
    // The title's height is measured here because the blurb starts 6 below it.
    const double titleHeight = QFontMetricsF(titleFont).height();
    painter.drawText(QRectF(12, 12, width() - 24, titleHeight), Qt::AlignLeft | Qt::AlignTop, m_archetype.label);
    painter.setFont(sans(12, QFont::Normal, FontDesign::serif).font());
    painter.setPen(withOpacity(Palette::ink(), 0.6));
    // The 30 taken off is the top margin of 12, the gap of 6 and the bottom margin of 12. A card
    // 102 high with a title of 20 leaves 52 for the blurb, the 48 + 4 that heightForWidth()
    // counted.
    painter.drawText(QRectF(12, 12 + titleHeight + 6, width() - 24, height() - titleHeight - 30),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_archetype.blurb);
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

// --- Wizard.

RecipientWizard::RecipientWizard(std::optional<QString> prefillRelationship, std::optional<Recipient> initial,
                                 std::function<void(const Recipient &)> onComplete, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(prefillRelationship), std::move(initial), std::move(onComplete))
{
    setObjectName(QStringLiteral("critique-recipient-wizard"));
    // Runs before the field exists, so whatever it puts in the model is there when the closing
    // refresh() reads the current answer.
    m_model.prefill();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *progressRow = new QHBoxLayout;
    progressRow->setSpacing(6);
    m_progress = new QWidget;
    // Room for one wide capsule of 18, three of 6 and the three gaps of 6 between them, 54 in all.
    // It has to follow the sizes used in refresh().
    m_progress->setFixedSize(18 + 3 * 6 + 3 * 6, 6);
    progressRow->addWidget(m_progress);
    progressRow->addStretch();
    m_stepText = label(QString(), sans(10.5), withOpacity(Palette::ink(), 0.4));
    progressRow->addWidget(m_stepText);
    column->addLayout(progressRow);
    m_prompt = label(QString(), glyphic(15), Palette::ink(), true);
    column->addWidget(m_prompt);
    auto *fieldFrame = new CardFrame(Palette::card());
    fieldFrame->setOutline(withOpacity(Palette::ink(), 0.15), 0.5);
    auto *fieldBox = new QVBoxLayout(fieldFrame);
    fieldBox->setContentsMargins(10, 10, 10, 10);
    // Kept as a plain QPlainTextEdit because AnswerField is local to this file; refresh() casts it
    // back and relies on this line.
    m_field = new AnswerField;
    m_field->setObjectName(QStringLiteral("critique-wizard-field"));
    fieldBox->addWidget(m_field);
    column->addWidget(fieldFrame);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_back = new CritiqueButton(QStringLiteral("Back"), sans(12), withOpacity(Palette::ink(), 0.6), QColor(),
                                QMarginsF(0, 6, 0, 6));
    m_back->setObjectName(QStringLiteral("critique-wizard-back"));
    buttons->addWidget(m_back);
    buttons->addStretch();
    m_skip = new CritiqueButton(QStringLiteral("Skip this"), sans(12), withOpacity(Palette::ink(), 0.5), QColor(),
                                QMarginsF(0, 6, 0, 6));
    m_skip->setObjectName(QStringLiteral("critique-wizard-skip"));
    buttons->addWidget(m_skip);
    m_next = new CritiqueButton(QStringLiteral("Next"), sans(12, QFont::DemiBold), Palette::paper(), Palette::accent(),
                                QMarginsF(14, 6, 14, 6));
    m_next->setObjectName(QStringLiteral("critique-wizard-next"));
    buttons->addWidget(m_next);
    column->addLayout(buttons);

    // Each edit goes to the model at once, so Next, Skip and Back can act on the model without
    // reading the field.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_model.setCurrentAnswer(m_field->toPlainText()); });
    // Shared by Next and Skip. The model holds onComplete, and what that sets off may end this
    // wizard, so the guarded pointer is looked at after advance() returns and before refresh()
    // touches any widget. A true result leaves the widgets as they are.
    const auto advance = [this] {
        QPointer<RecipientWizard> alive(this);
        if (!m_model.advance() && alive)
            refresh();
    };
    connect(m_skip, &QAbstractButton::clicked, this, advance);
    connect(m_next, &QAbstractButton::clicked, this, advance);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        m_model.back();
        refresh();
    });
    refresh();
}

// Copies the model's current step into the widgets. It runs at construction and after a move
// between steps, not while the user types, so typing never has its cursor disturbed from here.
void RecipientWizard::refresh()
{
    // The model's step has to be a valid index into specs(), since at() does no fallback.
    const RecipientWizardModel::StepSpec &wizardStep = RecipientWizardModel::specs().at(m_model.step());
    m_stepText->setText(m_model.progressText());
    m_prompt->setText(wizardStep.prompt);
    m_field->setPlaceholderText(wizardStep.placeholder);
    // Setting the text again would lose the cursor and the undo history, so an equal text is left
    // alone.
    if (m_field->toPlainText() != m_model.currentAnswer()) {
        // Keeps the new text from being written back to the model as if it had been typed. The
        // block also silences the field's own connection to fit(), hence the explicit call below.
        const QSignalBlocker block(m_field);
        m_field->setPlainText(m_model.currentAnswer());
        static_cast<AnswerField *>(m_field)->fit();
    }
    m_back->setVisible(m_model.showsBack());
    m_skip->setText(m_model.skipLabel());
    m_skip->setAccessibleName(m_model.skipLabel());
    m_next->setText(m_model.nextLabel());
    m_next->setAccessibleName(m_model.nextLabel());
    // The labels may have changed in width, so the layout is told to ask for the size hints again.
    m_skip->updateGeometry();
    m_next->updateGeometry();
    // The capsules: the current one wide in the accent.
    delete m_progress->layout();
    // The old capsules are gathered before any new one is made, so only the previous step's are
    // deleted.
    const QList<QWidget *> old = m_progress->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    // The left edge of the next capsule. On the second of four steps the capsules start at 0, 12,
    // 36 and 48, the second being 18 wide.
    double x = 0;
    for (int i = 0; i < m_model.stepCount(); ++i) {
        const bool current = i == m_model.step();
        auto *capsule = new CardFrame(current ? Palette::accent() : withOpacity(Palette::ink(), 0.15), 3, m_progress);
        capsule->setGeometry(int(x), 0, current ? 18 : 6, 6);
        // A child added to a parent that is already visible stays hidden until it is shown.
        capsule->show();
        x += (current ? 18 : 6) + 6;
    }
}

// --- Picker.

RecipientPicker::RecipientPicker(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(viewModel)
{
    setObjectName(QStringLiteral("critique-recipient-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(label(QStringLiteral("WHO'S READING THIS?"), sans(10, QFont::DemiBold, FontDesign::standard, 1.2),
                            withOpacity(Palette::ink(), 0.5)));
    header->addWidget(label(QStringLiteral("optional"), sans(10.5), withOpacity(Palette::ink(), 0.35)));
    header->addStretch();
    column->addLayout(header);
    // Holds the current content widget, which refresh() replaces; the header above it is made once
    // and stays.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body);
    // As tall as its content at the width it is given (the cards' blurbs
    // wrap), never capped at the height it would have at its preferred width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Gathers signals that arrive in one turn into a single refresh(), and puts it off until the
    // handler that raised them has returned.
    const auto queue = [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a signal raised during it can queue another.
            m_refreshQueued = false;
            refresh();
        });
    };
    connect(&viewModel, &CritiqueViewModel::recipientChanged, this, queue);
    connect(&viewModel, &CritiqueViewModel::archetypesChanged, this, queue);
    refresh();
}

// Searches the current content only, so cards of a discarded grid still waiting for deletion are
// not returned. The list is empty while the row or the wizard is shown.
QList<RecipientArchetypeCard *> RecipientPicker::cards() const
{
    return m_content ? m_content->findChildren<RecipientArchetypeCard *>() : QList<RecipientArchetypeCard *>();
}

// The index has to match the one addTab uses in refresh(). The result is null while the selected
// row is shown.
QAbstractButton *RecipientPicker::tab(RecipientPickerModel::Mode mode) const
{
    return m_tabs[mode == RecipientPickerModel::Mode::archetype ? 0 : 1];
}

void RecipientPicker::refresh()
{
    const RecipientPickerModel::Shows shows = m_model.shows();
    // The wizard keeps its typing while its identity stands.
    if (shows == RecipientPickerModel::Shows::wizard && m_wizard && m_wizardIdentity == m_model.wizardIdentity())
        return;
    // The old content goes from sight now but is deleted later, because a click on one of its own
    // tabs or on Edit can be what called refresh(), and the sender must outlive its signal.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the old content, so they are cleared before anything new is built; those
    // not set again below stay null for the accessors.
    m_wizard = nullptr;
    m_change = m_edit = nullptr;
    m_tabs[0] = m_tabs[1] = nullptr;
    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    if (shows == RecipientPickerModel::Shows::selectedRow) {
        // The model's selectedRow is taken to mean that a recipient is set, as the optional is
        // read without a test. The copy also serves the Edit handler after this method returns.
        const Recipient recipient = *m_viewModel.recipient();
        auto *row = new CardFrame(Palette::card());
        row->setObjectName(QStringLiteral("critique-selected-recipient"));
        row->setOutline(withOpacity(Palette::accent(), 0.25), 0.5);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 12, 12, 12);
        h->setSpacing(10);
        QWidget *person = glyphMark(Glyph::person, 11, Palette::accent());
        person->setContentsMargins(0, 2, 0, 0);
        h->addWidget(person, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel *first = label(recipient.readingAsLine(), sans(13, QFont::Medium), Palette::ink(), true);
        first->setObjectName(QStringLiteral("critique-selected-recipient-line"));
        texts->addWidget(first);
        if (const std::optional<QString> detail = RecipientPickerModel::detailLine(recipient)) {
            QLabel *second =
                label(*detail, sans(12, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), 0.6), true);
            second->setObjectName(QStringLiteral("critique-selected-recipient-detail"));
            texts->addWidget(second);
        }
        h->addLayout(texts, 1);
        h->addSpacing(8);
        // When editing is not offered, m_edit stays null.
        if (RecipientPickerModel::offersEdit(recipient)) {
            m_edit = new CritiqueButton(QStringLiteral("Edit"), sans(11.5, QFont::Medium), Palette::accent(), QColor(),
                                        QMarginsF(2, 1, 2, 1));
            m_edit->setObjectName(QStringLiteral("critique-recipient-edit"));
            connect(m_edit, &QAbstractButton::clicked, this, [this, recipient] {
                m_model.edit(recipient);
                refresh();
            });
            h->addWidget(m_edit, 0, Qt::AlignTop);
        }
        m_change = new CritiqueButton(QStringLiteral("Change"), sans(11.5, QFont::Medium), Palette::accent(), QColor(),
                                      QMarginsF(2, 1, 2, 1));
        m_change->setObjectName(QStringLiteral("critique-recipient-change"));
        // Unlike Edit, this does not rebuild the view itself; the row is replaced when a view
        // model signal queues a refresh().
        connect(m_change, &QAbstractButton::clicked, this, [this] { m_model.clear(); });
        h->addWidget(m_change, 0, Qt::AlignTop);
        content->addWidget(row);
    } else {
        auto *tabs = new QHBoxLayout;
        tabs->setSpacing(6);
        const auto addTab = [&](const QString &text, RecipientPickerModel::Mode mode, int index) {
            auto *tab = new PickerTab(text, m_model.mode() == mode);
            tab->setObjectName(index == 0 ? QStringLiteral("critique-tab-archetype")
                                          : QStringLiteral("critique-tab-custom"));
            connect(tab, &QAbstractButton::clicked, this, [this, mode] {
                m_model.setMode(mode);
                refresh();
            });
            tabs->addWidget(tab);
            m_tabs[index] = tab;
        };
        addTab(QStringLiteral("Pick a reader"), RecipientPickerModel::Mode::archetype, 0);
        addTab(QStringLiteral("Describe a real person"), RecipientPickerModel::Mode::custom, 1);
        tabs->addStretch();
        content->addLayout(tabs);
        if (shows == RecipientPickerModel::Shows::archetypeGrid) {
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(10);
            grid->setVerticalSpacing(10);
            // Equal stretches keep the two columns equally wide, whatever the lengths of the
            // blurbs.
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
            const QList<RecipientArchetype> archetypes = m_viewModel.recipientArchetypes();
            for (int i = 0; i < archetypes.size(); ++i) {
                auto *card = new RecipientArchetypeCard(archetypes[i]);
                // The handler keeps its own copy, as the list is local to this block.
                const RecipientArchetype archetype = archetypes[i];
                connect(card, &QAbstractButton::clicked, this,
                        [this, archetype] { m_model.selectArchetype(archetype); });
                // Fills row by row: card 3 goes to row 1, column 1, and card 4 to row 2, column 0.
                grid->addWidget(card, i / 2, i % 2);
            }
            content->addLayout(grid);
        } else {
            // Noted as the wizard is built, so the next refresh() can tell whether the one on
            // screen still fits and keep it with its typing.
            m_wizardIdentity = m_model.wizardIdentity();
            QPointer<RecipientPicker> self(this);
            m_wizard = new RecipientWizard(m_viewModel.namedRecipientDescriptor(), m_model.editing(),
                                           [self](const Recipient &finished) {
                                               if (!self)
                                                   return;
                                               self->m_model.complete(finished);
                                               // The callback runs inside the wizard's own click.
                                               // Waiting a turn lets that handler finish before
                                               // refresh() replaces the wizard, and the picker is
                                               // tested again because it may have gone meanwhile.
                                               QTimer::singleShot(0, self, [self] {
                                                   if (self)
                                                       self->refresh();
                                               });
                                           });
            content->addWidget(m_wizard);
        }
    }
    // Added last, so the body receives the content with its layout already filled.
    m_body->addWidget(m_content);
}

void RecipientPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, withOpacity(Palette::sunken(), 0.6));
}

} // namespace scrivet
