/*
 * Builds the brief sheet and keeps it in line with a BriefSheetModel, which holds the state and
 * takes the edits. Clicks and typing go to the model, and its `changed` signal comes back through
 * scheduleRefresh(), which gathers a burst into one refresh() on a later turn of the event loop. A
 * refresh throws away and rebuilds the document rows and the word limit suggestion, so their click
 * handlers queue their calls to the model. The editor pane is rebuilt only at construction and on
 * `editorChanged`; a refresh just hands the standing editor its new status.
 */
#include "brief/views/BriefSheet.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefDocumentEditor.h"
#include "brief/views/BriefExtractionStatusLine.h"
#include "brief/views/BriefOverview.h"
#include "brief/views/BriefViewKit_p.h"
#include "design/AlertSheet.h"
#include "design/BusyIndicator.h"
#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/LinkButton.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/TextField.h"
#include "design/core/ControlLook.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace scrivet {

using namespace detail;

// A tab of the sheet: its title (semibold while current), an optional count
// in a capsule, and the accent underline while current. With the keyboard on
// it the focus ring runs round the title and count, in room kept at their
// sides and above them.
class TabButton final : public QAbstractButton {
public:
    // The room kept for the ring; the tab bar's insets and spacing give it
    // back, so the titles stand where the bar puts them.
    static constexpr int ringRoom = 4;

    explicit TabButton(const QString &title, QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        // The tab is reached with the Tab key, while a mouse click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
    }
    // The capsule is part of the width, so a new count needs a new layout as well as a repaint.
    void setCount(qsizetype count)
    {
        m_count = count;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        return {labelWidth() + 2 * ringRoom, ringRoom + QFontMetrics(titleFont()).height() + 7 + 2};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics title(titleFont());
        const int textHeight = title.height();
        painter.setFont(titleFont());
        painter.setPen(isChecked() ? Palette::ink() : Palette::inkSecondary());
        const int titleWidth = title.horizontalAdvance(text());
        const int total = labelWidth();
        // Centres the label in whatever width the layout gave; at the size hint's width this comes
        // to ringRoom exactly.
        const int left = (width() - total) / 2;
        painter.drawText(QRect(left, ringRoom, titleWidth, textHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (m_count > 0) {
            const QString count = QString::number(m_count);
            const QFontMetrics countMetrics(countFont());
            // The capsule starts 6 after the title and has 6 of padding on either side of the
            // digits. These are the 6 and 12 that labelWidth() adds, so a change here must be made
            // there too, or the underline and the focus ring would no longer end with the capsule.
            const QRectF capsule(left + titleWidth + 6, ringRoom + (textHeight - countMetrics.height() - 2) / 2.0,
                                 countMetrics.horizontalAdvance(count) + 12, countMetrics.height() + 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(Palette::ink(), 0.06));
            painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter.setFont(countFont());
            painter.setPen(Palette::inkSecondary());
            painter.drawText(capsule, Qt::AlignCenter, count);
        }
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accent());
            painter.drawRect(QRectF(left, height() - 2, total, 2));
        }
        // The ring starts at the top edge, which is why the title is drawn ringRoom lower. At the
        // hinted height its rectangle ends 3 above the underline: for a title line of 16 it ends
        // at 24 and the underline starts at 27.
        paintFocusRing(painter, *this, QRectF(left - ringRoom, 0, total + 2 * ringRoom, textHeight + 2 * ringRoom),
                       ControlLook::smallCornerRadius);
    }

private:
    // The width of the title and the count's capsule.
    int labelWidth() const
    {
        // Measured in the current title font, so the semibold of a checked tab counts. A count of
        // zero adds nothing, just as paintEvent() draws no capsule for it.
        int width = QFontMetrics(titleFont()).horizontalAdvance(text());
        if (m_count > 0)
            width += 6 + QFontMetrics(countFont()).horizontalAdvance(QString::number(m_count)) + 12;
        return width;
    }
    QFont titleFont() const { return TextStyles::sans(13, isChecked() ? QFont::DemiBold : QFont::Normal).font(); }
    static QFont countFont() { return TextStyles::sans(10.5).font(); }
    qsizetype m_count = 0;
};

