/*
 * Wraps a plain-text QTextEdit in a painted rounded field that grows with its text. Each text
 * change or resize runs fitHeight, and changes made in the editor go on as noteChanged, while
 * m_loading silences those that setNote makes. The editor holds the focus, so its focus events are
 * watched through an event filter to pick the border colour.
 */
#include "design/NoteInput.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

namespace {

constexpr int padX = 8;
constexpr int padY = 6;
constexpr int minLines = 1;
constexpr int maxLines = 4;
constexpr double noteRadius = 4;
constexpr double borderWidth = 0.5;

} // namespace

NoteInput::NoteInput(const QString &placeholder, QWidget *parent) : QWidget(parent), m_editor(new QTextEdit(this))
{
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    // With no bar to appear, the viewport keeps its width as the text grows, and fitHeight
    // measures against that width.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setPlaceholderText(placeholder);
    m_editor->setFont(TextStyles::noteInput().font());
    // A document margin would count in the measured height, and the limits in fitHeight are whole
    // line spacings.
    m_editor->document()->setDocumentMargin(0);
    m_editor->setTabChangesFocus(true);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAccessibleName(placeholder);
    m_editor->installEventFilter(this);

    QPalette colors = m_editor->palette();
    // The editor draws no ground of its own, so the fill from paintEvent shows through.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, withOpacity(Palette::ink(), 0.9));
    colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    m_editor->setPalette(colors);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padX, padY, padX, padY);
    layout->addWidget(m_editor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field goes to the editor, so this widget's own focus events can't drive
    // the border.
    setFocusProxy(m_editor);

    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        // The height is settled before anyone hears of the change, and it is fitted for loaded
        // notes too.
        fitHeight();
        if (!m_loading)
            Q_EMIT noteChanged(m_editor->toPlainText());
    });
    fitHeight();
}

void NoteInput::setNote(const std::optional<QString> &note)
{
    // textChanged fires inside setPlainText, so raising the flag around that one call is enough.
    m_loading = true;
    m_editor->setPlainText(note.value_or(QString()));
    m_loading = false;
}

QString NoteInput::text() const
{
    return m_editor->toPlainText();
}

void NoteInput::fitHeight()
{
    const double line = QFontMetricsF(m_editor->font()).lineSpacing();
    QTextDocument *document = m_editor->document();
    // The width must be set before the height is read, since it decides where lines wrap.
    document->setTextWidth(m_editor->viewport()->width());
    double content = document->documentLayout()->documentSize().height();
    // While empty the field shows its placeholder, wrapped at its width.
    if (document->isEmpty() && !m_editor->placeholderText().isEmpty())
        content = QFontMetricsF(m_editor->font())
                      .boundingRect(QRectF(0, 0, std::max(1, m_editor->viewport()->width()), 1e6), Qt::TextWordWrap,
                                    m_editor->placeholderText())
                      .height();
    const double shown = std::clamp(content, line * minLines, line * maxLines);
    // With a line spacing of 15, six lines measure 90, are held to 60 and give a field 72 high
    // with both paddings.
    const int height = static_cast<int>(std::ceil(shown)) + 2 * padY;
    // setFixedHeight can bring on a resize, which calls this again; the check ends that loop. The
    // minimum is compared as well because the height may already match without having been fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize NoteInput::sizeHint() const
{
    return {240, height()};
}

void NoteInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

bool NoteInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    // The event is only observed: the base returns false, so the editor still handles its focus
    // change.
    return QWidget::eventFilter(watched, event);
}

void NoteInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half the border, 0.25, so that the stroke centred on the path doesn't cross the widget's
    // edge.
    const double inset = borderWidth / 2;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), noteRadius, noteRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, withOpacity(Palette::paper(), 0.6));
    const QColor border = m_focused ? withOpacity(Palette::accent(), 0.45) : withOpacity(Palette::ink(), 0.12);
    painter.strokePath(shape, QPen(border, borderWidth));
}

} // namespace scrivet
