/*
 * Lays out a modal question whose answer is the dialog's result: accepted means quit, rejected
 * means stay. The caller says through AtQuit what would become of the changes, and that picks the
 * wording alone; both buttons act the same in either case. Nothing is saved or discarded here, so
 * the caller must act on the result.
 */
#include "shell/UnsavedChangesSheet.h"

#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace scrivet {

UnsavedChangesSheet::UnsavedChangesSheet(QWidget *window, AtQuit atQuit) : Sheet(window)
{
    setObjectName(QStringLiteral("unsavedChangesSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(20);
    auto *title = styledLabel(QStringLiteral("Your latest changes could not be saved"),
                              {TextStyles::facultyGlyphic, 22, QFont::Normal, FontDesign::serif}, Palette::ink(), true);
    title->setAccessibleName(title->text());
    layout->addWidget(title);
    // The two texts differ in what quitting costs, so the caller must know whether a copy was kept
    // before it opens the sheet.
    auto *message = styledLabel(
        atQuit == AtQuit::keptForNextLaunch
            ? QStringLiteral("Scrivet tried to save them again and could not. If you quit now, your text is kept and "
                             "comes back when you next open Scrivet; stay to keep writing while Scrivet tries again.")
            : QStringLiteral("Scrivet tried to save them again and could not. If you quit now, they are lost; stay "
                             "to keep them while Scrivet tries again."),
        TextStyles::sans(15, QFont::Normal, FontDesign::serif), Palette::inkSecondary(), true);
    message->setObjectName(QStringLiteral("message"));
    layout->addWidget(message);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *quit = new SecondaryButton(QStringLiteral("Quit Anyway"));
    quit->setObjectName(QStringLiteral("quitAnyway"));
    quit->setAccessibleName(quit->text());
    connect(quit, &QAbstractButton::clicked, this, &QDialog::accept);
    auto *stay = new PrimaryButton(QStringLiteral("Stay in Scrivet"));
    stay->setObjectName(QStringLiteral("stayInScrivet"));
    stay->setAccessibleName(stay->text());
    connect(stay, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(quit);
    row->addStretch(1);
    row->addWidget(stay);
    layout->addLayout(row);
    setFixedWidth(480);
    // Set once both buttons are in place, so that a key pressed at once meets the choice that
    // loses nothing.
    stay->setFocus();
}

// Return and Enter are taken before the base class sees them, since QDialog would otherwise use
// them to click a default button. Escape goes on to the base, where QDialog turns it into a
// rejection too.
void UnsavedChangesSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reject();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
