/*
 * Draws and assembles the pieces that messages in the conversation share. mentorMessageColumn sets
 * a painted bar beside a column headed by mentorLabel and hands that column back for the caller to
 * fill. isLongMessage sorts texts by length, and longMessageText builds the selectable block for
 * the long ones, with a menu entry that gives the selected passage to a callback.
 */
#include "concept/ConceptMessageParts_p.h"
#include "design/LongText.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace scrivet::detail {

MentorBar::MentorBar(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void MentorBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Starts 8 down and leaves 8 below: a height of 40 gives a bar from 8 to 32. Below 16 the
    // clamp gives a height of 0 instead of a negative one.
    painter.fillRect(QRect(0, 8, 2, std::max(0, height() - 16)), RoomColors::amber(0.5));
}

CapsuleLabel::CapsuleLabel(const QString &text, QColor fill, QWidget *parent)
    : QLabel(text, parent)
    , m_fill(std::move(fill))
{
    setContentsMargins(7, 2, 7, 2);
    setTextFormat(Qt::PlainText);
}

void CapsuleLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    // QLabel opens its own painter on this widget, and two may not be active at once, so this one
    // ends before the text is drawn over the capsule.
    painter.end();
    QLabel::paintEvent(event);
}

QLabel *mentorLabel(QWidget *parent)
{
    TextStyle style = TextStyles::sans(10, QFont::DemiBold);
    style.tracking = 1.2;
    return styledLabel(QStringLiteral("SCRIVET"), style, RoomColors::amber(), false, parent);
}

QVBoxLayout *mentorMessageColumn(QWidget *message)
{
    auto *row = new QHBoxLayout(message);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new MentorBar(message));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(22, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(mentorLabel(message));
    row->addLayout(column, 1);
    return column;
}

bool isLongMessage(const QString &text)
{
    return isLongMessage(text.size());
}

bool isLongMessage(qsizetype length)
{
    // A text of exactly the limit already counts as long.
    return length >= LongText::measureAsideFrom;
}

LongText *longMessageText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                          int maximumWidth, std::function<void(const QString &)> pin, QWidget *parent)
{
    auto *block = new LongText(font, color, lineSpacing, true, 0, parent);
    block->setObjectName(QStringLiteral("longMessageText"));
    block->setMaximumWidth(maximumWidth);
    block->setText(text);
    block->setMenuAddition([block, pin = std::move(pin)](QMenu &menu) {
        // Read when the menu is put together and then copied into the action, so a selection that
        // changes later doesn't alter what is pinned.
        const QString passage = block->selectedText().trimmed();
        if (!pin || passage.isEmpty())
            return;
        QAction *pinning = menu.addAction(QStringLiteral("Pin to working notes"));
        pinning->setObjectName(QStringLiteral("pinToWorkingNotes"));
        QObject::connect(pinning, &QAction::triggered, block, [pin, passage] { pin(passage); });
        menu.addSeparator();
    });
    return block;
}

} // namespace scrivet::detail
