/*
 * Builds a page of one centred column, with its texts taken from StoreWaitViewModel's static
 * functions, so the view keeps no state of its own. The button's click and the Return or Enter key
 * both end in quitRequested. The view only emits that signal; acting on it is left to whoever
 * connects.
 */
#include "shell/StoreWaitView.h"

#include "design/BusyIndicator.h"
#include "design/PrimaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "startup/StoreWaitViewModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

StoreWaitView::StoreWaitView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storeWait"));

    auto *column = new QWidget(this);
    column->setMinimumWidth(480);
    column->setMaximumWidth(600);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(48, 48, 48, 48);
    stack->setSpacing(20);

    stack->addWidget(new BusyIndicator(column, 20), 0, Qt::AlignLeft);

    auto *title = styledLabel(StoreWaitViewModel::title(),
                              {TextStyles::facultyGlyphic, 28, QFont::Normal, FontDesign::serif}, Palette::ink(), true);
    title->setObjectName(QStringLiteral("storeWaitTitle"));
    title->setAccessibleName(title->text());
    stack->addWidget(title);

    auto *explanation =
        styledLabel(StoreWaitViewModel::explanation(), TextStyles::sans(15, QFont::Normal, FontDesign::serif),
                    Palette::inkSecondary(), true);
    explanation->setObjectName(QStringLiteral("storeWaitExplanation"));
    stack->addWidget(explanation);

    auto *quit = new PrimaryButton(StoreWaitViewModel::quitTitle());
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAccessibleName(quit->text());
    connect(quit, &QAbstractButton::clicked, this, &StoreWaitView::quitRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(quit);
    stack->addLayout(buttons);
    // Focus given to the page lands on the button, so the owner can focus the view without knowing
    // its children.
    setFocusProxy(quit);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Eight of ten parts of the width, within the column's limits: a window 700 wide gives about
    // 560, while one 1000 wide would give 800 and stops at 600.
    row->addWidget(column, 8);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

void StoreWaitView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

// A key that the focused button leaves unhandled travels up to the page, which is how Return gets
// here. Other keys go on to QWidget.
void StoreWaitView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit quitRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace scrivet
