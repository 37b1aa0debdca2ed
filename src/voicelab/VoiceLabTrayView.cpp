/*
 * Builds the page where the writer brings samples and keeps its three dialogs in step with the
 * tray model. What the user does reaches the model through the samples panel's callbacks. The
 * model's change signals then run the show methods, which read its state and create or remove a
 * widget to match. A dialog that closes tells the model first, and its sheet is let go once the
 * model's state no longer calls for it.
 */
#include "voicelab/VoiceLabTrayView.h"

#include "design/AlertSheet.h"
#include "design/ClearLayout.h"
#include "design/TextField.h"
#include "design/core/Palette.h"
#include "model/voice/VoiceSample.h"
#include "voicelab/VoiceLabAddSampleSheet.h"
#include "voicelab/VoiceLabNextStepCard.h"
#include "voicelab/VoiceLabSamplesPanel.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceLabAddSampleModel.h"
#include "voicelab/models/VoiceLabTrayModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace scrivet {

VoiceLabTrayView::VoiceLabTrayView(WorkspaceStore &workspace, FileChooser &chooser, std::function<void()> onBack,
                                   QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceLabTrayModel>(workspace))
    , m_chooser(chooser)
{
    setObjectName(QStringLiteral("voiceLabTray"));
    auto *columns = VoiceLabColumns::fill(this, 14);

    QVBoxLayout *main = columns->main();
    main->addWidget(VoiceLabLinkButton::backToEntry(std::move(onBack)), 0, Qt::AlignLeft);
    main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("II · Bring pages")));
    main->addWidget(VoiceLabStyle::heading(QStringLiteral("Writing you've already done."), 38));
    main->addWidget(VoiceLabStyle::body(
        QStringLiteral("Anything you didn't hate — emails, reports, old school essays. Tell me what kind of writing "
                       "each one is, so I know which way of writing it shows. If you're not sure, it still counts "
                       "toward what holds across everything you write. They're kept in Scrivet, nowhere else."),
        15));
    // The card has a layout of its own, so it can be swapped or left out without moving the
    // widgets above and below it.
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(0, 0, 0, 0);
    main->addLayout(m_cardSlot);
    main->addSpacing(14);

    VoiceLabSamplesPanel::Callbacks callbacks;
    callbacks.onAdd = [this] { m_model->setAddingSample(true); };
    callbacks.onDropFiles = [this](const QList<QUrl> &urls) { m_model->addDroppedFiles(urls); };
    callbacks.onRemove = [this](const QUuid &id) { m_model->removeSample(id); };
    // The panel knows a sample by its id while beginRename takes the sample itself, hence the
    // search. An id that is no longer in the list starts no rename.
    callbacks.onRename = [this](const QUuid &id) {
        for (const VoiceSample *sample : m_model->samples()) {
            if (sample->id() == id)
                m_model->beginRename(*sample);
        }
    };
    callbacks.onSetMode = [this](const QUuid &id, std::optional<Mode> mode) { m_model->setSampleMode(id, mode); };
    m_panel = new VoiceLabSamplesPanel(std::move(callbacks));
    main->addWidget(m_panel);

    QVBoxLayout *margin = columns->margin();
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("How I read them")));
    margin->addWidget(VoiceLabStyle::body(
        QStringLiteral("I measure each page as it arrives: how sure it sounds, how long its sentences run, how formal "
                       "it is, how much you stand in it. Removing a page takes it out of your portrait."),
        13.5));
    margin->addWidget(VoiceLabStyle::aside(
        QStringLiteral("One page is a sighting. Marks firm into ink when two of your pages agree.")));
    columns->finish();

    connect(m_model.get(), &VoiceLabTrayModel::samplesChanged, this,
            [this] { m_panel->setSamples(m_model->samples()); });
    connect(m_model.get(), &VoiceLabTrayModel::waitingTitlesChanged, this,
            [this] { m_panel->setWaitingTitles(m_model->waitingTitles()); });
    connect(m_model.get(), &VoiceLabTrayModel::listeningCardChanged, this, &VoiceLabTrayView::showListeningCard);
    connect(m_model.get(), &VoiceLabTrayModel::addingSampleChanged, this, &VoiceLabTrayView::showSheet);
    connect(m_model.get(), &VoiceLabTrayModel::renamingChanged, this, &VoiceLabTrayView::showRename);
    connect(m_model.get(), &VoiceLabTrayModel::dropErrorChanged, this, &VoiceLabTrayView::showDropError);
    // The signals report later changes only, so the samples and the card that already exist are
    // fetched once by hand.
    m_panel->setSamples(m_model->samples());
    showListeningCard();
}

// The three pointers are QPointers, so a sheet already destroyed with its window reads as null and
// its delete does nothing. The deletes run in the body, while m_model is still alive, because the
// add sheet's model holds a callback that reaches into it.
VoiceLabTrayView::~VoiceLabTrayView()
{
    // The sheets belong to the window; they go with the tray.
    delete m_sheet;
    delete m_rename;
    delete m_dropError;
}

