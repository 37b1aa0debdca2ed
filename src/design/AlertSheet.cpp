/*
 * Builds a fixed-width column of title, message and button row, and turns clicks and keys into one
 * closing path. addButton() makes the button for a role and connects it; Return and Escape only
 * click the default or cancel button, so a key press closes the sheet exactly as a mouse click
 * does. The three button pointers are guarded and become null if a button is deleted.
 */
#include "design/AlertSheet.h"

#include "design/LinkButton.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr int sheetWidth = 400;
constexpr int sideMargin = 24;
constexpr int maximumButtons = 3;

} // namespace

AlertSheet::AlertSheet(const QString &title, const QString &message, QWidget *window) : Sheet(window)
{
    setObjectName(QStringLiteral("alertSheet"));
    setAccessibleName(title);
    setAccessibleDescription(message);
    setFixedWidth(sheetWidth);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::surface());
    setPalette(colors);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, 22, sideMargin, 18);
    column->setSpacing(10);
    // The layout holds the sheet at its size hint, so the sheet grows by itself when buttons are
    // added later.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // 400 - 2 * 24 = 352. Both labels are fixed to this width, so with the side margins the column
    // comes to the sheet's width again.
    const int textWidth = sheetWidth - 2 * sideMargin;
    m_title = styledLabel(title, TextStyles::sans(15, QFont::DemiBold), Palette::ink(), true, this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setFixedWidth(textWidth);
    column->addWidget(m_title);
    m_message = styledLabel(message, TextStyles::sans(13), Palette::inkSecondary(), true, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setFixedWidth(textWidth);
    // A hidden label takes no room in the column, so an empty message leaves no gap.
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(0, 8, 0, 0);
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);
}

// The sheet owns the button. If a role with a key is given twice, the later button takes the key.
QAbstractButton *AlertSheet::addButton(const QString &text, Role role)
{
    Q_ASSERT(m_added.size() < maximumButtons);
    QAbstractButton *button = nullptr;
    switch (role) {
    case Role::defaultAction: button = new PrimaryButton(text, this); break;
    case Role::cancel:
    case Role::other: button = new SecondaryButton(text, this); break;
    case Role::destructive: button = new LinkButton(text, ButtonRole::destructive, this); break;
    }
    if (role == Role::defaultAction)
        m_default = button;
    if (role == Role::cancel)
        m_cancel = button;
    m_added.append(button);
    m_buttons->addWidget(button, 0, Qt::AlignVCenter);
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        // Recorded before the sheet closes, so whatever reject() or accept() sets off can already
        // read clickedButton(). The cancel button is compared at click time, so a later
        // setCancelButton() counts.
        m_clicked = button;
        if (button == m_cancel)
            reject();
        else
            accept();
    });
    return button;
}

QString AlertSheet::title() const
{
    return m_title->text();
}

QString AlertSheet::message() const
{
    return m_message->text();
}

void AlertSheet::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad arrives with the keypad modifier and must still count as plain; with
    // another modifier held, the key goes to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        Sheet::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_default && m_default->isEnabled())
            m_default->click();
        // Accepted even when no button was clicked, so the key never reaches
        // Sheet::keyPressEvent() from here.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_cancel && m_cancel->isEnabled())
            m_cancel->click();
        event->accept();
        return;
    default: break;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
