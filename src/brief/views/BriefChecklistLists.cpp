/*
 * Builds three widgets for a brief's checklist: requirements grouped with their audit statuses, a
 * chain of steps, and a searchable glossary. The first and last keep their data and redraw by
 * clearing a layout and filling it again, one when a group is toggled and the other when the
 * search text changes. The chain is laid out once, in its constructor. Grouping, filtering and the
 * summary wording come from briefWording, while the code here decides what is open, coloured or
 * dimmed.
 */
#include "brief/views/BriefChecklistLists.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefViewKit_p.h"
#include "design/StyledLabel.h"
#include "design/TextField.h"
#include "papercheck/AuditRequirementRow.h"
#include "papercheck/TraceabilityChainList.h"

#include <QGraphicsOpacityEffect>

namespace scrivet {

using namespace detail;

SelfCheckList::SelfCheckList(std::vector<BriefChecklist::Requirement> requirements,
                             std::optional<RequirementsAudit> audit, bool auditIsCurrent,
                             std::function<void(int)> onSelectParagraph, bool startsExpanded, QWidget *parent)
    : QWidget(parent)
    , m_requirements(std::move(requirements))
    , m_audit(std::move(audit))
    , m_auditIsCurrent(auditIsCurrent)
    , m_onSelectParagraph(std::move(onSelectParagraph))
    , m_startsExpanded(startsExpanded)
    , m_layout(column(8, this))
{
    rebuild();
}

// Applies the same formula as the open flag in rebuild, so the two must change together or this
// answer will differ from what is drawn.
bool SelfCheckList::isGroupOpen(const QString &name) const
{
    std::vector<BriefChecklist::Requirement> prose;
    for (const auto &r : m_requirements)
        if (!r.isFormatting && r.group == name)
            prose.push_back(r);
    bool issues = false;
    if (m_audit) {
        for (const auto &r : prose) {
            // A requirement the audit has no item for is not an issue; only an item with a status
            // other than met is.
            if (const auto *item = m_audit->item(r.id))
                issues = issues || item->status != RequirementsAudit::Status::met;
        }
    }
    // The set holds groups flipped from their default, so the inequality acts as an exclusive or:
    // a group with a thin item is open by default, and having its name in the set closes it.
    return (m_startsExpanded || issues) != m_toggled.contains(name);
}

void SelfCheckList::toggleGroup(const QString &name)
{
    if (m_toggled.contains(name))
        m_toggled.remove(name);
    else
        m_toggled.insert(name);
    rebuild();
}

void SelfCheckList::rebuild()
{
    // This runs again after every toggle, and without clearing first the new blocks would be added
    // below the old ones.
    clearLayout(m_layout);
    if (!m_audit)
        m_layout->addWidget(briefLabel(QStringLiteral("Each item gets met, thin, or missing when a reading runs."),
                                       11.5, QFont::Normal, Palette::inkMuted(), true));
    else if (!m_auditIsCurrent)
        m_layout->addWidget(briefLabel(QStringLiteral("Statuses are from a reading of an earlier draft."), 11.5,
                                       QFont::Normal, Palette::inkMuted(), true));

    std::vector<BriefChecklist::Requirement> prose;
    qsizetype formatting = 0;
    for (const auto &requirement : m_requirements) {
        // Formatting requirements are only counted here; they get one closing line instead of
        // rows.
        if (requirement.isFormatting)
            ++formatting;
        else
            prose.push_back(requirement);
    }
    for (const briefWording::RequirementGroup &group : briefWording::requirementGroups(prose)) {
        qsizetype met = 0, thin = 0, missing = 0;
        std::vector<std::optional<RequirementsAudit::Item>> items;
        for (const auto &requirement : group.items) {
            const RequirementsAudit::Item *item = m_audit ? m_audit->item(requirement.id) : nullptr;
            // Pushed before the skip below, even when there is no item, so that items stays
            // parallel to group.items and the row loop can index both with i.
            items.push_back(item ? std::optional(*item) : std::nullopt);
            if (!item)
                continue;
            if (item->status == RequirementsAudit::Status::met)
                ++met;
            else if (item->status == RequirementsAudit::Status::thin)
                ++thin;
            else
                ++missing;
        }
        // Requirements without an audit item add to none of the counts. A group with one met, one
        // thin and one unlisted requirement gives 1, 1 and 0, so the thin one alone opens and
        // colours it.
        const bool issues = thin + missing > 0;
        const bool open = (m_startsExpanded || issues) != m_toggled.contains(group.name);

        auto *block = new QWidget;
        QVBoxLayout *blockLayout = column(6, block);
        // The click handler runs long after this loop and its temporary groups are gone, so it
        // captures a copy of the name.
        const QString name = group.name;
        auto *header = new ClickArea([this, name] { toggleGroup(name); });
        header->setObjectName(QStringLiteral("self-check-group"));
        header->setAccessibleName(group.name);
        QHBoxLayout *headerLayout = row(6, header);
        auto *chevron = new SymbolMark(Symbol::chevronRight, 8, Palette::inkMuted(), nullptr, open ? 90 : 0);
        headerLayout->addWidget(chevron, 0, Qt::AlignVCenter);
        headerLayout->addWidget(briefLabel(group.name, 12, QFont::Medium, Palette::ink(), true), 1);
        headerLayout->addSpacing(8);
        // Without an audit all three counts are zero, so the last argument is needed to tell that
        // case from an audit that lists none of these requirements.
        QLabel *summary = briefLabel(briefWording::groupSummary(met, thin, missing, group.items.size(), bool(m_audit)),
                                     10.5, QFont::Normal, issues ? Palette::ochreDeep() : Palette::inkMuted());
        useTabularDigits(summary);
        headerLayout->addWidget(summary, 0, Qt::AlignVCenter);
        blockLayout->addWidget(header);
        if (open) {
            auto *rows = new QWidget;
            QVBoxLayout *rowsLayout = column(8, rows);
            rowsLayout->setContentsMargins(16, 0, 0, 0);
            for (size_t i = 0; i < group.items.size(); ++i) {
                auto *requirementRow = new AuditRequirementRow(group.items[i], items[i], false, m_onSelectParagraph);
                if (!m_auditIsCurrent) {
                    // An effect can be installed on one widget at a time, and that widget owns it,
                    // so each row gets its own.
                    auto *effect = new QGraphicsOpacityEffect(requirementRow);
                    effect->setOpacity(0.7);
                    requirementRow->setGraphicsEffect(effect);
                }
                rowsLayout->addWidget(requirementRow);
            }
            blockLayout->addWidget(rows);
        }
        m_layout->addWidget(block);
    }
    if (formatting > 0)
        m_layout->addWidget(
            briefLabel(briefWording::formattingLine(formatting), 11.5, QFont::Normal, Palette::inkMuted(), true));
}

BriefChainView::BriefChainView(const QStringList &chain, const std::optional<RequirementsAudit> &audit,
                               std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = column(0, this);
    // An audited chain needs at least two entries to replace the brief's own steps; a shorter one
    // falls through to the plain numbered list, which has no paragraph links.
    if (audit && audit->chain.size() >= 2) {
        layout->addWidget(new TraceabilityChainList(*audit, false, std::move(onSelectParagraph)));
        return;
    }
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QHBoxLayout *step = row(8);
        QLabel *number = new QLabel(QString::number(i + 1));
        number->setFont(monospacedFont(10.5, QFont::Medium));
        number->setTextFormat(Qt::PlainText);
        number->setFixedWidth(18);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette numberPalette = number->palette();
        numberPalette.setColor(QPalette::WindowText, Palette::inkMuted());
        number->setPalette(numberPalette);
        step->addWidget(number);
        step->addWidget(briefLabel(chain.at(i), 12.5, QFont::Normal, Palette::ink(), true), 1);
        layout->addLayout(step);
        // Arrows go between steps only, so three steps get two arrows and none follows the last.
        if (i + 1 < chain.size()) {
            auto *arrowRow = new QWidget;
            QHBoxLayout *arrowLayout = row(0, arrowRow);
            arrowLayout->setContentsMargins(0, 2, 0, 2);
            auto *arrowBox = new QWidget;
            // The same width as the number column, with the stretch pushing the arrow to the right
            // edge, so it lines up under the right-aligned numbers.
            arrowBox->setFixedWidth(18);
            QHBoxLayout *arrowBoxLayout = row(0, arrowBox);
            arrowBoxLayout->addStretch(1);
            arrowBoxLayout->addWidget(new SymbolMark(Symbol::arrowDown, 8.5, Palette::inkMuted()));
            arrowLayout->addWidget(arrowBox);
            arrowLayout->addStretch(1);
            layout->addWidget(arrowRow);
        }
    }
    layout->addSpacing(8);
    layout->addWidget(briefLabel(QStringLiteral("A reading checks each link: explicit, inferred, or missing."), 11,
                                 QFont::Normal, Palette::inkMuted(), true));
}

