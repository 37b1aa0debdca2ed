#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class CheckBox;
class PrimaryButton;
class SecondaryButton;
class SettingsViewModel;
class StatusLine;
class TextField;
class RoutePicker;

// The Settings window, 520 × 560: the header with the logo and version, the
// route of model calls, updates, the API key with its status line, the Trash
// and the closing note. It binds to its view model and decides nothing.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsViewModel &model, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    SettingsViewModel &m_model;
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
