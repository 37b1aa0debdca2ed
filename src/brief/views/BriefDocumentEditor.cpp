/*
 * Builds the editing pane once, then keeps its widgets in step with a model that holds the working
 * copy. User input goes straight into the model's setters; the model's changed signal starts a
 * zero-delay timer, and one refresh copies the state back into the widgets. That refresh writes a
 * field only if it differs, so the control being typed in is left alone. The outline and the
 * formatted text are costlier and are rebuilt only when the text or the mode they were built from
 * has changed. Saving, reverting, extracting and removing are left to the handlers, each of which
 * may be empty.
 */
#include "brief/views/BriefDocumentEditor.h"

#include "brief/views/BriefExtractionView.h"
#include "brief/views/BriefReadingText.h"
#include "brief/views/BriefViewKit_p.h"
#include "design/AlertSheet.h"
#include "design/FocusRingOverlay.h"
#include "design/LinkButton.h"
#include "design/MenuPicker.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/Switch.h"
#include "design/TextField.h"
#include "design/Transitions.h"
#include "model/brief/BriefDocument.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace scrivet {

using namespace detail;

namespace {

// Wraps the content in a frameless, vertically scrolling area that takes ownership of it. The area
// has no parent yet; the layout it is added to gives it one.
QScrollArea *plainScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the content's background fill on; otherwise the content
    // would paint over what lies behind it.
    content->setAutoFillBackground(false);
    return scroll;
}

// The plain-text editor's frame: #F3F0EA at 60 % behind, a hairline around.
class PlainTextFrame final : public FramedBox {
public:
    PlainTextFrame() : FramedBox(4, withOpacity(Palette::paper(), 0.6), Palette::hairline(), 0.5) { }
};

} // namespace

