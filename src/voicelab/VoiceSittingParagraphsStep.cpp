/*
 * Lets the writer choose a source paragraph and rework it beside the original. Chip clicks, edits
 * and buttons go to VoiceSittingParagraphsModel; its changed signal runs refresh(), which copies
 * the state back and then has refreshMargin() rebuild the notes if they differ. ChipGrid places
 * the chips itself, without a layout. The constructor has a fixed order: the columns are begun,
 * filled and finished, then the editor and signals are connected, and only then is the model told
 * that the page has appeared.
 */
#include "voicelab/VoiceSittingParagraphsStep.h"

#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "model/voice/VoiceSittingContent.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceSittingParts.h"
#include "voicelab/models/VoiceSittingStepsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// Both numbers go into the column count, the height and the placing of the chips, so those agree
// only while they share these constants.
constexpr int chipMinimumWidth = 170;
constexpr int chipSpacing = 8;

// A paragraph source's chip: its kind (and "kept"), then its title, on the
// card colour; a 2 pt accent outline when selected.
class SourceChip final : public VoiceSittingSelectable {
public:
    explicit SourceChip(const VoiceSittingContent::ParagraphSource &source)
    {
        // The object name is also where the chip keeps its source's id: refresh() cuts off the
        // five characters of the prefix to get it back.
        setObjectName(QStringLiteral("chip_") + source.id);
        setAccessibleName(source.title);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(14, 10, 14, 10);
        stack->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        TextStyle kind = VoiceLabStyle::sans(10.5);
        kind.tracking = 1;
        top->addWidget(styledLabel(source.kind.toUpper(), kind, Palette::inkMuted()));
        m_kept = styledLabel(QStringLiteral("kept"), VoiceLabStyle::sans(11), Palette::accentDeep());
        m_kept->setObjectName(QStringLiteral("keptMark"));
        top->addWidget(m_kept);
        top->addStretch(1);
        stack->addLayout(top);
        stack->addWidget(styledLabel(source.title, VoiceLabStyle::sans(14.5), Palette::ink()));
    }

    // Sets the visible mark and the spoken description together, so that a screen reader learns
    // the same as the eye.
    void setKept(bool kept)
    {
        m_kept->setVisible(kept);
        setAccessibleDescription(kept ? QStringLiteral("kept") : QString());
    }

    // The size the content asks for; ChipGrid takes the height of its rows from it.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double stroke = isSelected() ? 2 : 1;
        painter.setPen(QPen(isSelected() ? Palette::accentDeep() : Palette::hairline(), stroke));
        painter.setBrush(Palette::surface());
        // The path is moved in by half the stroke, 1 when selected and 0.5 otherwise, so the
        // outline stays inside the chip. Selecting a chip thus changes its look but not its size.
        painter.drawRoundedRect(QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 4, 4);
        paintFocusRingInside(painter, *this, QRectF(rect()), 4, isSelected() ? stroke : 0);
    }

private:
    QLabel *m_kept;
};

// Chips in as many columns of at least 170 as the width holds, sharing the
// width equally; rows of the tallest chip's height.
class ChipGrid final : public QWidget {
public:
    // The number of rows follows from the width, so the height does too. The policy says so to the
    // layout around the grid, which then asks heightForWidth().
    ChipGrid()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Makes the grid the chip's parent, and so its owner. The chip gets its place only at the next
    // resizeEvent(), so chips are to be added before the grid is shown.
    void add(SourceChip *chip)
    {
        chip->setParent(this);
        m_chips.push_back(chip);
    }
    const std::vector<SourceChip *> &chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = columnCount(width);
        // Division rounded up, so a row that is only partly filled still counts: 5 chips in 3
        // columns give (5 + 2) / 3 = 2 rows.
        const int rows = (int(m_chips.size()) + columns - 1) / columns;
        // There is one gap fewer than there are rows: 2 rows of 60 need 2 * 60 + 8 = 128. An empty
        // grid takes no height.
        return rows > 0 ? rows * rowHeight() + (rows - 1) * chipSpacing : 0;
    }
    QSize sizeHint() const override { return QSize(4 * chipMinimumWidth + 3 * chipSpacing, heightForWidth(700)); }
    QSize minimumSizeHint() const override { return QSize(chipMinimumWidth, rowHeight()); }

protected:
    // Places the chips row by row with the same column count and row height that heightForWidth()
    // uses; if the two differed, the last row could be cut off or leave a gap.
    void resizeEvent(QResizeEvent *) override
    {
        const int columns = columnCount(width());
        // Kept as a fraction, so that the pixels left over by the division are spread over the
        // columns.
        const double columnWidth = double(width() - (columns - 1) * chipSpacing) / columns;
        const int height = rowHeight();
        for (size_t i = 0; i < m_chips.size(); ++i) {
            const int column = int(i) % columns;
            const int row = int(i) / columns;
            const int x = qRound(column * (columnWidth + chipSpacing));
            // Both edges are rounded, not the width, so errors do not add up. At a width of 600,
            // three columns of 194.67 run from 0 to 195, 203 to 397 and 405 to 600: the gaps stay
            // at 8 and the last chip ends at the grid's edge.
            const int right = qRound(column * (columnWidth + chipSpacing) + columnWidth);
            m_chips[i]->setGeometry(x, row * (height + chipSpacing), right - x, height);
        }
    }

