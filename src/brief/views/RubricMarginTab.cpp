/*
 * Lays out a column of sections from one bundle of inputs and draws the whole column again
 * whenever something changes. The constructor, setInputs and the two toggles all end in rebuild,
 * which clears the layout and creates new widgets, so whatever must survive a redraw lives in the
 * tab itself: the inputs, the handlers and the two open flags. Clicks travel the other way, out
 * through a handler or through a toggle back into rebuild.
 */
#include "brief/views/RubricMarginTab.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefChecklistLists.h"
#include "brief/views/BriefSectionHeader.h"
#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricCriterionViews.h"
#include "design/LinkButton.h"
#include "design/SecondaryButton.h"
#include "papercheck/PaperCheckBudgetRow.h"

namespace scrivet {

using namespace detail;

namespace {

// Without content the section is its header alone. The widget comes back without a parent, so the
// caller has to place it in a layout, which then takes it over.
QWidget *marginSection(const QString &title, const std::optional<QString> &trailing, QWidget *content)
{
    auto *widget = new QWidget;
    QVBoxLayout *layout = column(10, widget);
    layout->addWidget(new BriefSectionHeader(title, trailing, 10));
    if (content)
        layout->addWidget(content);
    return widget;
}

QLabel *noteText(const QString &text)
{
    return briefLabel(text, 11.5, QFont::Normal, Palette::inkMuted(), true);
}

// An absent checklist and one with nothing in it count alike. The first test also guards the
// dereference after it.
bool checklistIsEmpty(const std::optional<BriefChecklist> &checklist)
{
    return !checklist || !briefWording::hasContent(*checklist);
}

} // namespace

RubricMarginTab::RubricMarginTab(Inputs inputs, Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_handlers(std::move(handlers))
    , m_layout(column(28, this))
{
    setObjectName(QStringLiteral("rubric-margin-tab"));
    rebuild();
}

void RubricMarginTab::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// The flag flips before rebuild, which reads it to set the header's chevron and to decide whether
// the list is created at all.
void RubricMarginTab::toggleGlossary()
{
    m_glossaryOpen = !m_glossaryOpen;
    rebuild();
}

void RubricMarginTab::toggleDiscovery()
{
    m_discoveryOpen = !m_discoveryOpen;
    rebuild();
}

QString RubricMarginTab::nothingExtracted(const QString &name)
{
    return QStringLiteral("Scrivet hasn't pulled criteria, budgets, or a checklist out of these documents yet. Open "
                          "the ") +
        name.toLower() + QStringLiteral(" to read them or re-extract.");
}

// A count of 1 gives "1 turn" and 3 gives "3 turns". Zero would give "0 turns", but rebuild asks
// only for counts above zero.
QString RubricMarginTab::turnsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" turn") + (count == 1 ? QString() : QStringLiteral("s"));
}

