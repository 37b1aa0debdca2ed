#include "papercheck/PendingLine.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "papercheck/PanelWidgets_p.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace scrivet {

namespace {

// The smallest indeterminate indicator: twelve short spokes that fade
// round the circle; it stands still when motion is reduced.
class Spinner final : public QWidget {
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pendingSpinner"));
        setFixedSize(12, 12);
        if (reduceMotion())
            return;
        auto *turn = new QVariantAnimation(this);
        turn->setStartValue(0);
        turn->setEndValue(12);
        turn->setDuration(1000);
        turn->setLoopCount(-1);
        connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (value.toInt() % 12 != m_step) {
                m_step = value.toInt() % 12;
                update();
            }
        });
        turn->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            const int age = (m_step - i + 12) % 12;
            painter.setPen(QPen(withOpacity(Palette::inkMuted(), 1.0 - age * 0.07), 1.3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -2.6), QPointF(0, -5.4));
            painter.rotate(30);
        }
    }

private:
    int m_step = 0;
};

} // namespace

PendingLine::PendingLine(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingLine"));
    setAccessibleName(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new Spinner(this), 0, Qt::AlignVCenter);
    row->addWidget(detail::quietLine(text, this), 1, Qt::AlignVCenter);
}

} // namespace scrivet
