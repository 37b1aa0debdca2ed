/*
 * Wraps a plain-text editor in a bordered box that grows with its text, and reports each edit
 * through a callback. The stored text is put in before the signals are connected, so loading it is
 * not reported as an edit. After that, each text change refits the height, repaints the viewport
 * and passes on the whole text. The event filter covers what the signals do not: focus, resizing
 * and the placeholder.
 */
#include "assembly/WriteHereBlockView.h"

#include "design/SelectionColors.h"
#include "design/core/TextStyles.h"
#include "model/project/AssemblyBlock.h"
#include "shell/parts/RoomColors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace scrivet {

using namespace detail;

namespace {

constexpr int minimumBlockHeight = 60;
constexpr QMargins editorPadding{16, 14, 16, 14};

class PlaceEditor final : public QPlainTextEdit {
public:
    // `setViewportMargins()` is protected, so it can be called only from a subclass.
    explicit PlaceEditor(QWidget *parent) : QPlainTextEdit(parent) { setViewportMargins(editorPadding); }
};

} // namespace

// Keeps no reference to the block. A missing hint becomes "Write here."; a hint that is present
// but empty stays empty, and nothing is drawn for it.
WriteHereBlockView::WriteHereBlockView(const AssemblyBlock &block, std::function<void(const QString &)> onChange,
                                       QWidget *parent)
    : QWidget(parent)
    , m_editor(new PlaceEditor(this))
    , m_placeholder(block.placeholderHint().value_or(QStringLiteral("Write here.")))
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("writeHereBlock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    m_editor->setObjectName(QStringLiteral("writeHereEditor"));
    m_editor->setAccessibleName(QStringLiteral("Write here"));
    m_editor->setAccessibleDescription(m_placeholder);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(TextStyles::sans(14, QFont::Normal, FontDesign::serif).font());
    m_editor->document()->setDocumentMargin(0);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // `fit()` makes the box as tall as its text, so there is nothing to scroll to.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(true);
    QPalette colors = m_editor->palette();
    colors.setColor(QPalette::Text, RoomColors::ink());
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    m_editor->setPalette(colors);
    applySelectionColors(m_editor);
    // Both are watched because focus and resize events go to the editor, while its text area is
    // painted by the viewport.
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The stored text is read once; later changes to the record made
    // elsewhere do not reach the editor.
    m_editor->setPlainText(block.content());
    m_loaded = true;
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        fit();
        // Repaints the whole viewport, so that the hint goes with the first character and comes
        // back when the last is deleted.
        m_editor->viewport()->update();
        if (m_loaded && m_onChange)
            m_onChange(m_editor->toPlainText());
    });
    // Wrapping can change the height while the text stays the same, so the layout's size is
    // followed too.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &WriteHereBlockView::fit);
    fit();
}

QString WriteHereBlockView::shownPlaceholder() const
{
    return m_editor->document()->isEmpty() ? m_placeholder : QString();
}

double WriteHereBlockView::borderOpacity() const
{
    return m_editor->hasFocus() ? 0.4 : 0.2;
}

void WriteHereBlockView::fit()
{
    // The plain-text layout measures its height in lines, wrapped ones
    // included.
    const int lines = std::max(1, int(m_editor->document()->size().height()));
    // With a line spacing of 20, one line gives 20 + 14 + 14 = 48, then 50 with the 2 added, and
    // is raised to 60. Three lines give 88 and a height of 90.
    const int height = lines * m_editor->fontMetrics().lineSpacing() + editorPadding.top() + editorPadding.bottom();
    setFixedHeight(std::max(minimumBlockHeight, height + 2));
}

// Only looks on: the base class's answer is returned, so the editor still handles its events.
bool WriteHereBlockView::eventFilter(QObject *watched, QEvent *event)
{
    // The border belongs to this widget and not to the editor, so a change of the editor's focus
    // has to ask for its repaint.
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == m_editor && event->type() == QEvent::Resize)
        fit();
    if (watched == m_editor->viewport() && event->type() == QEvent::Paint && m_editor->document()->isEmpty() &&
        !m_placeholder.isEmpty()) {
        // Drawn before the editor paints its (empty) text.
        QPainter painter(m_editor->viewport());
        QFont italic = m_editor->font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(RoomColors::ink(0.4));
        const QRectF box(4, 4, m_editor->viewport()->width() - 4, m_editor->viewport()->height() - 4);
        // Only as much of the hint as the box could hold is laid out, even
        // in characters a quarter of the average width: drawing lays out all
        // it is given.
        const QFontMetricsF metrics(italic);
        // Rows times characters per row. For a box 400 wide and 32 high, a line spacing of 20 and
        // an average width of 8, that is 3 × 201 = 603 characters. The lower limits of 1.0 keep
        // the divisions from a zero metric.
        const qsizetype fits = qsizetype(std::ceil(box.height() / std::max(1.0, metrics.lineSpacing()) + 1) *
                                         std::ceil(4 * box.width() / std::max(1.0, metrics.averageCharWidth()) + 1));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringView(m_placeholder).left(fits).toString());
    }
    return QWidget::eventFilter(watched, event);
}

void WriteHereBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(RoomColors::ink(borderOpacity()), 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of half the pen's width keeps the whole stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

} // namespace scrivet
