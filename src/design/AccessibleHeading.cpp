/*
 * Gives chosen widgets the heading role in the accessibility tree. markAsHeading() sets a property
 * on the widget and, on its first call, installs a factory; when Qt asks for the widget's
 * accessible interface, the factory looks for that property and answers with one that reports a
 * heading.
 */
#include "design/AccessibleHeading.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace scrivet {

namespace {

const char *const headingProperty = "scrivetAccessibleHeading";

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Heading) { }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                text = label->text();
        return text;
    }
};

QAccessibleInterface *headingAccessible(const QString &, QObject *object)
{
    // An unset property reads as false, and the null result then leaves the object to other
    // factories.
    if (object && object->isWidgetType() && object->property(headingProperty).toBool())
        return new HeadingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void markAsHeading(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(headingProperty, true);
}

} // namespace scrivet
