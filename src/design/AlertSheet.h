#pragma once

#include "design/Sheet.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QLabel;

namespace scrivet {

// A small modal sheet that asks or tells one thing: a title, a message shown
// as plain text, and one to three buttons in a row at the bottom right, in
// the order added. Return presses the default button and Escape the cancel
// button; without a cancel button Escape does nothing. Any button closes the
// sheet: the cancel button rejects it, the others accept it.
//
//   auto *alert = new AlertSheet(u"Rename sample"_s, message, window);
//   alert->addButton(u"Cancel"_s, AlertSheet::Role::cancel);
//   connect(alert->addButton(u"Rename"_s, AlertSheet::Role::defaultAction), &QAbstractButton::clicked, ...);
//   alert->open();
class AlertSheet final : public Sheet {
    Q_OBJECT

public:
    enum class Role {
        // The accent-filled button that Return presses.
        defaultAction,
        // The framed button that Escape presses.
        cancel,
        // A framed button for any other answer.
        other,
        // A link in the warning colour, for an answer that removes something.
        destructive,
    };

    AlertSheet(const QString &title, const QString &message, QWidget *window);

    QAbstractButton *addButton(const QString &text, Role role);
    // Another button to press with Return or Escape.
    void setDefaultButton(QAbstractButton *button) { m_default = button; }
    void setCancelButton(QAbstractButton *button) { m_cancel = button; }
    QAbstractButton *defaultButton() const { return m_default; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    // The button that closed the sheet, if one did.
    QAbstractButton *clickedButton() const { return m_clicked; }

    QString title() const;
    QString message() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_message;
    QHBoxLayout *m_buttons;
    QList<QAbstractButton *> m_added;
    QPointer<QAbstractButton> m_default;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QAbstractButton> m_clicked;
};

} // namespace scrivet
