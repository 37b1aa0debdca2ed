/*
 * Shows a list of sentences to check and, in the margin, notes on the checked ones. The choices
 * live in the model: a click on a row calls toggle(), and the model's changed signal runs
 * refresh(), which sets each row's check from isChecked() and builds the margin again if the notes
 * differ. A row paints itself whole, box, wrapped sentence and outline, so its height and its
 * painting must agree on the same text width.
 */
#include "voicelab/VoiceSittingRefusalsStep.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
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

// One refusal: its check box and sentence, struck through while checked.
class VoiceSittingRefusalRow final : public VoiceSittingSelectable {
public:
    explicit VoiceSittingRefusalRow(const VoiceSittingContent::Refusal &refusal) : m_id(refusal.id)
    {
        setObjectName(QStringLiteral("refusal_") + refusal.id);
        setText(refusal.text);
        setAccessibleName(refusal.text);
        setFont(VoiceLabStyle::sans(16).font());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString &id() const { return m_id; }

    bool hasHeightForWidth() const override { return true; }
    // The height is that of the wrapped sentence plus 14 above and below, but at least 56. A
    // sentence 20 tall would need 48 and gets 56; one that wraps to 40 gets 68. The 10000 only
    // leaves room for the wrapping to run on.
    int heightForWidth(int width) const override
    {
        const QRect text =
            QFontMetrics(font()).boundingRect(QRect(0, 0, textWidth(width), 10000), Qt::TextWordWrap, this->text());
        return qMax(56, text.height() + 2 * 14);
    }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    QSize minimumSizeHint() const override { return QSize(200, 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool checked = isSelected();
        const double stroke = checked ? 2 : 1;
        painter.setPen(QPen(checked ? Palette::accentDeep() : Palette::hairline(), stroke));
        painter.setBrush(checked ? withOpacity(Qt::white, 0.7) : Palette::surface());
        painter.drawRoundedRect(QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 4, 4);

        const QRectF icon(20, (height() - 18) / 2.0, 18, 18);
        paintSymbol(painter, checked ? Symbol::checkmarkSquareFill : Symbol::square, icon,
                    checked ? Palette::accentDeep() : Palette::inkMuted());

        QFont font = this->font();
        // The strike goes on a copy, so the font that heightForWidth() measures stays as it was.
        font.setStrikeOut(checked);
        painter.setFont(font);
        painter.setPen(isHovering() && !checked ? Palette::inkSecondary() : Palette::ink());
        const QRect text(20 + 18 + 14, 0, textWidth(width()), height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, this->text());
        paintFocusRingInside(painter, *this, QRectF(rect()), 4, checked ? stroke : 0);
    }

    void enterEvent(QEnterEvent *event) override
    {
        m_hovering = true;
        update();
        VoiceSittingSelectable::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovering = false;
        update();
        VoiceSittingSelectable::leaveEvent(event);
    }

private:
    bool isHovering() const { return m_hovering; }
    // Takes off the left edge, box, gap and right edge, 72 in all: a row 600 wide leaves 528 for
    // the text. The floor of 40 keeps the width positive on very narrow rows.
    static int textWidth(int width) { return qMax(40, width - 20 - 18 - 14 - 20); }

    QString m_id;
    bool m_hovering = false;
};

VoiceSittingRefusalsStep::VoiceSittingRefusalsStep(WorkspaceStore &workspace, std::function<void()> onDone,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<VoiceSittingRefusalsModel>(workspace, std::move(onDone)))
{
    setObjectName(QStringLiteral("voiceSittingRefusals"));
    auto *columns = VoiceLabColumns::fill(this, 14);
    VoiceSittingRefusalsModel *model = m_model.get();

    QVBoxLayout *main = columns->main();
    main->addWidget(VoiceLabStyle::heading(QStringLiteral("Which would you be embarrassed to sign?"), 38));
    main->addWidget(VoiceLabStyle::body(
        QStringLiteral("Choose any, or none. What you refuse tells me as much as what you reach for."), 15));
    for (const VoiceSittingContent::Refusal &refusal : VoiceSittingContent::refusals()) {
        auto *row = new VoiceSittingRefusalRow(refusal);
        // The id is copied, so the lambda needs neither the row nor the loop variable. The model
        // is the context: as a member it is destroyed before QWidget deletes the rows, and the
        // connection ends with it.
        connect(row, &QAbstractButton::clicked, model, [model, id = refusal.id] { model->toggle(id); });
        main->addWidget(row);
        m_rows.push_back(row);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *portrait = new VoiceLabPrimaryButton(QStringLiteral("See the portrait →"));
    portrait->setObjectName(QStringLiteral("seePortrait"));
    connect(portrait, &QAbstractButton::clicked, model, &VoiceSittingRefusalsModel::seePortrait);
    actions->addWidget(portrait);
    main->addLayout(actions);

    m_margin = std::make_unique<VoiceSittingMargin>(columns->margin());
    columns->finish();
    skipVoiceSittingScrollers(columns);

    connect(model, &VoiceSittingRefusalsModel::changed, this, &VoiceSittingRefusalsStep::refresh);
    // The signal is connected first, so a change made in appeared() is not missed; the direct
    // refresh() fills the step even when none is signalled.
    m_model->appeared();
    refresh();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares ahead.
VoiceSittingRefusalsStep::~VoiceSittingRefusalsStep() = default;

void VoiceSittingRefusalsStep::refresh()
{
    for (VoiceSittingRefusalRow *row : m_rows) {
        // A click does not check the row by itself, so this line is what moves the mark.
        row->setSelected(m_model->isChecked(row->id()));
        row->update();
    }
    const QStringList notes = m_model->notes();
    // The separator keeps lists apart that would otherwise join to the same text, such as "ab" and
    // "c" against "a" and "bc".
    const QString key = notes.join(QChar(0x1F));
    if (!m_margin->needs(key))
        return;
    QVBoxLayout *margin = m_margin->begin(key);
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("What you won't do")));
    if (notes.isEmpty())
        margin->addWidget(VoiceLabStyle::body(VoiceSittingRefusalsModel::nothingYet(), 15));
    for (const QString &note : notes) {
        auto *text = new VoiceLabText(note, VoiceLabStyle::serif(18), Palette::ink());
        text->setObjectName(QStringLiteral("refusalNote"));
        margin->addWidget(text);
        margin->addWidget(new VoiceSittingDivider);
    }
    m_margin->show();
}

} // namespace scrivet
