#include "word/sheets/WordImportSummarySheet.h"

#include "design/CheckBox.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/core/Palette.h"
#include "word/flows/WordImportSummaryText.h"
#include "word/sheets/SheetParts_p.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The Part's colours by their roles here.
const QColor &inkMuted()
{
    return Palette::inkSecondary();
}
const QColor &inkFaint()
{
    return Palette::inkMuted();
}
const QColor &rule()
{
    return Palette::shade();
}

QLabel *sectionLabel(const QString &text)
{
    return sheetLabel(text, sans(9.5, QFont::DemiBold, 0.8), inkFaint(), false);
}

QWidget *section(const QString &title, QLayout *body, int spacing = 10)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(sectionLabel(title));
    column->addLayout(body);
    return box;
}

} // namespace

WordImportSummarySheet::WordImportSummarySheet(const PendingWordImport &pending, std::optional<qint64> wordLimit,
                                               QWidget *window)
    : Sheet(window)
    , m_isUpdate(pending.mode.isUpdate())
{
    setObjectName(QStringLiteral("wordImportSummarySheet"));
    setAccessibleName(WordImportSummaryText::eyebrow(pending.mode));
    setFixedSize(560, 620);
    setGround(this, Palette::surface());
    m_asAcademicPaper = !m_isUpdate && WordImportSummaryText::startsAsAcademicPaper(pending.document.summary);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(pending));
    column->addWidget(divider(rule()));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wordImportContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content(pending, wordLimit));
    setGround(scroll->viewport(), Palette::surface());
    column->addWidget(scroll, 1);
    column->addWidget(divider(rule()));
    column->addWidget(buttonBar(pending));
    connect(this, &QDialog::rejected, this, &WordImportSummarySheet::cancelled);
}

QWidget *WordImportSummarySheet::header(const PendingWordImport &pending)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(6);
    column->addWidget(
        sheetLabel(WordImportSummaryText::eyebrow(pending.mode), sans(10, QFont::DemiBold, 0.8), inkFaint(), false));
    auto *name = sheetLabel(pending.filename, sans(20, QFont::Normal, 0, FontDesign::serif), Palette::ink());
    name->setObjectName(QStringLiteral("wordImportFileName"));
    // At most two lines: a longer name ends in an ellipsis.
    const QFontMetrics metrics(name->font());
    name->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    name->setText(metrics.elidedText(pending.filename, Qt::ElideMiddle, 504 * 2 - 40));
    column->addWidget(name);
    if (const std::optional<QString> change = WordImportSummaryText::changeLine(pending))
        column->addWidget(sheetLabel(*change, sans(12.5, QFont::Medium), Palette::ink()));
    if (const std::optional<QString> note = WordImportSummaryText::replaceNote(pending))
        column->addWidget(sheetLabel(*note, sans(12), inkMuted()));
    return box;
}

QWidget *WordImportSummarySheet::content(const PendingWordImport &pending, std::optional<qint64> wordLimit)
{
    const ImportSummary &summary = pending.document.summary;
    auto *box = new QWidget;
    setGround(box, Palette::surface());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(20);
    column->addWidget(whatCameIn(summary, wordLimit));
    if (!summary.headings.isEmpty())
        column->addWidget(headingsDetected(summary));
    if (const QStringList items = WordImportSummaryText::setAsideItems(pending.document); !items.isEmpty())
        column->addWidget(setAside(items));
    if (!m_isUpdate)
        column->addWidget(academicToggle());
    column->addStretch(1);
    return box;
}

QWidget *WordImportSummarySheet::whatCameIn(const ImportSummary &summary, std::optional<qint64> wordLimit)
{
    auto *body = new QVBoxLayout;
    body->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Paragraphs"), QString::number(summary.paragraphCount)},
        {QStringLiteral("Headings"), QString::number(summary.headings.size())},
        {QStringLiteral("Notes"), QString::number(summary.noteCount)},
        {QStringLiteral("Tables"), QString::number(summary.tableCount)},
        {QStringLiteral("Words"), WordImportSummaryText::wordsValue(summary.academicWordCount, wordLimit)},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(sheetLabel(rows[i].first, sans(12), inkMuted(), false), i, 0);
        auto *value = sheetLabel(rows[i].second, sans(12, QFont::Medium), Palette::ink(), false);
        value->setObjectName(QStringLiteral("wordImport%1").arg(rows[i].first));
        grid->addWidget(value, i, 1);
    }
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    if (const std::optional<QString> over =
            WordImportSummaryText::overLimitLine(summary.academicWordCount, wordLimit)) {
        auto *line = sheetLabel(*over, sans(11.5), Palette::ochreDeep());
        line->setObjectName(QStringLiteral("wordImportOverLimit"));
        body->addWidget(line);
    }
    body->addWidget(sheetLabel(
        QStringLiteral("Words count the body, headings, and table cells, not the title, notes, or front matter."),
        sans(11), inkFaint()));
    return section(QStringLiteral("WHAT CAME IN"), body);
}

