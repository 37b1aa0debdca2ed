#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace scrivet {

class CheckBox;
class PrimaryButton;
class SecondaryButton;
class SettingsViewModel;
class StatusLine;
class TextField;
class RoutePicker;
class WritingBackupSettingsModel;

// The Settings window, 520 × 560: the header with the logo and version, the
// route of model calls, updates, the writing backup (only when the store
// opened), the API key with its status line, the Trash and the closing note.
// It binds to its view models and decides nothing. Escape and Ctrl+W close
// it.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    using FolderPicker = std::function<std::optional<QString>()>;

    // Without `backup` the form has no "Backups" section.
    explicit SettingsView(SettingsViewModel &model, WritingBackupSettingsModel *backup = nullptr,
                          FolderPicker pickBackupFolder = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    // Chains Tab through the form's controls in the order the layouts place
    // them: top to bottom, left to right.
    void orderTabs();

    SettingsViewModel &m_model;
    QWidget *m_form = nullptr;
    RoutePicker *m_route;
    QLabel *m_routeNote;
    CheckBox *m_automaticChecks;
    TextField *m_keyField;
    PrimaryButton *m_save;
    SecondaryButton *m_remove;
    StatusLine *m_status;
    CheckBox *m_trash;
};

} // namespace scrivet