namespace {

// A row of the documents list.
class DocumentRow final : public FramedBox {
public:
    // The selected look is fixed when the row is made; a change of selection shows because
    // refreshList() builds new rows.
    DocumentRow(const BriefDocument &document, const std::optional<BriefExtractionCoordinator::Status> &status,
                bool selected, std::function<void()> onSelect)
        : FramedBox(4, selected ? Palette::surface() : Qt::transparent,
                    selected ? Palette::hairline() : Qt::transparent, 0.75)
        , m_onSelect(std::move(onSelect))
    {
        setObjectName(QStringLiteral("document-row"));
        setAccessibleName(briefWording::displayTitle(document.title()));
        setCursor(Qt::PointingHandCursor);
        QVBoxLayout *layout = column(4, this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(captionLabel(briefWording::roleCaption(document.roleRaw()), 9, 0.6, Palette::inkMuted()));
        QLabel *title =
            briefLabel(briefWording::displayTitle(document.title()), 12.5, QFont::Medium, Palette::ink(), true);
        // Room for two lines of title and one pixel more: a line spacing of 15 gives 31. A longer
        // title is cut there, which keeps the rows to a similar height.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 1);
        layout->addWidget(title);
        layout->addWidget(briefLabel(briefWording::sizeLine(document), 11, QFont::Normal, Palette::inkSecondary()));
        layout->addWidget(new BriefExtractionStatusLine(document, status, true));
    }

protected:
    // The callback from refreshList() only queues the selection, so this handler has returned
    // before the model acts on it.
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_onSelect)
            m_onSelect();
    }

private:
    std::function<void()> m_onSelect;
};

QWidget *divider()
{
    return rule(Palette::shade());
}

// Gathers one snapshot of what the overview draws. The constructor and refresh() both use it, so a
// new input has to be added only here.
BriefOverviewFacts::Inputs overviewInputs(const BriefSheetModel &model)
{
    BriefOverviewFacts::Inputs inputs;
    inputs.checklist = model.checklist();
    inputs.standing = model.standing();
    inputs.paperBody = model.paperBody();
    inputs.wordLimit = model.overviewWordLimit();
    inputs.audit = model.audit();
    inputs.auditIsCurrent = model.auditIsCurrent();
    inputs.extractionRunning = model.extractionRunning();
    return inputs;
}

} // namespace

