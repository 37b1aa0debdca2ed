#include "shell/SettingsView.h"

#include "design/CheckBox.h"
#include "design/FocusRingOverlay.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/TextField.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/RoutePicker.h"
#include "shell/StatusLine.h"
#include "shell/WritingBackupSettingsSection.h"
#include "startup/AppUpdater.h"
#include "startup/SettingsViewModel.h"
#include "startup/WritingBackupSettingsModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// One group of the form: an optional title above a rounded surface panel.
class FormSection final : public QWidget {
public:
    explicit FormSection(const QString &title, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(6);
        if (!title.isEmpty()) {
            auto *heading = styledLabel(title, TextStyles::sans(12, QFont::DemiBold), Palette::inkSecondary());
            heading->setContentsMargins(4, 0, 0, 0);
            heading->setAccessibleName(title);
            outer->addWidget(heading);
        }
        m_panel = new QWidget;
        m_panel->setAttribute(Qt::WA_StyledBackground, false);
        m_body = new QVBoxLayout(m_panel);
        m_body->setContentsMargins(14, 12, 14, 12);
        m_body->setSpacing(8);
        outer->addWidget(m_panel);
    }
    QVBoxLayout *body() const { return m_body; }
    bool framed = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!framed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        painter.fillPath(path, Palette::surface());
        painter.setPen(QPen(Palette::hairline(), 1));
        painter.drawPath(path);
    }

private:
    QWidget *m_panel;
    QVBoxLayout *m_body;
};

// The widgets under `widget` that take focus from Tab, in the order their
// layouts place them: top to bottom, left to right.
void collectControls(QWidget *widget, QList<QWidget *> &controls);

void collectControls(QLayout *layout, QList<QWidget *> &controls)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *child = item->widget())
            collectControls(child, controls);
        else if (QLayout *inner = item->layout())
            collectControls(inner, controls);
    }
}

void collectControls(QWidget *widget, QList<QWidget *> &controls)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        controls << widget;
    if (widget->layout())
        collectControls(widget->layout(), controls);
}

QList<QWidget *> controlsInLayoutOrder(QWidget *root)
{
    QList<QWidget *> controls;
    collectControls(root, controls);
    return controls;
}

QLabel *note(const QString &text)
{
    return styledLabel(text, TextStyles::sans(12), Palette::inkSecondary(), true);
}

} // namespace