BriefDocumentEditor::BriefDocumentEditor(BriefDocumentEditorModel &model,
                                         std::optional<BriefExtractionCoordinator::Status> status, Handlers handlers,
                                         QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("brief-document-editor"));
    QVBoxLayout *layout = column(12, this);
    layout->setContentsMargins(20, 20, 20, 20);

    // Title and role.
    QHBoxLayout *header = row(12);
    m_title = new TextField;
    m_title->setObjectName(QStringLiteral("document-title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setFont(TextStyles::sans(13).font());
    m_title->setText(model.title());
    // textEdited fires for the user's typing but not for setText, so refresh can write the field
    // without the value coming back to the model. The pages field relies on the same.
    connect(m_title, &QLineEdit::textEdited, &m_model, &BriefDocumentEditorModel::setTitle);
    header->addWidget(m_title, 1);
    m_role = new MenuPicker;
    m_role->setObjectName(QStringLiteral("document-role"));
    m_role->setAccessibleName(QStringLiteral("Role"));
    // Each entry carries its role as an int, so the current entry is found by value here and in
    // refresh, and the order of this list can change freely.
    for (BriefRole role : {BriefRole::prompt, BriefRole::rubric, BriefRole::reference})
        m_role->addEntry(briefRoleLabel(role), int(role));
    m_role->setCurrentIndex(m_role->findData(int(model.role())));
    m_role->setFixedWidth(140);
    connect(m_role, &MenuPicker::activated, this,
            [this](int index) { m_model.setRole(BriefRole(m_role->entryData(index).toInt())); });
    header->addWidget(m_role);
    layout->addLayout(header);

    // Read once at construction; refresh does not update this line.
    if (const auto source = model.sourceLine())
        layout->addWidget(briefLabel(*source, 11, QFont::Normal, Palette::inkMuted()));

    // Reading area.
    QHBoxLayout *area = row(0);
    auto *outlineContent = new QWidget;
    m_outlineLayout = column(2, outlineContent);
    m_outlineLayout->setContentsMargins(0, 0, 8, 0);
    m_outlineColumn = plainScroll(outlineContent);
    m_outlineColumn->setFixedWidth(170);
    // Every row is a Tab stop, and the column scrolls to the one the
    // keyboard is on: the column itself is none.
    m_outlineColumn->setFocusPolicy(Qt::NoFocus);
    area->addWidget(m_outlineColumn);
    m_outlineDivider = new FramedBox(0, Palette::shade(), Qt::transparent, 0);
    m_outlineDivider->setFixedWidth(1);
    area->addWidget(m_outlineDivider);

    auto *textContent = new QWidget;
    m_textLayout = column(14, textContent);
    m_textScroll = plainScroll(textContent);
    m_textScroll->setObjectName(QStringLiteral("document-reading"));
    // The keyboard scrolls the column past the text, where Tab stops nowhere.
    new FocusRingOverlay(m_textScroll, 0);
    area->addWidget(m_textScroll, 1);
    layout->addLayout(area, 1);

    // The handler is looked up when the button is used. Calling an empty std::function would
    // throw, hence the test here and in the other handler calls.
    m_extraction = new BriefExtractionView(model.document(), status, [this] {
        if (m_handlers.extract)
            m_handlers.extract();
    });
    m_textLayout->addWidget(m_extraction);

    // Pages.
    m_pageBlock = new QWidget;
    QVBoxLayout *pageLayout = column(6, m_pageBlock);
    QHBoxLayout *pagesRow = row(8);
    pagesRow->addWidget(briefLabel(QStringLiteral("Pages"), 12, QFont::Normal, Palette::inkSecondary()));
    m_pages = new TextField;
    m_pages->setObjectName(QStringLiteral("document-pages"));
    m_pages->setAccessibleName(QStringLiteral("Pages"));
    m_pages->setFont(monospacedFont(11.5, QFont::Medium));
    m_pages->setMaximumWidth(260);
    m_pages->setText(model.selection());
    connect(m_pages, &QLineEdit::textEdited, &m_model, &BriefDocumentEditorModel::setSelection);
    pagesRow->addWidget(m_pages, 1);
    m_tokens = briefLabel({}, 11.5, QFont::Normal, Palette::inkSecondary());
    m_tokens->setObjectName(QStringLiteral("document-tokens"));
    pagesRow->addWidget(m_tokens);
    pagesRow->addStretch(1);
    pageLayout->addLayout(pagesRow);
    m_invalidPages = briefLabel({}, 11, QFont::Normal, Palette::ochreDeep(), true);
    m_invalidPages->setObjectName(QStringLiteral("invalid-pages"));
    pageLayout->addWidget(m_invalidPages);
    m_suggestionRow = new QWidget;
    QHBoxLayout *suggestionLayout = row(6, m_suggestionRow);
    m_suggestion = briefLabel({}, 11, QFont::Normal, Palette::inkMuted(), true);
    suggestionLayout->addWidget(m_suggestion, 1);
    auto *useIt = new LinkButton(QStringLiteral("Use it"));
    useIt->setObjectName(QStringLiteral("use-suggestion"));
    useIt->setFont(TextStyles::sans(11).font());
    connect(useIt, &QAbstractButton::clicked, this, [this] {
        // Asks the model again at the click rather than reusing the text on display. The pages
        // field is not written here: refresh copies the model's selection into it.
        if (const auto suggestion = m_model.suggestedSelection())
            m_model.setSelection(*suggestion);
    });
    suggestionLayout->addWidget(useIt, 0, Qt::AlignTop);
    pageLayout->addWidget(m_suggestionRow);
    m_glossary = briefLabel({}, 11, QFont::Normal, Palette::inkMuted(), true);
    pageLayout->addWidget(m_glossary);
    m_textLayout->addWidget(m_pageBlock);

    m_tokenWarning = briefLabel({}, 11, QFont::Normal, Palette::inkSecondary(), true);
    m_tokenWarning->setObjectName(QStringLiteral("token-warning"));
    m_textLayout->addWidget(m_tokenWarning);

    // The document's header row.
    QHBoxLayout *documentRow = row(10);
    documentRow->setContentsMargins(0, 4, 0, 0);
    documentRow->addWidget(captionLabel(QStringLiteral("The document"), 10, 0.8, Palette::inkSecondary()), 0,
                           Qt::AlignBaseline);
    m_documentNote = briefLabel({}, 11, QFont::Normal, Palette::inkMuted());
    documentRow->addWidget(m_documentNote, 0, Qt::AlignBaseline);
    documentRow->addStretch(1);
    m_editSwitch = new Switch(QStringLiteral("Edit text"));
    m_editSwitch->setObjectName(QStringLiteral("edit-text"));
    m_editSwitch->setTint(Palette::accent());
    m_editSwitch->setChecked(model.editingText());
    connect(m_editSwitch, &QAbstractButton::toggled, &m_model, &BriefDocumentEditorModel::setEditingText);
    documentRow->addWidget(m_editSwitch);
    m_textLayout->addLayout(documentRow);

    // The text body.
    m_bodyHolder = new QWidget;
    m_bodyLayout = column(0, m_bodyHolder);
    m_textLayout->addWidget(m_bodyHolder);
    auto *frame = new PlainTextFrame;
    QVBoxLayout *frameLayout = column(0, frame);
    frameLayout->setContentsMargins(8, 8, 8, 8);
    m_plainText = new QPlainTextEdit;
    m_plainText->setObjectName(QStringLiteral("document-text"));
    m_plainText->setAccessibleName(QStringLiteral("Document text"));
    m_plainText->setFrameShape(QFrame::NoFrame);
    m_plainText->viewport()->setAutoFillBackground(false);
    QPalette plainPalette = m_plainText->palette();
    // A transparent base lets the frame's tinted background show through the editor.
    plainPalette.setColor(QPalette::Base, Qt::transparent);
    plainPalette.setColor(QPalette::Text, Palette::ink());
    m_plainText->setPalette(plainPalette);
    m_plainText->setFont(TextStyles::sans(13, QFont::Normal, FontDesign::serif).font());
    // Tab moves on to the next control rather than typing into the text.
    m_plainText->setTabChangesFocus(true);
    m_plainText->setMinimumHeight(420);
    // Filled before textChanged is connected, so loading the text does not count as an edit in the
    // model.
    m_plainSynced = model.text();
    m_plainText->setPlainText(m_plainSynced);
    connect(m_plainText, &QPlainTextEdit::textChanged, this, [this] {
        // What the writer typed is already in the editor: the refresh must
        // not put it in again, which would move the cursor to the start.
        m_plainSynced = m_plainText->toPlainText();
        m_model.setText(m_plainSynced);
    });
    frameLayout->addWidget(m_plainText);
    m_bodyLayout->addWidget(frame);
    m_textLayout->addStretch(1);
    textContent->setContentsMargins(0, 0, 6, 10);

    // Actions.
    QHBoxLayout *actions = row(10);
    auto *remove = new LinkButton(QStringLiteral("Remove this document"), ButtonRole::destructive);
    remove->setObjectName(QStringLiteral("remove-document"));
    remove->setFont(TextStyles::sans(11.5).font());
    connect(remove, &QAbstractButton::clicked, this, &BriefDocumentEditor::confirmRemoval);
    actions->addWidget(remove);
    actions->addStretch(1);
    m_revert = new SecondaryButton(QStringLiteral("Revert"));
    m_revert->setObjectName(QStringLiteral("revert-document"));
    // Only calls the handler; the widgets change when the model reports its new state through
    // changed.
    connect(m_revert, &QAbstractButton::clicked, this, [this] {
        if (m_handlers.revert)
            m_handlers.revert();
    });
    actions->addWidget(m_revert);
    m_save = new PrimaryButton(QStringLiteral("Save changes"));
    m_save->setObjectName(QStringLiteral("save-document"));
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_handlers.save)
            m_handlers.save();
    });
    actions->addWidget(m_save);
    layout->addLayout(actions);

    // A zero-delay single shot runs once control returns to the event loop, after the setter that
    // caused the change has finished.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &BriefDocumentEditor::refresh);
    connect(&m_model, &BriefDocumentEditorModel::changed, this, &BriefDocumentEditor::scheduleRefresh);
    // Called directly, not through the timer: labels created empty above get their text here,
    // optional rows are shown or hidden, and the body is built for the first time.
    refresh();
}