// The model is made before the widgets, because the overview reads it during construction and the
// connections need it as their receiver.
BriefSheet::BriefSheet(Project &project, std::optional<QString> liveBody, std::optional<QUuid> openOn,
                       BriefSheetServices services, QWidget *window)
    : Sheet(window)
    , m_model(std::make_unique<BriefSheetModel>(project, std::move(liveBody), openOn, std::move(services)))
{
    setObjectName(QStringLiteral("brief-sheet"));
    setMinimumSize(1040, 720);
    resize(1160, 860);
    QVBoxLayout *layout = column(0, this);

    // Header.
    auto *header = new QWidget;
    QHBoxLayout *headerLayout = row(16, header);
    // The tabs keep ringRoom free above their titles, so the margin gives that up: 8 here and 4
    // there make the 12 between header and tab titles.
    headerLayout->setContentsMargins(28, 20, 28, 12 - TabButton::ringRoom);
    auto *titles = new QWidget;
    QVBoxLayout *titlesLayout = column(4, titles);
    m_eyebrow = captionLabel({}, 10.5, 1.2, Palette::ochreDeep());
    titlesLayout->addWidget(m_eyebrow);
    m_title = displayLabel({}, 20, Palette::ink());
    // Ignored width keeps a long title from forcing the header wider; it takes what the word limit
    // leaves over.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titlesLayout->addWidget(m_title);
    headerLayout->addWidget(titles, 1);
    headerLayout->addSpacing(24);
    QHBoxLayout *limitRow = row(8);
    limitRow->addWidget(briefLabel(QStringLiteral("Word limit"), 12, QFont::Normal, Palette::inkSecondary()));
    m_wordLimit = new TextField;
    m_wordLimit->setObjectName(QStringLiteral("word-limit"));
    m_wordLimit->setAccessibleName(QStringLiteral("Word limit"));
    m_wordLimit->setPlaceholderText(QStringLiteral("None"));
    m_wordLimit->setFixedWidth(80);
    m_wordLimit->setAlignment(Qt::AlignRight);
    // textEdited is sent for the user's typing but not for setText(), so refreshHeader() can write
    // the model's text back without it returning here as an edit.
    connect(m_wordLimit, &QLineEdit::textEdited, m_model.get(), &BriefSheetModel::setWordLimitText);
    connect(m_wordLimit, &QLineEdit::returnPressed, m_model.get(), &BriefSheetModel::commitWordLimit);
    limitRow->addWidget(m_wordLimit);
    m_suggestionHolder = new QWidget;
    m_suggestionLayout = column(0, m_suggestionHolder);
    limitRow->addWidget(m_suggestionHolder);
    headerLayout->addLayout(limitRow);
    layout->addWidget(header);

    // Tabs.
    auto *tabBar = new QWidget;
    // Each tab brings 4 of ring room on either side, so a spacing of 14 sets neighbouring titles
    // 22 apart. In the same way the side margin of 24 puts the first title at 28, in line with the
    // header.
    QHBoxLayout *tabLayout = row(22 - 2 * TabButton::ringRoom, tabBar);
    tabLayout->setContentsMargins(28 - TabButton::ringRoom, 0, 28 - TabButton::ringRoom, 0);
    m_overviewTab = new TabButton(QStringLiteral("How you're graded"));
    m_overviewTab->setObjectName(QStringLiteral("tab-overview"));
    m_documentsTab = new TabButton(QStringLiteral("Documents"));
    m_documentsTab->setObjectName(QStringLiteral("tab-documents"));
    connect(m_overviewTab, &QAbstractButton::clicked, this,
            [this] { m_model->setTab(BriefSheetModel::Tab::overview); });
    connect(m_documentsTab, &QAbstractButton::clicked, this,
            [this] { m_model->setTab(BriefSheetModel::Tab::documents); });
    tabLayout->addWidget(m_overviewTab);
    tabLayout->addWidget(m_documentsTab);
    tabLayout->addStretch(1);
    layout->addWidget(tabBar);
    layout->addWidget(divider());

    // The order of the pages matters: refresh() picks the overview as index 0 and the documents as
    // index 1.
    m_tabs = new QStackedWidget;
    m_overview = new BriefOverview(overviewInputs(*m_model),
                                   {[this](const QString &key, const std::optional<QString> &heading) {
                                        m_model->setMatchedHeading(key, heading);
                                    },
                                    [this] { m_model->setTab(BriefSheetModel::Tab::documents); }});
    m_tabs->addWidget(m_overview);

    auto *documents = new QWidget;
    QHBoxLayout *documentsLayout = row(0, documents);
    auto *listContent = new FramedBox(0, withOpacity(Palette::panel(), 0.5), Qt::transparent, 0);
    m_listLayout = column(4, listContent);
    m_listLayout->setContentsMargins(10, 10, 10, 10);
    auto *listScroll = new QScrollArea;
    listScroll->setObjectName(QStringLiteral("document-list"));
    listScroll->setWidget(listContent);
    // The content follows the list's fixed width, so long rows wrap and nothing needs scrolling
    // sideways.
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setFixedWidth(260);
    // The rows answer the pointer only: the keyboard scrolls the list.
    new FocusRingOverlay(listScroll, 0);
    documentsLayout->addWidget(listScroll);
    auto *listDivider = new FramedBox(0, Palette::shade(), Qt::transparent, 0);
    listDivider->setFixedWidth(1);
    documentsLayout->addWidget(listDivider);
    // The pane itself stays for the sheet's life; rebuildEditor() swaps what its layout holds.
    m_pane = new QWidget;
    m_paneLayout = column(0, m_pane);
    documentsLayout->addWidget(m_pane, 1);
    m_tabs->addWidget(documents);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(divider());

    // Footer.
    auto *footer = new QWidget;
    QHBoxLayout *footerLayout = row(10, footer);
    footerLayout->setContentsMargins(28, 12, 28, 12);
    auto *addFile = new SecondaryButton(QStringLiteral("Add a file\u2026"));
    addFile->setObjectName(QStringLiteral("add-file"));
    connect(addFile, &QAbstractButton::clicked, m_model.get(), &BriefSheetModel::addFiles);
    auto *paste = new SecondaryButton(QStringLiteral("Paste text"));
    paste->setObjectName(QStringLiteral("paste-text"));
    connect(paste, &QAbstractButton::clicked, m_model.get(), &BriefSheetModel::addPastedText);
    footerLayout->addWidget(addFile);
    footerLayout->addWidget(paste);
    m_busy = new BusyIndicator(nullptr, 12, Palette::inkSecondary());
    m_busy->setObjectName(QStringLiteral("import-busy"));
    footerLayout->addWidget(m_busy);
    m_footerNote = briefLabel({}, 11.5, QFont::Normal, Palette::ochreDeep());
    m_footerNote->setObjectName(QStringLiteral("footer-note"));
    footerLayout->addWidget(m_footerNote);
    footerLayout->addStretch(1);
    m_done = new PrimaryButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    // Done doesn't close the sheet. It asks the model to finish, and the sheet is accepted when
    // the model sends dismissRequested.
    connect(m_done, &QAbstractButton::clicked, m_model.get(), &BriefSheetModel::finish);
    footerLayout->addWidget(m_done);
    layout->addWidget(footer);

    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::surface());
    setPalette(background);
    // Without this Qt would not fill the widget with the Window colour set above.
    setAutoFillBackground(true);

    // `changed` is put off and gathered, but `editorChanged` is answered directly: the editor
    // widget refers to the model's editor and must not outstay it until a later turn.
    connect(m_model.get(), &BriefSheetModel::changed, this, &BriefSheet::scheduleRefresh);
    connect(m_model.get(), &BriefSheetModel::editorChanged, this, &BriefSheet::rebuildEditor);
    connect(m_model.get(), &BriefSheetModel::errorMessageChanged, this, &BriefSheet::showError);
    connect(m_model.get(), &BriefSheetModel::dismissRequested, this, [this] { Sheet::accept(); });
    // The first state is drawn by hand, since whatever the model signalled before these
    // connections reached no slot here. The editor comes first, so that refresh() finds it and can
    // set its status.
    rebuildEditor();
    refresh();
}

