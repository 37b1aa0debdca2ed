/*
 * Builds the band from small self-painted widgets and one text field, and keeps it in step with
 * the selection's actions object. Edits to the note are written to that object at once, and
 * refresh carries the passage and the note back the other way. The three buttons act on the object
 * first and then emit finished, except that a refused feedback request only refreshes the band.
 * The note field's height is computed from its text, so that step follows whatever changes the
 * text.
 */
#include "composition/SelectionActionsBand.h"

#include "composition/CompositionLook_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/SelectionActions.h"
#include "design/SymbolPainter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;

namespace {

// The quotation mark before the passage, drawn as a glyph in ochre.
class QuoteMark final : public QWidget {
public:
    explicit QuoteMark(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(12, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = systemFont(FontDesign::serif, 17, QFont::Bold);
        painter.setFont(font);
        painter.setPen(roomLook::ochre());
        // The rectangle is 6 pixels taller than the widget, and the glyph hangs from its top edge.
        // A large font's line needs more height than the mark itself.
        painter.drawText(QRectF(0, 0, width(), height() + 6), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("\u201C"));
    }
};

// The passage on one line, shortened in the middle when it runs long.
class PassageLine final : public QWidget {
public:
    explicit PassageLine(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFont(roomLook::italic(roomLook::pontano(12, QFont::Normal, FontDesign::serif)));
        // Ignored keeps a long passage from widening the band: the line takes the width the row
        // has left, and painting shortens the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(font()).height())));
    }
    void setText(const QString &text)
    {
        // One line: the passage's breaks read as spaces.
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The full line is kept here, not the shortened one, so text() and the accessible name do
        // not depend on the width. An equal line causes no repaint.
        if (line != m_text) {
            m_text = line;
            setAccessibleName(m_text);
            update();
        }
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(roomLook::ink(0.7));
        const QFontMetricsF metrics(font());
        // Shortening happens at each paint, so it follows the current width without any stored
        // result.
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

// The close mark: "xmark" at 9 points, ink at 40 %.
class CloseMark final : public QAbstractButton {
public:
    explicit CloseMark(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 9-point mark is centred in the 18-point square, (18 - 9) / 2 = 4.5 from each edge.
        // The whole square takes the click.
        paintSymbol(painter, Symbol::xmark, QRectF(4.5, 4.5, 9, 9), roomLook::ink(isDown() ? 0.7 : 0.4));
    }
};

// A symbol at 10 points before a title at 11.5 points, medium, on a filled or
// outlined rounded rectangle (corner radius 2).
class ActionButton final : public QAbstractButton {
public:
    ActionButton(Symbol symbol, const QString &title, bool filled, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_filled(filled)
    {
        setText(title);
        setAccessibleName(title);
        setFont(roomLook::pontano(11.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The width is 10 + 10 for the padding, 10 for the symbol and 5 for the gap, plus the
        // title. A title 80.3 wide gives 115.3, rounded up to 116. paintEvent places the symbol
        // and the title with the same constants, so a change here has to be matched there.
        return QSize(int(std::ceil(padding * 2 + 10 + spacing + metrics.horizontalAdvance(text()))),
                     int(std::ceil(std::max(metrics.height(), 10.0) + 10)));
    }
    // The title is painted without shortening, so the layout must not squeeze the button below its
    // full size.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled action stays visible and dims.
        painter.setOpacity(!isEnabled() ? 0.4 : isDown() ? 0.75 : 1.0);
        // The outline is 0.5 wide and centred on its path. Moving the path in by half of that,
        // 0.25, keeps the stroke inside the widget, where it is not clipped.
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QColor face;
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roomLook::green());
            face = roomLook::paper();
        } else {
            painter.setPen(QPen(roomLook::ochre(0.4), 0.5));
            painter.setBrush(Qt::NoBrush);
            face = roomLook::ochre();
        }
        painter.drawRoundedRect(box, 2, 2);
        paintSymbol(painter, m_symbol, QRectF(padding, (height() - 10) / 2.0, 10, 10), face);
        painter.setFont(font());
        painter.setPen(face);
        painter.drawText(QRectF(padding + 10 + spacing, 0, width() - padding * 2 - 10 - spacing, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr double padding = 10;
    static constexpr double spacing = 5;
    Symbol m_symbol;
    bool m_filled;
};

// The note field's frame: a hairline rounded rectangle around the field.
class NoteFrame final : public QWidget {
public:
    explicit NoteFrame(QWidget *field, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        // The one-pixel margin keeps the field off the hairline painted around it.
        layout->setContentsMargins(1, 1, 1, 1);
        // The layout makes the frame the field's parent, so the frame owns the field from here on,
        // whatever parent it was created with.
        layout->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(roomLook::ink(0.15), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
    }
};

} // namespace

// Both references are kept and used by the click handlers, so the view model and the actions must
// outlive the band.
SelectionActionsBand::SelectionActionsBand(CompositionViewModel &viewModel, SelectionActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("selectionActionsBand"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto *passageRow = new QHBoxLayout;
    passageRow->setContentsMargins(0, 0, 0, 0);
    passageRow->setSpacing(6);
    passageRow->addWidget(new QuoteMark(this), 0, Qt::AlignVCenter);
    auto *passage = new PassageLine(this);
    passage->setObjectName(QStringLiteral("selectedPassage"));
    // The member is a plain QWidget pointer because PassageLine exists only in this source.
    // refresh and passageText cast it back without a check, so nothing but a PassageLine may be
    // stored in it.
    m_passage = passage;
    passageRow->addWidget(passage, 1, Qt::AlignVCenter);
    passageRow->addSpacing(8);
    m_dismiss = new CloseMark(this);
    m_dismiss->setObjectName(QStringLiteral("selectionDismissButton"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        // The actions change before the signal goes out, so a listener that reads them sees the
        // dismissed state. No confirmation is passed, as nothing was queued.
        m_actions.dismiss();
        emit finished(std::nullopt);
    });
    passageRow->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    column->addLayout(passageRow);

    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("selectionNoteField"));
    m_note->setAccessibleName(QStringLiteral("Note for Scrivet"));
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_note->setFont(roomLook::pontano(12.5, QFont::Normal, FontDesign::serif));
    m_note->setPlaceholderText(SelectionActions::notePlaceholder());
    // Tab moves on to the next control instead of putting a tab character in the note.
    m_note->setTabChangesFocus(true);
    m_note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no vertical bar, the wrapping width stays the same when the note outgrows four lines.
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // fitNoteHeight reads this margin back and counts it twice, for the top and the bottom.
    m_note->document()->setDocumentMargin(4);
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, roomLook::ink());
    palette.setColor(QPalette::PlaceholderText, roomLook::ink(0.35));
    m_note->setPalette(palette);
    m_note->viewport()->setAutoFillBackground(false);
    // This runs on the writer's edits. Text set by refresh is kept out of it by a signal blocker.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        m_actions.setAnnotationNote(m_note->toPlainText());
        fitNoteHeight();
    });
    column->addWidget(new NoteFrame(m_note, this));
    m_note->installEventFilter(this);

    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    m_add = new ActionButton(Symbol::bubbleLeftAndBubbleRight, QStringLiteral("Add to Discussion"), true, this);
    m_add->setObjectName(QStringLiteral("addToDiscussionButton"));
    m_add->setToolTip(QStringLiteral("Put this passage and your note in the Discussion queue"));
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        const std::optional<QString> confirmation = m_actions.addToDiscussion(m_viewModel);
        emit finished(confirmation);
    });
    actionRow->addWidget(m_add);
    m_request = new ActionButton(Symbol::sparkles, QStringLiteral("Request Feedback"), false, this);
    m_request->setObjectName(QStringLiteral("requestFeedbackButton"));
    // The finished signal goes out only when the request was accepted. Otherwise refresh brings
    // the button and its tool tip up to date with the reason.
    connect(m_request, &QAbstractButton::clicked, this, [this] {
        // Refused while a read runs: the passage and the note stay.
        if (m_actions.requestFeedback(m_viewModel))
            emit finished(std::nullopt);
        else
            refresh();
    });
    actionRow->addWidget(m_request);
    actionRow->addStretch(1);
    column->addLayout(actionRow);

