/*
 * Builds the confirmation dialog for a Word import from a WordImportSummaryModel: a header, a
 * scrolling summary and a bar of buttons, stacked in one column. The constructor lays out the
 * widgets once. After that the academic check box writes to the model, whose change signal shows
 * or hides the button that also asks for a brief. Confirm buttons go through answer(), which asks
 * the model, closes the dialog and then emits confirmed(). Cancel goes through QDialog::reject()
 * and comes out as cancelled().
 */
#include "word/sheets/WordImportSummarySheet.h"

#include "design/CheckBox.h"
#include "design/FocusRingOverlay.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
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
// The local names are shifted against the palette's: inkFaint() is Palette::inkMuted(), while the
// local inkMuted() is Palette::inkSecondary(). Keep the Palette:: prefix in mind when changing a
// colour here.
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

// A heading's text: on one line while it fits beside its level, wrapped to
// the sheet's width when it does not.
class HeadingText final : public QLabel {
public:
    using QLabel::QLabel;

    // A wrapping QLabel normally hints at a narrower, taller block. This hint asks for the whole
    // text on one line instead, and the layout may still give less, in which case the label wraps.
    QSize sizeHint() const override
    {
        // Measured as the label lays its text out, so that this width holds
        // it on one line.
        const QRect shown =
            QFontMetrics(font()).boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::TextWordWrap, text());
        const QMargins margins = contentsMargins();
        // The margins are added because heightForWidth() takes the label's full width, not the
        // text's. Text 200 pixels wide without margins gives 200 + 1 = 201.
        const int line = shown.width() + 1 + margins.left() + margins.right();
        return {line, heightForWidth(line)};
    }
};

// Takes over body: addLayout() makes it a child of the column, and the widgets placed in it become
// children of the returned box. The body must therefore not belong to another layout yet.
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

// The model is set up in the initialiser list because the methods that build the header, content
// and buttons all read it.
WordImportSummarySheet::WordImportSummarySheet(const PendingWordImport &pending, std::optional<qint64> wordLimit,
                                               QWidget *window)
    : Sheet(window)
    , m_model(pending, wordLimit)
{
    setObjectName(QStringLiteral("wordImportSummarySheet"));
    setAccessibleName(m_model.eyebrow());
    // The header's name limit of 504 pixels is derived from this width: 560 less the margins of 28
    // on either side. Change them together.
    setFixedSize(560, 620);
    setGround(this, Palette::surface());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(divider(rule()));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wordImportContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long labels wrap. With the horizontal bar off
    // there would be no way to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content(pending.document.summary));
    setGround(scroll->viewport(), Palette::surface());
    // The keyboard scrolls the summary, which holds no stops of its own.
    new FocusRingOverlay(scroll, 0);
    // The stretch of 1 gives the summary the height that the header and button bar leave, so those
    // two stay in view while it scrolls.
    column->addWidget(scroll, 1);
    column->addWidget(divider(rule()));
    column->addWidget(buttonBar());
    // QDialog emits rejected() from reject() but not from accept(), so a confirmed import doesn't
    // report itself as cancelled as well.
    connect(this, &QDialog::rejected, this, &WordImportSummarySheet::cancelled);
}

QWidget *WordImportSummarySheet::header()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(6);
    column->addWidget(sheetLabel(m_model.eyebrow(), sans(10, QFont::DemiBold, 0.8), inkFaint(), false));
    auto *name = sheetLabel(m_model.fileName(), sans(20, QFont::Normal, 0, FontDesign::serif), Palette::ink());
    name->setObjectName(QStringLiteral("wordImportFileName"));
    // At most two lines: a longer name ends in an ellipsis.
    const QFontMetrics metrics(name->font());
    name->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    // The limit is two lines of 504 pixels less 40 of slack, 968 in all, since breaking a line can
    // leave part of it unused. Cutting in the middle keeps the start of the name and its file
    // extension. The label is made first because the metrics need its font.
    name->setText(metrics.elidedText(m_model.fileName(), Qt::ElideMiddle, 504 * 2 - 40));
    column->addWidget(name);
    // The change line and the note are added only when the model has them, so an absent one leaves
    // no gap in the column.
    if (const std::optional<QString> change = m_model.changeLine())
        column->addWidget(sheetLabel(*change, sans(12.5, QFont::Medium), Palette::ink()));
    if (const std::optional<QString> note = m_model.replaceNote())
        column->addWidget(sheetLabel(*note, sans(12), inkMuted()));
    return box;
}