// C++ destroys the members before the QWidget base deletes the child widgets. Left to that order,
// the model would be gone while the editor widget still stood.
BriefSheet::~BriefSheet()
{
    // The editor widget refers to the model's editor; it goes first.
    delete m_editor;
    m_editor = nullptr;
}

// The model is told before the dialog is rejected. The way out through Done doesn't pass here: it
// runs through finish() and Sheet::accept().
void BriefSheet::reject()
{
    m_model->close();
    Sheet::reject();
}

void BriefSheet::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad carries KeypadModifier, so that one is masked out; Return with Shift,
    // Control or another modifier goes on to the base class.
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // While a child has the focus, the key gets here only if that child left it unhandled. With
    // Done disabled it is passed on rather than swallowed.
    if (plainReturn && m_done->isEnabled()) {
        m_done->click();
        return;
    }
    Sheet::keyPressEvent(event);
}

// Lets the base class move the focus, then walks up from the newly focused widget to the sheet and
// scrolls each scroll area on the way, so that a control in nested areas comes into view in all of
// them. If the focus didn't move there is nothing to scroll.
bool BriefSheet::focusNextPrevChild(bool next)
{
    if (!Sheet::focusNextPrevChild(next))
        return false;
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *holder = focus ? focus->parentWidget() : nullptr; holder && holder != this;
         holder = holder->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(holder))
            area->ensureWidgetVisible(focus);
    }
    return true;
}

// Three `changed` signals in one handler set one timer and cause one refresh().
void BriefSheet::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a change signalled while it runs books another one
        // instead of being lost.
        m_refreshScheduled = false;
        refresh();
    });
}