// The order of the blocks here is the order on screen. Each block tests its own inputs, so a
// missing value drops its section and leaves the others standing.
void RubricMarginTab::rebuild()
{
    clearLayout(m_layout);
    const Inputs &in = m_inputs;
    // Wraps the optional openSheet handler, so a click without one does nothing. The buttons below
    // hold this lambda by value, since they outlive the call to rebuild. A null id asks for the
    // sheet without naming a document.
    auto open = [this](const std::optional<QUuid> &id) {
        if (m_handlers.openSheet)
            m_handlers.openSheet(id);
    };

    // Having no documents wins over an empty checklist, so at most one of the two hints appears.
    // Neither ends the method: a standing or checklist that is present still draws its sections
    // below.
    if (in.documents.empty()) {
        auto *empty = new QWidget;
        QVBoxLayout *layout = column(8, empty);
        layout->addWidget(displayLabel(QStringLiteral("Add the assignment or rubric"), 15, Palette::ink()));
        layout->addWidget(noteText(QStringLiteral("Scrivet reads the paper against it: criteria and levels, section "
                                                  "budgets, the self-check, and the word limit.")));
        auto *add = new SecondaryButton(QStringLiteral("Add\u2026"));
        add->setObjectName(QStringLiteral("margin-add"));
        add->setFont(TextStyles::sans(11.5, QFont::Medium).font());
        connect(add, &QAbstractButton::clicked, this, [open] { open(std::nullopt); });
        layout->addWidget(add, 0, Qt::AlignLeft);
        m_layout->addWidget(empty);
    } else if (checklistIsEmpty(in.checklist)) {
        m_layout->addWidget(noteText(nothingExtracted(in.name)));
    }

    if (in.standing) {
        const RubricStanding &standing = *in.standing;
        auto *content = new QWidget;
        QVBoxLayout *layout = column(8, content);
        if (standing.freshness == RubricStanding::Freshness::noReading)
            layout->addWidget(noteText(QStringLiteral("Run a reading to see where you stand. Levels are an estimate "
                                                      "on the rubric's own scale, never a grade.")));
        else if (standing.freshness == RubricStanding::Freshness::earlierDraft)
            layout->addWidget(noteText(QStringLiteral("Levels from an earlier draft.")));
        // Rules go between the rows and not before the first, so three entries get two rules.
        for (size_t i = 0; i < standing.entries.size(); ++i) {
            if (i > 0)
                layout->addWidget(rule());
            auto *criterionRow = new RubricCriterionRow(standing.entries[i], standing, m_handlers.selectParagraph);
            criterionRow->setContentsMargins(0, 4, 0, 4);
            layout->addWidget(criterionRow);
        }
        // The scale stands in the header in its stored order: levels A, B and C read "A › B › C".
        // An empty list gives no trailing text rather than an empty one.
        const std::optional<QString> trailing = standing.levels.isEmpty()
            ? std::nullopt
            : std::optional<QString>(standing.levels.join(QStringLiteral(" \u203A ")));
        m_layout->addWidget(marginSection(QStringLiteral("Graded criteria"), trailing, content));
    }

    // Measured budgets from the paper check take precedence. Without them, budgets named by the
    // checklist still get a section, with a note in place of bars and their count in the header,
    // so two show as "2".
    if (in.paperCheck && !in.paperCheck->budgets.empty()) {
        auto *content = new QWidget;
        QVBoxLayout *layout = column(12, content);
        for (const PaperCheck::BudgetStatus &status : in.paperCheck->budgets)
            layout->addWidget(new PaperCheckBudgetRow(status, m_handlers.selectParagraph));
        m_layout->addWidget(marginSection(QStringLiteral("Section budgets"),
                                          briefWording::budgetsSummary(0, in.paperCheck->budgets, true), content));
    } else if (in.checklist && !in.checklist->sectionBudgets.empty()) {
        m_layout->addWidget(marginSection(QStringLiteral("Section budgets"),
                                          QString::number(in.checklist->sectionBudgets.size()),
                                          noteText(QStringLiteral("The bars fill in once the paper has text."))));
    }

    // The audit is passed on as an optional, so the list appears as soon as there are
    // requirements, with or without an audit.
    if (in.checklist && !in.checklist->requirements.empty())
        m_layout->addWidget(marginSection(QStringLiteral("Self-check"), briefWording::selfCheckSummary(in.audit),
                                          new SelfCheckList(in.checklist->requirements, in.audit, in.auditIsCurrent,
                                                            m_handlers.selectParagraph, false)));

    // One link alone draws no section; two give the trailing text "2 links".
    if (in.checklist && in.checklist->traceabilityChain.size() >= 2)
        m_layout->addWidget(
            marginSection(QStringLiteral("Traceability chain"),
                          QString::number(in.checklist->traceabilityChain.size()) + QStringLiteral(" links"),
                          new BriefChainView(in.checklist->traceabilityChain, in.audit, m_handlers.selectParagraph)));

    // Makes the clickable header shared by the glossary and the discovery block. The chevron gets
    // 90 when open and 0 when closed. Since a toggle redraws the whole tab, the value is set once
    // here and not updated in place.
    auto disclosure = [this](const QString &title, const QString &trailing, bool isOpen, std::function<void()> toggle,
                             const QString &objectName) {
        auto *header = new ClickArea(std::move(toggle));
        header->setObjectName(objectName);
        header->setAccessibleName(title);
        QHBoxLayout *layout = row(6, header);
        layout->addWidget(new SymbolMark(Symbol::chevronRight, 8, Palette::inkMuted(), nullptr, isOpen ? 90 : 0));
        layout->addWidget(new BriefSectionHeader(title, trailing, 10), 1);
        return header;
    };

    if (in.checklist && !in.checklist->glossary.empty()) {
        auto *block = new QWidget;
        QVBoxLayout *layout = column(10, block);
        layout->addWidget(disclosure(
            QStringLiteral("Glossary"), QString::number(in.checklist->glossary.size()) + QStringLiteral(" terms"),
            m_glossaryOpen, [this] { toggleGlossary(); }, QStringLiteral("margin-glossary")));
        if (m_glossaryOpen)
            layout->addWidget(new BriefGlossaryList(in.checklist->glossary));
        m_layout->addWidget(block);
    }

    if (!in.documents.empty()) {
        auto *content = new QWidget;
        QVBoxLayout *layout = column(8, content);
        for (const BriefDocumentSummary &summary : in.documents) {
            // The row starts without a parent; addLayout at the end of the loop body hands it and
            // its widgets to the section.
            QHBoxLayout *documentRow = row(8);
            auto *texts = new QWidget;
            QVBoxLayout *textsLayout = column(2, texts);
            textsLayout->addWidget(captionLabel(briefRoleLabel(summary.role), 9, 0.6, Palette::inkMuted()));
            textsLayout->addWidget(
                briefLabel(briefWording::displayTitle(summary.title), 12.5, QFont::Medium, Palette::ink(), true));
            textsLayout->addWidget(briefLabel(summary.sizeLine, 10.5, QFont::Normal, Palette::inkMuted()));
            documentRow->addWidget(texts, 1);
            documentRow->addSpacing(8);
            auto *openButton = new SecondaryButton(QStringLiteral("Open"));
            openButton->setObjectName(QStringLiteral("margin-open-document"));
            openButton->setFont(TextStyles::sans(11.5, QFont::Medium).font());
            // Copied because summary refers into m_inputs, which setInputs may replace before the
            // click comes.
            const QUuid id = summary.id;
            connect(openButton, &QAbstractButton::clicked, this, [open, id] { open(id); });
            documentRow->addWidget(openButton, 0, Qt::AlignVCenter);
            layout->addLayout(documentRow);
        }
        auto *full = new LinkButton(QStringLiteral("How you're graded, in full\u2026"));
        full->setObjectName(QStringLiteral("margin-open-sheet"));
        full->setFont(TextStyles::sans(11.5).font());
        connect(full, &QAbstractButton::clicked, this, [open] { open(std::nullopt); });
        auto *fullHolder = new QWidget;
        QHBoxLayout *fullLayout = row(0, fullHolder);
        fullLayout->setContentsMargins(0, 2, 0, 0);
        fullLayout->addWidget(full);
        fullLayout->addStretch(1);
        layout->addWidget(fullHolder);
        m_layout->addWidget(marginSection(QStringLiteral("Documents"), std::nullopt, content));
    }

    if (in.discoveryTurnCount > 0) {
        auto *block = new QWidget;
        QVBoxLayout *layout = column(10, block);
        layout->addWidget(disclosure(
            QStringLiteral("Discovery conversation"), turnsText(in.discoveryTurnCount), m_discoveryOpen,
            [this] { toggleDiscovery(); }, QStringLiteral("margin-discovery")));
        // The handler may be unset or return null; the header then stands open with nothing under
        // it.
        if (m_discoveryOpen && m_handlers.discovery) {
            if (QWidget *view = m_handlers.discovery())
                layout->addWidget(view);
        }
        m_layout->addWidget(block);
    }
    // Takes up the spare height below the last section, so the sections stay at the top.
    m_layout->addStretch(1);
}

} // namespace scrivet
