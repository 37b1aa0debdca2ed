#include "critique/CompletedCritiqueView.h"

#include "critique/CritiqueParts.h"
#include "critique/MarginCanvas.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueResult.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

QFrame *washDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::shade());
    line->setPalette(palette);
    return line;
}

// The band over a reading when a newer reading failed.
class Band final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(Palette::ochre(), 0.12));
        painter.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(Palette::ochre(), 0.35));
    }
};

QToolButton *menuButton(const QString &text, const QString &help, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(help);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(sans(11.5, QFont::Medium).font());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, withOpacity(Palette::ink(), 0.75));
    button->setPalette(palette);
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

CompletedCritiqueView::CompletedCritiqueView(CritiqueViewModel &viewModel, CritiqueResult &result, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_result(result)
{
    setObjectName(QStringLiteral("critique-completed"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(slot(QStringLiteral("critique-slot-header")));
    stack->addWidget(washDivider());
    stack->addWidget(slot(QStringLiteral("critique-slot-section-bar")));
    stack->addWidget(slot(QStringLiteral("critique-slot-banners")));

    m_failureBand = new Band;
    m_failureBand->setObjectName(QStringLiteral("critique-failure-band"));
    auto *band = new QHBoxLayout(m_failureBand);
    band->setContentsMargins(28, 10, 20, 10);
    band->setSpacing(12);
    m_failureText = label(QString(), sans(12.5), Palette::ink(), true);
    m_failureText->setObjectName(QStringLiteral("critique-failure-band-text"));
    band->addWidget(m_failureText, 1);
    auto *retry = new CritiqueButton(QStringLiteral("Try again"), sans(12, QFont::Medium), Palette::paper(),
                                     Palette::accent(), QMarginsF(16, 8, 16, 8));
    retry->setObjectName(QStringLiteral("critique-failure-band-retry"));
    band->addWidget(retry);
    auto *close = new CritiqueButton(QStringLiteral("Close"), sans(12, QFont::Medium), Palette::inkSecondary(),
                                     QColor(), QMarginsF(6, 8, 6, 8));
    close->setObjectName(QStringLiteral("critique-failure-band-close"));
    band->addWidget(close);
    stack->addWidget(m_failureBand);
    connect(retry, &QAbstractButton::clicked, this,
            [this] { m_viewModel.startReading(false, m_viewModel.runSectionScope()); });
    connect(close, &QAbstractButton::clicked, m_failureBand, &QWidget::hide);
    connect(&viewModel, &CritiqueViewModel::phaseChanged, this, &CompletedCritiqueView::refreshFailureBand);
    refreshFailureBand();

    stack->addWidget(washDivider());
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("critique-completed-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(28, 18, 28, 32);
    m_column->setSpacing(12);
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("critique-section-top"));
    top->setFixedHeight(0);
    m_column->addWidget(top);
    m_column->addStretch();
    m_scroll->setWidget(page);
    paintOnPaper(m_scroll);
    stack->addWidget(m_scroll, 1);
    stack->addWidget(washDivider());
    stack->addWidget(slot(QStringLiteral("critique-slot-bottom-bar")));
    stack->addWidget(slot(QStringLiteral("critique-slot-change-reader-sheet")));

    const auto queueRebuild = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            const int at = m_scroll->verticalScrollBar()->value();
            showSection();
            m_scroll->verticalScrollBar()->setValue(at);
        });
    };
    connect(&viewModel, &CritiqueViewModel::readingRecordsChanged, this, queueRebuild);
    connect(&viewModel, &CritiqueViewModel::queuedIDsChanged, this, queueRebuild);
    connect(&viewModel, &CritiqueViewModel::activeSectionChanged, this, [this] {
        showSection();
        m_scroll->verticalScrollBar()->setValue(0);
    });
    showSection();
}

void CompletedCritiqueView::refreshFailureBand()
{
    const CritiqueViewModel::Phase &phase = m_viewModel.phase();
    const bool failed = phase.is(CritiqueViewModel::Phase::Kind::failed);
    m_failureText->setText(failed ? phase.message : QString());
    m_failureBand->setVisible(failed);
}