// Brings the widgets in line with the model's present state. It can run at any time after
// construction and keeps no record of what changed.
void BriefSheet::refresh()
{
    refreshHeader();
    refreshList();
    const bool overview = m_model->tab() == BriefSheetModel::Tab::overview;
    // Both tabs are set from the model, so after a refresh exactly one is checked, whatever the
    // click did to the button.
    m_overviewTab->setChecked(overview);
    m_documentsTab->setChecked(!overview);
    m_documentsTab->setCount(m_model->project().briefDocuments().size());
    m_tabs->setCurrentIndex(overview ? 0 : 1);
    // The overview gets new inputs only while it is the current page, which saves redrawing it
    // behind the documents. The pages are switched in this same method, so the refresh that brings
    // it back also feeds it.
    if (overview)
        m_overview->setInputs(overviewInputs(*m_model));
    // The status goes into the standing editor, so a running extraction can report its progress
    // without the editor being rebuilt under the user's typing. Either pointer is null when no
    // document is open.
    if (m_editor && m_model->editor())
        m_editor->setStatus(m_model->status(m_model->editor()->document()));
    m_busy->setVisible(m_model->isImporting());
    m_footerNote->setText(m_model->saveFailure());
    // An empty note is hidden rather than left blank, so it takes no spacing in the footer.
    m_footerNote->setVisible(!m_model->saveFailure().isEmpty());
}

void BriefSheet::refreshHeader()
{
    m_eyebrow->setText(m_model->eyebrow());
    m_title->setText(m_model->title());
    // setText() moves the cursor to the end even when the text is the same. Skipping it lets the
    // user type in the middle of a number while refreshes go on.
    if (m_wordLimit->text() != m_model->wordLimitText())
        m_wordLimit->setText(m_model->wordLimitText());
    // The suggestion is made anew on each refresh; kind `none` leaves the holder empty.
    clearLayout(m_suggestionLayout);
    const BriefSheetModel::Suggestion suggestion = m_model->wordLimitSuggestion();
    switch (suggestion.kind) {
    case BriefSheetModel::Suggestion::Kind::none: break;
    case BriefSheetModel::Suggestion::Kind::reading: {
        auto *reading = new QWidget;
        QHBoxLayout *readingLayout = row(4, reading);
        readingLayout->addWidget(new BusyIndicator(nullptr, 10, Palette::inkMuted()));
        readingLayout->addWidget(briefLabel(suggestion.text, 11, QFont::Normal, Palette::inkMuted()));
        reading->setToolTip(BriefSheetModel::readingHelp());
        m_suggestionLayout->addWidget(reading);
        break;
    }
    case BriefSheetModel::Suggestion::Kind::use: {
        auto *use = new LinkButton(suggestion.text);
        use->setObjectName(QStringLiteral("use-word-limit"));
        use->setFont(TextStyles::sans(11).font());
        // Copied out because `suggestion` is gone by the time the link is clicked.
        const qint64 limit = suggestion.limit;
        // The call is queued so that the link's click has ended before the model changes; the
        // refresh that follows removes this link.
        connect(use, &QAbstractButton::clicked, this, [this, limit] {
            QMetaObject::invokeMethod(
                this, [this, limit] { m_model->useSuggestedWordLimit(limit); }, Qt::QueuedConnection);
        });
        m_suggestionLayout->addWidget(use);
        break;
    }
    case BriefSheetModel::Suggestion::Kind::from:
        m_suggestionLayout->addWidget(briefLabel(suggestion.text, 11, QFont::Normal, Palette::inkMuted()));
        break;
    }
}

// Rebuilds all the rows, so titles, sizes, statuses and the selection are read afresh from the
// model.
void BriefSheet::refreshList()
{
    clearLayout(m_listLayout);
    const QList<BriefDocument *> documents = m_model->sortedDocuments();
    const BriefDocument *selected = m_model->selectedDocument();
    if (documents.isEmpty()) {
        QLabel *none = briefLabel(QStringLiteral("No documents yet."), 12, QFont::Normal, Palette::inkMuted());
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setContentsMargins(12, 12, 12, 12);
        m_listLayout->addWidget(none);
    }
    for (BriefDocument *document : documents) {
        // The row's callback keeps the id and not the pointer, as the document might be deleted
        // between the click and the queued call.
        const QUuid id = document->id();
        m_listLayout->addWidget(
            new DocumentRow(*document, m_model->status(*document), document == selected, [this, id] {
                QMetaObject::invokeMethod(
                    this, [this, id] { m_model->select(id); }, Qt::QueuedConnection);
            }));
    }
    // Takes the spare height, so that a few rows stay at the top of the list.
    m_listLayout->addStretch(1);
}

