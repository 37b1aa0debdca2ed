/*
 * Shows one of three forms, chosen by the model's content(): a folder in use, a folder that can't
 * be used, or no folder set. The form is never edited in place; each changed signal from the model
 * throws it away and builds a new one, while the error line below it lives as long as the section.
 * Buttons call the model directly, except those that need a folder, which go through the picker in
 * changeFolder first. Results come back only as another changed signal.
 */
#include "shell/WritingBackupSettingsSection.h"

#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "design/core/ToolTipText.h"
#include "shell/StatusLine.h"
#include "startup/WritingBackupSettingsModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A path on one line, its beginning cut when too long so the end stays
// visible; selectable, with the whole path in its tooltip.
class PathLabel final : public QLabel {
public:
    // The label's own text gets cut, so the whole path is kept in m_path and also given to the
    // tooltip and the accessible name.
    explicit PathLabel(const QString &path) : QLabel(path), m_path(path)
    {
        // Keeps QLabel from reading a path with angle brackets in it as rich text.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setToolTip(plainToolTip(path));
        setAccessibleName(path);
        // The text's width has no say in the layout, so a long path can't widen the window, and
        // cutting the text can't set off another resize.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_path, not from the text shown, so a wider label gets its beginning back. In a
        // narrow one, /home/me/Documents/Backups might read …ments/Backups.
        setText(QFontMetrics(font()).elidedText(m_path, Qt::ElideLeft, width()));
    }

private:
    QString m_path;
};

// The label keeps its natural width and the value takes the rest, which is the width a PathLabel
// cuts its text to. The row has no parent until the caller puts it in a layout.
QWidget *labelledRow(const QString &label, QWidget *value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(styledLabel(label, TextStyles::sans(13), Palette::ink()));
    layout->addWidget(value, 1);
    return row;
}

SecondaryButton *button(const QString &text, const QString &name)
{
    auto *b = new SecondaryButton(text);
    // The form's compact size, so a row of four fits the window's width.
    b->setFont(TextStyles::sans(12, QFont::Medium).font());
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

// The status is error in each case; only the tone tells a warning from a quieter explanation.
StatusLine *warningLine(const QString &text, SettingsViewModel::StatusTone tone)
{
    auto *line = new StatusLine;
    line->setFont(TextStyles::sans(12).font());
    line->display(text, SettingsViewModel::Status::error, tone);
    return line;
}

} // namespace

// The model is held by reference and must outlive the section. The picker is passed in, so the
// section doesn't depend on any particular folder dialog.
WritingBackupSettingsSection::WritingBackupSettingsSection(WritingBackupSettingsModel &model, FolderPicker pickFolder,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pickFolder(std::move(pickFolder))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("writingBackupSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // Made once and kept through every rebuild, unlike the content above it. It starts empty and
    // gets its text from rebuild.
    m_error = warningLine(QString(), SettingsViewModel::StatusTone::warning);
    m_error->setObjectName(QStringLiteral("backupError"));
    m_layout->addWidget(m_error);
    connect(&m_model, &WritingBackupSettingsModel::changed, this, &WritingBackupSettingsSection::rebuild);
    // The first form is built here, since changed tells only of later changes.
    rebuild();
}

void WritingBackupSettingsSection::rebuild()
{
    // Null only on the first call, from the constructor.
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Out of the layout, the old form would still be drawn at its last place until it is
        // deleted.
        m_content->hide();
        // Not deleted at once, because changed can be the answer to a click on one of this form's
        // own buttons, whose signal is then still being delivered.
        m_content->deleteLater();
    }
    switch (m_model.content()) {
    case WritingBackupSettingsModel::Content::ready: m_content = readyContent(); break;
    case WritingBackupSettingsModel::Content::unavailable: m_content = unavailableContent(); break;
    case WritingBackupSettingsModel::Content::notSet: m_content = notSetContent(); break;
    }
    // Index 0 keeps the form above the error line, and adding it to the layout makes the section
    // its parent.
    m_layout->insertWidget(0, m_content);
    const std::optional<QString> error = m_model.sectionError();
    // Called with an empty text when there is no error, so that an earlier message doesn't stay
    // on.
    m_error->display(error.value_or(QString()), SettingsViewModel::Status::error,
                     SettingsViewModel::StatusTone::warning);
}

