/*
 * Turns an extraction status and the stored checklist into a row of icon, text and optional action
 * link. The wording helper decides both the state and the text, and the constructor only maps that
 * state to a mark and a colour. Nothing is updated afterwards, so showing a new status takes a new
 * widget.
 */
#include "brief/views/BriefExtractionStatusLine.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefViewKit_p.h"
#include "design/BusyIndicator.h"
#include "design/LinkButton.h"
#include "model/brief/BriefDocument.h"

namespace scrivet {

using namespace detail;
using State = briefWording::StatusLine::State;

BriefExtractionStatusLine::BriefExtractionStatusLine(const BriefDocument &document,
                                                     const std::optional<BriefExtractionCoordinator::Status> &status,
                                                     bool compact, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
{
    const briefWording::StatusLine line = briefWording::statusLine(status, document.extractedChecklist(), compact);
    QHBoxLayout *layout = row(6, this);
    // Kept for the reading and read states; the other two replace it below.
    QColor color = Palette::inkSecondary();
    switch (line.state) {
    case State::reading:
        // Created without a parent; adding it to the layout makes this widget its owner.
        layout->addWidget(new BusyIndicator(nullptr, 10, Palette::inkSecondary()), 0, Qt::AlignVCenter);
        break;
    case State::failed:
        color = Palette::ochreDeep();
        layout->addWidget(new SymbolMark(Symbol::exclamationmarkCircle, 10, Palette::ochreDeep()), 0, Qt::AlignVCenter);
        break;
    case State::read:
        layout->addWidget(new SymbolMark(Symbol::checkmarkCircle, 10, Palette::accentDeep()), 0, Qt::AlignVCenter);
        break;
    case State::notRead: color = Palette::inkMuted(); break;
    }
    m_text = briefLabel(line.text, 11, QFont::Normal, color, true);
    m_text->setObjectName(QStringLiteral("status-text"));
    if (compact) {
        const int lineHeight = m_text->fontMetrics().lineSpacing();
        // Room for two wrapped lines and a spare pixel: a line spacing of 14 gives 29.
        m_text->setMaximumHeight(lineHeight * 2 + 1);
    }
    layout->addWidget(m_text, 1);
    // The link needs all three: the full form, a callback and a non-empty action text from the
    // wording helper.
    if (!compact && onRetry && !line.action.isEmpty()) {
        auto *retry = new LinkButton(line.action);
        retry->setObjectName(QStringLiteral("status-retry"));
        retry->setFont(TextStyles::sans(11).font());
        // Captures its own copy of the callback, since the constructor's parameter is gone by the
        // time of a click.
        connect(retry, &QAbstractButton::clicked, this, [onRetry] { onRetry(); });
        layout->addWidget(retry, 0, Qt::AlignVCenter);
    }
}

QString BriefExtractionStatusLine::text() const
{
    return m_text->text();
}

} // namespace scrivet
