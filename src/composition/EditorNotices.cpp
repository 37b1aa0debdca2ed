/*
 * Builds the notices that can stand above the draft, and the view that takes the pane's place when
 * drafting fails. Each notice lays out its labels and buttons once, in its constructor, and later
 * takes new text through a setter or refresh(). Whether a notice is seen is left to its holder,
 * which shows or hides the band around it. Clicks go to the view model or the workspace, and the
 * notices do not hide themselves: the holder reacts to the changed state and refreshes.
 */
#include "composition/EditorNotices.h"

#include "composition/CompositionLook_p.h"
#include "composition/MarginSymbol_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/EditorPaneLayout.h"
#include "design/BusyIndicator.h"
#include "design/SymbolPainter.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// A plain text button in a font and colour, optionally framed.
class NoticeButton final : public QAbstractButton {
public:
    NoticeButton(const QString &text, const QFont &font, const QColor &color, bool framed, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_color(color)
        , m_framed(framed)
    {
        setText(text);
        setFont(font);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }
    // Measures the text, as the layout needs a size for a button that paints itself. A text 60.3
    // wide and 15 high asks for 62 by 15 plain, and for 61 + 24 + 1 = 86 by 25 when framed. The
    // spare point keeps rounding from cutting the last letter.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const int pad = m_framed ? 12 : 0;
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * pad + 1,
                     int(std::ceil(metrics.height())) + (m_framed ? 10 : 0));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_framed) {
            painter.setPen(QPen(roomLook::green(0.4), 0.5));
            // Drawn half a point inside the widget, so that the outer half of the stroke is not
            // clipped at the edges.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        painter.setFont(font());
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
    bool m_framed;
};

} // namespace

// The layout makes the content a child of the band, so the content is deleted with the band and
// comes and goes with it.
EditorBand::EditorBand(QWidget *content, const QColor &background, const QColor &bottomLine, int verticalPadding,
                       int horizontalPadding, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_bottomLine(bottomLine)
{
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->addWidget(content);
    // A band shows only once the pane has something for it to say; shown by
    // default, it would fade out from full view the first time it is told.
    hide();
}

void EditorBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An invalid colour stands for none: a band given a default QColor() paints no tint, and
    // likewise no line below.
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    // Painted after the tint so it lies on top: in a band 40 high it covers 39.5 to 40.
    if (m_bottomLine.isValid())
        painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), m_bottomLine);
}

CloseGlyphButton::CloseGlyphButton(double size, double opacity, const QString &toolTip, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_opacity(opacity)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize CloseGlyphButton::sizeHint() const
{
    // Leaves four points around the mark, which makes it easier to hit: size 10 gives a square of
    // 18, size 9 one of 17. The offset of 4 in paintEvent() must stay in step with the 8 added
    // here.
    const int side = int(std::ceil(m_size)) + 8;
    return QSize(side, side);
}

void CloseGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, Symbol::xmark, QRectF(4, 4, m_size, m_size), roomLook::ink(m_opacity));
}

// The click counts on release, and just when the pointer is still over the mark, so the writer can
// press, slide away and let go without dismissing anything.
void CloseGlyphButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

