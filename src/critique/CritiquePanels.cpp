/*
 * Builds two collapsible panels for a finished critique, one for the paper check and one for the
 * estimated rubric, from the same header and card background. The paper check keeps its inputs in
 * a model that its panel and header summary both read, so the model must be filled before the
 * header is refreshed. The rubric panel holds its lines itself and builds row widgets only while
 * open. In both, a header click changes the state first and then emits the new value, while a
 * paragraph choice goes out through a callback given at construction.
 */
#include "critique/CritiquePanels.h"

#include "brief/engine/RubricLevelTone.h"
#include "critique/CritiqueParts.h"
#include "critique/core/CritiqueScreenText.h"
#include "design/DisclosureHeader.h"
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/PaperCheckPanel.h"
#include "papercheck/panel/PaperCheckPanelModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// Fills the widget's whole rectangle with the card colour, corners rounded by 4; both panels call
// it from their paintEvent.
void paintPanel(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), 4, 4);
    painter.fillPath(path, Palette::card());
}

// Maps a rubric tone to its palette colour, running from accent shades at the top through slate to
// ochre at the bottom. A level with an unknown tone gets muted ink, so it doesn't look like a
// judgement either way.
QColor toneColor(RubricLevelTone tone)
{
    switch (tone) {
    case RubricLevelTone::top: return Palette::accentDeep();
    case RubricLevelTone::upper: return Palette::accent();
    case RubricLevelTone::middle: return Palette::slate();
    case RubricLevelTone::lower: return Palette::ochre();
    case RubricLevelTone::bottom: return Palette::ochreDeep();
    case RubricLevelTone::unknown: return Palette::inkMuted();
    }
    // Reached only if the value matches no enumerator; without it the function could end with no
    // colour returned.
    return Palette::inkMuted();
}

QFont labelFont()
{
    // The spacing is absolute, so the extra 1.4 between letters doesn't scale if the font size
    // changes.
    QFont font = sans(9.5, QFont::DemiBold).font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return font;
}

QFont subtitleFont()
{
    QFont font = sans(11).font();
    font.setItalic(true);
    return font;
}

// A panel's header: the turning chevron, the label in ochre capitals and the
// italic subtitle after it; its accessible name is the panel's name and state.
DisclosureHeader *critiquePanelHeader(const QString &label)
{
    // Starts closed with an empty summary; the owning panel must call showCritiquePanelHeader
    // before the header shows its real state.
    return new DisclosureHeader(label, QString(), false,
                                {.titleFont = labelFont(),
                                 .titleColor = Palette::ochre(),
                                 .summaryFont = subtitleFont(),
                                 .summaryColor = Palette::inkSecondary(),
                                 .summaryFollowsTitle = true});
}

// Sets everything about a header that varies, in one call, so the chevron, the subtitle and the
// accessible name can't disagree. The name is passed apart from the visible label, which is in
// capitals: "Paper check" is announced where "PAPER CHECK" is drawn.
void showCritiquePanelHeader(DisclosureHeader *header, const QString &name, bool open, const QString &subtitle,
                             bool busy)
{
    header->setExpanded(open);
    header->setSummary(subtitle);
    header->setBusy(busy);
    header->setAccessibleName(critiqueScreen::disclosureAccessibleName(name, open));
}

// A level in a capsule outlined in its tone.
class LevelChip final : public QWidget {
public:
    LevelChip(const QString &level, const QColor &color) : m_level(level), m_color(color)
    {
        setFont(sans(11, QFont::DemiBold).font());
        setAccessibleName(level);
        const QFontMetricsF metrics(font());
        // The size is fixed from the text: its advance plus 16 for the rounded ends and 1 for the
        // outline. Text 40.3 wide and 14 high gives 57.3 by 18, rounded to 57 by 18.
        setFixedSize(QSizeF(metrics.horizontalAdvance(level) + 16 + 1, metrics.height() + 4).toSize());
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-wide outline inside the widget, where its outer half
        // would otherwise be clipped. A chip 18 high gives a box 17 high and a corner radius of
        // 8.5, which makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withOpacity(m_color, 0.5), 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(m_color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_level);
    }

private:
    QString m_level;
    QColor m_color;
};

// One rubric row; a button when it links to a paragraph.
class RubricRow final : public QAbstractButton {
public:
    explicit RubricRow(bool linked) : m_linked(linked)
    {
        setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // An unlinked row stays enabled too, because disabling it would also disable its child
        // labels and grey their text. Clicks are refused in hitButton instead.
        setEnabled(true);
        setFocusPolicy(linked ? Qt::TabFocus : Qt::NoFocus);
    }
    void setHighlighted(bool on)
    {
        m_highlighted = on;
        update();
    }
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Asks the layout, so a row with wrapping text gets taller as it gets narrower; -1 is Qt's
    // answer for a widget whose height doesn't depend on its width.
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The row draws only its highlight; the text belongs to child widgets, so a plain row has
        // nothing to paint.
        if (!m_highlighted)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, withOpacity(Palette::ochre(), 0.14));
    }
    // QAbstractButton asks this before it accepts a mouse press, so returning false keeps an
    // unlinked row from ever being clicked by mouse.
    bool hitButton(const QPoint &pos) const override { return m_linked && rect().contains(pos); }