// Reads the model once, as the form is built; a new folder or backup time appears only through a
// rebuild.
QWidget *WritingBackupSettingsSection::readyContent()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *path = new PathLabel(m_model.folderPath());
    path->setObjectName(QStringLiteral("backupFolderPath"));
    path->setFont(TextStyles::sans(13).font());
    setLabelColor(path, Palette::inkSecondary());
    stack->addWidget(labelledRow(QStringLiteral("Copies go to"), path));
    // Without a backup time the row is left out, rather than shown empty.
    if (const std::optional<QString> last = m_model.lastBackupText()) {
        auto *time = styledLabel(*last, TextStyles::sans(13), Palette::inkSecondary());
        time->setObjectName(QStringLiteral("lastBackup"));
        stack->addWidget(labelledRow(QStringLiteral("Last backup"), time));
    }
    // Two rows: the four buttons do not fit the window's width in one.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *now = button(QStringLiteral("Back Up Everything Now"), QStringLiteral("backUpNow"));
    connect(now, &QAbstractButton::clicked, &m_model, &WritingBackupSettingsModel::backUpNow);
    auto *reveal = button(QStringLiteral("Show in File Manager"), QStringLiteral("showInFileManager"));
    connect(reveal, &QAbstractButton::clicked, &m_model, &WritingBackupSettingsModel::revealFolder);
    auto *change = button(QStringLiteral("Change\u2026"), QStringLiteral("changeFolder"));
    // Goes to the section and not to the model, since a folder must be picked first.
    connect(change, &QAbstractButton::clicked, this, &WritingBackupSettingsSection::changeFolder);
    auto *off = button(QStringLiteral("Turn Off"), QStringLiteral("turnOff"));
    connect(off, &QAbstractButton::clicked, &m_model, &WritingBackupSettingsModel::turnOff);
    buttons->addWidget(now);
    buttons->addWidget(reveal);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    auto *folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(8);
    // The stretch comes first here and last in the row above, so these two buttons sit at the
    // right and the others at the left.
    folderButtons->addStretch(1);
    folderButtons->addWidget(change);
    folderButtons->addWidget(off);
    stack->addLayout(folderButtons);
    return content;
}

QWidget *WritingBackupSettingsSection::unavailableContent()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *reason = warningLine(m_model.unavailableReason(), SettingsViewModel::StatusTone::secondary);
    // Replaces the size of 12 set by warningLine: here the line is the form's main text, at the
    // same 13 as the other forms.
    reason->setFont(TextStyles::sans(13).font());
    reason->setObjectName(QStringLiteral("backupReason"));
    stack->addWidget(reason);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *choose = button(QStringLiteral("Choose Folder\u2026"), QStringLiteral("chooseFolder"));
    // Choosing a replacement takes the same path as changing a working folder, so the model sees
    // no difference between the two.
    connect(choose, &QAbstractButton::clicked, this, &WritingBackupSettingsSection::changeFolder);
    auto *off = button(QStringLiteral("Turn Off"), QStringLiteral("turnOff"));
    connect(off, &QAbstractButton::clicked, &m_model, &WritingBackupSettingsModel::turnOff);
    buttons->addWidget(choose);
    buttons->addWidget(off);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    return content;
}

// Offers only the choice of a folder: with none set there is nothing to turn off or to show.
QWidget *WritingBackupSettingsSection::notSetContent()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *sentence = styledLabel(QStringLiteral("Scrivet isn't keeping a readable copy of your writing."),
                                 TextStyles::sans(13), Palette::inkSecondary(), true);
    sentence->setObjectName(QStringLiteral("backupOff"));
    stack->addWidget(sentence);
    auto *row = new QHBoxLayout;
    auto *choose = button(QStringLiteral("Choose Folder\u2026"), QStringLiteral("chooseFolder"));
    connect(choose, &QAbstractButton::clicked, this, &WritingBackupSettingsSection::changeFolder);
    row->addWidget(choose);
    row->addStretch(1);
    stack->addLayout(row);
    return content;
}

// The picker returns no value when no folder was chosen, and the model is then left untouched.
// Otherwise the model may signal changed before this returns and so replace the form whose button
// was clicked, which the deferred deletion in rebuild allows for.
void WritingBackupSettingsSection::changeFolder()
{
    if (const std::optional<QString> folder = m_pickFolder())
        m_model.changeFolder(*folder);
}

} // namespace scrivet
