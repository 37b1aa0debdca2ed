/*
 * Shows a prompt and a ruled page to write on, with a column of sentence dots and a margin that
 * holds a remark on the page. Buttons go straight to the model, and its changed signal runs
 * refresh(), which copies prompt, text, dots, ceiling note and buttons back into the widgets and
 * then renews the margin when its key differs. The page rests on one number used in several
 * places: the editor's pitch, the spacing of the rules and the spare line in fit() are all 31 and
 * must change together.
 */
#include "voicelab/VoiceSittingSmallPageStep.h"

#include "design/core/Palette.h"
#include "model/voice/VoiceSittingContent.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceSittingParts.h"
#include "voicelab/models/VoiceSittingStepsModel.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

// The column of sentence dots: dark up to the ceiling, grey past it, filled
// for each finished sentence. One element for assistive technology.
class VoiceSittingSentenceDots final : public QWidget {
public:
    VoiceSittingSentenceDots()
    {
        setObjectName(QStringLiteral("sentenceDots"));
        setFixedWidth(10);
    }

    void setDots(qsizetype count, qsizetype ceiling, qsizetype complete, const QString &label)
    {
        m_count = count;
        m_ceiling = ceiling;
        m_complete = complete;
        setAccessibleName(label);
        // The height covers an inset of 8 on top, 10 for each dot and 8 between dots: three dots
        // give 8 + 30 + 16 = 54, where the last circle ends in paintEvent(). With no dots, qMax()
        // keeps the gaps from going negative and 8 is left.
        setFixedHeight(8 + int(count) * 10 + int(qMax<qsizetype>(count - 1, 0)) * 8);
        update();
    }

    qsizetype count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < m_count; ++i) {
            // The ceiling picks the colour and the finished count the fill: with 5 dots, a ceiling
            // of 4 and 3 finished, dots 0 to 2 are dark and filled, 3 is a dark ring and 4 a grey
            // ring.
            const QColor color = i < m_ceiling ? Palette::accentDeep() : Palette::inkMuted();
            const QRectF circle(0, 8 + double(i) * 18, 10, 10);
            if (i < m_complete) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(circle);
            } else {
                // A ring 1.5 wide inside the circle's edge.
                painter.setPen(QPen(color, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            }
        }
    }

private:
    qsizetype m_count = 0;
    qsizetype m_ceiling = 0;
    qsizetype m_complete = 0;
};