private:
    // The last column needs no gap after it, so one gap is added to the width before dividing.
    // Three columns need 3 * 170 + 2 * 8 = 526: at 526 the result is 534 / 178 = 3, at 525 it is
    // 2. A grid narrower than one chip still has one column, which also keeps the callers from
    // dividing by zero.
    static int columnCount(int width) { return qMax(1, (width + chipSpacing) / (chipMinimumWidth + chipSpacing)); }
    // The tallest chip sets the height for all the rows. It is worked out anew at each call, and
    // is 0 without chips.
    int rowHeight() const
    {
        int height = 0;
        for (const SourceChip *chip : m_chips)
            height = qMax(height, chip->sizeHint().height());
        return height;
    }

    std::vector<SourceChip *> m_chips;
};

// The plain paragraph, on the panel colour.
class AsWrittenBox final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::panel()); }
};

} // namespace

VoiceSittingParagraphsStep::VoiceSittingParagraphsStep(WorkspaceStore &workspace, std::function<void()> onDone,
                                                       QWidget *parent)
    : VoiceSittingWritingStep(parent)
    , m_model(std::make_unique<VoiceSittingParagraphsModel>(workspace, std::move(onDone)))
{
    VoiceLabColumns *columns = beginColumns(
        QStringLiteral("voiceSittingParagraphs"), QStringLiteral("Make these yours."),
        QStringLiteral("Nobody in particular wrote them. Pick any that appeal — one is enough, three is plenty. Cut "
                       "anything, keep only what you'd keep. ") +
            QStringLiteral("Add anything you like — details from your own life, or ones you make up. It only has to "
                           "sound like you.") +
            QStringLiteral(" You can't get this wrong."));
    VoiceSittingParagraphsModel *model = m_model.get();
    QVBoxLayout *main = columns->main();

    auto *grid = new ChipGrid;
    grid->setObjectName(QStringLiteral("paragraphChips"));
    for (const VoiceSittingContent::ParagraphSource &source : VoiceSittingContent::paragraphSources()) {
        auto *chip = new SourceChip(source);
        // The id is copied into the handler, which runs long after the loop's reference to the
        // source has gone.
        connect(chip, &QAbstractButton::clicked, model, [model, id = source.id] { model->select(id); });
        grid->add(chip);
    }
    m_chips = grid;
    main->addWidget(grid);

    auto *versions = new QHBoxLayout;
    versions->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("As written")));
    auto *asWritten = new AsWrittenBox;
    auto *asWrittenLayout = new QVBoxLayout(asWritten);
    asWrittenLayout->setContentsMargins(20, 20, 20, 20);
    m_asWritten = new VoiceLabText(QString(), VoiceLabStyle::sans(15.5), Palette::inkSecondary(), 7);
    m_asWritten->setObjectName(QStringLiteral("asWritten"));
    asWrittenLayout->addWidget(m_asWritten);
    left->addWidget(asWritten);
    // Takes up the spare height, so the panel stays as tall as its paragraph. On the right the box
    // itself stretches instead, to give room for writing.
    left->addStretch(1);
    versions->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Yours")));
    auto *box = VoiceLabStyle::fieldBox();
    box->setMinimumHeight(280);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 14, 14, 14);
    m_editor = new VoiceSittingEditor(16.5, 8);
    m_editor->setObjectName(QStringLiteral("paragraphVersion"));
    boxLayout->addWidget(m_editor);
    right->addWidget(box, 1);
    versions->addLayout(right, 1);
    main->addLayout(versions);

    auto *actions = new QHBoxLayout;
    // Built without a title; refresh() sets the text for this button and for the one that tries
    // the next paragraph.
    m_pass = new VoiceLabLinkButton(QString());
    m_pass->setObjectName(QStringLiteral("paragraphsPass"));
    actions->addWidget(m_pass);
    actions->addStretch(1);
    m_try = new VoiceLabSecondaryButton(QString());
    m_try->setObjectName(QStringLiteral("tryNextParagraph"));
    actions->addWidget(m_try);
    actions->addSpacing(6);
    m_onward = new VoiceLabPrimaryButton(QStringLiteral("On to a small page →"));
    m_onward->setObjectName(QStringLiteral("onToSmallPage"));
    actions->addWidget(m_onward);
    m_keep = new VoiceLabPrimaryButton(QStringLiteral("Keep it →"));
    m_keep->setObjectName(QStringLiteral("keepParagraph"));
    actions->addWidget(m_keep);
    main->addLayout(actions);

    finishColumns(columns);

    // Hands over the model's getter and setter for the text, so this class makes no textChanged
    // connection of its own.
    followEditor(model, &VoiceSittingParagraphsModel::workingText, &VoiceSittingParagraphsModel::setWorkingText);
    connect(m_pass, &QAbstractButton::clicked, model, &VoiceSittingParagraphsModel::passOn);
    connect(m_try, &QAbstractButton::clicked, model, &VoiceSittingParagraphsModel::tryNext);
    connect(m_onward, &QAbstractButton::clicked, model, &VoiceSittingParagraphsModel::onward);
    connect(m_keep, &QAbstractButton::clicked, model, &VoiceSittingParagraphsModel::keep);
    connect(model, &VoiceSittingParagraphsModel::changed, this, &VoiceSittingParagraphsStep::refresh);
    // Called after changed has been connected, so a change it makes is not missed. The refresh()
    // that follows fills the page even if no signal came.
    m_model->appeared();
    refresh();
}

