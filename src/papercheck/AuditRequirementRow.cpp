/*
 * Lays out one audited requirement in the constructor: the status mark on the left, the
 * requirement text beside it and, only when there is a verdict, the reason and paragraph chips
 * underneath. The row has no way to update itself, so a changed verdict takes a new row. The fade
 * is started last, once all the children are in place.
 */
#include "papercheck/AuditRequirementRow.h"

#include "design/core/Palette.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/AuditStatusMark.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/ParagraphChips.h"
#include "papercheck/panel/AuditRowText.h"

#include "design/core/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace scrivet {

AuditRequirementRow::AuditRequirementRow(const BriefChecklist::Requirement &requirement,
                                         const std::optional<RequirementsAudit::Item> &item, bool pending,
                                         std::function<void(int)> onSelectParagraph, bool arriving, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("auditRequirementRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto status = item ? std::optional(item->status) : std::nullopt;
    row->addWidget(new AuditStatusMark(status, pending, this), 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    auto *requirementText =
        new FormattedText(requirement.text, detail::panelFont(12.5), AuditRowText::requirementColor(item.has_value()),
                          FormattedText::Markup::none, this);
    requirementText->setObjectName(QStringLiteral("requirementText"));
    text->addWidget(requirementText);
    if (item) {
        auto *verdict = new QHBoxLayout;
        verdict->setSpacing(4);
        auto *reason = new FormattedText(writerParagraphCitations(item->reason), detail::panelFont(11.5),
                                         Palette::inkSecondary(), FormattedText::Markup::none, this);
        reason->setObjectName(QStringLiteral("requirementReason"));
        verdict->addWidget(reason, 1, Qt::AlignTop);
        auto *chips =
            new ParagraphChips(AuditRowText::chipParagraphs(item->paragraphs), std::move(onSelectParagraph), this);
        // The reason and the chips are both aligned to the top but use different fonts, 11.5
        // against 10.5 monospaced. This top margin, worked out from the two fonts, lines their
        // text up.
        chips->setContentsMargins(
            0, detail::baselineDrop(reason->font(), detail::monospacedFont(10.5, QFont::Medium), 1), 0, 0);
        verdict->addWidget(chips, 0, Qt::AlignTop);
        text->addLayout(verdict);
    }
    row->addLayout(text, 1);
    // Without a verdict, or with reduced motion, the row appears at full strength at once.
    if (item && arriving && !reduceMotion())
        fadeIn();
}

void AuditRequirementRow::fadeIn()
{
    auto *effect = new QGraphicsOpacityEffect(this);
    // The widget takes ownership of the effect, and its opacity applies to the whole row, children
    // included.
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.4); // about the faint ink it had while it waited
    fade->setEndValue(1.0);
    // Clearing the effect deletes it and returns the row to normal painting, instead of drawing it
    // through an effect that no longer changes anything.
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace scrivet
