/*
 * Assembles the whole paper check panel from its model: the word count on top, then one
 * collapsible section per visible part. A change of the check or the audit clears the column and
 * builds it again, while collapsing works on the existing widgets so that they can fade. Both
 * paths meet in the object names made from partName(), by which showCollapsed() finds what
 * rebuild() created. Clicks go to the model, and the view changes only when the model signals
 * back.
 */
#include "papercheck/PaperCheckPanel.h"

#include "design/ClearLayout.h"
#include "design/DisclosureHeader.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "papercheck/FormattedText.h"
#include "papercheck/IssueRow.h"
#include "papercheck/NoteFlagRow.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/PaperCheckBudgetRow.h"
#include "papercheck/PendingLine.h"
#include "papercheck/RequirementsList.h"
#include "papercheck/SupportRow.h"
#include "papercheck/TraceabilityChainList.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/panel/AuditRowText.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace scrivet {

namespace {

using Part = PaperCheckPanelModel::Part;

// Milliseconds, the length of the fade in showCollapsed().
constexpr int toggleMs = 180;

// These words end the object names of a part's section, header and content. They must differ from
// part to part, or showCollapsed() would find the wrong widgets.
QString partName(Part part)
{
    switch (part) {
    case Part::budgets: return QStringLiteral("budgets");
    case Part::requirements: return QStringLiteral("requirements");
    case Part::chain: return QStringLiteral("chain");
    case Part::submission: return QStringLiteral("submission");
    case Part::notes: return QStringLiteral("notes");
    case Part::support: return QStringLiteral("support");
    }
    return {};
}

// The count against the limit: the figure in the display face, then the
// limit and what is left or over.
QWidget *wordCountLine(const PaperCheck::WordCount &wordCount, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("wordCountLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const TextStyle figure{TextStyles::facultyGlyphic, 16, QFont::Normal, FontDesign::serif};
    // Collects the whole line for assistive technology, starting with the count alone.
    QString spoken = PaperCheckRowText::countText(wordCount.count);
    auto *count = detail::panelLabel(spoken, figure.font(), Palette::ink(), false, line);
    count->setObjectName(QStringLiteral("wordCount"));
    row->addWidget(count, 0, Qt::AlignBaseline);
    // Without a limit the line is just the figure, since there is nothing to be left or over.
    if (wordCount.limit) {
        const QString limit = PaperCheckRowText::limitText(*wordCount.limit);
        const QString remainder = PaperCheckRowText::remainderText(wordCount.count, *wordCount.limit);
        row->addWidget(detail::panelLabel(limit, detail::panelFont(12), Palette::inkSecondary(), false, line), 0,
                       Qt::AlignBaseline);
        auto *rest =
            detail::panelLabel(remainder, detail::panelFont(12, QFont::Medium),
                               PaperCheckRowText::remainderColor(wordCount.count, *wordCount.limit), false, line);
        rest->setObjectName(QStringLiteral("wordCountRemainder"));
        row->addWidget(rest, 0, Qt::AlignBaseline);
        // The name then reads as count, space, limit text, comma, remainder, in the order the
        // labels are shown.
        spoken += u' ' + limit + QStringLiteral(", ") + remainder;
    }
    row->addStretch(1);
    line->setAccessibleName(spoken);
    return line;
}

// Installs the layout on the widget, so it is for a widget that has none yet. The margins are
// zeroed because a fresh layout takes the style's own.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

// Under the audit's parts: the failure sentence as a quiet line, or the
// cut-off warning in deep ochre behind a warning triangle.
QWidget *closingLine(const PaperCheckPanelModel::ClosingLine &closing, QWidget *parent)
{
    // Failure is the quiet kind; the other kind goes on to the cut-off line with its triangle.
    if (closing.kind == PaperCheckPanelModel::ClosingLine::Kind::failure) {
        QWidget *line = detail::quietLine(closing.text, parent);
        line->setObjectName(QStringLiteral("auditFailure"));
        return line;
    }
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("auditCutOff"));
    // The triangle is only painted and carries no name, so the line as a whole is given the
    // sentence.
    line->setAccessibleName(closing.text);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new detail::GlyphColumn(Symbol::exclamationmarkTriangle, 12, Palette::ochreDeep(), 1, line), 0,
                   Qt::AlignTop);
    row->addWidget(
        new FormattedText(closing.text, detail::panelFont(12), Palette::ochreDeep(), FormattedText::Markup::none, line),
        1, Qt::AlignTop);
    return line;
}

} // namespace

