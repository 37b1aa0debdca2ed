#include "design/KeepAgesCurrent.h"

#include <QEvent>
#include <QWidget>

namespace scrivet {

namespace {

class AgeRefresher final : public QObject {
public:
    AgeRefresher(QWidget &widget, std::function<void()> reword) : QObject(&widget), m_reword(std::move(reword))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A window made active passes the event on to its visible widgets.
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            m_reword();
        return false;
    }

private:
    std::function<void()> m_reword;
};

} // namespace

void keepAgesCurrent(QWidget &widget, std::function<void()> reword)
{
    reword();
    new AgeRefresher(widget, std::move(reword));
}

} // namespace scrivet