QWidget *WordImportSummarySheet::content(const ImportSummary &summary)
{
    auto *box = new QWidget;
    setGround(box, Palette::surface());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(20);
    // The counts are shown for any import. The sections after them are left out when they have
    // nothing to say, so no title stands over an empty list.
    column->addWidget(whatCameIn());
    if (!summary.headings.isEmpty())
        column->addWidget(headingsDetected(summary));
    if (!m_model.setAsideItems().isEmpty())
        column->addWidget(setAside(m_model.setAsideItems()));
    if (m_model.showsAcademicToggle())
        column->addWidget(academicToggle());
    // Takes the spare height when the summary is shorter than the viewport, so the sections stay
    // together at the top.
    column->addStretch(1);
    return box;
}

QWidget *WordImportSummarySheet::whatCameIn()
{
    auto *body = new QVBoxLayout;
    body->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QString>> &rows = m_model.countRows();
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(sheetLabel(rows[i].first, sans(12), inkMuted(), false), i, 0);
        auto *value = sheetLabel(rows[i].second, sans(12, QFont::Medium), Palette::ink(), false);
        // The object name is made from the row's label, so a label "Words" gives
        // "wordImportWords". Rewording a label in the model also changes the name by which the
        // value can be found.
        value->setObjectName(QStringLiteral("wordImport%1").arg(rows[i].first));
        grid->addWidget(value, i, 1);
    }
    // Column 2 holds no widget. It takes all the spare width, which keeps the labels and their
    // values close together on the left.
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    if (const std::optional<QString> &over = m_model.overLimitLine()) {
        auto *line = sheetLabel(*over, sans(11.5), Palette::ochreDeep());
        line->setObjectName(QStringLiteral("wordImportOverLimit"));
        body->addWidget(line);
    }
    body->addWidget(sheetLabel(
        QStringLiteral("Words count the body, headings, and table cells, not the title, notes, or front matter."),
        sans(11), inkFaint()));
    return section(QStringLiteral("WHAT CAME IN"), body);
}