void BriefDocumentEditor::scheduleRefresh()
{
    // Several changes in one pass of the event loop share a single refresh: three setter calls
    // start the timer once. It is already inactive when refresh runs, so a change made during a
    // refresh schedules another.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start(0);
}

void BriefDocumentEditor::setStatus(std::optional<BriefExtractionCoordinator::Status> status)
{
    // Goes only to the extraction view; the other widgets depend on the model and are left as they
    // are.
    m_extraction->refresh(std::move(status));
}

AlertSheet *BriefDocumentEditor::confirmRemoval()
{
    // One confirmation at a time: a repeated call returns the sheet that is already open. The
    // pointer clears itself when the closed sheet is deleted.
    if (m_removal)
        return m_removal;
    m_removal = new AlertSheet(m_model.removalTitle(), BriefDocumentEditorModel::removalMessage(), window());
    m_removal->setAttribute(Qt::WA_DeleteOnClose);
    m_removal->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
    QAbstractButton *confirm = m_removal->addButton(QStringLiteral("Remove"), AlertSheet::Role::destructive);
    confirm->setObjectName(QStringLiteral("confirm-remove"));
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        // Queued so that the handler runs after the button's click has been fully delivered, not
        // in the middle of it. If this editor is destroyed first, the pending call is dropped.
        if (m_handlers.remove)
            QMetaObject::invokeMethod(this, m_handlers.remove, Qt::QueuedConnection);
    });
    m_removal->open();
    return m_removal;
}

