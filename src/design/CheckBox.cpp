/*
 * Replaces the style's check box with one painted from the ControlLook measures, and describes it
 * to assistive technology. baseline() is the root of the geometry: boxRect(), sizeHint() and
 * paintEvent() all build on it, so the box, the label and the reported size move together. The
 * first check box made installs the accessibility factory, and each toggle sends a value change so
 * that the spoken value follows the state.
 */
#include "design/CheckBox.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

// A check box's accessible interface: the toggle role, its checked state and
// the value "on" or "off".
class CheckBoxAccessible final : public QAccessibleWidget {
public:
    explicit CheckBoxAccessible(CheckBox *box) : QAccessibleWidget(box, QAccessible::CheckBox) { }

    QString text(QAccessible::Text kind) const override
    {
        const auto *box = static_cast<const CheckBox *>(widget());
        if (kind == QAccessible::Value)
            return ControlLook::checkboxValue(box->isChecked());
        if (kind == QAccessible::Name)
            return box->accessibleName().isEmpty() ? box->text() : box->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<const CheckBox *>(widget())->isChecked();
        return s;
    }
};

// Qt passes the class name with its namespace, so renaming or moving CheckBox means changing this
// string too; otherwise the factory stops matching without an error.
QAccessibleInterface *checkBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("scrivet::CheckBox") && object->isWidgetType())
        return new CheckBoxAccessible(static_cast<CheckBox *>(object));
    return nullptr;
}

} // namespace

CheckBox::CheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(checkBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFont(TextStyles::checkboxLabel().font());
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        QAccessibleValueChangeEvent event(this, ControlLook::checkboxValue(on));
        QAccessible::updateAccessibility(&event);
    });
}

double CheckBox::baseline() const
{
    // The label's first baseline, placed so the box (whose bottom sits 3 pt
    // below it) never leaves the widget.
    const double ascent = QFontMetricsF(font()).ascent();
    // Negative when the box would stick out above the widget; the baseline then moves down by that
    // amount. With an ascent of 10, a drop of 3 and a 14-point box, for example, boxTop is -1 and
    // the baseline becomes 11, which puts the top of the box at 0.
    const double boxTop = ascent + ControlLook::checkboxBaselineDrop - ControlLook::checkboxSize;
    return boxTop < 0 ? ascent - boxTop : ascent;
}

QRectF CheckBox::boxRect() const
{
    const double bottom = baseline() + ControlLook::checkboxBaselineDrop;
    return QRectF(0.5, bottom - ControlLook::checkboxSize, ControlLook::checkboxSize, ControlLook::checkboxSize);
}

QSize CheckBox::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double labelBottom = baseline() + metrics.descent();
    const double height = std::max(labelBottom, boxRect().bottom());
    const double width = ControlLook::checkboxSize + ControlLook::checkboxGap + metrics.horizontalAdvance(text()) + 1;
    // toSize() rounds to the nearest whole number and may lose up to half a point, so one is
    // added: 20.4 becomes 20, then 21.
    return QSizeF(width, height).toSize() + QSize(1, 1);
}

bool CheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget answers clicks, since the areas the style would test need not match the box
    // and label painted here.
    return rect().contains(pos);
}

void CheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlLook::disabledButtonOpacity);
    const bool on = isChecked();
    const QRectF box = boxRect();
    const auto border = ControlLook::checkboxBorder(on);
    QPainterPath shape;
    // A stroke runs centred on its path, so the path is drawn in by half the border's width to
    // keep the outer edge on boxRect().
    shape.addRoundedRect(box.adjusted(border.width / 2, border.width / 2, -border.width / 2, -border.width / 2),
                         ControlLook::smallCornerRadius, ControlLook::smallCornerRadius);
    painter.fillPath(shape, ControlLook::checkboxFill(on));
    painter.strokePath(shape, QPen(border.color, border.width));
    if (on) {
        const double mark = 10;
        // Centred by taking half the mark's size from the box's centre.
        paintSymbol(painter, Symbol::checkmark, QRectF(box.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)),
                    Palette::surface());
    }
    painter.setFont(font());
    painter.setPen(Palette::ink());
    painter.drawText(QPointF(ControlLook::checkboxSize + ControlLook::checkboxGap, baseline()), text());
    // The ring goes round the box alone, not the label.
    paintFocusRing(painter, *this, box, ControlLook::smallCornerRadius);
}

} // namespace scrivet