// Lays out one row per heading, in the order of the summary: the level, an indent, the text and,
// for a heading not marked by a style, the tag "from bold".
QWidget *WordImportSummarySheet::headingsDetected(const ImportSummary &summary)
{
    auto *body = new QVBoxLayout;
    body->setSpacing(4);
    for (const ImportSummary::Heading &heading : summary.headings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *level = sheetLabel(QStringLiteral("H") + QString::number(heading.level), sans(9, QFont::DemiBold),
                                 inkFaint(), false);
        // The same width for every level, so that the indent below starts from the same point in
        // each row.
        level->setFixedWidth(22);
        // Sit the small level on the heading's first baseline.
        const QFont textFont = sans(13, QFont::Normal, 0, FontDesign::serif).font();
        // Both labels are aligned to the top, so the difference of their ascents is the drop
        // needed: ascents of 15 and 10 give a top margin of 5.
        level->setContentsMargins(0, QFontMetrics(textFont).ascent() - QFontMetrics(level->font()).ascent(), 0, 0);
        row->addWidget(level, 0, Qt::AlignTop);
        // Indents 14 pixels for each level below the first: H1 by 0, H2 by 14, H3 by 28. The
        // maximum keeps a level below 1 from giving a negative indent.
        row->addSpacing(14 * std::max(heading.level - 1, 0));
        auto *text = new HeadingText;
        // sheetLabel() makes its own label, so the HeadingText is created here and given its look
        // separately.
        styleLabel(text, heading.text, sans(13, QFont::Normal, 0, FontDesign::serif), Palette::ink(), true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setObjectName(QStringLiteral("wordImportHeading"));
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
        row->addWidget(text, 0, Qt::AlignTop);
        if (!heading.fromStyle) {
            auto *bold = sheetLabel(QStringLiteral("from bold"), sans(10), inkFaint(), false);
            bold->setToolTip(QStringLiteral(
                "Word didn't mark this as a heading. Scrivet took it for one because it's short and all bold."));
            bold->setContentsMargins(0, QFontMetrics(textFont).ascent() - QFontMetrics(bold->font()).ascent(), 0, 0);
            row->addWidget(bold, 0, Qt::AlignTop);
        }
        // The stretch takes the rest of the row, so the text stays at its hinted width and "from
        // bold" follows right after it.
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
        // The item takes the row's remaining width and wraps there. Aligning both to the top keeps
        // the dot beside the first line.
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
    // Set before the signal is connected, so showing the model's initial state doesn't call back
    // into the model.
    toggle->setChecked(m_model.asAcademicPaper());
    connect(toggle, &QCheckBox::toggled, &m_model, &WordImportSummaryModel::setAsAcademicPaper);
    column->addWidget(toggle);
    auto *explanation = sheetLabel(QStringLiteral("Scrivet counts words the way a word limit does, reads it against "
                                                  "your assignment and rubric, and reviews the notes."),
                                   sans(11), inkFaint());
    explanation->setContentsMargins(20, 0, 0, 0);
    column->addWidget(explanation);
    return box;
}

// Names a confirm button, connects it to answer() and returns it for the caller to place. The
// button whose action is the model's default is also kept in m_default for the Return key, so a
// confirm button made without this method would not be reached by it.
PaintedButton *WordImportSummarySheet::actionButton(WordImportSummaryModel::Action action, PaintedButton *button,
                                                    const char *name)
{
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(button->text());
    connect(button, &QAbstractButton::clicked, this, [this, action] { answer(action); });
    if (action == m_model.defaultAction())
        m_default = button;
    return button;
}

QWidget *WordImportSummarySheet::buttonBar()
{
    using Action = WordImportSummaryModel::Action;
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
    // An update offers only Cancel and Replace. It returns before m_openWithBrief is set, so that
    // pointer stays null in this mode.
    if (m_model.isUpdate()) {
        row->addWidget(actionButton(Action::replace, new PrimaryButton(QStringLiteral("Replace with this file")),
                                    "wordImportReplace"));
        return bar;
    }
    m_openWithBrief = actionButton(Action::openWithBrief,
                                   new SecondaryButton(QStringLiteral("Open and add the assignment or rubric\u2026")),
                                   "wordImportOpenWithBrief");
    m_openWithBrief->setVisible(m_model.showsOpenWithBrief());
    // Ticking or clearing the academic check box changes the model, and the button follows the
    // model rather than the check box. As the context object, the button ends the connection when
    // it is destroyed.
    connect(&m_model, &WordImportSummaryModel::asAcademicPaperChanged, m_openWithBrief,
            [this] { m_openWithBrief->setVisible(m_model.showsOpenWithBrief()); });
    row->addWidget(m_openWithBrief);
    row->addWidget(actionButton(Action::open, new PrimaryButton(QStringLiteral("Open")), "wordImportOpen"));
    return bar;
}

// If the model doesn't accept the action, the sheet stays open and nothing is emitted.
void WordImportSummarySheet::answer(WordImportSummaryModel::Action action)
{
    const WordImportSummaryModel::Answer answer = m_model.answer(action);
    if (!answer.accepted)
        return;
    // Closes before confirmed() goes out, so a receiver that opens the next window doesn't do so
    // over this one. Handlers of accepted() and finished() run earlier still.
    accept();
    emit confirmed(answer.asAcademicPaper, answer.addBriefNext);
}

void WordImportSummarySheet::keyPressEvent(QKeyEvent *event)
{
    // Covers both the main Return key and the keypad's Enter. Going through click() takes the same
    // path as the mouse and does nothing while the button is disabled. Without a default button
    // the key goes on to Sheet.
    if (m_default && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_default->click();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