VoiceSittingRuledLines::VoiceSittingRuledLines(double spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

void VoiceSittingRuledLines::paintEvent(QPaintEvent *)
{
    // With a spacing of 0 the loop below would never advance.
    if (m_spacing <= 0)
        return;
    QPainter painter(this);
    QPainterPath rules;
    // On a height of 200 with a spacing of 31 this draws six rules, at 31 to 186; one that would
    // fall on the bottom edge is left out.
    for (double y = m_spacing; y < height(); y += m_spacing) {
        rules.moveTo(0, y);
        rules.lineTo(width(), y);
    }
    painter.strokePath(rules, QPen(Palette::hairline(), 1));
}

namespace {

// The page: the editor over ruled lines that fill its area. The page grows
// with its text (the column scrolls, not the page), so the lines stay on
// their rules.
class RuledPage final : public QWidget {
public:
    // Takes over the editor: setParent() makes the page its owner, and resizeEvent() places it by
    // hand, not a layout.
    explicit RuledPage(VoiceSittingEditor *editor) : m_rules(new VoiceSittingRuledLines(31, this)), m_editor(editor)
    {
        editor->setParent(this);
        m_rules->lower();
        // A scroll bar would narrow the lines; the page grows instead.
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setSizePolicy(policy);
        // Fires as lines are added, removed or wrapped anew, so the height follows typing as well
        // as a change of width.
        QObject::connect(editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                         [this] { fit(); });
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_rules->setGeometry(rect());
        // Lifted a little, so descenders stand clear above each rule.
        m_editor->setGeometry(rect().adjusted(0, -lift, 0, 0));
    }

private:
    void fit()
    {
        // At least 200 tall, and one empty rule below the text.
        const int text = qCeil(m_editor->document()->documentLayout()->documentSize().height()) - lift;
        setFixedHeight(qMax(200, text + 31));
    }

    static constexpr int lift = 3;

    VoiceSittingRuledLines *m_rules;
    VoiceSittingEditor *m_editor;
};

} // namespace

VoiceSittingSmallPageStep::VoiceSittingSmallPageStep(WorkspaceStore &workspace, std::function<void()> onDone,
                                                     QWidget *parent)
    : VoiceSittingWritingStep(parent)
    , m_model(std::make_unique<VoiceSittingSmallPageModel>(workspace, std::move(onDone)))
{
    VoiceLabColumns *columns =
        beginColumns(QStringLiteral("voiceSittingSmallPage"), QStringLiteral("One small page."),
                     QStringLiteral("It has a ceiling, not a target. Add anything you like — details from your own "
                                    "life, or ones you make up. It only has to sound like you."));
    VoiceSittingSmallPageModel *model = m_model.get();
    QVBoxLayout *main = columns->main();
    m_prompt = new VoiceLabText(QString(), VoiceLabStyle::serif(22), Palette::ink());
    m_prompt->setObjectName(QStringLiteral("smallPagePrompt"));
    main->addWidget(m_prompt);
    auto *different = new VoiceLabLinkButton(QStringLiteral("Give me a different one"));
    different->setObjectName(QStringLiteral("differentPrompt"));
    main->addWidget(different, 0, Qt::AlignLeft);

    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(14);
    // The line spacing of 10 gives way to the pitch set next.
    m_editor = new VoiceSittingEditor(17, 10);
    // The page's lines follow its rules, whatever the font's own height.
    m_editor->setRuledPitch(31);
    m_editor->setObjectName(QStringLiteral("smallPageEditor"));
    m_editor->setAccessibleName(QStringLiteral("Your page"));
    // VoiceSittingView gives focus to a step's proxy first, so the writer can type as soon as the
    // step opens.
    setFocusProxy(m_editor);
    pageRow->addWidget(new RuledPage(m_editor), 1);
    m_dots = new VoiceSittingSentenceDots;
    pageRow->addWidget(m_dots, 0, Qt::AlignTop | Qt::AlignHCenter);
    main->addLayout(pageRow);

    m_ceiling = VoiceLabStyle::aside(QString());
    m_ceiling->setObjectName(QStringLiteral("ceilingNote"));
    main->addWidget(m_ceiling);

    auto *actions = new QHBoxLayout;
    auto *pass = new VoiceLabLinkButton(QStringLiteral("Pass"));
    pass->setObjectName(QStringLiteral("smallPagePass"));
    actions->addWidget(pass);
    actions->addStretch(1);
    m_onward = new VoiceLabPrimaryButton(QStringLiteral("On to refusals →"));
    m_onward->setObjectName(QStringLiteral("onToRefusals"));
    actions->addWidget(m_onward);
    m_keep = new VoiceLabPrimaryButton(QStringLiteral("Keep this page"));
    m_keep->setObjectName(QStringLiteral("keepPage"));
    actions->addWidget(m_keep);
    main->addLayout(actions);

    finishColumns(columns);

    followEditor(model, &VoiceSittingSmallPageModel::text, &VoiceSittingSmallPageModel::setText);
    connect(different, &QAbstractButton::clicked, model, &VoiceSittingSmallPageModel::nextPrompt);
    connect(pass, &QAbstractButton::clicked, model, &VoiceSittingSmallPageModel::pass);
    connect(m_onward, &QAbstractButton::clicked, model, &VoiceSittingSmallPageModel::onward);
    connect(m_keep, &QAbstractButton::clicked, model, &VoiceSittingSmallPageModel::keep);
    connect(model, &VoiceSittingSmallPageModel::changed, this, &VoiceSittingSmallPageStep::refresh);
    m_model->appeared();
    refresh();
}

VoiceSittingSmallPageStep::~VoiceSittingSmallPageStep() = default;

void VoiceSittingSmallPageStep::refresh()
{
    // Made before any control is shown or hidden and destroyed after the margin is renewed, so it
    // compares focus across the whole update.
    VoiceSittingFocusKeeper focus(this);
    // Focus lost during the update goes to the way on if that is shown, else to the editor.
    focus.setFallback(m_model->showsOnward() ? m_onward : static_cast<QWidget *>(m_editor));
    m_prompt->setText(m_model->prompt());
    // Does nothing while the editor already holds this text, so typing keeps its cursor.
    m_editor->setText(m_model->text());
    m_dots->setDots(m_model->dotCount(), m_model->ceiling(), m_model->completeSentences(), m_model->dotsLabel());
    const QString ceiling = m_model->ceilingNote();
    m_ceiling->setText(ceiling);
    // Hidden when empty, so the note takes no room in the column.
    m_ceiling->setVisible(!ceiling.isEmpty());
    showKeepOrOnward(m_model->showsOnward(), m_model->canKeep());
    refreshMargin();
}

void VoiceSittingSmallPageStep::refreshMargin()
{
    const VoiceSittingContent::SmallPage &page = VoiceSittingContent::smallPage();
    // While the page is being read, one fixed key stands for the waiting text; after that the note
    // itself is the key. The margin is therefore rebuilt when a reading starts or a different note
    // arrives, and left alone on refreshes caused by typing.
    const QString key = m_model->isReading() ? QStringLiteral("reading") : m_model->note().value_or(QString());
    if (!m_margin->needs(key))
        return;
    QVBoxLayout *margin = m_margin->begin(key);
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("In the margin")));
    if (m_model->isReading()) {
        VoiceLabText *reading = VoiceLabStyle::aside(QStringLiteral("Reading your page…"));
        reading->setObjectName(QStringLiteral("pageReading"));
        margin->addWidget(reading);
    } else if (const std::optional<QString> &note = m_model->note()) {
        auto *text = new VoiceLabText(*note, VoiceLabStyle::serif(19), Palette::ink());
        text->setObjectName(QStringLiteral("pageNote"));
        margin->addWidget(text);
        margin->addWidget(VoiceLabStyle::aside(QStringLiteral("In pencil. One page is a sighting, not a pattern.")));
    } else {
        margin->addWidget(VoiceLabStyle::body(page.beforeNote, 15));
    }
    margin->addWidget(new VoiceSittingDivider(8));
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Why this one")));
    margin->addWidget(VoiceLabStyle::body(page.why, 13.5));
    m_margin->show();
}

} // namespace scrivet