PaperCheckPanel::PaperCheckPanel(PaperCheckPanelModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(column(this, 20))
{
    setObjectName(QStringLiteral("paperCheckPanel"));
    m_stack->setAlignment(Qt::AlignTop);
    // These two can change which parts exist and what they hold, so they rebuild everything.
    // Collapsing has a slot of its own, since a rebuild would replace the widgets that are to
    // fade.
    connect(m_model, &PaperCheckPanelModel::checkChanged, this, &PaperCheckPanel::rebuild);
    connect(m_model, &PaperCheckPanelModel::auditChanged, this, &PaperCheckPanel::rebuild);
    connect(m_model, &PaperCheckPanelModel::collapsedChanged, this, &PaperCheckPanel::showCollapsed);
    rebuild();
}

void PaperCheckPanel::rebuild()
{
    clearLayout(m_stack);
    m_stack->addWidget(wordCountLine(m_model->check().wordCount, this));
    for (const Part part : m_model->visibleParts()) {
        // The closing line goes in just before the submission part, and only when the model has
        // one.
        if (part == Part::submission) { // always shown, right under the audit's parts
            if (const auto closing = m_model->closingLine())
                m_stack->addWidget(closingLine(*closing, this));
        }
        auto *section = new QWidget(this);
        section->setObjectName(QStringLiteral("part-") + partName(part));
        auto *stack = column(section, 10);
        // A part without a summary gets an empty one. The header starts in the model's state, so a
        // rebuild keeps collapsed parts collapsed.
        auto *header =
            new DisclosureHeader(PaperCheckPanelModel::title(part), m_model->summary(part).value_or(QString()),
                                 !m_model->isCollapsed(part), section);
        header->setObjectName(QStringLiteral("partHeader-") + partName(part));
        header->setAccessibleName(m_model->headerAccessibleName(part));
        // Only the model is told; header and content follow through collapsedChanged and
        // showCollapsed().
        connect(header, &QAbstractButton::clicked, m_model, [this, part] { m_model->toggle(part); });
        stack->addWidget(header);
        // The content comes as a child of the panel and moves under the section when added to its
        // layout. Having a parent already, it does not open as a window when made visible two
        // lines on.
        QWidget *content = partContent(part);
        content->setObjectName(QStringLiteral("partContent-") + partName(part));
        content->setVisible(!m_model->isCollapsed(part));
        stack->addWidget(content);
        m_stack->addWidget(section);
    }
    m_stack->addStretch(1); // spare height stays below the parts
}

// Builds the body of one part. Each case creates its own column, because the spacing differs, and
// fills it from the check or the audit; the indent common to them is set after the switch.
QWidget *PaperCheckPanel::partContent(Part part)
{
    auto *content = new QWidget(this);
    // Holds the model rather than the panel, so the rows' callbacks depend on the model alone.
    const auto onSelect = [model = m_model](int paragraph) { model->selectParagraph(paragraph); };
    const auto &check = m_model->check();
    QVBoxLayout *stack = nullptr;
    switch (part) {
    case Part::budgets:
        stack = column(content, 10);
        for (const auto &status : check.budgets)
            stack->addWidget(new PaperCheckBudgetRow(status, onSelect, content));
        break;
    case Part::requirements:
        stack = column(content, 8);
        // Leaves the case before the audit is dereferenced below. The code relies on
        // requirementsPending() being true whenever there is no audit.
        if (m_model->requirementsPending()) {
            stack->addWidget(new PendingLine(PaperCheckPanelModel::pendingText(), content));
            break;
        }
        if (const auto note = AuditRowText::skippedRequirementsNote(*m_model->audit())) {
            QWidget *quiet = detail::quietLine(*note, content);
            quiet->setObjectName(QStringLiteral("skippedRequirementsNote"));
            stack->addWidget(quiet);
        }
        stack->addWidget(new RequirementsList(*m_model->audit(), m_model->auditInProgress(), onSelect,
                                              m_model->arrivedVerdicts(), content));
        break;
    case Part::chain:
        stack = column(content, 0);
        // Dereferenced without a test, so the chain must be among the visible parts only when the
        // model has an audit.
        stack->addWidget(new TraceabilityChainList(*m_model->audit(), m_model->auditInProgress(), onSelect, content));
        break;
    case Part::submission:
        stack = column(content, 8);
        // An empty list gets a sentence in place of rows, and the loop after it then adds nothing.
        if (check.submissionIssues.empty())
            stack->addWidget(detail::quietLine(PaperCheckPanelModel::noIssuesText(), content));
        for (const auto &issue : check.submissionIssues)
            stack->addWidget(new IssueRow(issue, onSelect, content));
        break;
    case Part::notes:
        stack = column(content, 8);
        for (const auto &flag : check.noteFlags)
            stack->addWidget(new NoteFlagRow(flag, onSelect, content));
        break;
    case Part::support:
        stack = column(content, 14);
        for (const auto &section : check.support)
            stack->addWidget(new SupportRow(section, onSelect, content));
        break;
    }
    // Replaces the zero margins from column(), so each body sits 16 in from its header. A new case
    // in the switch must set `stack`, or this would be a null pointer.
    stack->setContentsMargins(16, 0, 0, 0);
    return content;
}

// Brings one part in line with the model after a toggle, without rebuilding the others.
void PaperCheckPanel::showCollapsed(Part part)
{
    auto *header = findChild<DisclosureHeader *>(QStringLiteral("partHeader-") + partName(part));
    auto *content = findChild<QWidget *>(QStringLiteral("partContent-") + partName(part));
    // A part that is not visible has no widgets; the next rebuild reads its collapsed state from
    // the model.
    if (!header || !content)
        return;
    const bool expanded = !m_model->isCollapsed(part);
    header->setExpanded(expanded);
    header->setAccessibleName(m_model->headerAccessibleName(part));
    // With reduced motion the content switches at once and no effect is created.
    if (reduceMotion()) {
        content->setVisible(expanded);
        return;
    }
    // Fade the content in or out over the toggle's 0.18 s.
    auto *effect = new QGraphicsOpacityEffect(content);
    // The widget takes ownership of the effect and deletes one that was set before.
    content->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", content);
    fade->setDuration(toggleMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(expanded ? 0.0 : 1.0);
    fade->setEndValue(expanded ? 1.0 : 0.0);
    // Expanding must show the content first, or the fade would run unseen. When collapsing, it
    // stays visible until the end, so the parts below move up only after the fade.
    if (expanded)
        content->setVisible(true);
    // With the content as context, the handler is dropped if a rebuild deletes the content during
    // the fade. Setting a null effect deletes the finished one, and the content is painted
    // directly again.
    connect(fade, &QPropertyAnimation::finished, content, [content, expanded] {
        content->setGraphicsEffect(nullptr);
        content->setVisible(expanded);
    });
    // The animation deletes itself once it stops; being a child of the content, it also goes if
    // the content is deleted earlier.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace scrivet
