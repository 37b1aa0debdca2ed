/*
 * Turns the backup service's state into the text and choices of a setup sheet and a settings
 * section, and passes the writer's actions back to it. The getters read the service afresh, and
 * three of its signals are merged into changed(). The one piece of state kept here is
 * m_awaitingFirstCopy: chooseFromSheet() sets it, and it decides whether the end of a sync is
 * announced as sheetChoiceLanded().
 */
#include "startup/WritingBackupSettingsModel.h"

#include "app/BackupFolder.h"
#include "startup/WritingBackupService.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace scrivet {

WritingBackupSettingsModel::WritingBackupSettingsModel(WritingBackupService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    connect(&m_service, &WritingBackupService::folderStateChanged, this, &WritingBackupSettingsModel::changed);
    connect(&m_service, &WritingBackupService::lastBackupAtChanged, this, &WritingBackupSettingsModel::changed);
    connect(&m_service, &WritingBackupService::lastErrorChanged, this, &WritingBackupSettingsModel::changed);
    // Queued: a sync that follows at once, for saves made while one ran, has
    // started by then and is waited for too.
    connect(&m_service, &WritingBackupService::syncFinished, this, &WritingBackupSettingsModel::settleSheetChoice,
            Qt::QueuedConnection);
}

bool WritingBackupSettingsModel::offersSetupSheet(const Preferences &preferences, WorkspaceLocation location)
{
    return location != WorkspaceLocation::voiceLabOnboarding && !BackupFolder::decision(preferences);
}

WritingBackupSettingsModel::Content WritingBackupSettingsModel::content() const
{
    switch (m_service.folderState().kind()) {
    case BackupFolder::State::Kind::ready: return Content::ready;
    case BackupFolder::State::Kind::unavailable: return Content::unavailable;
    case BackupFolder::State::Kind::notSet: return Content::notSet;
    }
    return Content::notSet;
}

QString WritingBackupSettingsModel::folderPath() const
{
    return m_service.folderState().folder();
}

std::optional<QString> WritingBackupSettingsModel::lastBackupText() const
{
    const std::optional<QDateTime> &when = m_service.lastBackupAt();
    if (!when)
        return std::nullopt;
    const QDateTime local = when->toTimeZone(QTimeZone::systemTimeZone());
    const QLocale locale = QLocale::system();
    // The locale's short time, without seconds where its format has them.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes together with the seconds, so "HH:mm:ss" becomes "HH:mm" and "h.mm.ss AP"
    // becomes "h.mm AP".
    timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?"), QRegularExpression::UseUnicodePropertiesOption));
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
        locale.toString(local.time(), timeFormat);
}

QString WritingBackupSettingsModel::unavailableReason() const
{
    return m_service.folderState().reason();
}

std::optional<QString> WritingBackupSettingsModel::sectionError() const
{
    const std::optional<QString> &error = m_service.lastError();
    // The texts are compared only while the folder is unavailable; in the other states the same
    // words are still returned.
    if (!error || (content() == Content::unavailable && *error == unavailableReason()))
        return std::nullopt;
    return error;
}

std::optional<QString> WritingBackupSettingsModel::sheetError() const
{
    return m_service.lastError();
}

void WritingBackupSettingsModel::declineFromSheet()
{
    // A syncFinished() that arrives later then finds nothing to settle. The copy itself is not
    // stopped here.
    m_awaitingFirstCopy = false;
    m_service.folder().preferences().setValue(BackupFolder::decisionKey, QStringLiteral("declined"));
}

void WritingBackupSettingsModel::chooseFromSheet(const QString &folder)
{
    m_service.chooseFolder(folder);
    // An error right after the call means that the folder was not adopted, so there is no first
    // copy to wait for.
    m_awaitingFirstCopy = !m_service.lastError();
    // Covers a sync that is already over when chooseFolder() returns. While one still runs this
    // does nothing, and the queued syncFinished() connection calls it again.
    settleSheetChoice();
}

void WritingBackupSettingsModel::settleSheetChoice()
{
    if (!m_awaitingFirstCopy || m_service.isSyncing())
        return;
    // Cleared after a failure too, so that a later backup that succeeds is not taken for the
    // sheet's choice.
    m_awaitingFirstCopy = false;
    if (!m_service.lastError())
        emit sheetChoiceLanded();
}

void WritingBackupSettingsModel::changeFolder(const QString &folder)
{
    m_service.chooseFolder(folder);
}

void WritingBackupSettingsModel::backUpNow()
{
    m_service.syncNow();
}

void WritingBackupSettingsModel::revealFolder()
{
    m_service.revealInFileManager();
}

void WritingBackupSettingsModel::turnOff()
{
    m_service.turnOff();
}

} // namespace scrivet
