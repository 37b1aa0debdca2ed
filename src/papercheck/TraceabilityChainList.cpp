#include "papercheck/TraceabilityChainList.h"

#include "design/core/Palette.h"
#include "papercheck/ChainConnector.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A 6 pt dot in 75 % ink, centred in the 14 pt column.
class StepDot final : public QWidget {
public:
    explicit StepDot(QWidget *parent) : QWidget(parent) { setFixedSize(14, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Palette::ink(), 0.75));
        painter.drawEllipse(QRectF(4, 0, 6, 6));
    }
};

QWidget *stepLine(const QString &step, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("chainStep"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new StepDot(line), 0, Qt::AlignVCenter);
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
    stack->setSpacing(0);
    // Steps are taken by position, so a step that occurs twice shows twice.
    for (qsizetype i = 0; i < audit.chain.size(); ++i) {
        stack->addWidget(stepLine(audit.chain.at(i), this));
        if (i + 1 == audit.chain.size())
            break;
        const RequirementsAudit::Link *link = audit.link(audit.chain.at(i), audit.chain.at(i + 1));
        stack->addWidget(
            new ChainConnector(link ? std::optional(*link) : std::nullopt, inProgress, onSelectParagraph, this));
    }
}

} // namespace scrivet