// A negative id means the extraction view; other ids are looked up in the formatted text. That
// text does not exist while the plain-text editor is shown or when there are no blocks, and then
// the call does nothing.
void BriefDocumentEditor::scrollToBlock(qint64 blockID)
{
    QWidget *target =
        blockID < 0 ? static_cast<QWidget *>(m_extraction) : (m_reading ? m_reading->blockWidget(blockID) : nullptr);
    if (!target)
        return;
    // Applies any pending layout first; right after a rebuild the target's position would
    // otherwise be out of date.
    m_textScroll->widget()->layout()->activate();
    const QPoint at = target->mapTo(m_textScroll->widget(), QPoint(0, 0));
    QScrollBar *bar = m_textScroll->verticalScrollBar();
    // A block near the end may lie below the last scroll position: with a maximum of 640, a block
    // at 900 scrolls to 640.
    const int value = std::clamp(at.y(), bar->minimum(), bar->maximum());
    // The extraction view comes at once, a heading of the text with a 0.2 s
    // ease-in-out.
    transitions::scroll(bar, value, blockID < 0 ? 0 : 200, QEasingCurve::InOutQuad);
}

// Throws away all rows and builds them anew from the model's outline, under a fixed first row that
// leads to the extraction view.
void BriefDocumentEditor::rebuildOutline()
{
    clearLayout(m_outlineLayout);
    QLabel *caption = captionLabel(QStringLiteral("Outline"), 9, 0.6, Palette::inkMuted());
    caption->setContentsMargins(0, 0, 0, 4);
    m_outlineLayout->addWidget(caption);
    auto addRow = [this](const QString &title, qint64 level, bool medium, qint64 target) {
        auto *area = new ClickArea([this, target] { scrollToBlock(target); });
        area->setObjectName(QStringLiteral("outline-row"));
        area->setToolTip(title);
        area->setAccessibleName(title);
        QHBoxLayout *rowLayout = row(0, area);
        // Each level indents by 10 px and stops growing at level 4: level 1 gives 0, level 3 gives
        // 20, level 6 gives 30. A level of 0 would give -10 and is raised to 0.
        const int indent = std::max<qint64>(0, 10 * (std::min<qint64>(level, 4) - 1));
        rowLayout->setContentsMargins(indent, 2, 0, 2);
        QLabel *label = briefLabel(title, 11.5, medium ? QFont::Medium : QFont::Normal,
                                   level <= 2 ? Palette::ink() : Palette::inkSecondary(), true);
        // Limits a wrapped title to two lines, with one spare pixel; the row's tooltip holds the
        // full title.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 1);
        rowLayout->addWidget(label, 1);
        m_outlineLayout->addWidget(area);
    };
    // The -1 is the id scrollToBlock takes for the extraction view.
    addRow(QStringLiteral("What Scrivet took"), 1, true, -1);
    for (const BriefTextLayout::OutlineEntry &entry : m_model.outline())
        addRow(entry.title, entry.level, entry.level < 2, entry.blockID);
    m_outlineLayout->addStretch(1);
}

