/*
 * Lets the writer see, assign, remove and create tags for one project. The constructor builds the
 * fixed parts, and reload fills the list from the workspace's tags, marking those the project
 * carries. A click on a row goes through toggle and a new name through createFromField; both
 * change the workspace first and then call reload, so the rows show what the workspace and project
 * hold afterwards and keep no state of their own to bring up to date.
 */
#include "design/TagEditorPopover.h"
#include "design/FramedBox.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TagEditing.h"
#include "design/core/TagSwatch.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr int popoverWidth = 240;
constexpr int padding = 14;
// A taller list scrolls instead of making the popover grow.
constexpr int listMaxHeight = 200;

// Sets both foreground roles, since which one is drawn with depends on the widget.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    widget->setPalette(colors);
}

// One tag of the list: the assigned mark, the tag's dot and its name, across
// the whole width.
class TagRow final : public QAbstractButton {
public:
    // Takes what it shows from the tag here and keeps no pointer to it; a changed tag or mark
    // appears when reload makes a new row.
    TagRow(const Tag &tag, bool assigned, QWidget *parent) : QAbstractButton(parent), m_assigned(assigned)
    {
        setText(tag.name());
        m_swatch = swatch(tag.color());
        setFont(TextStyles::tagRow().font());
        setAccessibleName(tag.name());
        // The button must not flip a state by itself on a click: the mark follows m_assigned,
        // which is fixed for the row's life.
        setCheckable(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The 10 added here is the 5 above and 5 below that paintEvent takes off again. The width
        // of 100 is only a wish, as the row expands to the list's width.
        return QSizeF(100, std::max(12.0, metrics.height()) + 10).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content = QRectF(rect()).adjusted(0, 5, 0, -5);
        const double cy = content.center().y();
        paintSymbol(painter, m_assigned ? Symbol::checkmarkCircleFill : Symbol::circle, QRectF(0, cy - 7, 14, 14),
                    m_assigned ? m_swatch : Palette::inkMuted());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_swatch);
        painter.drawEllipse(QRectF(14 + 8, cy - 3.5, 7, 7));
        painter.setPen(Palette::ink());
        painter.setFont(font());
        // 37 is the space before the name: 14 for the mark, 8 gap, 7 for the dot and 8 gap. In a
        // row 212 wide (240 less two paddings of 14) the name gets 175 before it is elided.
        const QRectF label(14 + 8 + 7 + 8, content.top(), content.width() - 37, content.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, label.width()));
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    bool m_assigned;
    QColor m_swatch;
};

// "Add": text only, accent when there is a name to add, muted otherwise.
class AddButton final : public QAbstractButton {
public:
    explicit AddButton(QWidget *parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Add"));
        setAccessibleName(text());
        setFont(TextStyles::tagAdd().font());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(metrics.horizontalAdvance(text()) + 2, metrics.height()).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(isEnabled() ? Palette::accent() : Palette::inkMuted());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 3);
    }
};

// A one-pixel line on the shade colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::shade()); }
};

} // namespace