// Replaces what the pane shows: an editor for the model's open document, or an invitation to add
// one, with the same two actions as the footer.
void BriefSheet::rebuildEditor()
{
    clearLayout(m_paneLayout);
    // Set to null at once, so that refresh() and the destructor don't touch an editor that has
    // left the pane, also on the early return below.
    m_editor = nullptr;
    BriefDocumentEditorModel *editorModel = m_model->editor();
    if (!editorModel) {
        auto *empty = new QWidget;
        QVBoxLayout *emptyLayout = column(10, empty);
        emptyLayout->setContentsMargins(36, 36, 36, 36);
        emptyLayout->addWidget(
            displayLabel(QStringLiteral("Add the assignment, the rubric, or a reference"), 18, Palette::ink()));
        QLabel *text = briefLabel(
            QStringLiteral("Scrivet reads the paper against what's here. Add a Word, PDF, text, or Markdown file, or "
                           "paste the text. Scrivet keeps the text, not the file, and you can correct it."),
            12.5, QFont::Normal, Palette::inkSecondary(), true);
        text->setMaximumWidth(560);
        emptyLayout->addWidget(text);
        QHBoxLayout *buttons = row(10);
        buttons->setContentsMargins(0, 6, 0, 0);
        auto *addFile = new SecondaryButton(QStringLiteral("Add a file\u2026"));
        addFile->setObjectName(QStringLiteral("empty-add-file"));
        connect(addFile, &QAbstractButton::clicked, m_model.get(), &BriefSheetModel::addFiles);
        auto *paste = new SecondaryButton(QStringLiteral("Paste text"));
        paste->setObjectName(QStringLiteral("empty-paste-text"));
        connect(paste, &QAbstractButton::clicked, m_model.get(), &BriefSheetModel::addPastedText);
        buttons->addWidget(addFile);
        buttons->addWidget(paste);
        buttons->addStretch(1);
        emptyLayout->addLayout(buttons);
        emptyLayout->addStretch(1);
        m_paneLayout->addWidget(empty);
        return;
    }
    BriefDocument &document = editorModel->document();
    // The editor works on the model's own editor object by reference, so the model has to send
    // `editorChanged` whenever it replaces or drops that object.
    m_editor = new BriefDocumentEditor(*editorModel, m_model->status(document),
                                       {[this] { m_model->saveEditor(); }, [this] { m_model->revertEditor(); },
                                        [this] {
                                            // Asks the model again at the time of the call instead
                                            // of keeping `document`, and does nothing if no editor
                                            // is open by then. Deleting, below, works the same
                                            // way.
                                            if (BriefDocumentEditorModel *current = m_model->editor())
                                                m_model->startExtraction(current->document());
                                        },
                                        [this] {
                                            if (BriefDocumentEditorModel *current = m_model->editor())
                                                m_model->deleteDocument(current->document());
                                        }});
    m_paneLayout->addWidget(m_editor);
}

// Runs on every change of the message, including its clearing, so an empty one is passed over.
// While an alert is up no second one is opened.
void BriefSheet::showError()
{
    if (m_model->errorMessage().isEmpty() || m_errorAlert)
        return;
    m_errorAlert = new AlertSheet(BriefSheetModel::errorTitle(), m_model->errorMessage(), this);
    m_errorAlert->setObjectName(QStringLiteral("add-file-alert"));
    m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
    m_errorAlert->addButton(QStringLiteral("OK"), AlertSheet::Role::cancel);
    // `finished` is sent whether the alert is accepted or rejected, so the message is cleared in
    // both cases.
    connect(m_errorAlert, &QDialog::finished, m_model.get(), &BriefSheetModel::clearErrorMessage);
    // open() returns at once, so the model's signal isn't held up until the user answers.
    m_errorAlert->open();
}

} // namespace scrivet
