/*
 * Lays out the form for one writing sample and keeps it in step with a model. Title and kind go to
 * the model as the user edits them, and the model's change signal runs refresh, which writes
 * title, kind, refusal and the state of the add button back into the controls. The input card
 * works directly on the model's own input. The model is held by reference, so it must outlive the
 * sheet. Both buttons only emit signals and leave the action to whoever listens.
 */
#include "voicelab/VoiceLabAddSampleSheet.h"

#include "design/FocusRing.h"
#include "design/PaintedButton.h"
#include "design/StyledLabel.h"
#include "design/TextField.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceSampleInputCard.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoiceLabAddSampleModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// "Add sample": light on the accent capsule while enough text is in, grey
// on light grey (and disabled) below.
class AddButton final : public PaintedButton {
public:
    AddButton() : PaintedButton(QStringLiteral("Add sample"), QMarginsF(20, 7, 20, 7), nullptr)
    {
        setFont(VoiceLabStyle::sans(13, QFont::DemiBold).font());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        painter.setPen(Qt::NoPen);
        // Enabled, pressed and disabled each get their own fill. The pressed shade is considered
        // only while the button is enabled.
        painter.setBrush(isEnabled() ? (isDown() ? Palette::accentDeep() : Palette::accent()) : Palette::panel());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(isEnabled() ? Palette::surface() : Palette::inkMuted());
        painter.setFont(font());
        painter.drawText(labelRect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, shape, shape.height() / 2);
    }
};

// The returned column takes ownership of `control`. Only the visible label is put in capitals; the
// controls carry their own accessible names in normal case.
QWidget *field(const QString &label, QWidget *control)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    TextStyle style = VoiceLabStyle::sans(10.5);
    style.tracking = 1;
    layout->addWidget(styledLabel(label.toUpper(), style, Palette::inkMuted()));
    layout->addWidget(control);
    return column;
}

// Return in the title field does not add the sample.
class TitleField final : public TextField {
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Covers both the main Return key and Enter on the keypad. Accepting the event keeps it
        // from travelling up to the sheet, and skipping the base class means the field does not
        // emit returnPressed either.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        TextField::keyPressEvent(event);
    }
};

} // namespace

VoiceLabAddSampleSheet::VoiceLabAddSampleSheet(VoiceLabAddSampleModel &model, FileChooser &chooser, QWidget *window)
    : Sheet(window)
    , m_model(model)
{
    setObjectName(QStringLiteral("addSampleSheet"));
    setAccessibleName(QStringLiteral("Add a writing sample"));
    setFixedWidth(620);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    column->addWidget(styledLabel(QStringLiteral("Add a writing sample"), VoiceLabStyle::serif(19), Palette::ink()));

    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    m_title = new TitleField;
    m_title->setObjectName(QStringLiteral("sampleTitleField"));
    m_title->setPlaceholderText(QStringLiteral("Untitled sample"));
    m_title->setAccessibleName(QStringLiteral("Sample title"));
    m_title->setFont(VoiceLabStyle::sans(13).font());
    row->addWidget(field(QStringLiteral("Title"), m_title), 1);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("sampleKindPicker"));
    m_kind->setAccessibleName(QStringLiteral("Kind of writing"));
    m_kind->setFixedWidth(160);
    // Items are added in the order of modeChoices, so an index in the picker is also an index in
    // that list. The activated handler and refresh both rely on this.
    for (const std::optional<Mode> &mode : VoiceLabAddSampleModel::modeChoices())
        m_kind->addItem(VoiceLabPresentation::modeLabel(mode));
    row->addWidget(field(QStringLiteral("Kind of writing"), m_kind));
    column->addLayout(row);

    m_card = new VoiceSampleInputCard(model.input(), chooser,
                                      QStringLiteral("Paste a paragraph of your own writing — or upload a file…"));
    column->addWidget(m_card);
    m_refusal = new VoiceLabText(QString(), VoiceLabStyle::sans(12), Palette::ochreDeep());
    m_refusal->setObjectName(QStringLiteral("sampleRefusal"));
    column->addWidget(m_refusal);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new VoiceLabPlainButton(QStringLiteral("Cancel"), VoiceLabStyle::sans(13), Palette::inkSecondary());
    cancel->setObjectName(QStringLiteral("cancelAddSample"));
    connect(cancel, &QAbstractButton::clicked, this, &VoiceLabAddSampleSheet::cancelPressed);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_add = new AddButton;
    m_add->setObjectName(QStringLiteral("addSample"));
    connect(m_add, &QAbstractButton::clicked, this, &VoiceLabAddSampleSheet::addPressed);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText, so the title that refresh writes
    // does not come back to the model as another edit.
    connect(m_title, &QLineEdit::textEdited, &m_model, &VoiceLabAddSampleModel::setTitle);
    // activated likewise fires only when the user picks an item, not on setCurrentIndex. An index
    // outside the list would give an empty mode.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_model.setMode(VoiceLabAddSampleModel::modeChoices().value(index)); });
    connect(&m_model, &VoiceLabAddSampleModel::changed, this, &VoiceLabAddSampleSheet::refresh);
    // The change signal reports only later changes, so the first state has to be fetched here.
    refresh();
}

void VoiceLabAddSampleSheet::refresh()
{
    // While the user types, the model usually holds the same text already. Setting it again would
    // move the cursor to the end and clear the undo history, so the field is written only when the
    // two differ.
    if (m_title->text() != m_model.title())
        m_title->setText(m_model.title());
    // A mode that is not in the list gives -1, which leaves the picker without a selection.
    m_kind->setCurrentIndex(int(VoiceLabAddSampleModel::modeChoices().indexOf(m_model.mode())));
    // Without a refusal the label is hidden, not just emptied, so it takes up no room between the
    // card and the buttons.
    m_refusal->setVisible(m_model.refusal().has_value());
    m_refusal->setText(m_model.refusal().value_or(QString()));
    m_add->setEnabled(m_model.canAdd());
}

} // namespace scrivet
