/*
 * Shows the outline model as a column of self-painted buttons. The view keeps no row state of its
 * own: when the rows or the current row change, it clears the column and builds each button again
 * from the model. A click goes the other way, to the model's selectRow(), and the highlight
 * follows once the model signals the change. The model is held as a plain pointer, so it must
 * outlive the view.
 */
#include "papercheck/OutlineNavigatorView.h"

#include "design/ClearLayout.h"
#include "design/FocusRing.h"
#include "design/HoverButton.h"
#include "design/core/Palette.h"
#include "papercheck/PanelWidgets_p.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr double indentPerDepth = 14;

// One outline row: the title at its depth, the words label at the far end,
// the findings count before it; the current row on a light accent ground.
class OutlineRowButton final : public HoverButton {
public:
    // Whether the row is current also decides the title's weight, so both are fixed here and a
    // change needs a new button.
    OutlineRowButton(const OutlineNavigator::Row &row, bool current, int findings, QWidget *parent)
        : HoverButton(parent)
        , m_row(row)
        , m_current(current)
        , m_findings(findings)
        , m_titleFont(detail::panelFont(12.5, current ? QFont::DemiBold : QFont::Medium))
        , m_wordsFont(detail::panelFont(11))
    {
        setText(row.title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("outlineRow%1").arg(row.paragraph));
    }

    QSize sizeHint() const override
    {
        // Indent, title, a gap of 24, words label and 16 for the side insets. At depth 2, with a
        // title of 100 and a label of 40, that is 28 + 100 + 24 + 40 + 16 = 208; painting then
        // leaves the title 208 - 44 - 40 - 12 = 112 when there is no badge.
        const QFontMetricsF title(m_titleFont);
        const QFontMetricsF words(m_wordsFont);
        return QSizeF(m_row.depth * indentPerDepth + title.horizontalAdvance(text()) + 24 +
                          words.horizontalAdvance(m_row.wordsLabel()) + 16,
                      std::ceil(title.height()) + 8)
            .toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // The current row keeps its stronger ground under the pointer; the fainter one is for
        // hovering over the others.
        if (m_current || underMouse()) {
            QPainterPath ground;
            ground.addRoundedRect(bounds, 4, 4);
            painter.fillPath(ground, withOpacity(Palette::accent(), m_current ? 0.10 : 0.05));
        }
        const QRectF inner = bounds.adjusted(8 + m_row.depth * indentPerDepth, 0, -8, 0);
        const QFontMetricsF words(m_wordsFont);
        QString right = m_row.wordsLabel();
        const double rightWidth = words.horizontalAdvance(right);
        painter.setFont(m_wordsFont);
        painter.setPen(Palette::inkMuted());
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, right);
        // The row is laid out from the right: the label first, then the badge if there is one, and
        // the title gets what remains up to this edge.
        double titleRight = inner.right() - rightWidth - 12;
        if (m_findings > 0) {
            const QString count = QString::number(m_findings);
            // A short count gets a 16 by 16 badge, which the corner radius of 8 makes a circle. A
            // count 20 wide gives 20 + 8 = 28, a pill.
            const double w = std::max(16.0, words.horizontalAdvance(count) + 8);
            const QRectF badge(titleRight - w, bounds.center().y() - 8, w, 16);
            QPainterPath pill;
            pill.addRoundedRect(badge, 8, 8);
            painter.fillPath(pill, withOpacity(Palette::ochre(), 0.16));
            painter.setPen(Palette::ochreDeep());
            painter.drawText(badge, Qt::AlignCenter, count);
            titleRight = badge.left() - 8;
        }
        painter.setFont(m_titleFont);
        // Being current wins over being the opening row, so a current opening row is drawn in the
        // accent colour.
        painter.setPen(m_current ? Palette::accent() : m_row.isOpening ? Palette::inkSecondary() : Palette::ink());
        const QFontMetricsF title(m_titleFont);
        painter.drawText(QRectF(inner.left(), 0, titleRight - inner.left(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.elidedText(text(), Qt::ElideRight, titleRight - inner.left()));
        // Painted last, so that neither ground nor text covers the ring.
        paintFocusRing(painter, *this, bounds, 4);
    }

private:
    OutlineNavigator::Row m_row;
    bool m_current;
    int m_findings;
    QFont m_titleFont;
    QFont m_wordsFont;
};

} // namespace

OutlineNavigatorView::OutlineNavigatorView(OutlineNavigatorModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("outlineNavigator"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(1);
    m_stack->setAlignment(Qt::AlignTop);
    connect(m_model, &OutlineNavigatorModel::rowsChanged, this, &OutlineNavigatorView::rebuild);
    connect(m_model, &OutlineNavigatorModel::currentRowChanged, this, &OutlineNavigatorView::rebuild);
    rebuild();
}

void OutlineNavigatorView::rebuild()
{
    clearLayout(m_stack);
    const auto current = m_model->currentRow();
    for (const auto &row : m_model->rows()) {
        // Rows are matched by paragraph number. With no current row the optional is empty and no
        // button is marked.
        const bool isCurrent = current && current->paragraph == row.paragraph;
        auto *button = new OutlineRowButton(row, isCurrent, m_model->findingCount(row), this);
        button->setAccessibleName(m_model->accessibleName(row));
        // Captures the model and a copy of the row, not the button or the view, so the call does
        // not depend on widgets that a rebuild replaces.
        connect(button, &QAbstractButton::clicked, m_model, [model = m_model, row] { model->selectRow(row); });
        m_stack->addWidget(button);
    }
    // Added after the rows on each rebuild, so that spare height gathers below them.
    m_stack->addStretch(1);
}

} // namespace scrivet
