/*
 * A find bar that searches a QTextEdit's document and shows how many matches there are. The
 * editor's own text cursor is the search state: each search starts from it, and a match becomes
 * its selection, which the count then reads to tell which match is current. Typing, the two arrows
 * and Return all end in the same search, which refreshes the count after moving the cursor.
 */
#include "composition/editor/EditorFindBar.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace scrivet {

namespace {

QToolButton *barButton(const QString &text, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // Without focus of their own, the buttons leave the keyboard in the find field when clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(TextStyles::sans(12, QFont::Medium).font());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EditorFindBar::EditorFindBar(QTextEdit &editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("editorFindBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(6);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    m_field->setFont(TextStyles::sans(13).font());
    m_field->setMinimumWidth(180);
    // The filter sees Return and Escape before the line edit handles them.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setFont(TextStyles::sans(11).font());
    m_count->setStyleSheet(QStringLiteral("color: rgb(90, 102, 102);"));
    m_count->setMinimumWidth(64);
    row->addWidget(m_count);

    auto *previous =
        barButton(QStringLiteral("\u2039"), QStringLiteral("findPrevious"), QStringLiteral("Previous match"), this);
    auto *next = barButton(QStringLiteral("\u203A"), QStringLiteral("findNext"), QStringLiteral("Next match"), this);
    auto *done = barButton(QStringLiteral("Done"), QStringLiteral("findDone"), QString(), this);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(done);

    // textEdited is sent for the user's edits but not for setText(), so filling the field in
    // open() does not move the editor's cursor.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        // Searching again from the selection's start finds the match the
        // writer is typing towards.
        QTextCursor cursor = m_editor.textCursor();
        // A search starts after the selection. With "ca" selected at 10 to 12, typing "t" would
        // look from 12 on and miss the "cat" at 10, so the cursor is first collapsed to 10.
        cursor.setPosition(cursor.selectionStart());
        m_editor.setTextCursor(cursor);
        search(false);
    });
    connect(previous, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(done, &QToolButton::clicked, this, [this] { close(); });
}

void EditorFindBar::open(const QString &text)
{
    // An empty text keeps the previous search words, which selectAll() below leaves ready to be
    // typed over.
    if (!text.isEmpty())
        m_field->setText(text);
    show();
    raise();
    m_field->setFocus();
    m_field->selectAll();
    updateCount();
}

void EditorFindBar::close()
{
    hide();
    // The editor's selection is untouched, so the last match found stays selected when the
    // keyboard returns to it.
    m_editor.setFocus();
}

QString EditorFindBar::countText() const
{
    return m_count->text();
}

void EditorFindBar::findNext()
{
    search(false);
}

void EditorFindBar::findPrevious()
{
    search(true);
}

void EditorFindBar::search(bool backward)
{
    const QString needle = m_field->text();
    if (needle.isEmpty()) {
        updateCount();
        return;
    }
    QTextDocument *document = m_editor.document();
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // find() goes on from the selection's end, or backwards from its start, so repeated calls step
    // past the current match. No flag asks for case, which agrees with the count's
    // case-insensitive comparison.
    QTextCursor found = document->find(needle, m_editor.textCursor(), flags);
    if (found.isNull()) {
        // Wrap around.
        QTextCursor from(document);
        if (backward)
            from.movePosition(QTextCursor::End);
        // A lone match that is already selected is found again here. If this fails too, the needle
        // is nowhere and the editor's cursor stays put.
        found = document->find(needle, from, flags);
    }
    if (!found.isNull()) {
        m_editor.setTextCursor(found);
        m_editor.ensureCursorVisible();
    }
    updateCount();
}

void EditorFindBar::updateCount()
{
    const QString needle = m_field->text();
    if (needle.isEmpty()) {
        m_count->clear();
        return;
    }
    // Raw text keeps one unit per document position, so an index found in it can be compared
    // directly with a cursor position.
    const QString text = m_editor.document()->toRawText();
    const qsizetype selected = m_editor.textCursor().selectionStart();
    int total = 0;
    int current = 0;
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        ++total;
        // A bare caret at the start of a match does not make it current. With three matches and
        // the second selected the label reads "2 of 3"; with no selection it reads "3 matches".
        if (at == selected && m_editor.textCursor().hasSelection())
            current = total;
    }
    if (total == 0)
        m_count->setText(QStringLiteral("No matches"));
    else if (current > 0)
        m_count->setText(QStringLiteral("%1 of %2").arg(current).arg(total));
    else
        m_count->setText(total == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(total));
}

bool EditorFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Taken here: the line edit would pass Return on to the editor
        // around it, which would replace the match with a line break.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorFindBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, and the extra pixel
    // below leaves room for the shadow. At a height of 40 the panel ends at 38.5 and the shadow at
    // 39.5.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 18));
    // Drawn first, so the panel covers all of the shadow but its lower edge.
    painter.drawRoundedRect(panel.translated(0, 1), 8, 8);
    painter.setBrush(QColor(252, 250, 245));
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawRoundedRect(panel, 8, 8);
}

} // namespace scrivet
