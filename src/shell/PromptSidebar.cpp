/*
 * Shows the model's prompts as a scrolling list of rows above two fixed links. The model is the
 * source of truth: a click on a row passes its id to select, and the model's changed signal leads
 * to rebuildRows, which reads the rows again and either updates the widgets in place or replaces
 * them. m_rowWidgets lists the rows in display order and must match what the m_rows layout holds,
 * where a divider follows each row.
 */
#include "shell/PromptSidebar.h"

#include "design/FocusRing.h"
#include "design/HoverButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "shell/DeskLink.h"
#include "shell/core/PromptSidebarModel.h"
#include "shell/parts/AddPromptAffordance.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The inset leaves the start of the line unpainted, so the dividers between rows begin 14 in while
// the others span the sidebar.
class SidebarDivider final : public QWidget {
public:
    explicit SidebarDivider(int leadingInset = 0) : m_inset(leadingInset) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect().adjusted(m_inset, 0, 0, 0), Palette::shade());
    }

private:
    int m_inset;
};

// The status, upper-cased, in its colour on a capsule of that colour at 13 %.
class PromptStatusPill final : public QWidget {
public:
    explicit PromptStatusPill(PromptStatus status) { setStatus(status); }

    // The size follows the label, so it is worked out again for each status: 7 on either side of
    // the text and 2 above and below.
    void setStatus(PromptStatus status)
    {
        m_status = status;
        const QFontMetricsF metrics(font());
        setFixedSize(qCeil(metrics.horizontalAdvance(label())) + 14, qCeil(metrics.height()) + 4);
        update();
    }

    // Takes the place of QWidget::font() inside this class, so measuring and painting use the same
    // font without one being set on the widget.
    static QFont font()
    {
        TextStyle style = TextStyles::sans(8.5, QFont::DemiBold);
        style.tracking = 1.0;
        return style.font();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = PromptSidebarModel::statusColor(m_status);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.13));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, label());
    }

private:
    QString label() const { return PromptSidebarModel::statusLabel(m_status).toUpper(); }

    PromptStatus m_status = PromptStatus::notStarted;
};

// The sidebar's width less the bar and the row's padding.
constexpr int titleWidth = 210 - 15 - 12;

} // namespace

// One prompt: its number, title and status, the active one on the rail
// colour with an amber bar at its leading edge.
class PromptRow final : public HoverButton {
public:
    explicit PromptRow(const PromptSidebarModel::Row &row)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        auto *stack = new QVBoxLayout(this);
        // 2.5 pt of bar and 12 pt of padding.
        stack->setContentsMargins(15, 11, 12, 11);
        stack->setSpacing(6);
        TextStyle numberStyle = TextStyles::sans(9, QFont::DemiBold);
        numberStyle.tracking = 1.1;
        m_number = styledLabel(QString(), numberStyle, Palette::inkMuted());
        stack->addWidget(m_number);
        m_title =
            styledLabel(QString(), TextStyles::sans(12.5, QFont::Normal, FontDesign::serif), Palette::ink(), true);
        m_title->setObjectName(QStringLiteral("promptTitle"));
        // 210 - 15 - 12 = 183, the same width that apply hands to titleShown, so the text is
        // fitted to the space it gets.
        m_title->setFixedWidth(titleWidth);
        stack->addWidget(m_title);
        m_pill = new PromptStatusPill(row.status);
        stack->addWidget(m_pill, 0, Qt::AlignLeft);
        // Labels and pill let the mouse through, so a press anywhere on the row reaches the
        // button. The loop covers the children present now; one added later would need the
        // attribute too.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        apply(row);
    }

    const PromptSidebarModel::Row &row() const { return m_row; }

    // Shows the row's state; the title is set again only when it changed.
    void apply(const PromptSidebarModel::Row &row)
    {
        // m_row is still default-made on the first call, with a null id, and that forces every
        // part to be set. Prompts are expected to have non-null ids; a null one would make the
        // next call count as the first again.
        const bool first = m_row.id.isNull();
        if (first || row.numberLine != m_row.numberLine)
            m_number->setText(row.numberLine);
        if (first || row.title != m_row.title)
            m_title->setText(PromptSidebarModel::titleShown(row.title, m_title->font(), titleWidth));
        if (first || row.isActive != m_row.isActive) {
            setLabelColor(m_title, row.isActive ? Palette::ink() : withOpacity(Palette::ink(), 0.7));
            // The state here names what changed, not its new value: selected is flagged both when
            // the row becomes active and when it stops being so.
            QAccessibleStateChangeEvent event(this, [] {
                QAccessible::State state;
                state.selected = true;
                return state;
            }());
            QAccessible::updateAccessibility(&event);
        }
        if (first || row.status != m_row.status)
            m_pill->setStatus(row.status);
        setAccessibleName(QStringLiteral("Prompt %1").arg(row.number));
        setAccessibleDescription(PromptSidebarModel::statusLabel(row.status));
        // Stored last, because the comparisons above need the previous row.
        m_row = row;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The active look wins over hover, so pointing at the active row leaves its colour as it
        // is.
        if (m_row.isActive) {
            painter.fillRect(rect(), Palette::panel());
            painter.fillRect(QRectF(0, 0, 2.5, height()), Palette::ochre());
        } else if (underMouse()) {
            painter.fillRect(rect(), withOpacity(Palette::panel(), 0.5));
        }
        paintFocusRing(painter, *this, QRectF(rect()), 0);
    }