QWidget *WordImportSummarySheet::headingsDetected(const ImportSummary &summary)
{
    auto *body = new QVBoxLayout;
    body->setSpacing(4);
    for (const ImportSummary::Heading &heading : summary.headings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *level = sheetLabel(QStringLiteral("H") + QString::number(heading.level), sans(9, QFont::DemiBold),
                                 inkFaint(), false);
        level->setFixedWidth(22);
        // Sit the small level on the heading's first baseline.
        const QFont textFont = sans(13, QFont::Normal, 0, FontDesign::serif).font();
        level->setContentsMargins(0, QFontMetrics(textFont).ascent() - QFontMetrics(level->font()).ascent(), 0, 0);
        row->addWidget(level, 0, Qt::AlignTop);
        row->addSpacing(14 * std::max(heading.level - 1, 0));
        auto *text = sheetLabel(heading.text, sans(13, QFont::Normal, 0, FontDesign::serif), Palette::ink());
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
        row->addWidget(text, 0, Qt::AlignTop);
        if (!heading.fromStyle) {
            auto *bold = sheetLabel(QStringLiteral("from bold"), sans(10), inkFaint(), false);
            bold->setToolTip(QStringLiteral(
                "Word didn't mark this as a heading. Scrivet took it for one because it's short and all bold."));
            bold->setContentsMargins(0, QFontMetrics(textFont).ascent() - QFontMetrics(bold->font()).ascent(), 0, 0);
            row->addWidget(bold, 0, Qt::AlignTop);
        }
        row->addStretch(1);
        body->addLayout(row);
    }
    body->addSpacing(4);
    body->addWidget(sheetLabel(QStringLiteral("If a line here isn't a heading, or a heading is missing, fix it in the "
                                              "editor: a heading is a paragraph that starts with ## (or ### for a "
                                              "sub-part)."),
                               sans(11), inkFaint()));
    return section(QStringLiteral("HEADINGS DETECTED"), body);
}

QWidget *WordImportSummarySheet::setAside(const QStringList &items)
{
    auto *body = new QVBoxLayout;
    body->setSpacing(6);
    for (const QString &item : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(sheetLabel(QStringLiteral("\u00B7"), sans(12), inkFaint(), false), 0, Qt::AlignTop);
        row->addWidget(sheetLabel(item, sans(12), inkMuted()), 1, Qt::AlignTop);
        body->addLayout(row);
    }
    return section(QStringLiteral("SET ASIDE OR CHANGED"), body);
}

QWidget *WordImportSummarySheet::academicToggle()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *toggle = new CheckBox(QStringLiteral("This is an academic paper"));
    toggle->setObjectName(QStringLiteral("academicPaperToggle"));
    toggle->setAccessibleName(toggle->text());
    toggle->setFont(sans(12.5, QFont::Medium).font());
    toggle->setChecked(m_asAcademicPaper);
    connect(toggle, &QCheckBox::toggled, this, &WordImportSummarySheet::setAsAcademicPaper);
    column->addWidget(toggle);
    auto *explanation = sheetLabel(QStringLiteral("Scrivet counts words the way a word limit does, reads it against "
                                                  "your assignment and rubric, and reviews the notes."),
                                   sans(11), inkFaint());
    explanation->setContentsMargins(20, 0, 0, 0);
    column->addWidget(explanation);
    return box;
}

QWidget *WordImportSummarySheet::buttonBar(const PendingWordImport &pending)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 16, 28, 16);
    row->setSpacing(12);
    auto *cancel = new SecondaryButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("wordImportCancel"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    row->addStretch(1);
    if (pending.mode.isUpdate()) {
        auto *replace = new PrimaryButton(QStringLiteral("Replace with this file"));
        replace->setObjectName(QStringLiteral("wordImportReplace"));
        replace->setAccessibleName(replace->text());
        connect(replace, &QAbstractButton::clicked, this, [this] {
            accept();
            emit confirmed(false, false);
        });
        row->addWidget(replace);
        m_default = replace;
        return bar;
    }
    m_openWithBrief = new SecondaryButton(QStringLiteral("Open and add the assignment or rubric\u2026"));
    m_openWithBrief->setObjectName(QStringLiteral("wordImportOpenWithBrief"));
    m_openWithBrief->setAccessibleName(m_openWithBrief->text());
    m_openWithBrief->setVisible(m_asAcademicPaper);
    connect(m_openWithBrief, &QAbstractButton::clicked, this, [this] {
        accept();
        emit confirmed(true, true);
    });
    row->addWidget(m_openWithBrief);
    auto *open = new PrimaryButton(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("wordImportOpen"));
    open->setAccessibleName(open->text());
    connect(open, &QAbstractButton::clicked, this, [this] {
        accept();
        emit confirmed(m_asAcademicPaper, false);
    });
    row->addWidget(open);
    m_default = open;
    return bar;
}

void WordImportSummarySheet::keyPressEvent(QKeyEvent *event)
{
    if (m_default && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_default->click();
        return;
    }
    Sheet::keyPressEvent(event);
}

void WordImportSummarySheet::setAsAcademicPaper(bool on)
{
    m_asAcademicPaper = on;
    if (m_openWithBrief)
        m_openWithBrief->setVisible(on);
}

} // namespace scrivet
