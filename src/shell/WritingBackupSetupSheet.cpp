/*
 * Builds the sheet that offers the backup and hands the writer's answer to the settings model,
 * which does the actual work. A picked folder goes to the model, and the sheet stays open until
 * the model emits sheetChoiceLanded. Each changed signal from the model makes the sheet reread the
 * error and fit its height again. Declining tells the model first, then closes the dialog. Keys
 * that reach the sheet are either taken as Return, lent to the window beneath as text, or left to
 * the base class.
 */
#include "shell/WritingBackupSetupSheet.h"

#include "app/BackupFolder.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "startup/WritingBackupSettingsModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace scrivet {

// The model is held by reference and must outlive the sheet. The labels and buttons are made
// without a parent and become children of the sheet through its layout.
WritingBackupSetupSheet::WritingBackupSetupSheet(WritingBackupSettingsModel &model, FolderPicker pickFolder,
                                                 QWidget *window)
    : Sheet(window)
    , m_model(model)
    , m_pickFolder(std::move(pickFolder))
{
    setObjectName(QStringLiteral("writingBackupSetupSheet"));
    setWindowTitle(QStringLiteral("Keep a copy of your writing"));
    setFixedWidth(480);
    // Keys come to the sheet first: a space typed for the desk must not
    // press one of its buttons.
    setFocusPolicy(Qt::StrongFocus);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(20);

    auto *title = styledLabel(QStringLiteral("Keep a copy of your writing"),
                              {TextStyles::facultyGlyphic, 26, QFont::Normal, FontDesign::serif}, Palette::ink(), true);
    title->setAccessibleName(title->text());
    stack->addWidget(title);
    stack->addWidget(styledLabel(QStringLiteral("Scrivet can keep a plain-text copy of every piece in a folder you "
                                                "choose, updated a few seconds after you stop typing. You can open "
                                                "the copies in any editor, even without Scrivet."),
                                 TextStyles::sans(15, QFont::Normal, FontDesign::serif), Palette::inkSecondary(),
                                 true));
    stack->addWidget(styledLabel(QStringLiteral("Choosing Documents makes an %1 folder inside it. You can change or "
                                                "turn this off in Settings.")
                                     .arg(BackupFolder::defaultFolderName),
                                 TextStyles::sans(12), Palette::inkMuted(), true));

    auto *buttons = new QHBoxLayout;
    auto *notNow = new SecondaryButton(QStringLiteral("Not now"));
    notNow->setObjectName(QStringLiteral("notNow"));
    notNow->setAccessibleName(notNow->text());
    connect(notNow, &QAbstractButton::clicked, this, &WritingBackupSetupSheet::decline);
    auto *choose = new PrimaryButton(QStringLiteral("Choose Folder\u2026"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    choose->setAccessibleName(choose->text());
    connect(choose, &QAbstractButton::clicked, this, &WritingBackupSetupSheet::chooseFolder);
    buttons->addWidget(notNow, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(choose, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);

    // Must exist before refresh() runs, since refresh() writes to it unconditionally.
    m_error = styledLabel(QString(), TextStyles::sans(12), Palette::ochreDeep(), true);
    m_error->setObjectName(QStringLiteral("backupError"));
    stack->addWidget(m_error);

    connect(&m_model, &WritingBackupSettingsModel::changed, this, &WritingBackupSetupSheet::refresh);
    connect(&m_model, &WritingBackupSettingsModel::sheetChoiceLanded, this, &QDialog::accept);
    // Hides the empty error label, shows an error the model already holds, and gives the sheet its
    // first height.
    refresh();
}

void WritingBackupSetupSheet::refresh()
{
    const std::optional<QString> error = m_model.sheetError();
    m_error->setText(error.value_or(QString()));
    m_error->setAccessibleName(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    // As tall as its wrapped text at the fixed width, no taller.
    layout()->activate();
    // Showing or hiding the error changes the height needed, so the layout is activated first and
    // then asked for its height at the current width.
    setFixedHeight(layout()->heightForWidth(width()));
}

void WritingBackupSetupSheet::chooseFolder()
{
    // No value means no folder was picked: the model is not told and the sheet stays as it was.
    const std::optional<QString> folder = m_pickFolder();
    if (!folder)
        return;
    m_model.chooseFromSheet(*folder);
}

void WritingBackupSetupSheet::decline()
{
    // The base class's reject() is named explicitly because this class's own reject() calls
    // decline(); an unqualified call would recurse without end.
    m_model.declineFromSheet();
    QDialog::reject();
}

void WritingBackupSetupSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        chooseFolder();
        return;
    }
    // Arrow and modifier keys carry no text, and Escape, Tab and Backspace carry control
    // characters, so none of them is forwarded. A space counts as printable and is.
    if (QWidget *field = typingTarget(); field && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        QCoreApplication::sendEvent(field, event);
        return;
    }
    Sheet::keyPressEvent(event);
}

QWidget *WritingBackupSetupSheet::typingTarget() const
{
    // A window remembers its focus widget while another window is active, so this still finds the
    // field after the sheet has taken the keys.
    QWidget *focus = parentWidget() ? parentWidget()->window()->focusWidget() : nullptr;
    // Widgets that accept text set the input method attribute; a focused button does not, so it
    // never receives the writer's typing.
    if (focus && focus->isVisible() && focus->isEnabled() && focus->testAttribute(Qt::WA_InputMethodEnabled))
        return focus;
    return nullptr;
}

// Rejections that arrive through QDialog's virtual reject() take the same path as "Not now", so
// the model hears of them too.
void WritingBackupSetupSheet::reject()
{
    decline();
}

} // namespace scrivet