void CompletedCritiqueView::showSection()
{
    if (m_sectionContent) {
        m_viewModel.flushNotes();
        m_sectionContent->hide();
        m_sectionContent->deleteLater();
    }
    m_canvas = nullptr;
    m_sectionContent = new QWidget;
    auto *content = new QVBoxLayout(m_sectionContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    switch (m_viewModel.activeSection()) {
    case CritiqueSection::findings: {
        const std::vector<OutlineNavigator::Row> rows = m_viewModel.outlineRows();
        if (!rows.empty()) {
            auto *menus = new QHBoxLayout;
            menus->setSpacing(6);
            QToolButton *jump = menuButton(QStringLiteral("Jump to section"),
                                           QStringLiteral("Scroll the draft to a section. Counts are findings in "
                                                          "that section."),
                                           QStringLiteral("critique-jump-menu"));
            const std::map<int, int> counts = m_viewModel.findingCounts();
            for (const OutlineNavigator::Row &row : rows) {
                QStringList parts{QString(row.depth * 4, QLatin1Char(' ')) + row.title, row.wordsLabel()};
                const auto count = counts.find(row.paragraph);
                if (count != counts.end() && count->second > 0)
                    parts.append(QString::number(count->second) + QStringLiteral(" finding") +
                                 (count->second == 1 ? QString() : QStringLiteral("s")));
                const int paragraph = row.paragraph;
                jump->menu()->addAction(parts.join(QStringLiteral("  \u00B7  ")), this,
                                        [this, paragraph] { selectParagraph(paragraph); });
            }
            menus->addWidget(jump);
            const QList<CritiqueSectionScope> sections = m_viewModel.sections();
            if (!sections.isEmpty()) {
                QToolButton *read = menuButton(QStringLiteral("Read a section"),
                                               QStringLiteral("A focused reading of one section, with the whole "
                                                              "paper as context. Kept under Readings."),
                                               QStringLiteral("critique-read-section-menu"));
                for (const CritiqueSectionScope &scope : sections)
                    read->menu()->addAction(CritiqueSections::titleWithWordCount(scope, m_viewModel.draftBody()), this,
                                            [this, scope] { m_viewModel.startReading(false, scope); });
                menus->addWidget(read);
            }
            menus->addStretch();
            content->addLayout(menus);
        }
        m_canvas = new MarginCanvas(m_viewModel, m_viewModel.isReadOnly(), m_result.sectionScope());
        m_canvas->setHighlightedParagraph(m_highlighted);
        content->addWidget(m_canvas);
        break;
    }
    case CritiqueSection::rubric: {
        content->addWidget(slot(QStringLiteral("critique-slot-band")));
        content->addWidget(slot(QStringLiteral("critique-slot-actions")));
        if (m_result.fullCritiqueCutOff()) {
            QStringList missing;
            if (!m_viewModel.rubricLevels().isEmpty() && m_viewModel.displayedRubricLines().isEmpty())
                missing.append(QStringLiteral("the rubric levels"));
            if (m_result.confirmations().isEmpty())
                missing.append(QStringLiteral("the confirmations"));
            if (m_result.openingHook().trimmed().isEmpty())
                missing.append(QStringLiteral("the reader's experience"));
            missing.append(QStringLiteral("the closing letter"));
            QLabel *notice =
                label(CritiqueStreamParser::cutOffNotice(missing), sans(12), Palette::inkSecondary(), true);
            notice->setObjectName(QStringLiteral("critique-cut-off-notice"));
            content->addWidget(notice);
        }
        if (m_viewModel.displayedRubricLines().isEmpty()) {
            content->addWidget(label(m_viewModel.rubricLevels().isEmpty()
                                         ? QStringLiteral("Add the rubric to the brief and the next reading estimates "
                                                          "a level for each criterion.")
                                         : QStringLiteral("This reading has no rubric estimate. Run a new reading for "
                                                          "one."),
                                     sans(13, QFont::Normal, FontDesign::serif), Palette::inkMuted(), true));
        }
        content->addWidget(slot(QStringLiteral("critique-slot-panels")));
        break;
    }
    case CritiqueSection::readerExperience:
        content->addWidget(slot(QStringLiteral("critique-slot-reader-experience")));
        content->addWidget(slot(QStringLiteral("critique-slot-letter")));
        break;
    }
    m_column->insertWidget(1, m_sectionContent);
}

void CompletedCritiqueView::selectParagraph(int paragraph)
{
    m_viewModel.showSection(CritiqueSection::findings);
    m_highlighted = paragraph;
    if (m_canvas)
        m_canvas->setHighlightedParagraph(paragraph);
    QTimer::singleShot(0, this, [this, paragraph] {
        if (m_canvas && m_canvas->row(paragraph))
            m_scroll->ensureWidgetVisible(m_canvas->row(paragraph), 0, m_scroll->viewport()->height() / 2);
    });
    QTimer::singleShot(2000, this, [this, paragraph] {
        if (m_highlighted != paragraph)
            return;
        m_highlighted.reset();
        if (m_canvas)
            m_canvas->setHighlightedParagraph(std::nullopt);
    });
}

} // namespace scrivet