RestoredVersionBanner::RestoredVersionBanner(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("restoredBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new MarginSymbol(Symbol::arrowUturnBackward, 13, roomLook::green(), 0));
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    m_title = roomLook::label(QString(), roomLook::pontano(12, QFont::DemiBold), roomLook::ink());
    m_detail = roomLook::label(QString(), roomLook::italic(roomLook::pontano(11.5)), roomLook::ink(0.6));
    column->addWidget(m_title);
    column->addWidget(m_detail);
    row->addLayout(column);
    row->addStretch(1);
    row->addSpacing(8);
    auto *close = new CloseGlyphButton(10, 0.5, QStringLiteral("Dismiss"));
    close->setObjectName(QStringLiteral("restoredBannerClose"));
    row->addWidget(close);
    connect(close, &CloseGlyphButton::clicked, this, [this] {
        // The workspace's notice is cleared before dismissed() goes out, so a listener that reads
        // the workspace finds the notice already gone.
        m_workspace.setPendingRestoreNotice(std::nullopt);
        emit dismissed();
    });
}

// Fills in the two lines and nothing else. It hides QWidget::show() by name, so calling it does
// not make the banner visible; that is up to the band around it.
void RestoredVersionBanner::show(const RestoreNotice &notice)
{
    m_title->setText(editorPane::restoredTitle(notice));
    m_detail->setText(editorPane::restoredDetail(notice));
}

CommitFailureBanner::CommitFailureBanner(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("commitFailureBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new MarginSymbol(Symbol::exclamationmarkCircle, 13, roomLook::ochre(), 1), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(
        roomLook::label(editorPane::commitFailureTitle(), roomLook::pontano(12, QFont::DemiBold), roomLook::ink()));
    m_message =
        roomLook::label(QString(), roomLook::pontano(12, QFont::Normal, FontDesign::serif), roomLook::ink(0.75), true);
    m_message->setObjectName(QStringLiteral("commitFailureMessage"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(14);
    auto *keep =
        new NoticeButton(QStringLiteral("Keep it"), roomLook::pontano(11.5, QFont::Medium), roomLook::brown(), false);
    keep->setObjectName(QStringLiteral("keepRefusedEdit"));
    keep->setToolTip(QStringLiteral("Save the edit as it stands in the editor"));
    connect(keep, &QAbstractButton::clicked, &m_viewModel, &CompositionViewModel::keepRefusedEdit);
    // Held as a member because refresh() shows or hides this button by itself, while the revert
    // button beside it stays.
    m_keep = keep;
    auto *revert = new NoticeButton(QStringLiteral("Go back to last save"), roomLook::pontano(11.5, QFont::Medium),
                                    roomLook::brown(), false);
    revert->setObjectName(QStringLiteral("revertToLastSave"));
    revert->setToolTip(QStringLiteral("Put the editor back to the last saved paragraphs"));
    connect(revert, &QAbstractButton::clicked, &m_viewModel, &CompositionViewModel::revertToLastSave);
    buttons->addWidget(keep);
    buttons->addWidget(revert);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    row->addSpacing(8);
    auto *close =
        new CloseGlyphButton(10, 0.55, QStringLiteral("Dismiss — the editor will keep trying on your next edit"));
    close->setObjectName(QStringLiteral("commitFailureClose"));
    // Goes to the view model rather than hiding the banner here: the sentence lives there as
    // commitError(), and a banner hidden by hand would come back at the next refresh of the bands.
    connect(close, &CloseGlyphButton::clicked, &m_viewModel, &CompositionViewModel::dismissCommitError);
    row->addWidget(close, 0, Qt::AlignTop);
    // Has to come last. By now the finished layout has made the button this banner's child; shown
    // earlier, while still without a parent, it would open as a window of its own.
    refresh();
}

void CommitFailureBanner::refresh()
{
    // With no error the sentence is emptied, but the banner does not hide: its holder decides that
    // from the same commitError().
    m_message->setText(m_viewModel.commitError().value_or(QString()));
    m_keep->setVisible(m_viewModel.canKeepRefusedEdit());
}

PassageProgressNotice::PassageProgressNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("passageProgress"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new BusyIndicator(this, 12, roomLook::ink(0.5)));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(
        roomLook::label(editorPane::passageProgressTitle(), roomLook::pontano(12, QFont::Medium), roomLook::ink(0.75)));
    m_detail = roomLook::label(QString(), roomLook::italic(roomLook::pontano(11.5)), roomLook::ink(0.5), true);
    // Caps the preview at two lines and a little slack, so that a long passage cannot push the
    // draft far down: a line spacing of 15 gives 34.
    m_detail->setMaximumHeight(QFontMetrics(m_detail->font()).lineSpacing() * 2 + 4);
    column->addWidget(m_detail);
    row->addLayout(column, 1);
}

void PassageProgressNotice::setPreview(const QString &preview)
{
    m_detail->setText(editorPane::passageProgressDetail(preview));
}

PassageErrorNotice::PassageErrorNotice(CompositionViewModel &viewModel, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("passageError"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new MarginSymbol(Symbol::exclamationmarkTriangleFill, 11, roomLook::ochre(), 2), 0, Qt::AlignTop);
    m_message =
        roomLook::label(QString(), roomLook::pontano(12, QFont::Normal, FontDesign::serif), roomLook::ink(0.7), true);
    row->addWidget(m_message, 1);
    auto *close = new CloseGlyphButton(9, 0.4, QStringLiteral("Dismiss"));
    close->setObjectName(QStringLiteral("passageErrorClose"));
    // The view model is used for this connection and not stored, since the message itself arrives
    // through setMessage().
    connect(close, &CloseGlyphButton::clicked, &viewModel, &CompositionViewModel::clearPassageFeedbackError);
    row->addWidget(close, 0, Qt::AlignTop);
}

void PassageErrorNotice::setMessage(const QString &message)
{
    m_message->setText(message);
}

GenerationFailureView::GenerationFailureView(CompositionViewModel &viewModel, WorkspaceStore &workspace,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("generationFailure"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    // This stretch and the one at the end of the column share the spare height and so centre the
    // message and its button.
    column->addStretch(1);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addStretch(1);
    line->addWidget(new MarginSymbol(Symbol::exclamationmarkTriangle, 13, roomLook::ochre(), 0));
    m_message = roomLook::label(QString(), QFont(), roomLook::ochre(), true);
    m_message->setObjectName(QStringLiteral("generationFailureMessage"));
    m_message->setMaximumWidth(520);
    line->addWidget(m_message);
    line->addStretch(1);
    column->addLayout(line);
    auto *retry =
        new NoticeButton(QStringLiteral("Try again"), roomLook::pontano(12, QFont::Medium), roomLook::green(), true);
    retry->setObjectName(QStringLiteral("tryAgain"));
    // The project is looked up at the click, not when the view is built, so the retry goes to
    // whichever project is active then; with none active the click does nothing. Both references
    // are captured, so the view model and the workspace must outlive this view.
    connect(retry, &QAbstractButton::clicked, this, [&viewModel, &workspace] {
        if (Project *project = workspace.activeProject())
            viewModel.startDraftGeneration(*project);
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// A wrapping label left to itself prefers a narrow, tall shape, so its minimum width is set from
// the text. A message 300 wide gets 302 and stays on one line; one 900 wide gets 520, which equals
// the maximum set in the constructor, and wraps.
void GenerationFailureView::setMessage(const QString &message)
{
    m_message->setText(message);
    // A short sentence stays on one line; a long one wraps at 520 points.
    m_message->setMinimumWidth(std::min(520, QFontMetrics(m_message->font()).horizontalAdvance(message) + 2));
}

// Reads the label back, so the text on screen is the one copy of the message this view holds.
QString GenerationFailureView::message() const
{
    return m_message->text();
}

} // namespace scrivet
