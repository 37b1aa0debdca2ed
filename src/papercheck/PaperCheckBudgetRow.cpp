/*
 * Builds the row for one section budget: a title line, then either a bar with counts or the reason
 * the section was not found. The constructor fetches the standing's text and tone once, and shares
 * the tone between the label and the bar. The bar keeps its own copy of the status, because it
 * works out its geometry anew at each paint; the rest is plain child widgets that do not change
 * afterwards.
 */
#include "papercheck/PaperCheckBudgetRow.h"

#include "design/core/Palette.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/core/SectionBudgetText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The budget bar: track, allowed band, words and the upper bound's line.
// Hidden from accessibility.
class BudgetBar final : public QWidget {
public:
    BudgetBar(const PaperCheck::BudgetStatus &status, const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_status(status)
        , m_color(color)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("budgetBar"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The geometry is asked for at the current size, so the bar follows a resize without any
        // stored rectangles.
        const auto bar = PaperCheckRowText::budgetBar(m_status, width(), height());
        const auto rounded = [&](const QRectF &rect, const QColor &color) {
            QPainterPath path;
            path.addRoundedRect(rect, 2, 2);
            painter.fillPath(path, color);
        };
        // The order matters: band and fill are translucent, so the track must lie beneath them and
        // the fill must tint the band where they overlap.
        rounded(bar.track, Palette::shade());
        rounded(bar.band, withOpacity(Palette::accent(), 0.12));
        rounded(bar.fill, withOpacity(m_color, 0.85));
        // The line is 1 wide and centred on the bound: a marker at 60 covers 59.5 to 60.5. Without
        // a marker no line is drawn.
        if (bar.marker)
            painter.fillRect(QRectF(*bar.marker - 0.5, 0, 1, height()), withOpacity(Palette::inkSecondary(), 0.5));
    }

private:
    PaperCheck::BudgetStatus m_status;
    QColor m_color;
};

} // namespace

PaperCheckBudgetRow::PaperCheckBudgetRow(const PaperCheck::BudgetStatus &status,
                                         std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("budgetRow"));
    const QString label = PaperCheckRowText::budgetLabel(status);
    const QColor tone = PaperCheckRowText::budgetTone(status);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *title =
        new detail::TextButton(status.budget.title, detail::panelFont(12.5, QFont::Medium), Palette::ink(), this);
    title->setObjectName(QStringLiteral("budgetTitle"));
    title->setAccessibleName(status.budget.title);
    // A budget with no matched paragraph has nowhere to go, so its title is dimmed, loses the
    // pointing hand and gets no click handler.
    title->setEnabled(status.paragraph.has_value());
    if (status.paragraph) {
        // Copied out because `status` is only a reference to the caller's object, while the click
        // comes later. The callback is copied into the lambda for the same reason, and it must not
        // be empty, as it is called without a test.
        const int paragraph = *status.paragraph;
        connect(title, &QAbstractButton::clicked, this,
                [onSelectParagraph, paragraph] { onSelectParagraph(paragraph); });
    }
    first->addWidget(title, 0, Qt::AlignBaseline);
    // A budget that has a parent key is marked as a part of another one.
    if (status.budget.parentKey)
        first->addWidget(
            detail::panelLabel(QStringLiteral("part"), detail::panelFont(10), Palette::inkMuted(), false, this), 0,
            Qt::AlignBaseline);
    // The stretch pushes the standing to the right edge; the spacing keeps a gap before it even
    // when the stretch has shrunk to nothing.
    first->addStretch(1);
    first->addSpacing(8);
    const QFont labelFont = detail::panelFont(11.5, QFont::Medium);
    auto *standing = detail::panelLabel(label, labelFont, tone, false, this);
    standing->setObjectName(QStringLiteral("budgetLabel"));
    first->addWidget(standing, 0, Qt::AlignBaseline);
    stack->addLayout(first);

    // Filled in by both branches, since the accessible name at the end closes with it.
    QString detailText;
    // Without a found section there are no words to measure, so the explanation takes the place of
    // both bar and counts.
    if (status.status == PaperCheck::BudgetStatus::Status::notFound) {
        detailText = SectionBudgetText::notFoundExplanation(status.budget);
        auto *why = new FormattedText(detailText, detail::panelFont(11), Palette::inkMuted(),
                                      FormattedText::Markup::none, this);
        why->setObjectName(QStringLiteral("budgetExplanation"));
        stack->addWidget(why);
    } else {
        stack->addWidget(new BudgetBar(status, tone, this));
        const QFont countFont = detail::panelFont(11);
        detailText = PaperCheckRowText::budgetDetail(status);
        auto *counts = new FormattedText(detailText, countFont, Palette::inkMuted(), FormattedText::Markup::none, this);
        counts->setObjectName(QStringLiteral("budgetDetail"));
        stack->addWidget(counts);
    }
    // Read as one element.
    setAccessibleName(status.budget.title + QStringLiteral(", ") + label + QStringLiteral(", ") + detailText);
}

} // namespace scrivet
