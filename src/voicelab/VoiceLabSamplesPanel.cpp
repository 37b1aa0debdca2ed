/*
 * Builds a panel that lists writing samples, shows placeholder rows for files still being read,
 * and takes new material through a drop zone. The panel changes no sample itself: row menus, drops
 * and confirmed removals end in callbacks that carry sample ids, a chosen kind or file URLs. New
 * contents come back in through setSamples and setWaitingTitles, which each rebuild their own list
 * from scratch. The remove control takes a longer path, since askToRemove opens a confirmation
 * sheet and only its destructive button reaches the callback. The callbacks used here are invoked
 * without a test for emptiness, so the owner must fill them in.
 */
#include "voicelab/VoiceLabSamplesPanel.h"

#include "design/AlertSheet.h"
#include "design/ClearLayout.h"
#include "design/FocusRing.h"
#include "design/MenuPlacement.h"
#include "design/PaintedButton.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "model/voice/VoiceSample.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoiceLabTrayModel.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A small button showing a symbol alone.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(Symbol symbol, double size, QSize box) : m_symbol(symbol), m_size(size)
    {
        setFixedSize(box);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the symbol in the button. An 11 point symbol in an 18 by 18 box starts at (18 -
        // 11) / 2 = 3.5 on both axes; m_size is a double, so the half is kept.
        const QRectF box(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
        paintSymbol(painter, m_symbol, box, underMouse() ? Palette::inkSecondary() : Palette::inkMuted());
        paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
    }

private:
    Symbol m_symbol;
    double m_size;
};

// One sample: its title (two lines at most), its kind and date, the options
// menu and the remove control, over a hairline.
class SampleRow final : public QWidget {
public:
    // Reads all it needs from the sample while building and keeps no reference to it. The handlers
    // hold copies of the id, title and callbacks, so a later change to the sample shows only when
    // the row is built again.
    SampleRow(const VoiceSample &sample, const VoiceLabSamplesPanel::Callbacks &callbacks, VoiceLabSamplesPanel *panel)
    {
        const QString title = sample.displayTitle();
        const QUuid id = sample.id();
        setObjectName(QStringLiteral("sampleRow"));
        auto *row = new QHBoxLayout(this);
        // The bottom margin is one more than the top because the hairline takes the last pixel
        // row, which leaves 11 clear pixels on either side of the text.
        row->setContentsMargins(0, 11, 0, 12);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        // The label starts empty because twoLines is given the label's own font, which exists only
        // once the label does. The tooltip carries the title as it was before that call.
        auto *titleLabel = styledLabel(QString(), VoiceLabStyle::sans(13.5), Palette::ink(), true);
        titleLabel->setObjectName(QStringLiteral("sampleTitle"));
        titleLabel->setText(VoiceLabStyle::twoLines(title, titleLabel->font(), 560));
        titleLabel->setToolTip(title);
        texts->addWidget(titleLabel);
        auto *meta = styledLabel(VoiceLabPresentation::modeDateLine(sample.mode(), sample.addedAt()),
                                 VoiceLabStyle::sans(11.5), Palette::inkMuted());
        meta->setObjectName(QStringLiteral("sampleMeta"));
        texts->addWidget(meta);
        row->addLayout(texts, 1);

        auto *options = new SymbolButton(Symbol::ellipsis, 11, QSize(18, 18));
        options->setObjectName(QStringLiteral("sampleOptions"));
        options->setAccessibleName(QStringLiteral("Options for ") + title);
        auto *menu = new QMenu(options);
        menu->setObjectName(QStringLiteral("sampleMenu"));
        QAction *rename = menu->addAction(QStringLiteral("Rename…"));
        // The panel is the context object, so the connection ends if the panel is destroyed.
        QObject::connect(rename, &QAction::triggered, panel, [fn = callbacks.onRename, id] { fn(id); });
        QMenu *kinds = menu->addMenu(QStringLiteral("Kind of writing"));
        kinds->setObjectName(QStringLiteral("sampleKindMenu"));
        const std::optional<Mode> current = sample.mode();
        // Both sides are optionals, and two empty ones compare equal, so a sample with no kind
        // matches an entry with no kind if the list has one.
        for (const std::optional<Mode> &mode : VoiceLabTrayModel::kindMenuModes()) {
            QAction *item = kinds->addAction(VoiceLabPresentation::modeLabel(mode));
            if (mode == current)
                item->setIcon(symbolIcon(Symbol::checkmark, Palette::ink()));
            // Stores the same true or false as the checkmark, so the current kind can be read from
            // the action without looking at its icon.
            item->setData(mode == current);
            // The mode is captured by value because the loop variable is gone by the time the
            // action is triggered.
            QObject::connect(item, &QAction::triggered, panel, [fn = callbacks.onSetMode, id, mode] { fn(id, mode); });
        }
        QObject::connect(options, &QAbstractButton::clicked, menu, [menu, options] { popUpMenu(menu, options); });
        row->addWidget(options, 0, Qt::AlignTop);

        auto *remove = new SymbolButton(Symbol::xmark, 9, QSize(13, 13));
        remove->setObjectName(QStringLiteral("removeSample"));
        remove->setToolTip(QStringLiteral("Remove this sample"));
        remove->setAccessibleName(QStringLiteral("Remove ") + title);
        QObject::connect(remove, &QAbstractButton::clicked, panel,
                         [panel, id, title] { panel->askToRemove(id, title); });
        row->addWidget(remove, 0, Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Fills the last pixel row across the full width: in a row 60 high, that is y = 59.
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), Palette::shade());
    }
};