private:
    bool m_linked;
    bool m_highlighted = false;
};

} // namespace

// --- Header.

// --- Paper check.

PaperCheckSection::PaperCheckSection(std::function<void(int)> onSelectParagraph, bool collapsed, QWidget *parent)
    : QWidget(parent)
    , m_collapsed(collapsed)
{
    setObjectName(QStringLiteral("critique-paper-check"));
    m_model = new PaperCheckPanelModel(this);
    // The callback is copied into the lambda and tested on use, since calling an empty
    // std::function throws.
    connect(m_model, &PaperCheckPanelModel::paragraphSelected, this, [onSelectParagraph](int paragraph) {
        if (onSelectParagraph)
            onSelectParagraph(paragraph);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 16, 22, 16);
    column->setSpacing(12);
    m_header = critiquePanelHeader(QStringLiteral("PAPER CHECK"));
    m_header->setObjectName(QStringLiteral("critique-paper-check-header"));
    column->addWidget(m_header);
    m_panel = new PaperCheckPanel(m_model);
    m_panel->setMaximumWidth(760);
    column->addWidget(m_panel, 0, Qt::AlignLeft);
    // The starting state is set directly; only later changes go through the animation in
    // setCollapsed.
    m_panel->setVisible(!collapsed);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        // setCollapsed updates m_collapsed before the signal goes out, so listeners receive the
        // new state.
        setCollapsed(!m_collapsed);
        emit collapsedToggled(m_collapsed);
    });
    // With a Maximum vertical policy the size hint is the upper limit, so spare height in the
    // parent layout isn't used to stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    refreshHeader();
}

void PaperCheckSection::setInputs(const PaperCheck::Result &check, const std::optional<RequirementsAudit> &audit,
                                  bool auditInProgress, const std::optional<QString> &auditFailure)
{
    // All four values go into the model before refreshHeader, which reads them back from it;
    // refreshing earlier would summarise the previous inputs.
    m_model->setCheck(check);
    m_model->setAudit(audit);
    m_model->setAuditInProgress(auditInProgress);
    m_model->setAuditFailure(auditFailure);
    refreshHeader();
}

// Emits nothing, so code that sets the state from outside doesn't hear its own change back; only a
// header click emits collapsedToggled.
void PaperCheckSection::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // The panel opens and closes with the header's 0.18 s ease-in-out.
    transitions::fadeAndSlide(m_panel, !collapsed, 180, QEasingCurve::InOutQuad);
    refreshHeader();
}

void PaperCheckSection::refreshHeader()
{
    // Reads from the model rather than from arguments, so it can run after a change of inputs or
    // of the collapsed state. The header shows as busy for as long as the audit is in progress.
    const PaperCheck::Result &check = m_model->check();
    showCritiquePanelHeader(m_header, QStringLiteral("Paper check"), !m_collapsed,
                            critiqueScreen::paperCheckSummary(check.wordCount.count, check.wordCount.limit,
                                                              m_model->audit(), m_model->auditInProgress(),
                                                              qsizetype(check.submissionIssues.size())),
                            m_model->auditInProgress());
}

void PaperCheckSection::paintEvent(QPaintEvent *)
{
    paintPanel(this);
}

// --- Rubric.

