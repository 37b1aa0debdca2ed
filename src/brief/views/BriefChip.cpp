/*
 * Keeps a one-line button in step with a project's brief documents. A refresh, run at construction
 * and on the coordinator's and the store's change signals, pulls the title, tooltip and busy state
 * together, caches only the title, and resizes the chip to fit. Measuring and painting then work
 * from that cached title and the busy mark's visibility, while colour and symbol are read from the
 * documents at paint time. A click goes to the caller's callback if there is one, otherwise to a
 * sheet on the chip's window.
 */
#include "brief/views/BriefChip.h"

#include "brief/core/BriefWording.h"
#include "brief/engine/ProjectBriefLookups.h"
#include "brief/views/BriefSheet.h"
#include "design/BusyIndicator.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {
constexpr int maxWidth = 220;
constexpr int symbolSize = 9;
constexpr int busySize = 10;

// Shared by sizeHint and paintEvent: if the two used different fonts, the measured width would no
// longer match the drawn title.
QFont titleFont()
{
    return TextStyles::sans(11.5, QFont::Medium).font();
}
} // namespace

BriefChip::BriefChip(Project &project, BriefSheetServices services, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_project(project)
    , m_services(std::move(services))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("brief-chip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_busy = new BusyIndicator(this, busySize, Palette::accent());
    connect(this, &QAbstractButton::clicked, this, &BriefChip::clicked);
    connect(&m_services.coordinator, &BriefExtractionCoordinator::statusesChanged, this, &BriefChip::refresh);
    connect(&m_services.context, &store::Context::objectsChanged, this, &BriefChip::refresh);
    refresh();
}

QString BriefChip::titleText(const QString &kind, qsizetype documentCount, qsizetype criteriaCount)
{
    return briefWording::chipTitle(kind, documentCount, criteriaCount);
}

bool BriefChip::hasRubricDocument() const
{
    const QList<BriefDocument *> documents = m_project.briefDocuments();
    return std::any_of(documents.begin(), documents.end(),
                       [](const BriefDocument *d) { return d->role() == BriefRole::rubric; });
}

bool BriefChip::isReading() const
{
    for (const BriefDocument *document : m_project.briefDocuments()) {
        // The coordinator may hold no status for a document; such a document does not count as
        // being read.
        const auto status = m_services.coordinator.status(document->id());
        if (status && status->kind() == BriefExtractionCoordinator::Status::Kind::running)
            return true;
    }
    return false;
}

QColor BriefChip::chipColor() const
{
    return m_project.briefDocuments().isEmpty() ? withOpacity(Palette::ink(), 0.55) : Palette::accent();
}

QString BriefChip::helpText() const
{
    // A word limit set on the project wins. The merged checklist is consulted only when the
    // project has none, and the help text gets an empty limit if neither does.
    std::optional<qint64> limit = m_project.wordLimit();
    if (!limit) {
        if (const auto merged = BriefDocument::mergedChecklist(m_project))
            limit = merged->wordLimit;
    }
    return briefWording::chipHelp(m_project.briefDocuments().size(), limit);
}

void BriefChip::refresh()
{
    // Once the context no longer finds the project under its id, the chip keeps its last title and
    // state.
    if (!m_services.context.object<Project>(m_project.id()))
        return;
    const auto merged = BriefDocument::mergedChecklist(m_project);
    m_title = titleText(briefLookups::briefKindLabel(m_project), m_project.briefDocuments().size(),
                        merged ? qsizetype(merged->rubric.size()) : 0);
    setText(m_title);
    setAccessibleName(m_title);
    setToolTip(helpText());
    // Must come before sizeHint below, which widens the chip only while the busy mark is shown.
    m_busy->setVisible(isReading());
    updateGeometry();
    const QSize hint = sizeHint();
    // Right-aligned inside the 10 px padding. With a 120 px title the hint is 171 px wide, so the
    // mark starts at 151, 6 px after the text ends at 145.
    m_busy->move(hint.width() - 10 - busySize, (hint.height() - busySize) / 2);
    update();
}

void BriefChip::clicked()
{
    if (m_onTap) {
        m_onTap();
        return;
    }
    // The sheet deletes itself on close, which clears this QPointer, so a second click while it is
    // open does nothing and a later one builds a new sheet.
    if (m_sheet)
        return;
    m_sheet = new BriefSheet(m_project, std::nullopt, std::nullopt, m_services, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

QSize BriefChip::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // Padding, symbol, gap, title, padding: a 120 px title gives 155, or 171 with the busy mark. A
    // 200 px title gives 235 and is cut to the 220 maximum.
    int width = 10 + symbolSize + 6 + metrics.horizontalAdvance(m_title) + 10;
    if (m_busy->isVisibleTo(const_cast<BriefChip *>(this)))
        width += 6 + busySize;
    return {std::min(width, maxWidth), metrics.height() + 10};
}

void BriefChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = chipColor();
    // Inset by half the 0.5 px pen, so the whole border stroke falls inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath clip;
    clip.addRoundedRect(frame, 4, 4);
    painter.setClipPath(clip);
    const double middle = height() / 2.0;
    paintSymbol(painter, hasRubricDocument() ? Symbol::checklist : Symbol::docText,
                QRectF(10, middle - symbolSize / 2.0, symbolSize, symbolSize), color);
    painter.setFont(titleFont());
    painter.setPen(color);
    const int textLeft = 10 + symbolSize + 6;
    // Mirrors the sums in sizeHint. At the 220 px maximum the text runs from 25 to 210, or to 194
    // beside the busy mark, and a longer title is elided.
    int textRight = width() - 10;
    if (m_busy->isVisible())
        textRight -= busySize + 6;
    const QRect textRect(textLeft, 0, std::max(0, textRight - textLeft), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(m_title, Qt::ElideRight, textRect.width()));
    // The clip follows the middle of the border line, so leaving it on would cut away the stroke's
    // outer half.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color, 0.3), 0.5));
    painter.drawRoundedRect(frame, 4, 4);
}

} // namespace scrivet