// A dropped file whose text is still being read: the title its sample will
// take and "Reading…", over a hairline, until the sample's own row replaces it.
class WaitingSampleRow final : public QWidget {
public:
    // Uses the same margins, fonts and title width as SampleRow, so the text keeps its place when
    // the finished row takes over. There are no controls, because no sample id exists here to act
    // on.
    explicit WaitingSampleRow(const QString &title)
    {
        setObjectName(QStringLiteral("waitingSampleRow"));
        auto *texts = new QVBoxLayout(this);
        texts->setContentsMargins(0, 11, 0, 12);
        texts->setSpacing(1);
        auto *titleLabel = styledLabel(QString(), VoiceLabStyle::sans(13.5), Palette::inkSecondary(), true);
        titleLabel->setObjectName(QStringLiteral("sampleTitle"));
        titleLabel->setText(VoiceLabStyle::twoLines(title, titleLabel->font(), 560));
        texts->addWidget(titleLabel);
        auto *meta = styledLabel(QStringLiteral("Reading…"), VoiceLabStyle::sans(11.5), Palette::inkMuted());
        meta->setObjectName(QStringLiteral("sampleMeta"));
        texts->addWidget(meta);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), Palette::shade());
    }
};

} // namespace

VoiceLabDropZone::VoiceLabDropZone(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sampleDropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Add a writing sample"));
    setAccessibleDescription(QStringLiteral("Opens the add-sample panel, where you can paste text or choose a file. "
                                            "You can also drop files here."));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 22, 14, 22);
    column->setSpacing(5);
    // An empty widget that only reserves 15 by 15 in the layout. paintEvent finds it by its object
    // name and draws the arrow there, so the two names must match.
    auto *arrow = new QWidget;
    arrow->setFixedSize(15, 15);
    arrow->setObjectName(QStringLiteral("dropArrow"));
    column->addWidget(arrow, 0, Qt::AlignHCenter);
    auto *line = new VoiceLabText(QStringLiteral("Drop files here, paste text, or browse"), VoiceLabStyle::sans(12.5),
                                  Palette::inkSecondary());
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    auto *formats =
        styledLabel(QStringLiteral(".txt, .md, .rtf, .docx"), VoiceLabStyle::sans(10.5), Palette::inkMuted());
    column->addWidget(formats, 0, Qt::AlignHCenter);
    // Lets clicks on the labels and the arrow's space reach the zone itself, whose handler covers
    // the whole area. The loop must follow the last addWidget, since it sees only children that
    // already belong to the zone.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceLabDropZone::setTargetedForDrop(bool targeted)
{
    // Returns early when nothing changes, so a repeated call costs no repaint.
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void VoiceLabDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insets by half the 1.5 pen width, so the outline's outer edge falls on the widget's edge and
    // is not clipped.
    const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (m_targeted) {
        QPainterPath path;
        path.addRoundedRect(shape, 4, 4);
        painter.fillPath(path, withOpacity(Palette::accent(), 0.06));
    }
    QPen dashed(m_targeted ? withOpacity(Palette::accent(), 0.5) : Palette::hairline(), 1.5);
    // Qt counts dash lengths in pen widths, so dividing by 1.5 gives 4 pixel dashes and 3 pixel
    // gaps. A change of pen width must be made in these divisors too.
    dashed.setDashPattern({4 / 1.5, 3 / 1.5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, 4, 4);
    // The arrow over its placeholder.
    if (const auto *arrow = findChild<QWidget *>(QStringLiteral("dropArrow")))
        paintSymbol(painter, Symbol::arrowUp, QRectF(arrow->geometry()), Palette::inkMuted());
    paintFocusRing(painter, *this, shape, 4);
}

void VoiceLabDropZone::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the zone emits nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed();
}