// Empties the slot before looking at the model, so the slot holds at most one card and is left
// bare when there is none to show.
void VoiceLabTrayView::showListeningCard()
{
    clearLayout(m_cardSlot);
    if (const auto card = m_model->listeningCard()) {
        // The card's action callback is deliberately empty here: this page does nothing with what
        // the card would report.
        auto *widget = new VoiceLabNextStepCard(*card, false, true, [](auto) {});
        widget->setObjectName(QStringLiteral("listeningCard"));
        m_cardSlot->addWidget(widget);
    }
}

// Runs on each change of the adding state and handles both directions: no longer adding takes the
// sheet down, adding opens one unless it is already up.
void VoiceLabTrayView::showSheet()
{
    if (!m_model->isAddingSample()) {
        if (m_sheet) {
            // The member is cleared before the sheet is hidden, so a nested call finds nothing
            // left to close. hide() emits neither finished nor rejected, so the model is not told
            // a second time. Deletion waits for the event loop because this can run inside one of
            // the sheet's own signals.
            VoiceLabAddSampleSheet *sheet = m_sheet;
            m_sheet = nullptr;
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    if (m_sheet)
        return;
    // The sheet takes its model by reference, so the model is made first and only then handed to
    // the sheet as a child. The two are destroyed together.
    auto *sheetModel = new VoiceLabAddSampleModel(
        m_model->sheetInitialMode(),
        [this](const QString &text, const QString &title, std::optional<Mode> mode,
               const std::optional<QString> &filename) { return m_model->addSample(text, title, mode, filename); });
    m_sheet = new VoiceLabAddSampleSheet(*sheetModel, m_chooser, window());
    sheetModel->setParent(m_sheet);
    // Any way of closing the sheet ends the adding; it closes after the add
    // returns, never inside the model's own call.
    connect(m_sheet, &VoiceLabAddSampleSheet::addPressed, sheetModel, &VoiceLabAddSampleModel::add);
    connect(m_sheet, &VoiceLabAddSampleSheet::cancelPressed, this, [this] { m_model->setAddingSample(false); });
    // Escape reaches a QDialog as a rejection without any button press, so it needs its own
    // connection.
    connect(m_sheet, &QDialog::rejected, this, [this] { m_model->setAddingSample(false); });
    m_sheet->open();
}

// Follows renamingSample the way showSheet follows the adding state, with the same order on
// closing: clear the member, hide, delete later.
void VoiceLabTrayView::showRename()
{
    if (!m_model->renamingSample()) {
        if (m_rename) {
            AlertSheet *sheet = m_rename;
            m_rename = nullptr;
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    if (m_rename)
        return;
    m_rename = new AlertSheet(QStringLiteral("Rename sample"), QString(), window());
    m_rename->setObjectName(QStringLiteral("renameSampleSheet"));
    auto *field = new TextField;
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(QStringLiteral("Title"));
    field->setAccessibleName(QStringLiteral("Title"));
    field->setText(m_model->renameText());
    // The field enters the alert's own column at index 2 and pushes down whatever stood there, so
    // this number depends on the order of AlertSheet's layout.
    if (auto *column = qobject_cast<QVBoxLayout *>(m_rename->layout()))
        column->insertWidget(2, field);
    // textEdited fires for the user's typing but not for setText, so filling in the current title
    // is not reported back as an edit.
    connect(field, &QLineEdit::textEdited, m_model.get(), &VoiceLabTrayModel::setRenameText);
    m_rename->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel)
        ->setObjectName(QStringLiteral("cancelRename"));
    QAbstractButton *save = m_rename->addButton(QStringLiteral("Save"), AlertSheet::Role::defaultAction);
    save->setObjectName(QStringLiteral("saveRename"));
    // finished arrives however the dialog closes. Only a click on Save keeps the new title;
    // Cancel, Escape and the rest all end in cancelRename.
    connect(m_rename, &QDialog::finished, this, [this, save] {
        if (m_rename && m_rename->clickedButton() == save)
            m_model->saveRename();
        else
            m_model->cancelRename();
    });
    m_rename->open();
    // With the whole title selected, the first key typed replaces it.
    field->setFocus();
    field->selectAll();
}

// Opens the alert when the model has a drop error and removes it when the error is cleared. The
// message is read when the alert is made, so it stays the same while that alert is up.
void VoiceLabTrayView::showDropError()
{
    const std::optional<QString> &error = m_model->dropError();
    if (!error) {
        if (m_dropError) {
            AlertSheet *sheet = m_dropError;
            m_dropError = nullptr;
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    if (m_dropError)
        return;
    m_dropError = new AlertSheet(QStringLiteral("Couldn't add that file"), *error, window());
    m_dropError->setObjectName(QStringLiteral("dropErrorSheet"));
    m_dropError->addButton(QStringLiteral("OK"), AlertSheet::Role::cancel)
        ->setObjectName(QStringLiteral("dropErrorOK"));
    // Each way of closing the alert clears the error, and the cleared error is what brings this
    // view back to release the sheet.
    connect(m_dropError, &QDialog::finished, m_model.get(), &VoiceLabTrayModel::clearDropError);
    m_dropError->open();
}

} // namespace scrivet
