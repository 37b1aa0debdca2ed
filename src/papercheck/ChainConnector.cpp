/*
 * Builds the join between two chain steps once, in the constructor, from a link that may be
 * absent. A stroke fills the left column with a pen that AuditRowText picks from the link; to its
 * right stand either the link's word, reason and chips or one waiting text. The link is read only
 * during construction and the pen is copied, so a new verdict needs a new widget.
 */
#include "papercheck/ChainConnector.h"

#include "design/core/Palette.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/ParagraphChips.h"
#include "papercheck/panel/AuditRowText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The 14 pt column under the step dots, with one straight stroke from the
// middle of its top edge to the middle of its bottom edge.
class ConnectorLine final : public QWidget {
public:
    ConnectorLine(const QPen &pen, QWidget *parent) : QWidget(parent), m_pen(pen)
    {
        setObjectName(QStringLiteral("connectorLine"));
        setFixedWidth(14);
        // Takes the full height of the row, which has no margins of its own, so the stroke spans
        // the connector however many lines the reason wraps to.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    const QPen &pen() const { return m_pen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_pen);
        painter.drawLine(QPointF(7, 0), QPointF(7, height()));
    }

private:
    QPen m_pen;
};

} // namespace

ChainConnector::ChainConnector(const std::optional<RequirementsAudit::Link> &link, bool pending,
                               std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chainConnector"));
    // Null stands for no verdict. The pointer leads into the caller's optional and is not kept
    // after the constructor.
    const RequirementsAudit::Link *known = link ? &*link : nullptr;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ConnectorLine(AuditRowText::connectorPen(known), this));

    auto *label = new QVBoxLayout;
    label->setContentsMargins(0, 5, 0, 5);
    label->setSpacing(2);
    if (link) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *word = detail::panelLabel(AuditRowText::linkWord(link->status), detail::panelFont(10.5, QFont::Medium),
                                        AuditRowText::linkColor(known), false, this);
        word->setObjectName(QStringLiteral("linkStatus"));
        // The word is set at 10.5 beside a reason at 11.5, so it is pushed down by the difference
        // in ascent to share the reason's first baseline.
        word->setContentsMargins(0, detail::baselineDrop(detail::panelFont(11.5), word->font()), 0, 0);
        line->addWidget(word, 0, Qt::AlignTop);
        auto *reason = new FormattedText(writerParagraphCitations(link->reason), detail::panelFont(11.5),
                                         Palette::inkSecondary(), FormattedText::Markup::none, this);
        reason->setObjectName(QStringLiteral("linkReason"));
        line->addWidget(reason, 1, Qt::AlignTop);
        auto *chips =
            new ParagraphChips(AuditRowText::chipParagraphs(link->paragraphs), std::move(onSelectParagraph), this);
        // The last argument takes 1 off the drop, as for text that already starts 1 below the top
        // of its widget.
        chips->setContentsMargins(
            0, detail::baselineDrop(detail::panelFont(11.5), detail::monospacedFont(10.5, QFont::Medium), 1), 0, 0);
        line->addWidget(chips, 0, Qt::AlignTop);
        label->addLayout(line);
    } else {
        auto *waiting = detail::panelLabel(AuditRowText::missingLinkText(pending), detail::panelFont(11),
                                           Palette::inkMuted(), false, this);
        // Same object name as the verdict word, so a lookup for the status finds whichever of the
        // two was built.
        waiting->setObjectName(QStringLiteral("linkStatus"));
        label->addWidget(waiting);
    }
    row->addLayout(label, 1);
}

} // namespace scrivet