void VoiceLabDropZone::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit pressed();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void VoiceLabDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without URLs, such as selected text, is left unaccepted and does not light the zone.
    // File types are not examined here.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setTargetedForDrop(true);
}

void VoiceLabDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargetedForDrop(false);
    QWidget::dragLeaveEvent(event);
}

void VoiceLabDropZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here as well.
    setTargetedForDrop(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    emit filesDropped(urls);
}

VoiceLabSamplesPanel::VoiceLabSamplesPanel(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("samplesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Your samples")));
    column->addSpacing(3);
    m_count = styledLabel(QString(), VoiceLabStyle::sans(12), Palette::inkMuted());
    m_count->setObjectName(QStringLiteral("sampleCount"));
    column->addWidget(m_count);
    column->addSpacing(14);
    // Samples and waiting files have separate layouts, so rebuilding one list leaves the other
    // alone and waiting rows stay below the finished ones.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    m_waitingRows = new QVBoxLayout;
    m_waitingRows->setSpacing(0);
    column->addLayout(m_waitingRows);
    column->addSpacing(20);
    m_dropZone = new VoiceLabDropZone;
    connect(m_dropZone, &VoiceLabDropZone::pressed, this, [this] { m_callbacks.onAdd(); });
    connect(m_dropZone, &VoiceLabDropZone::filesDropped, this,
            [this](const QList<QUrl> &urls) { m_callbacks.onDropFiles(urls); });
    column->addWidget(m_dropZone);
    // Sets the count text for zero samples at once. It must come after m_count and m_rows are
    // created, as setSamples uses both.
    setSamples({});
}

// Replaces every row, so the list order is the display order. The pointers must not be null and
// need to stay valid only during this call. The count covers these samples and leaves out waiting
// files.
void VoiceLabSamplesPanel::setSamples(const QList<VoiceSample *> &samples)
{
    clearLayout(m_rows);
    m_count->setText(VoiceLabTrayModel::countText(samples.size()));
    for (const VoiceSample *sample : samples)
        m_rows->addWidget(new SampleRow(*sample, m_callbacks, this));
}

void VoiceLabSamplesPanel::setWaitingTitles(const QStringList &titles)
{
    clearLayout(m_waitingRows);
    for (const QString &title : titles)
        m_waitingRows->addWidget(new WaitingSampleRow(title));
}

// Asks before removing and returns at once; the answer arrives later through the sheet's buttons.
// While m_removal is set, a further request is ignored, so sheets do not pile up.
void VoiceLabSamplesPanel::askToRemove(const QUuid &sampleID, const QString &displayTitle)
{
    if (m_removal)
        return;
    m_removal = new AlertSheet(VoiceLabTrayModel::removalTitle(displayTitle),
                               QStringLiteral("Your voice profile is built from these samples, so it will need "
                                              "rebuilding."),
                               window());
    m_removal->setObjectName(QStringLiteral("removeSampleSheet"));
    m_removal->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *remove = m_removal->addButton(QStringLiteral("Remove sample"), AlertSheet::Role::destructive);
    remove->setObjectName(QStringLiteral("confirmRemoveSample"));
    QAbstractButton *keep = m_removal->addButton(QStringLiteral("Keep it"), AlertSheet::Role::cancel);
    keep->setObjectName(QStringLiteral("keepSample"));
    // Captures the id and not the row, so the answer still names the right sample if setSamples
    // rebuilds the rows while the sheet is open. The keep button has no handler here, so choosing
    // it never reaches onRemove.
    connect(remove, &QAbstractButton::clicked, this, [this, sampleID] { m_callbacks.onRemove(sampleID); });
    m_removal->open();
    // The safe answer holds the keyboard.
    keep->setFocus(Qt::OtherFocusReason);
}

} // namespace scrivet
