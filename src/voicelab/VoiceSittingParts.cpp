/*
 * Holds the shared widgets and helpers the steps of the sitting are built from: choice buttons, a
 * spaced or ruled text editor, a divider, the margin and a guard for keyboard focus. A button
 * draws the state its owner sets. The margin needs its calls in order: needs(), begin(), filling
 * the returned stack, then show(). The focus guard works by scope: it notes focus when made and
 * repairs it when destroyed, so it must exist before a step shows or hides controls.
 */
#include "voicelab/VoiceSittingParts.h"

#include "design/ClearLayout.h"
#include "design/FocusRing.h"
#include "design/SelectionColors.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace scrivet {

VoiceSittingSelectable::VoiceSittingSelectable(QWidget *parent) : QAbstractButton(parent)
{
    // setSelected() works through setChecked(), which does nothing on a button that is not
    // checkable.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

VoiceSittingCard::VoiceSittingCard(QWidget *parent) : VoiceSittingSelectable(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VoiceSittingCard::setDimmed(bool dimmed)
{
    // A repeated call returns here, so a refresh does not build a new effect each time.
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    // The whole card, its text included, at 60 %.
    if (dimmed) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.6);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

QSize VoiceSittingCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(200, 60);
}

QSize VoiceSittingCard::minimumSizeHint() const
{
    return layout() ? QSize(80, layout()->minimumSize().height()) : QSize(80, 40);
}

bool VoiceSittingCard::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int VoiceSittingCard::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void VoiceSittingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    const double stroke = selected ? 2 : 1;
    // A pen is centred on its path, so the shape moves in by half the stroke: at 2 the path lies 1
    // inside and the line covers 0 to 2, unclipped by the widget.
    const QRectF shape = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(QPen(selected ? Palette::accentDeep() : Palette::hairline(), stroke));
    painter.setBrush(selected ? withOpacity(Qt::white, 0.7) : Palette::surface());
    painter.drawRoundedRect(shape, 4, 4);
    paintFocusRingInside(painter, *this, QRectF(rect()), 4, selected ? stroke : 0);
}

VoiceSittingEditor::VoiceSittingEditor(double size, double lineSpacing, QWidget *parent)
    : QTextEdit(parent)
    , m_lineSpacing(lineSpacing)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setFont(VoiceLabStyle::sans(size).font());
    document()->setDefaultFont(font());
    document()->setDocumentMargin(0);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    setPalette(colors);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applySelectionColors(this);
    applyLineSpacing();
}

void VoiceSittingEditor::setText(const QString &text)
{
    // Equal text leaves the cursor and the undo history alone, so a refresh while the writer types
    // does not disturb them.
    if (toPlainText() == text)
        return;
    setPlainText(text);
    applyLineSpacing();
    moveCursor(QTextCursor::End);
}

void VoiceSittingEditor::applyLineSpacing()
{
    // New blocks take the format of the block they are split from, so the
    // spacing set on every block here holds while the writer types.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    // A ruled pitch wins over the line spacing: it fixes the whole line height, while the spacing
    // is added to the font's own.
    if (m_pitch > 0)
        block.setLineHeight(m_pitch, QTextBlockFormat::FixedHeight);
    else
        block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    // The format change is itself an undo step; without this, undo would take the spacing off.
    document()->clearUndoRedoStacks();
}

void VoiceSittingEditor::setRuledPitch(double pitch)
{
    m_pitch = pitch;
    applyLineSpacing();
}

VoiceSittingDivider::VoiceSittingDivider(int padding) : m_padding(padding)
{
    // A padding of 8 gives 17: 8 above, the rule at y = 8, and 8 below.
    setFixedHeight(2 * padding + 1);
}

void VoiceSittingDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(0, m_padding, width(), 1), Palette::hairline());
}

// The content has no parent until show() puts it in the margin's layout, so each begin() needs its
// show().
QVBoxLayout *VoiceSittingMargin::begin(const QString &key)
{
    clearLayout(m_margin);
    m_key = key;
    m_shown = true;
    m_content = new QWidget;
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    return stack;
}

void VoiceSittingMargin::show()
{
    m_margin->addWidget(m_content);
    m_margin->addStretch(1);
    // Shown at once, not when the event loop comes round.
    m_content->show();
}

VoiceSittingFocusKeeper::VoiceSittingFocusKeeper(QWidget *step) : m_step(step)
{
    const QWidget *focused = QApplication::focusWidget();
    // isAncestorOf() is false for the step itself, so only focus on a descendant counts.
    m_hadFocus = focused && step->isAncestorOf(focused);
}

VoiceSittingFocusKeeper::~VoiceSittingFocusKeeper()
{
    if (!m_hadFocus || !m_fallback || !m_fallback->isVisibleTo(m_step))
        return;
    const QWidget *focused = QApplication::focusWidget();
    // A part that takes no focus of its own only holds the keyboard for it.
    if (!focused || !m_step->isAncestorOf(focused) || !focused->isVisibleTo(m_step) ||
        focused->focusPolicy() == Qt::NoFocus)
        m_fallback->setFocus(Qt::OtherFocusReason);
}

void skipVoiceSittingScrollers(QWidget *page)
{
    // Finds the areas that exist now, so call it once the page is built.
    for (QScrollArea *area : page->findChildren<QScrollArea *>())
        area->setFocusPolicy(Qt::NoFocus);
}

} // namespace scrivet
