/*
 * Builds the card for entering a writing sample by typing, pasting or uploading, and keeps it in
 * step with an input model. Typing is sent to the model's setText, while upload and clear go to
 * the model alone. Its changed signal runs refresh, which copies the model's state back into the
 * widgets. The model and the file chooser are held by reference, so both must outlive the card.
 */
#include "voicelab/VoiceSampleInputCard.h"

#include "design/FocusRing.h"
#include "design/PaintedButton.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceSampleInputModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The editor's box: the card colour inside a fine rule, corner radius 8.
class EditorBox final : public QWidget {
protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The placeholder is a child of the box but not in its layout, so it has to be placed by
        // hand on each resize. It is found by object name, which must match the one set in the
        // card's constructor.
        if (auto *placeholder = findChild<VoiceLabText *>(QStringLiteral("samplePlaceholder"))) {
            // Leaves 14 on each side, so a box 400 wide gives the placeholder 372; a very narrow
            // box still gives at least 1. The offsets 14 and 12 are the box layout's margins of 10
            // and 8 plus the editor's default document margin of 4, which puts the placeholder
            // where typed text begins.
            const int width = qMax(1, this->width() - 28);
            placeholder->setGeometry(14, 12, width, placeholder->heightForWidth(width));
        }
        QWidget::resizeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::hairline(), 0.75));
        painter.setBrush(Palette::surface());
        // The half-pixel inset keeps the outline's outer half from being clipped at the widget's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// "Upload a file": the document symbol and the words in the accent, in a
// capsule outline.
class UploadButton final : public PaintedButton {
public:
    // The left margin of 24 makes room for the symbol: it is painted 11 wide from x = 8, so it
    // ends at 19 and leaves a gap of 5 before the words.
    UploadButton() : PaintedButton(QString(), QMarginsF(8 + 16, 5, 8, 5), nullptr)
    {
        setFont(VoiceLabStyle::sans(12).font());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(isHovering() ? Palette::inkMuted() : Palette::hairline(), 0.75));
        painter.setBrush(Qt::NoBrush);
        // A radius of half the height turns the ends into half circles, whatever height the font
        // gives the button.
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        // Centres the symbol vertically: in a button 24 high it starts at 6.5.
        paintSymbol(painter, Symbol::docText, QRectF(8, (height() - 11) / 2.0, 11, 11), Palette::accent());
        painter.setPen(Palette::accent());
        painter.setFont(font());
        painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }
};

// Background of the file name chip, a filled capsule with no outline; its text and clear button
// are laid out on top by the card.
class SampleChip final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, Palette::panel());
    }
};

// A bare cross. QAbstractButton draws nothing itself, so the painting is done here. The symbol is
// 8 wide in a 12 wide button, which leaves 2 on every side that still takes clicks.
class ClearButton final : public QAbstractButton {
public:
    ClearButton()
    {
        setFixedSize(12, 12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::xmark, QRectF(2, 2, 8, 8), Palette::inkMuted());
    }
};

} // namespace

