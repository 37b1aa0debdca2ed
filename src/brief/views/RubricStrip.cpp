/*
 * Shows each criterion as a small framed item and keeps at most one popover open. A click goes
 * from the item to clickCriterion, which either reports the criterion to the caller or passes it
 * to setOpenCriterion. That method alone changes the open state: it takes down the old popover,
 * recolours the frames and builds the new popover, and closing it or choosing a paragraph comes
 * back through it with no id.
 */
#include "brief/views/RubricStrip.h"

#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricCriterionViews.h"
#include "brief/views/RubricLevelChip.h"
#include "design/FlowLayout.h"
#include "design/FocusRingOverlay.h"
#include "design/Popover.h"

#include <QMouseEvent>
#include <QScrollArea>

namespace scrivet {

using namespace detail;

// One criterion of the strip: a framed, clickable row.
class StripItem final : public FramedBox {
public:
    // A level from an earlier draft dims the name from 0.85 to 0.6 opacity, and the chip is told
    // the same.
    StripItem(const RubricStanding::Entry &entry, bool earlier, const QStringList &levels,
              std::function<void()> onClick)
        : FramedBox(8, Palette::surface(), Palette::hairline(), 0.75)
        , m_id(entry.criterion.id)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        QHBoxLayout *layout = row(5, this);
        layout->setContentsMargins(9, 3, 4, 3);
        layout->addWidget(
            briefLabel(entry.shortName, 11.5, QFont::Medium, withOpacity(Palette::ink(), earlier ? 0.6 : 0.85)));
        layout->addWidget(briefLabel(QStringLiteral("\u00B7"), 11.5, QFont::Normal, Palette::inkMuted()));
        layout->addWidget(new RubricLevelChip(entry.estimatedLevel(), entry.tone(levels), earlier, 10.5));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString &criterionID() const { return m_id; }
    void setOpen(bool open)
    {
        setColors(Palette::surface(), open ? withOpacity(Palette::accent(), 0.5) : Palette::hairline());
    }

protected:
    // Acts on a left release inside the item, so a press that is dragged off and let go elsewhere
    // is dropped.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    QString m_id;
    std::function<void()> m_onClick;
};

RubricStrip::RubricStrip(const RubricStanding &standing, const QString &title,
                         std::function<void(int)> onSelectParagraph,
                         std::function<void(const QString &)> onSelectCriterion, QWidget *parent)
    : QWidget(parent)
    , m_standing(standing)
    , m_onSelectParagraph(std::move(onSelectParagraph))
    , m_onSelectCriterion(std::move(onSelectCriterion))
{
    setAccessibleName(title + QStringLiteral(": where the paper stands"));
    const bool earlier = standing.freshness == RubricStanding::Freshness::earlierDraft;
    QHBoxLayout *layout = row(10, this);
    QLabel *caption = captionLabel(title, 10, 1.2, Palette::ochreDeep());
    caption->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(caption, 0, Qt::AlignTop);
    auto *flowHolder = new QWidget;
    auto *flow = new FlowLayout(6, 6, flowHolder);
    for (const RubricStanding::Entry &entry : standing.entries) {
        // The lambda needs its own copy of the id, as entry refers to the caller's standing, which
        // may be gone when the click comes.
        const QString id = entry.criterion.id;
        auto *item = new StripItem(entry, earlier, standing.levels, [this, id] { clickCriterion(id); });
        item->setObjectName(QStringLiteral("strip-item"));
        item->setToolTip(itemHelp(entry, bool(m_onSelectCriterion)));
        item->setAccessibleName(itemAccessibleName(entry));
        flow->addWidget(item);
        m_items << item;
    }
    if (const auto note = freshnessNote(standing.freshness)) {
        QLabel *noteLabel = briefLabel(*note, 11, QFont::Normal, Palette::inkMuted());
        QFont italic = noteLabel->font();
        italic.setItalic(true);
        noteLabel->setFont(italic);
        noteLabel->setContentsMargins(0, 4, 0, 0);
        flow->addWidget(noteLabel);
    }
    layout->addWidget(flowHolder, 1);
}

RubricStrip::~RubricStrip()
{
    if (m_popover)
        m_popover->deleteLater();
}

QString RubricStrip::itemHelp(const RubricStanding::Entry &entry, bool reportsCriterion)
{
    return reportsCriterion ? entry.criterion.name + QStringLiteral(" \u2014 show it in the rubric panel")
                            : entry.criterion.name;
}

// A criterion Thesis with the level Strong reads "Thesis, estimated Strong"; without a level it
// reads "Thesis, no level yet".
QString RubricStrip::itemAccessibleName(const RubricStanding::Entry &entry)
{
    const auto level = entry.estimatedLevel();
    return entry.criterion.name + QStringLiteral(", ") +
        (level ? QStringLiteral("estimated ") + *level : QStringLiteral("no level yet"));
}

std::optional<QString> RubricStrip::freshnessNote(RubricStanding::Freshness freshness)
{
    switch (freshness) {
    case RubricStanding::Freshness::noReading: return QStringLiteral("Run a reading to see where you stand");
    case RubricStanding::Freshness::earlierDraft: return QStringLiteral("from an earlier draft");
    case RubricStanding::Freshness::current: break;
    }
    return std::nullopt;
}

void RubricStrip::clickCriterion(const QString &criterionID)
{
    // With a criterion handler the click ends here, so such a strip never opens a popover.
    if (m_onSelectCriterion) {
        m_onSelectCriterion(criterionID);
        return;
    }
    setOpenCriterion(criterionID);
}

void RubricStrip::setOpenCriterion(std::optional<QString> id)
{
    // Clearing the pointer and disconnecting before hide keeps the closed signal from coming back
    // into this method and resetting the criterion about to open. Deletion is deferred because the
    // call can come from inside this very popover, when a paragraph is chosen.
    if (m_popover) {
        Popover *old = m_popover;
        m_popover = nullptr;
        old->disconnect(this);
        old->hide();
        old->deleteLater();
    }
    m_openCriterion = id;
    StripItem *anchor = nullptr;
    // Should two criteria share an id, both frames light up and the first one anchors the popover.
    for (StripItem *item : m_items) {
        const bool open = id && item->criterionID() == *id;
        item->setOpen(open);
        if (open && !anchor)
            anchor = item;
    }
    if (!id || !anchor)
        return;
    // An anchor means the id belongs to an item, and the items were made from these same entries,
    // so the search finds one and the dereference below holds.
    const auto entry = std::find_if(m_standing.entries.begin(), m_standing.entries.end(),
                                    [&](const RubricStanding::Entry &e) { return e.criterion.id == *id; });
    std::function<void(int)> choose;
    if (m_onSelectParagraph) {
        // Closes the popover before reporting, so the caller acts on a strip that already has no
        // open criterion.
        choose = [this](int paragraph) {
            setOpenCriterion(std::nullopt);
            m_onSelectParagraph(paragraph);
        };
    }
    auto *detail = new RubricCriterionDetail(*entry, m_standing, true, choose);
    detail->setContentsMargins(18, 18, 18, 18);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("criterion-detail"));
    scroll->setWidget(detail);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detail->setFixedWidth(400);
    scroll->setFixedWidth(400 + 2);
    detail->adjustSize();
    // Fits the height to the content up to 560: a detail 320 high gets 320, one 700 high gets 560
    // and scrolls. heightForWidth gives -1 for a widget whose height does not depend on its width,
    // and the size hint then steps in.
    scroll->setFixedHeight(
        std::min(560, detail->heightForWidth(400) > 0 ? detail->heightForWidth(400) : detail->sizeHint().height()));
    // The keyboard scrolls a long criterion; the ring follows the
    // popover's rounded corners.
    new FocusRingOverlay(scroll, 8);
    m_popover = new Popover(scroll, this);
    // Handles a popover that was not closed by setOpenCriterion, which disconnects first. The
    // frame and the open criterion are reset here.
    connect(m_popover, &Popover::closed, this, [this] {
        if (m_popover)
            setOpenCriterion(std::nullopt);
    });
    m_popover->popUp(anchor);
}

} // namespace scrivet