// The project must not be null: reload, called at the end, asks it for its tags as soon as the
// workspace has one.
TagEditorPopover::TagEditorPopover(Project *project, TagEditing &workspace, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("tagEditor"));
    setAccessibleName(QStringLiteral("Tags"));
    setFixedWidth(popoverWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);

    auto *header = new QLabel(QStringLiteral("TAGS"), this);
    header->setTextFormat(Qt::PlainText);
    header->setFont(TextStyles::tagHeader().font());
    setTextColor(header, Palette::inkMuted());
    column->addWidget(header);
    column->addSpacing(8);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("tagList"));
    // Every row is a Tab stop, and the list scrolls to the one the keyboard
    // is on: the list itself is none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Stretches the list to the viewport's width, so the rows span it and no sideways scrolling is
    // needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(m_scroll);
    m_list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_scroll->setWidget(m_list);
    // The scroll area fills its widget's background; the list lies on the
    // popover's surface.
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    m_empty = new QLabel(QStringLiteral("No tags yet. Create one below."), this);
    m_empty->setObjectName(QStringLiteral("tagListEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(TextStyles::tagEmpty().font());
    m_empty->setContentsMargins(0, 6, 0, 6);
    setTextColor(m_empty, Palette::inkSecondary());
    column->addWidget(m_empty);

    column->addSpacing(8);
    column->addWidget(new Divider(this));
    column->addSpacing(8);

    auto *newRow = new FramedBox(2, Palette::surface(), Palette::shade(), 1, this);
    auto *rowLayout = new QHBoxLayout(newRow);
    rowLayout->setContentsMargins(8, 6, 8, 6);
    rowLayout->setSpacing(6);
    m_field = new QLineEdit(newRow);
    m_field->setObjectName(QStringLiteral("newTagField"));
    m_field->setAccessibleName(QStringLiteral("New tag"));
    m_field->setPlaceholderText(QStringLiteral("New tag"));
    m_field->setFrame(false);
    m_field->setFont(TextStyles::tagField().font());
    QPalette fieldColors = m_field->palette();
    // A transparent base lets the surface of the framed box show through, so field and button look
    // like one control.
    fieldColors.setColor(QPalette::Base, Qt::transparent);
    fieldColors.setColor(QPalette::Text, Palette::ink());
    fieldColors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
    fieldColors.setColor(QPalette::Highlight, Palette::selection());
    fieldColors.setColor(QPalette::HighlightedText, Palette::ink());
    m_field->setPalette(fieldColors);
    m_field->setTextMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_field, 1);
    auto *add = new AddButton(newRow);
    add->setObjectName(QStringLiteral("addTagButton"));
    // The field starts empty and textChanged has not fired yet, so the button's first state is set
    // by hand.
    add->setEnabled(false);
    m_add = add;
    rowLayout->addWidget(add);
    column->addWidget(newRow);

    // A name of spaces alone leaves the button disabled. Return does not pass through the button,
    // so createFromField has to cope with such a name too.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &name) { m_add->setEnabled(!name.trimmed().isEmpty()); });
    connect(m_field, &QLineEdit::returnPressed, this, &TagEditorPopover::createFromField);
    connect(add, &QAbstractButton::clicked, this, &TagEditorPopover::createFromField);

    // Comes last because it uses the rows' layout, the scroll area and the empty label made above.
    reload();
}

// Rebuilds all rows instead of patching one, then fits the list and the popover to the result. The
// text being typed in the new-tag field is left alone.
void TagEditorPopover::reload()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Tag *> tags = m_workspace.allTags();
    int height = 0;
    for (Tag *tag : tags) {
        auto *row = new TagRow(*tag, isAssigned(*tag), m_list);
        row->setObjectName(QStringLiteral("tagRow:") + tag->name());
        // Captures the id and not the pointer, and looks the tag up again at the click. If no tag
        // has that id any more, the click does nothing.
        connect(row, &QAbstractButton::clicked, this, [this, id = tag->id()] {
            for (Tag *t : m_workspace.allTags()) {
                if (t->id() == id) {
                    toggle(t);
                    return;
                }
            }
        });
        m_rows->addWidget(row);
        height += row->sizeHint().height();
    }
    m_scroll->setVisible(!tags.isEmpty());
    // With rows 26 high, seven take 182 and are shown whole without a bar; eight would take 208,
    // so the height stops at 200 and the bar appears.
    m_scroll->setFixedHeight(std::min(height, listMaxHeight));
    m_scroll->setVerticalScrollBarPolicy(height > listMaxHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The opposite of the scroll area's condition, so exactly one of the list and the hint is
    // shown.
    m_empty->setVisible(tags.isEmpty());
    // The list's fixed height may have changed, and the popover has to shrink or grow with it.
    adjustSize();
}

bool TagEditorPopover::isAssigned(const Tag &tag) const
{
    const QList<Tag *> carried = m_project->tags();
    // Tags are matched by id, so two objects standing for the same tag count as equal.
    return std::any_of(carried.begin(), carried.end(), [&](const Tag *t) { return t->id() == tag.id(); });
}

void TagEditorPopover::toggle(Tag *tag)
{
    // Asks the project afresh instead of trusting the mark on the row.
    if (isAssigned(*tag))
        m_workspace.removeTag(tag, m_project);
    else
        m_workspace.assignTag(tag, m_project);
    reload();
}

void TagEditorPopover::createFromField()
{
    // Gets the text as typed, untrimmed. When no tag comes back, the field keeps its text so the
    // writer can change it, and nothing is assigned.
    Tag *tag = m_workspace.createTag(m_field->text(), TagColor::neutral);
    if (!tag)
        return;
    m_workspace.assignTag(tag, m_project);
    // Clearing fires textChanged, which disables the Add button; the focus then goes back to the
    // field, also after a click on Add, ready for the next name.
    m_field->clear();
    m_field->setFocus();
    reload();
}

} // namespace scrivet
