#pragma once
#include "brief/engine/RubricStanding.h"
#include "design/Popover.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace scrivet {

// Where the paper stands on its rubric, in one wrapping row: the caption,
// one framed item per criterion (short name and level chip) and a freshness
// note. Clicking an item reports it through `onSelectCriterion` when given,
// else opens a popover below it with the criterion's detail.
//
//   auto *strip = new RubricStrip(standing, u"Rubric"_s, jumpToParagraph);
class RubricStrip final : public QWidget {
    Q_OBJECT
public:
    RubricStrip(const RubricStanding &standing, const QString &title, std::function<void(int)> onSelectParagraph = {},
                std::function<void(const QString &)> onSelectCriterion = {}, QWidget *parent = nullptr);
    ~RubricStrip() override;

    const std::optional<QString> &openCriterion() const { return m_openCriterion; }
    // The open popover; null while none is open.
    Popover *popover() const { return m_popover; }
    // Clicks the item of a criterion, as the writer would.
    void clickCriterion(const QString &criterionID);
    static QString itemHelp(const RubricStanding::Entry &entry, bool reportsCriterion);
    static QString itemAccessibleName(const RubricStanding::Entry &entry);
    static std::optional<QString> freshnessNote(RubricStanding::Freshness freshness);

private:
    void setOpenCriterion(std::optional<QString> id);
    RubricStanding m_standing;
    std::function<void(int)> m_onSelectParagraph;
    std::function<void(const QString &)> m_onSelectCriterion;
    std::optional<QString> m_openCriterion;
    QPointer<Popover> m_popover;
    QList<class StripItem *> m_items;
};

} // namespace scrivet