    // refresh fits the height only when the note differs from the field, so an empty note would
    // leave the field unsized without this call.
    fitNoteHeight();
    refresh();
}

// The band does not listen to the view model or the actions, so whoever changes them has to call
// this for the change to show.
void SelectionActionsBand::refresh()
{
    static_cast<PassageLine *>(m_passage)->setText(m_actions.selectedPassage().value_or(QString()));
    // Setting the text resets the caret and the undo history, so it is done only when the two
    // really differ. After typing they normally match, because the edit was already written to the
    // actions.
    if (m_note->toPlainText() != m_actions.annotationNote()) {
        // Blocking textChanged keeps the note from being written straight back to the actions. It
        // also skips the height fitting in that handler, which is why it is called by hand below.
        const QSignalBlocker blocker(m_note);
        m_note->setPlainText(m_actions.annotationNote());
        fitNoteHeight();
    }
    const bool canRequest = SelectionActions::canRequestFeedback(m_viewModel);
    m_request->setEnabled(canRequest);
    m_request->setToolTip(canRequest ? QStringLiteral("Ask Scrivet for a close read of this passage")
                                     : SelectionActions::requestFeedbackToolTip(m_viewModel));
}

QString SelectionActionsBand::passageText() const
{
    return static_cast<PassageLine *>(m_passage)->text();
}

bool SelectionActionsBand::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still reaches the field. Fitting the height can cause another
    // resize, but this settles, because setting the same fixed height again changes nothing.
    if (watched == m_note && event->type() == QEvent::Resize)
        fitNoteHeight();
    return QWidget::eventFilter(watched, event);
}

void SelectionActionsBand::fitNoteHeight()
{
    // One to four lines, growing with the note.
    const QFontMetricsF metrics(m_note->font());
    const double line = metrics.lineSpacing();
    const double margin = m_note->document()->documentMargin() * 2;
    // The floor of 40 keeps the wrapping width positive while the field is still very narrow or
    // not laid out.
    const double width = std::max(40.0, m_note->viewport()->width() - margin);
    const QString text = m_note->toPlainText();
    int lines = 1;
    if (!text.isEmpty())
        lines =
            int(std::lround(metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height() / line));
    // Rounding the measured height to whole lines absorbs small fractions: 47.6 over a line of 16
    // is 2.975, so 3 lines. An empty note counts as one line, and six lines are held at four.
    lines = std::clamp(lines, 1, 4);
    // With a line of 16 and margins of 8, three lines give 16 * 3 + 8 + 2 = 58 pixels, and the
    // limit of four gives 74.
    m_note->setFixedHeight(int(std::ceil(line * lines + margin + 2)));
}

} // namespace scrivet