SettingsView::SettingsView(SettingsViewModel &model, WritingBackupSettingsModel *backup, FolderPicker pickBackupFolder,
                           QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    // A dialog window of fixed size: it closes, but neither minimises nor
    // maximises.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(520, 560);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(20, 18, 20, 20);
    form->setSpacing(16);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->setContentsMargins(4, 4, 4, 4);
    auto *logo = new QLabel;
    QPixmap logoPicture(72, 72);
    logoPicture.fill(Qt::transparent);
    {
        QPainter painter(&logoPicture);
        QSvgRenderer(QStringLiteral(":/ScrivetLogo.svg")).render(&painter);
    }
    logoPicture.setDevicePixelRatio(2);
    logo->setPixmap(logoPicture);
    logo->setFixedSize(36, 36);
    logo->setObjectName(QStringLiteral("logo"));
    header->addWidget(logo, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *product = styledLabel(QStringLiteral("Scrivet"),
                                {TextStyles::facultyGlyphic, 18, QFont::Normal, FontDesign::serif}, Palette::ink());
    auto *version = styledLabel(m_model.versionLine(), TextStyles::sans(10), Palette::inkSecondary());
    version->setObjectName(QStringLiteral("versionLine"));
    names->addWidget(product);
    names->addWidget(version);
    header->addLayout(names);
    header->addStretch(1);
    form->addLayout(header);

    // Model calls.
    auto *calls = new FormSection(QStringLiteral("Model calls"));
    m_route = new RoutePicker({{QStringLiteral("Claude CLI (your Claude login)"), SettingsViewModel::commandLineRoute},
                               {QStringLiteral("Anthropic API (your API key)"), SettingsViewModel::apiRoute}});
    m_route->setObjectName(QStringLiteral("routePicker"));
    m_route->setAccessibleName(QStringLiteral("Send model calls through"));
    connect(m_route, &RoutePicker::chosen, &m_model, &SettingsViewModel::setTransport);
    calls->body()->addWidget(
        styledLabel(QStringLiteral("Send model calls through"), TextStyles::sans(13), Palette::ink()));
    calls->body()->addWidget(m_route);
    m_routeNote = note(QString());
    m_routeNote->setObjectName(QStringLiteral("routeNote"));
    calls->body()->addWidget(m_routeNote);
    form->addWidget(calls);

    // Updates.
    auto *updates = new FormSection(QStringLiteral("Updates"));
    m_automaticChecks = new CheckBox(QStringLiteral("Check for updates automatically"));
    m_automaticChecks->setObjectName(QStringLiteral("automaticChecks"));
    m_automaticChecks->setAccessibleName(m_automaticChecks->text());
    connect(m_automaticChecks, &QAbstractButton::toggled, &m_model.updater(),
            &AppUpdater::setAutomaticallyChecksForUpdates);
    updates->body()->addWidget(m_automaticChecks);
    auto *packageNote = note(QStringLiteral("Updates to Scrivet come from your system\u2019s package manager."));
    packageNote->setObjectName(QStringLiteral("updatesNote"));
    packageNote->setContentsMargins(20, 0, 0, 0);
    updates->body()->addWidget(packageNote);
    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(12);
    auto *checkNow = new SecondaryButton(QStringLiteral("Check Now"));
    checkNow->setObjectName(QStringLiteral("checkNow"));
    checkNow->setAccessibleName(checkNow->text());
    checkNow->setEnabled(m_model.updater().canCheckForUpdates());
    checkRow->addWidget(checkNow);
    checkRow->addStretch(1);
    auto *updatesVersion = styledLabel(m_model.updatesVersionLine(), TextStyles::sans(12), Palette::inkMuted());
    updatesVersion->setObjectName(QStringLiteral("updatesVersionLine"));
    checkRow->addWidget(updatesVersion);
    updates->body()->addLayout(checkRow);
    form->addWidget(updates);

    // Backups.
    if (backup) {
        auto *backups = new FormSection(QStringLiteral("Backups"));
        backups->body()->addWidget(new WritingBackupSettingsSection(*backup, std::move(pickBackupFolder)));
        form->addWidget(backups);
    }

    // API key.
    auto *key = new FormSection(QStringLiteral("Anthropic API Key"));
    m_keyField = new TextField;
    m_keyField->setObjectName(QStringLiteral("apiKeyField"));
    m_keyField->setAccessibleName(QStringLiteral("API key"));
    m_keyField->setPlaceholderText(QStringLiteral("sk-ant-…"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    connect(m_keyField, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setApiKey);
    connect(m_keyField, &QLineEdit::returnPressed, this, [this] {
        if (m_model.saveEnabled())
            m_model.saveAndValidate();
    });
    key->body()->addWidget(m_keyField);
    auto *keyButtons = new QHBoxLayout;
    keyButtons->setSpacing(12);
    m_save = new PrimaryButton(QStringLiteral("Save & Validate"));
    m_save->setObjectName(QStringLiteral("saveAndValidate"));
    m_save->setAccessibleName(QStringLiteral("Save & Validate"));
    connect(m_save, &QAbstractButton::clicked, &m_model, &SettingsViewModel::saveAndValidate);
    m_remove = new SecondaryButton(QStringLiteral("Remove Stored Key"));
    m_remove->setObjectName(QStringLiteral("removeStoredKey"));
    m_remove->setAccessibleName(m_remove->text());
    connect(m_remove, &QAbstractButton::clicked, &m_model, &SettingsViewModel::removeStoredKey);
    keyButtons->addWidget(m_save);
    keyButtons->addWidget(m_remove);
    keyButtons->addStretch(1);
    key->body()->addLayout(keyButtons);
    m_status = new StatusLine;
    m_status->setObjectName(QStringLiteral("keyStatus"));
    key->body()->addWidget(m_status);
    form->addWidget(key);

    // Trash.
    auto *trash = new FormSection(QStringLiteral("Trash"));
    m_trash = new CheckBox(QStringLiteral("Auto-empty Trash after %1 days").arg(30));
    m_trash->setObjectName(QStringLiteral("autoEmptyTrash"));
    m_trash->setAccessibleName(m_trash->text());
    connect(m_trash, &QAbstractButton::toggled, &m_model, &SettingsViewModel::setAutoEmptyTrash);
    trash->body()->addWidget(m_trash);
    auto *trashNote = note(QStringLiteral("Deleted pieces and drafts are permanently removed once they've been in the "
                                          "Trash this long. Turn off to keep them until you remove them yourself."));
    trashNote->setContentsMargins(20, 0, 0, 0);
    trash->body()->addWidget(trashNote);
    form->addWidget(trash);

    // Closing note.
    auto *closing = note(QStringLiteral("Scrivet stores your key in the system keyring. It is used for interview, "
                                        "synthesis, and critique calls — never logged or sent anywhere else."));
    closing->setContentsMargins(4, 0, 4, 0);
    form->addWidget(closing);
    form->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    QPalette paper = scroll->viewport()->palette();
    paper.setColor(QPalette::Window, Palette::paper());
    scroll->viewport()->setPalette(paper);
    scroll->viewport()->setAutoFillBackground(true);
    // The keyboard scrolls the form past the notes between its controls.
    new FocusRingOverlay(scroll, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Tab goes through the controls as they stand, also once the backup
    // section has rebuilt its buttons; Escape and Ctrl+W close the window.
    m_form = content;
    orderTabs();
    if (backup)
        connect(backup, &WritingBackupSettingsModel::changed, this, &SettingsView::orderTabs);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    connect(&m_model, &SettingsViewModel::changed, this, &SettingsView::refresh);
    refresh();
}

void SettingsView::orderTabs()
{
    const QList<QWidget *> controls = controlsInLayoutOrder(m_form);
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1], controls[i]);
}

void SettingsView::refresh()
{
    m_route->setCurrentValue(m_model.transport());
    m_routeNote->setText(m_model.routeNote());
    const QSignalBlocker blockChecks(m_automaticChecks);
    m_automaticChecks->setChecked(m_model.updater().automaticallyChecksForUpdates());
    if (m_keyField->text() != m_model.apiKey())
        m_keyField->setText(m_model.apiKey());
    m_save->setEnabled(m_model.saveEnabled());
    m_remove->setVisible(m_model.removeVisible());
    m_status->display(m_model.statusText(), m_model.status(), m_model.statusTone());
    const QSignalBlocker blockTrash(m_trash);
    m_trash->setChecked(m_model.autoEmptyTrash());
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.loadStoredKeyState();
}

} // namespace scrivet