// Swaps the body between the plain-text editor, which is kept and merely hidden, and a formatted
// view that is created afresh each time.
void BriefDocumentEditor::rebuildBody()
{
    const bool editing = m_model.editingText();
    // While editing, text changes need no work here because the editor already shows them. Both
    // remembered values start empty, so the first call always builds; a change of mode also gets
    // past this test, even if the text is the same.
    if (m_bodyEditing == editing && (editing || m_bodyText == m_model.text()))
        return;
    m_bodyEditing = editing;
    // The parent is the frame around the editor, so border and background disappear along with it.
    m_plainText->parentWidget()->setVisible(editing);
    if (m_reading) {
        m_reading->deleteLater();
        // Cleared at once although the widget lives until the event loop runs, so that
        // scrollToBlock cannot pick the old view.
        m_reading = nullptr;
    }
    // The placeholder has no member of its own and is found by object name. Deferred deletion also
    // keeps the child list unchanged while this loop walks it.
    for (QObject *child : m_bodyHolder->children()) {
        if (child->objectName() == QStringLiteral("no-text"))
            child->deleteLater();
    }
    if (editing)
        return;
    m_bodyText = m_model.text();
    if (m_model.blocks().empty()) {
        QLabel *none = briefLabel(BriefDocumentEditorModel::noTextYet(), 12, QFont::Normal, Palette::inkMuted(), true);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setObjectName(QStringLiteral("no-text"));
        m_bodyLayout->addWidget(none);
        return;
    }
    m_reading = new BriefReadingText(m_model.blocks());
    m_reading->setContentsMargins(4, 0, 4, 0);
    m_bodyLayout->addWidget(m_reading);
}

// Copies the model into the widgets. The comparisons matter: setting a line edit to the text it
// already holds would still move the cursor to the end while the user types in the middle.
void BriefDocumentEditor::refresh()
{
    if (m_title->text() != m_model.title())
        m_title->setText(m_model.title());
    if (m_role->currentData().toInt() != int(m_model.role()))
        m_role->setCurrentIndex(m_role->findData(int(m_model.role())));
    if (m_pages->text() != m_model.selection())
        m_pages->setText(m_model.selection());
    // Differs only when the text changed from outside the editor, such as by a revert. Replacing
    // it resets the cursor and the undo history, and the blocker keeps textChanged from sending it
    // back to the model.
    if (m_plainSynced != m_model.text()) {
        const QSignalBlocker blocker(m_plainText);
        m_plainSynced = m_model.text();
        m_plainText->setPlainText(m_plainSynced);
    }
    if (m_editSwitch->isChecked() != m_model.editingText()) {
        // Unlike textEdited, toggled also fires for changes made in code, so it is blocked here.
        const QSignalBlocker blocker(m_editSwitch);
        m_editSwitch->setChecked(m_model.editingText());
    }

    const bool outline = m_model.showsOutline();
    m_outlineColumn->setVisible(outline);
    m_outlineDivider->setVisible(outline);
    // The 14 px on the left separate the text from the divider; without an outline there is no
    // divider and the gap goes.
    m_textScroll->widget()->setContentsMargins(outline ? 14 : 0, 0, 6, 10);
    // A hidden outline is not rebuilt. The remembered text then stays behind, so the rows catch up
    // when the outline is next shown.
    if (outline && m_outlineText != m_model.text()) {
        m_outlineText = m_model.text();
        rebuildOutline();
    }

    m_pageBlock->setVisible(m_model.showsPageBlock());
    // Page texts are fetched only while the block is visible; hidden labels keep their old
    // contents until it returns.
    if (m_model.showsPageBlock()) {
        m_pages->setPlaceholderText(m_model.pagesPlaceholder());
        m_tokens->setText(m_model.tokensText());
        m_invalidPages->setVisible(!m_model.selectionIsValid());
        m_invalidPages->setText(m_model.invalidPagesText());
        m_suggestionRow->setVisible(m_model.showsSuggestion());
        m_suggestion->setText(m_model.suggestionText());
        m_glossary->setVisible(!m_model.glossaryPages().empty());
        if (!m_model.glossaryPages().empty())
            m_glossary->setText(m_model.glossaryText());
    }
    m_tokenWarning->setVisible(m_model.showsTokenWarning());
    if (m_model.showsTokenWarning())
        m_tokenWarning->setText(m_model.tokenWarningText());
    m_documentNote->setText(m_model.documentNote());
    rebuildBody();

    const bool changes = m_model.hasChanges();
    m_revert->setVisible(changes);
    m_save->setVisible(changes);
    // With unsaved edits and an invalid page selection, the save button stays visible but
    // disabled, while reverting remains possible.
    m_save->setEnabled(m_model.selectionIsValid());
}

} // namespace scrivet