BriefGlossaryList::BriefGlossaryList(std::vector<BriefChecklist::GlossaryTerm> terms, QWidget *parent)
    : QWidget(parent)
    , m_terms(std::move(terms))
{
    QVBoxLayout *layout = column(8, this);
    m_search = new TextField;
    m_search->setObjectName(QStringLiteral("glossary-search"));
    m_search->setPlaceholderText(QStringLiteral("Search %1 terms").arg(m_terms.size()));
    m_search->setAccessibleName(QStringLiteral("Search terms"));
    m_search->setMaximumWidth(280);
    layout->addWidget(m_search);
    auto *entries = new QWidget;
    // The results have a layout of their own, so refill can clear them while the search field
    // above keeps its text and focus.
    m_entries = column(8, entries);
    layout->addWidget(entries);
    connect(m_search, &QLineEdit::textChanged, this, &BriefGlossaryList::refill);
    // No text change has happened yet, so the first fill is made by hand. It reads both m_search
    // and m_entries, which must be set by now.
    refill();
}

void BriefGlossaryList::refill()
{
    clearLayout(m_entries);
    const auto listed = briefWording::filteredGlossary(m_terms, m_search->text());
    // Follows the filter, unlike the count in the placeholder, which stays at the full number of
    // terms.
    m_listed = qsizetype(listed.size());
    for (const auto &term : listed) {
        auto *entry = new QWidget;
        QVBoxLayout *entryLayout = column(1, entry);
        QLabel *name = briefLabel(term.term, 12, QFont::DemiBold, Palette::ink(), true);
        makeSelectable(name);
        QLabel *definition = briefLabel(term.definition, 11.5, QFont::Normal, Palette::inkSecondary(), true);
        makeSelectable(definition);
        entryLayout->addWidget(name);
        entryLayout->addWidget(definition);
        m_entries->addWidget(entry);
    }
    if (listed.empty())
        m_entries->addWidget(
            briefLabel(briefWording::noTermMatches(m_search->text()), 11.5, QFont::Normal, Palette::inkMuted(), true));
}

} // namespace scrivet