VoiceSittingParagraphsStep::~VoiceSittingParagraphsStep() = default;

// Brings the whole page in line with the model, whatever has changed. The source is fetched once,
// so the chips, the original text and the editor's name all speak of the same paragraph.
void VoiceSittingParagraphsStep::refresh()
{
    const VoiceSittingContent::ParagraphSource source = m_model->selectedSource();
    VoiceSittingFocusKeeper focus(this);
    // Where the keyboard goes if its control is hidden below: to the onward button when that is
    // shown, otherwise to the editor. The cast gives both branches a common type.
    focus.setFallback(m_model->showsOnward() ? m_onward : static_cast<QWidget *>(m_editor));
    // The cast is right because the constructor stores a ChipGrid here, and it must stay so if the
    // grid is ever replaced.
    for (SourceChip *chip : static_cast<ChipGrid *>(m_chips)->chips()) {
        // Drops "chip_", which is five characters long. The prefix and this number have to change
        // together.
        const QString id = chip->objectName().mid(5);
        chip->setSelected(id == source.id);
        chip->setKept(m_model->isKept(id));
    }
    m_asWritten->setText(source.text);
    m_editor->setText(m_model->workingText());
    m_editor->setAccessibleName(QStringLiteral("Your version of ") + source.title.toLower());
    m_pass->setText(m_model->passTitle());
    const bool onward = m_model->showsOnward();
    const QString tryTitle = m_model->tryTitle();
    // Needs both conditions: the onward stage must be reached, and the model must have a title to
    // offer. An empty title hides the button instead of showing it blank.
    m_try->setVisible(onward && !tryTitle.isEmpty());
    m_try->setText(tryTitle);
    showKeepOrOnward(onward, m_model->canKeep());
    refreshMargin();
}

// Rebuilds the margin only when its key has changed, so typing that alters none of its content
// leaves the widgets in place.
void VoiceSittingParagraphsStep::refreshMargin()
{
    using Margin = VoiceSittingParagraphsModel::Margin;
    const Margin shown = m_model->margin();
    const QStringList notes = m_model->notes();
    // The source's id is part of the key, so choosing another paragraph rebuilds the margin even
    // if its state and notes are the same. The separator keeps the joined notes from running into
    // each other.
    const QString key = m_model->selectedSource().id + QChar(0x1F) + QString::number(int(shown)) + QChar(0x1F) +
        notes.join(QChar(0x1F));
    if (!m_margin->needs(key))
        return;
    QVBoxLayout *margin = m_margin->begin(key);
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("What your edits told me")));
    // There is no default branch, so a compiler that checks enum switches can point out a state
    // added later and not handled here.
    switch (shown) {
    case Margin::reading: margin->addWidget(VoiceLabStyle::aside(QStringLiteral("Reading your version…"))); break;
    case Margin::tooClose:
        margin->addWidget(VoiceLabStyle::body(VoiceSittingParagraphsModel::tooCloseNote(), 13.5));
        break;
    case Margin::notes:
        // A finished reading may have no notes. The margin then says so with one line, and the
        // loop adds nothing.
        if (notes.isEmpty())
            margin->addWidget(VoiceLabStyle::body(VoiceSittingParagraphsModel::unreadNote(), 13.5));
        for (qsizetype i = 0; i < notes.size(); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            // The number is counted from 1 for the reader. Aligned to the top, it stays beside the
            // first line of a note that runs over several.
            row->addWidget(styledLabel(QString::number(i + 1), VoiceLabStyle::sans(12), Palette::inkMuted()), 0,
                           Qt::AlignTop);
            auto *note = new VoiceLabText(notes.at(i), VoiceLabStyle::sans(14.5), Palette::ink());
            note->setObjectName(QStringLiteral("paragraphNote"));
            row->addWidget(note, 1);
            margin->addLayout(row);
        }
        break;
    case Margin::invitation:
        margin->addWidget(VoiceLabStyle::body(VoiceSittingParagraphsModel::invitation(), 13.5));
        break;
    }
    // Comes last, once the new content is complete, and is skipped with the rest when the key has
    // not changed.
    m_margin->show();
}

} // namespace scrivet