RubricPanel::RubricPanel(const QList<CritiqueRubricLine> &lines, const QStringList &levels, bool expanded,
                         std::optional<QString> highlightedCriterion, std::function<void(int)> onSelectParagraph,
                         bool canCollapse, QWidget *parent)
    : QWidget(parent)
    , m_lines(lines)
    , m_levels(levels)
    , m_expanded(expanded)
    , m_highlighted(std::move(highlightedCriterion))
    , m_onSelect(std::move(onSelectParagraph))
{
    setObjectName(QStringLiteral("critique-rubric-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 16, 22, 16);
    column->setSpacing(10);
    m_header = critiquePanelHeader(QStringLiteral("RUBRIC \u00B7 ESTIMATED"));
    m_header->setObjectName(QStringLiteral("critique-rubric-header"));
    column->addWidget(m_header);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("critique-rubric-rows"));
    m_rowsLayout = new QVBoxLayout(m_body);
    m_rowsLayout->setSpacing(10);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_body->setVisible(m_expanded);
    column->addWidget(m_body);
    // When canCollapse is false the click does nothing, and the panel keeps its state until
    // setExpanded is called from code.
    connect(m_header, &QAbstractButton::clicked, this, [this, canCollapse] {
        if (!canCollapse)
            return;
        setExpanded(!m_expanded);
        emit expandedToggled(m_expanded);
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Also fills in the header, which has no subtitle until then.
    rebuildRows();
}

void RubricPanel::setExpanded(bool expanded)
{
    // An unchanged state returns early, so neither the rows nor the animation start again.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    // The header changes at once in both directions. On closing, rebuildRows runs only after the
    // animation, so leaving it to that call would turn the chevron late.
    showCritiquePanelHeader(m_header, QStringLiteral("Rubric, estimated"), m_expanded,
                            critiqueScreen::rubricSubtitle(m_lines, m_expanded), false);
    // The rows open and close with the header's 0.18 s ease-in-out; closed,
    // they are let go once they have rolled up.
    if (expanded)
        rebuildRows();
    // The callback tests m_expanded again because the panel may have been reopened during the 180
    // ms; the rows must then stay. If it is still closed, rebuildRows removes them and returns
    // before making new ones.
    transitions::fadeAndSlide(m_body, expanded, 180, QEasingCurve::InOutQuad, [this] {
        if (!m_expanded)
            rebuildRows();
    });
}

void RubricPanel::setHighlightedCriterion(const std::optional<QString> &id)
{
    // Stored even when the panel is closed and has no rows, so the next rebuildRows can apply it.
    // The loop relies on row i belonging to line i, which holds because rebuildRows appends one
    // row per line in order.
    m_highlighted = id;
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<RubricRow *>(m_rows[i])->setHighlighted(id && *id == m_lines[i].id);
}

void RubricPanel::rebuildRows()
{
    // Hiding takes the old rows out of the layout at once, while deleteLater waits for the event
    // loop, so a row still delivering its click isn't destroyed under it.
    for (QWidget *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    showCritiquePanelHeader(m_header, QStringLiteral("Rubric, estimated"), m_expanded,
                            critiqueScreen::rubricSubtitle(m_lines, m_expanded), false);
    if (!m_expanded)
        return;
    for (const CritiqueRubricLine &line : std::as_const(m_lines)) {
        // Both halves matter further down: front() needs a non-empty list, and the click handler
        // calls m_onSelect without testing it.
        const bool linked = !line.paragraphs.empty() && m_onSelect;
        auto *row = new RubricRow(linked);
        row->setObjectName(QStringLiteral("critique-rubric-row-") + line.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 2, 8, 2);
        h->setSpacing(12);
        QLabel *name = label(critiqueScreen::rubricLineName(line), sans(12, QFont::DemiBold), Palette::ink(), true);
        // The fixed widths here and on the chip's box line up the columns from row to row, however
        // long the name or level is.
        name->setFixedWidth(170);
        h->addWidget(name, 0, Qt::AlignTop);
        auto *chipBox = new QWidget;
        chipBox->setFixedWidth(76);
        auto *chipRow = new QHBoxLayout(chipBox);
        chipRow->setContentsMargins(0, 0, 0, 0);
        // The tone depends on the level's place among m_levels, not on the line alone.
        chipRow->addWidget(new LevelChip(line.level, toneColor(rubricTone::forLevel(line.level, m_levels))));
        chipRow->addStretch();
        h->addWidget(chipBox, 0, Qt::AlignTop);
        auto *evidence = new QVBoxLayout;
        evidence->setSpacing(3);
        evidence->setAlignment(Qt::AlignTop);
        evidence->addWidget(label(writerParagraphCitations(line.evidence), sans(12.5, QFont::Normal, FontDesign::serif),
                                  withOpacity(Palette::ink(), 0.85), true));
        if (!line.nextLevel.isEmpty()) {
            QLabel *next = label(QStringLiteral("Next level: ") + writerParagraphCitations(line.nextLevel),
                                 sans(12, QFont::Normal, FontDesign::serif), Palette::inkSecondary(), true);
            QFont italic = next->font();
            italic.setItalic(true);
            next->setFont(italic);
            evidence->addWidget(next);
        }
        h->addLayout(evidence, 1);
        if (linked) {
            // Only the first cited paragraph is offered: with paragraphs 4 and 7, the marker names
            // 4 and a click selects 4.
            const int first = int(line.paragraphs.front());
            QLabel *marker = label(critiqueScreen::paragraphLabel(first), sans(11), Palette::accent());
            marker->setObjectName(QStringLiteral("critique-rubric-paragraph"));
            h->addWidget(marker, 0, Qt::AlignTop);
            row->setToolTip(QStringLiteral("Show the paragraph this evidence comes from"));
            connect(row, &QAbstractButton::clicked, this, [this, first] { m_onSelect(first); });
        }
        // New rows start without a highlight, so the stored criterion is applied again on every
        // rebuild.
        row->setHighlighted(m_highlighted && *m_highlighted == line.id);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}

void RubricPanel::paintEvent(QPaintEvent *)
{
    paintPanel(this);
}

} // namespace scrivet
