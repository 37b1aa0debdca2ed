/*
 * Builds a card with a dot, a two-line message and two buttons, and passes the writer's answer on.
 * A click goes first to the model and then out as answered(); the card neither closes itself nor
 * remembers the choice. The buttons, the dot and the card's frame are painted by hand from the
 * palette.
 */
#include "shell/parts/GenericFeedbackNudge.h"

#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/core/GenericFeedbackNudgeModel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// One class for both looks: filled is a pill with a bold label, unfilled is bare text that darkens
// under the mouse.
class NudgeButton final : public QAbstractButton {
public:
    NudgeButton(const QString &text, bool filled) : m_filled(filled)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyles::sans(13, filled ? QFont::DemiBold : QFont::Normal).font());
        const QFontMetricsF metrics(font());
        // The padding is for both sides together: 14 left and right of a filled label, 8 of a bare
        // one, and 7 above and below either.
        setFixedSize(qCeil(metrics.horizontalAdvance(text)) + (filled ? 28 : 16), qCeil(metrics.height()) + 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() || underMouse() ? Palette::accentHover() : Palette::accent());
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            // Text is drawn with the pen, which was switched off for the pill's outline; without a
            // new one the label would not show.
            painter.setPen(Palette::surface());
        } else {
            painter.setPen(underMouse() ? Palette::ink() : Palette::inkSecondary());
        }
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }

private:
    bool m_filled;
};

class AmberDot final : public QWidget {
public:
    AmberDot() { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::ochre());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

GenericFeedbackNudge::GenericFeedbackNudge(GenericFeedbackNudgeModel &model, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("genericFeedbackNudge"));
    setMaximumWidth(540);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto *dotColumn = new QVBoxLayout;
    // The 6 on top lowers the 8-pixel dot beside the message's first line, its centre 10 below the
    // column's top; the stretch under it keeps it there when the message grows taller.
    dotColumn->setContentsMargins(0, 6, 0, 0);
    dotColumn->addWidget(new AmberDot);
    dotColumn->addStretch(1);
    row->addLayout(dotColumn);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    QLabel *message = styledLabel(QStringLiteral("I gave you a generic note just now.\nTwo minutes with your voice and "
                                                 "I'd give you a real one."),
                                  TextStyles::sans(14, QFont::Normal, FontDesign::serif), Palette::ink(), true);
    message->setObjectName(QStringLiteral("nudgeMessage"));
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    auto *setUp = new NudgeButton(QStringLiteral("Set up your writing voice"), true);
    setUp->setObjectName(QStringLiteral("nudgeSetUpVoice"));
    auto *notNow = new NudgeButton(QStringLiteral("Not now"), false);
    notNow->setObjectName(QStringLiteral("nudgeNotNow"));
    // Replaces the name the constructor took from the label, since "Not now" alone does not tell a
    // screen reader what is put off.
    notNow->setAccessibleName(QStringLiteral("Dismiss this reminder"));
    buttons->addWidget(setUp);
    buttons->addWidget(notNow);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    // The model is held by reference, so it must outlive the card. It is told before answered()
    // goes out, so the host reacts to an answer already passed on.
    connect(setUp, &QAbstractButton::clicked, this, [this, &model] {
        model.setUpVoice();
        emit answered();
    });
    connect(notNow, &QAbstractButton::clicked, this, [this, &model] {
        model.notNow();
        emit answered();
    });
}

void GenericFeedbackNudge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(Palette::ochreLight(), 0.6), 0.75));
    painter.setBrush(Palette::surface());
    // A 0.75 line reaches 0.375 to each side of its path; moved in by 0.5 it stays whole within
    // the widget instead of being clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace scrivet
