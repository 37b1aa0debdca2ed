/*
 * Draws the chain as alternating step rows and connectors in one vertical stack without spacing.
 * Each neighbouring pair of steps is looked up in the audit twice: once for the ChainConnector
 * between them, and once for the pen with which the dots at both ends continue its line. Both
 * lookups must use the same pair in the same order, or the strokes on the dots would not match the
 * connector.
 */
#include "papercheck/TraceabilityChainList.h"

#include "design/core/Palette.h"
#include "papercheck/ChainConnector.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/panel/AuditRowText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A 6 pt dot in 75 % ink, centred in the 14 pt column, with the strokes of
// the connectors above and below carried on to it, so the line meets the dot.
class StepDot final : public QWidget {
public:
    StepDot(std::optional<QPen> above, std::optional<QPen> below, QWidget *parent)
        : QWidget(parent)
        , m_above(std::move(above))
        , m_below(std::move(below))
    {
        setFixedWidth(14);
        setMinimumHeight(6);
        // Expanding vertically makes the dot column as tall as its row, so the strokes reach both
        // edges when the text needs more height.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The strokes stop at the rim of the dot, 3 from its centre. At height 20 the middle is
        // 10: the upper stroke runs from 0 to 7, the dot from 7 to 13 and the lower stroke from 13
        // to 20, all centred on x = 7.
        const double middle = height() / 2.0;
        if (m_above) {
            painter.setPen(*m_above);
            painter.drawLine(QPointF(7, 0), QPointF(7, middle - 3));
        }
        if (m_below) {
            painter.setPen(*m_below);
            painter.drawLine(QPointF(7, middle + 3), QPointF(7, height()));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Palette::ink(), 0.75));
        painter.drawEllipse(QRectF(4, middle - 3, 6, 6));
    }

private:
    std::optional<QPen> m_above;
    std::optional<QPen> m_below;
};

// Gives the pen for the connector between step `from` and the next one, or nothing where no such
// pair exists. Callers may therefore pass -1 or the last index without checking.
std::optional<QPen> connectorPen(const RequirementsAudit &audit, qsizetype from)
{
    if (from < 0 || from + 1 >= audit.chain.size())
        return std::nullopt;
    return AuditRowText::connectorPen(audit.link(audit.chain.at(from), audit.chain.at(from + 1)));
}

QWidget *stepLine(const RequirementsAudit &audit, qsizetype index, QWidget *parent)
{
    const QString &step = audit.chain.at(index);
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("chainStep"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The connector above starts at the previous step and the one below at this step. In a chain
    // of three, step 0 asks for -1 and gets no upper stroke, and step 2 gets no lower one.
    row->addWidget(new StepDot(connectorPen(audit, index - 1), connectorPen(audit, index), line));
    auto *text = new FormattedText(step, detail::panelFont(12.5, QFont::Medium), Palette::ink(),
                                   FormattedText::Markup::none, line);
    text->setObjectName(QStringLiteral("chainStepText"));
    row->addWidget(text, 1, Qt::AlignVCenter);
    return line;
}

} // namespace

TraceabilityChainList::TraceabilityChainList(const RequirementsAudit &audit, bool inProgress,
                                             std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("traceabilityChainList"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // Any spacing here would break the line between dots and connectors.
    stack->setSpacing(0);
    // Steps are taken by position, so a step that occurs twice shows twice.
    for (qsizetype i = 0; i < audit.chain.size(); ++i) {
        stack->addWidget(stepLine(audit, i, this));
        // The last step has no successor, so it gets no connector and the lookup below stays
        // within the chain.
        if (i + 1 == audit.chain.size())
            break;
        const RequirementsAudit::Link *link = audit.link(audit.chain.at(i), audit.chain.at(i + 1));
        // A pair without a link still gets a connector, with an empty optional in place of the
        // link.
        stack->addWidget(
            new ChainConnector(link ? std::optional(*link) : std::nullopt, inProgress, onSelectParagraph, this));
    }
}

} // namespace scrivet
