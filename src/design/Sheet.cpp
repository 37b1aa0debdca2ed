#include "design/Sheet.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace scrivet {

Sheet::Sheet(QWidget *window) : QDialog(window)
{
    // No frame from the window manager: a frame would bring a title bar with
    // minimise and maximise buttons, which some window managers show whatever
    // the window asks. The sheet draws its own hairline edge.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::paper());
    colors.setColor(QPalette::WindowText, Palette::ink());
    setPalette(colors);
    setFont(TextStyles::sans(13).font());
    if (!window)
        return;
    window->window()->installEventFilter(this);
    // A blocked window's application shortcuts are off; the sheet carries
    // those that must still work, so they match while it is the active one.
    // A sheet over a sheet finds them on the sheet below.
    QList<QAction *> commands = window->window()->actions();
    commands += window->window()->findChildren<QAction *>();
    for (QAction *action : std::as_const(commands)) {
        if (action->property(worksOverSheets).toBool())
            addAction(action);
    }
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    const bool ownWindow = isVisible() && parentWidget() && watched == parentWidget()->window();
    // The sheet stays over its window's content as the window moves or
    // changes size.
    if (ownWindow && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverWindow();
    // A click on the blocked window makes the window manager activate it;
    // the keyboard comes back here so Return and Escape still reach the sheet.
    if (ownWindow && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [self = QPointer(this)] {
            if (self && self->isVisible())
                self->takeKeyboard();
        });
    return QDialog::eventFilter(watched, event);
}

void Sheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeOverWindow();
    takeKeyboard();
    // Once more after what opened the sheet has finished (a screen that
    // appears with it may take the focus on its way in).
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && self->isVisible())
            self->takeKeyboard();
    });
}

void Sheet::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Palette::hairline());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Sheet::placeOverWindow()
{
    if (!parentWidget())
        return;
    // Centred across the window's content, hanging from its top edge, and
    // never above it. A sheet larger than the content shrinks to lie over
    // it, as far as its minimum size allows.
    const QRect content = parentWidget()->window()->geometry();
    if (width() > content.width() || height() > content.height())
        resize(size().boundedTo(content.size()).expandedTo(minimumSize()));
    const int x = content.center().x() - width() / 2;
    const int y = content.top() + std::max(0, std::min(48, (content.height() - height()) / 2));
    move(std::max(content.left(), x), y);
}

void Sheet::takeKeyboard()
{
    raise();
    activateWindow();
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::ActiveWindowFocusReason);
    else if ((!focusWidget() || !isAncestorOf(focusWidget())) && !focusNextChild())
        setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace scrivet