// Creates the widgets first and connects the model last, then calls refresh, which touches nearly
// all of them and so needs them to exist.
VoiceSampleInputCard::VoiceSampleInputCard(VoiceSampleInputModel &model, FileChooser &chooser,
                                           const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_editor(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("sampleInputCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *box = new EditorBox;
    box->setMinimumHeight(140);
    box->setMaximumHeight(220);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    m_editor->setObjectName(QStringLiteral("sampleEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(VoiceLabStyle::sans(15).font());
    // Tab moves on to the card's buttons rather than typing into the sample.
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(QStringLiteral("Your writing sample"));
    m_editor->setAccessibleDescription(
        QStringLiteral("Paste a paragraph of your own writing, or use the upload button to read it from a file."));
    QPalette colors = m_editor->palette();
    // The editor's base is transparent and its viewport unfilled, so the rounded box painted
    // behind it shows through instead of a square-cornered background.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    m_editor->setPalette(colors);
    m_editor->viewport()->setAutoFillBackground(false);
    boxLayout->addWidget(m_editor);
    auto *placeholderText = new VoiceLabText(placeholder, VoiceLabStyle::sans(15), Palette::inkMuted());
    placeholderText->setObjectName(QStringLiteral("samplePlaceholder"));
    placeholderText->setParent(box);
    // The placeholder joins the box after the editor and so lies above it. Letting the mouse
    // through means a click on the hint still lands in the editor.
    placeholderText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder = placeholderText;
    column->addWidget(box);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(4, 0, 4, 0);
    controls->setSpacing(8);
    auto *upload = new UploadButton;
    upload->setObjectName(QStringLiteral("uploadSample"));
    // The tooltip and the accessible description both take the accepted formats from the model's
    // one constant, so they cannot disagree.
    upload->setToolTip(QStringLiteral("Read a writing sample from a ") + VoiceSampleInputModel::formats +
                       QStringLiteral(" file"));
    upload->setAccessibleDescription(QStringLiteral("Opens a file picker. Accepts ") + VoiceSampleInputModel::formats +
                                     QStringLiteral("."));
    m_upload = upload;
    connect(upload, &QAbstractButton::clicked, this, [this, &chooser] { m_model.upload(chooser); });
    controls->addWidget(upload);

    m_chip = new SampleChip;
    m_chip->setObjectName(QStringLiteral("sampleFileChip"));
    m_chip->setMaximumWidth(220);
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(8, 4, 8, 4);
    chipRow->setSpacing(4);
    m_chipText = styledLabel(QString(), VoiceLabStyle::sans(11), Palette::inkSecondary());
    chipRow->addWidget(m_chipText, 1);
    auto *clear = new ClearButton;
    clear->setObjectName(QStringLiteral("clearSample"));
    clear->setToolTip(QStringLiteral("Clear this sample"));
    m_clear = clear;
    connect(clear, &QAbstractButton::clicked, &m_model, &VoiceSampleInputModel::clear);
    chipRow->addWidget(clear);
    controls->addWidget(m_chip);
    controls->addStretch(1);
    m_count = styledLabel(QString(), VoiceLabStyle::sans(11), Palette::inkMuted());
    m_count->setObjectName(QStringLiteral("sampleCount"));
    // Room for the widest count, so the row does not jump while typing.
    m_count->setMinimumWidth(QFontMetrics(m_count->font()).horizontalAdvance(QStringLiteral("00,000 characters")));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls->addWidget(m_count);
    column->addLayout(controls);

    m_note = new VoiceLabText(QString(), VoiceLabStyle::sans(12), Palette::inkMuted());
    m_note->setObjectName(QStringLiteral("sampleNote"));
    auto *noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(4, 0, 0, 0);
    noteRow->addWidget(m_note);
    column->addLayout(noteRow);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setText(m_editor->toPlainText()); });
    connect(&m_model, &VoiceSampleInputModel::changed, this, &VoiceSampleInputCard::refresh);
    // The model has no access to the widgets, so it asks for the keyboard through a signal.
    connect(&m_model, &VoiceSampleInputModel::focusRequested, m_editor,
            [this] { m_editor->setFocus(Qt::OtherFocusReason); });
    // The model may already hold a sample when the card is made, and its signal reports only later
    // changes.
    refresh();
}

void VoiceSampleInputCard::refresh()
{
    // Text is set only when it differs. After a keystroke the two already agree, and setting it
    // anyway would send the cursor to the start, drop the undo history and emit textChanged again,
    // which leads back here.
    if (m_editor->toPlainText() != m_model.text())
        m_editor->setPlainText(m_model.text());
    m_placeholder->setVisible(m_model.text().isEmpty());
    m_upload->setText(m_model.uploadLabel());
    m_upload->setAccessibleName(m_model.uploadAccessibleName());
    m_upload->updateGeometry();
    const QString chip = m_model.chipText();
    m_chip->setVisible(!chip.isEmpty());
    // The chip is at most 220 wide. Its side margins take 8 + 8, and the spacing and clear button
    // take 4 + 12, which leaves 188 for the name. Cutting in the middle keeps both the beginning
    // and the file extension readable.
    m_chipText->setText(QFontMetrics(m_chipText->font()).elidedText(chip, Qt::ElideMiddle, 220 - 16 - 16));
    // Assistive technology gets the full text, not the shortened one.
    m_chip->setAccessibleName(chip);
    if (m_model.sourceFilename())
        m_clear->setAccessibleName(QStringLiteral("Clear the sample imported from ") + *m_model.sourceFilename());
    m_count->setText(m_model.countText());
    m_count->setVisible(!m_model.text().isEmpty());
    using Note = VoiceSampleInputModel::NoteKind;
    const Note note = m_model.noteKind();
    m_note->setVisible(note != Note::none);
    m_note->setText(m_model.noteText());
    // An import error gets the strongest colour and an overlong text the next; other notes are
    // muted. The colour for none does not matter, as the note is hidden then.
    m_note->setColor(note == Note::importError   ? Palette::ochreDeep()
                         : note == Note::tooLong ? Palette::inkSecondary()
                                                 : Palette::inkMuted());
}

} // namespace scrivet