private:
    PromptSidebarModel::Row m_row;
    QLabel *m_number;
    QLabel *m_title;
    PromptStatusPill *m_pill;
};

PromptSidebar::PromptSidebar(PromptSidebarModel &model, WorkspaceStore &workspace,
                             std::function<void(Project &, QWidget *)> openMaterialMap, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("promptSidebar"));
    setFixedWidth(210);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    TextStyle headerStyle = TextStyles::sans(10, QFont::DemiBold);
    headerStyle.tracking = 1.4;
    QLabel *header = styledLabel(QStringLiteral("PROMPTS"), headerStyle, Palette::inkSecondary());
    header->setAccessibleName(QStringLiteral("Prompts"));
    header->setContentsMargins(14, 14, 14, 14);
    stack->addWidget(header);
    stack->addWidget(new SidebarDivider);

    auto *scroll = new QScrollArea;
    // Every row is a Tab stop, and the list scrolls to the one the keyboard
    // is on: the list itself is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    // The viewport and the list lie over the scroll area, so each of the three gets the surface
    // colour and fills its own background.
    for (QWidget *surface : {static_cast<QWidget *>(scroll), scroll->viewport(), list}) {
        QPalette colors = surface->palette();
        colors.setColor(QPalette::Window, Palette::surface());
        surface->setPalette(colors);
        surface->setAutoFillBackground(true);
    }
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addLayout(m_rows);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    stack->addWidget(scroll, 1);

    stack->addWidget(new SidebarDivider);
    m_materialMap = new DeskLink(DeskLink::Glyph::grid, QStringLiteral("Material Map"), 12);
    m_materialMap->setObjectName(QStringLiteral("materialMap"));
    m_materialMap->setPadding(QMargins(14, 12, 14, 12));
    m_materialMap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_materialMap->setVisible(static_cast<bool>(openMaterialMap));
    // The handler keeps its own copy of openMaterialMap. An empty function must not be called; the
    // link is hidden in that case. With no project the click does nothing.
    connect(m_materialMap, &QAbstractButton::clicked, this, [this, openMaterialMap] {
        if (Project *project = m_model.project())
            openMaterialMap(*project, this);
    });
    stack->addWidget(m_materialMap);
    stack->addWidget(new SidebarDivider);
    auto *add = new DeskLink(DeskLink::Glyph::plus, QStringLiteral("Add a prompt"), 12);
    add->setObjectName(QStringLiteral("addPrompt"));
    add->setPadding(QMargins(14, 12, 14, 12));
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stack->addWidget(add);
    m_addPrompt = new AddPromptAffordance(workspace, add);

    connect(&m_model, &PromptSidebarModel::changed, this, &PromptSidebar::rebuildRows);
    rebuildRows();
}

// Counts prompts, not layout items, which include the dividers.
int PromptSidebar::rowCount() const
{
    return static_cast<int>(m_rowWidgets.size());
}

void PromptSidebar::rebuildRows()
{
    const std::vector<PromptSidebarModel::Row> rows = m_model.rows();
    // The same prompts in the same order: the rows are updated in place.
    if (static_cast<size_t>(m_rowWidgets.size()) == rows.size()) {
        // Compared by id and position: A, B against A, B updates in place, while B, A or A, C
        // rebuilds. Two empty lists count as the same. Keeping the widgets also keeps the keyboard
        // focus on its row.
        bool same = true;
        for (size_t i = 0; i < rows.size() && same; ++i)
            same = m_rowWidgets[i]->row().id == rows[i].id;
        if (same) {
            for (size_t i = 0; i < rows.size(); ++i)
                m_rowWidgets[i]->apply(rows[i]);
            return;
        }
    }
    // A row may be the sender of the click that brought this change.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater waits for the event loop, so the widget is hidden now; out of the layout
            // it would otherwise stay drawn where it was. The layout item is a separate object and
            // can go at once.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the new rows come in, as the old pointers are about to dangle.
    m_rowWidgets.clear();
    for (const PromptSidebarModel::Row &row : rows) {
        auto *button = new PromptRow(row);
        button->setObjectName(QStringLiteral("promptRow%1").arg(row.number));
        // Copied, because row refers into a vector that is gone when this function returns, while
        // the handler lives as long as the button.
        const QUuid id = row.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.select(id); });
        m_rows->addWidget(button);
        m_rows->addWidget(new SidebarDivider(14));
        m_rowWidgets.append(button);
    }
}

void PromptSidebar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::surface());
}

} // namespace scrivet
