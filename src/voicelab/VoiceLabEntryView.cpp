/*
 * Builds the whole front page in one pass inside the constructor. The fixed texts go into Door
 * records, and each record becomes a DoorCard that keeps its own copy of the callback for its
 * press. The portrait is read while the margin is built and not stored, so a later change to it
 * shows only in a newly made view. Optional values and callbacks decide which parts exist: without
 * a next step, a skip callback or an `asOf`, the page takes another shape. On the preview lines,
 * positions from 0 to 100 become points only at paint time.
 */
#include "voicelab/VoiceLabEntryView.h"

#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabNextStepCard.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/models/VoiceLabRouterModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The texts of one card. Every field is a QString and the records are filled by position, so
// swapping two fields here would still compile and put texts in the wrong places. An empty
// `tagline` leaves the tag out. `name` is not shown on the card; it only goes into object names.
struct Door {
    QString numeral;
    QString tagline;
    QString title;
    QString description;
    QString meta;
    QString link;
    QString name;
};

// One of the entry's three doors, on the card colour, at least 340 tall.
class DoorCard final : public QWidget {
public:
    // Stacks the head row, title, description, a stretch, the hairline and the foot row. The
    // stretch takes up spare height, so in a card taller than its texts the line and link sit at
    // the bottom. `open` is called without a check, and an empty std::function throws when called,
    // so the caller must set it.
    DoorCard(const Door &door, std::function<void()> open)
    {
        // With `name` "Sit" the card is "doorSit" and its link below is "doorSitLink".
        setObjectName(QStringLiteral("door") + door.name);
        setMinimumHeight(340);
        // The three cards share the row's width equally, whatever their texts.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::MinimumExpanding);
        // The Ignored width policy drops the size hint, so this minimum is what stops a card from
        // being squeezed away. Three cards and the two gaps of 14 need at least 3 * 160 + 28 = 508
        // across.
        setMinimumWidth(160);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(14);

        auto *head = new QHBoxLayout;
        head->addWidget(styledLabel(door.numeral, VoiceLabStyle::serif(17), Palette::inkMuted()));
        head->addStretch(1);
        // The stretch before this pushes the tag to the right edge; without a tag the numeral
        // simply stays at the left.
        if (!door.tagline.isEmpty()) {
            TextStyle tag = VoiceLabStyle::sans(10.5);
            tag.tracking = 1;
            head->addWidget(styledLabel(door.tagline.toUpper(), tag, Palette::accentDeep()));
        }
        column->addLayout(head);
        column->addWidget(VoiceLabStyle::heading(door.title, 26));
        column->addWidget(VoiceLabStyle::body(door.description, 14));
        column->addStretch(1);
        auto *rule = new QWidget;
        rule->setFixedHeight(1);
        // A plain QWidget paints no background of its own inside a parent, so the one-pixel line
        // shows only because it fills itself with its Window colour.
        rule->setAutoFillBackground(true);
        QPalette colors = rule->palette();
        colors.setColor(QPalette::Window, Palette::hairline());
        rule->setPalette(colors);
        column->addWidget(rule);

        auto *foot = new QHBoxLayout;
        // The meta line wraps rather than being cut when the card is narrow.
        foot->setSpacing(8);
        // The stretch factor of 1 gives the meta text all the width that the link, with 0, does
        // not need. Both are aligned to the bottom, so a meta text of two lines grows upward and
        // the link stays put.
        foot->addWidget(new VoiceLabText(door.meta, VoiceLabStyle::sans(12.5), Palette::inkSecondary()), 1,
                        Qt::AlignBottom);
        auto *link = new VoiceLabPlainButton(door.link, VoiceLabStyle::sans(13.5, QFont::DemiBold), Palette::ink());
        link->setObjectName(QStringLiteral("door") + door.name + QStringLiteral("Link"));
        // Read aloud, the link needs its card's title to tell it from the other two: "Begin →"
        // becomes "Sit for me: Begin". The text is copied first because `remove` edits the string
        // in place and `door` is const.
        link->setAccessibleName(door.title + QStringLiteral(": ") + QString(door.link).remove(QStringLiteral(" →")));
        // `open` is captured by value, since the parameter is gone by the time anyone clicks.
        QObject::connect(link, &QAbstractButton::clicked, this, [open] { open(); });
        foot->addWidget(link, 0, Qt::AlignBottom);
        column->addLayout(foot);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::hairline(), 1));
        painter.setBrush(Palette::surface());
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole
        // outline inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

} // namespace

// Both positions are on a scale from 0 to 100, and an empty one means that mark is not drawn. They
// are fixed for the life of the widget.
VoiceAxisPreviewLine::VoiceAxisPreviewLine(std::optional<double> write, std::optional<double> reach, QWidget *parent)
    : QWidget(parent)
    , m_write(write)
    , m_reach(reach)
{
    // Just enough for the larger mark: the ring reaches 4.5 from its centre at y 5, so it covers
    // 0.5 to 9.5.
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VoiceAxisPreviewLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line runs between the overhangs; a mark at 0 or 100 is centred
    // on its end and spills into the overhang.
    painter.translate(overhang, 0);
    // The length that stands for 0 to 100. In a widget 210 wide it is 200, so a mark at 25 lands
    // 50 along the line, which is 55 from the widget's left edge.
    const double w = width() - 2 * overhang;
    QPen dashed(Palette::hairline(), 1);
    // Dash lengths count in pen widths, here 4 drawn and 3 left open at a width of 1.
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawLine(QPointF(0, 5), QPointF(w, 5));
    if (m_write) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::inkSecondary());
        painter.drawEllipse(QPointF(w * *m_write / 100, 5), 4, 4);
    }
    // Drawn after the dot and left hollow, so when both marks share a position the dot still shows
    // inside the ring. The radius is 4.5 less half the 1.5 pen, which puts the ring's outer edge
    // at exactly 4.5 and within the overhang.
    if (m_reach) {
        painter.setPen(QPen(Palette::accentDeep(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(w * *m_reach / 100, 5), 4.5 - 0.75, 4.5 - 0.75);
    }
}

VoiceLabEntryView::VoiceLabEntryView(const Inputs &inputs, Callbacks callbacks, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("voiceLabEntry"));
    auto *columns = VoiceLabColumns::fill(this, 20);

    QVBoxLayout *main = columns->main();
    main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Voice Lab")));
    auto *heading = VoiceLabStyle::heading(QStringLiteral("Before we work on a draft, let me hear you."), 42);
    heading->setObjectName(QStringLiteral("entryHeading"));
    main->addWidget(heading);
    main->addWidget(VoiceLabStyle::body(QStringLiteral("I'd like to learn how you sound, and how you'd like to sound. "
                                                       "Those are rarely the same. The distance between them is "
                                                       "where we'll work."),
                                        17));
    auto *doors = new QHBoxLayout;
    doors->setContentsMargins(0, 14, 0, 0);
    doors->setSpacing(14);
    // Of all the door texts only this link depends on state: it reads "Continue" once a sitting
    // has been started. The records can be locals because the cards copy the texts they need into
    // their widgets.
    const Door sit{QStringLiteral("I"),
                   QStringLiteral("Where most begin"),
                   QStringLiteral("Sit for me"),
                   QStringLiteral("Ten short pairs, a paragraph or three to rewrite, one small page. There's no blank "
                                  "page anywhere in it."),
                   QStringLiteral("About ten minutes"),
                   inputs.sittingStarted ? QStringLiteral("Continue →") : QStringLiteral("Begin →"),
                   QStringLiteral("Sit")};
    const Door bring{QStringLiteral("II"),
                     QString(),
                     QStringLiteral("Bring pages"),
                     QStringLiteral("Writing you've already done — anything you didn't hate. Emails, reports, and old "
                                    "school essays all count. They're kept in Scrivet, nowhere else."),
                     QStringLiteral("Drop files or paste"),
                     QStringLiteral("Open the tray →"),
                     QStringLiteral("BringPages")};
    const Door admire{QStringLiteral("III"),
                      QString(),
                      QStringLiteral("Show me who you admire"),
                      QStringLiteral("A paragraph by a writer you wish you sounded like. I read it for what you're "
                                     "reaching toward, not to copy it."),
                      QStringLiteral("Paste a passage"),
                      QStringLiteral("Add one →"),
                      QStringLiteral("Admire")};
    doors->addWidget(new DoorCard(sit, callbacks.onSit), 1);
    doors->addWidget(new DoorCard(bring, callbacks.onBringPages), 1);
    doors->addWidget(new DoorCard(admire, callbacks.onAdmire), 1);
    main->addLayout(doors);
    main->addSpacing(14);
    main->addWidget(VoiceLabStyle::body(QStringLiteral("Every door adds to the same portrait. Start anywhere and stop "
                                                       "whenever you like — nothing you give me is lost unless you "
                                                       "remove it."),
                                        15));
    // The skip callback alone decides whether there is a footer. `onDismiss` is looked at only
    // inside this block, so setting it without `onSkip` adds nothing.
    if (callbacks.onSkip) {
        auto *footer = new QWidget;
        auto *column = new QVBoxLayout(footer);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(main->spacing());
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        auto *later = new VoiceLabLinkButton(QStringLiteral("I'll do this later"));
        later->setObjectName(QStringLiteral("skipOnboarding"));
        // Copies just this one function into the connection, because `callbacks` ends with the
        // constructor.
        connect(later, &QAbstractButton::clicked, this, [fn = callbacks.onSkip] { fn(); });
        row->addWidget(later);
        if (callbacks.onDismiss) {
            auto *never = new VoiceLabLinkButton(QStringLiteral("Don't show me this again"));
            never->setObjectName(QStringLiteral("dismissOnboarding"));
            connect(never, &QAbstractButton::clicked, this, [fn = callbacks.onDismiss] { fn(); });
            row->addWidget(never);
        }
        row->addStretch(1);
        column->addLayout(row);
        auto *aside = VoiceLabStyle::aside(QStringLiteral("Voice Lab is always in the rail, whichever you choose."));
        aside->setObjectName(QStringLiteral("railAside"));
        column->addWidget(aside);
        columns->setFooter(footer);
    }

    QVBoxLayout *margin = columns->margin();
    using Stage = VoiceLabPresentation::NextStep::Stage;
    // A step in the `notStarted` stage is treated like no step at all, and the margin then opens
    // with the portrait's eyebrow.
    if (inputs.nextStep && inputs.nextStep->stage != Stage::notStarted) {
        margin->addWidget(new VoiceLabNextStepCard(*inputs.nextStep, false, true, callbacks.onNextStep));
        margin->addSpacing(14);
    }
    margin->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("Your portrait")));
    // `asOf` tells whether there is a portrait to open. Without it the margin shows a plain
    // heading of the same size, and `onOpenPortrait` is connected to nothing.
    if (!inputs.portrait.asOf) {
        auto *notYet = VoiceLabStyle::heading(QStringLiteral("Not yet begun."), 22);
        notYet->setObjectName(QStringLiteral("portraitNotBegun"));
        margin->addWidget(notYet);
    } else {
        auto *open =
            new VoiceLabPlainButton(QStringLiteral("Your voice, so far →"), VoiceLabStyle::serif(22), Palette::ink());
        open->setObjectName(QStringLiteral("openPortrait"));
        open->setAccessibleName(QStringLiteral("Your voice, so far"));
        connect(open, &QAbstractButton::clicked, this, [fn = callbacks.onOpenPortrait] { fn(); });
        margin->addWidget(open);
    }
    auto *preview = new QVBoxLayout;
    preview->setSpacing(0);
    // Rows follow the order of `previewAxes`; an empty list leaves just the heading and the
    // closing note.
    for (VoiceAxis axis : inputs.previewAxes) {
        auto *row = new QVBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(4);
        auto *poles = new QHBoxLayout;
        // The left label names the end at 0 and the right one the end at 100, so their order must
        // agree with the direction in which the preview line is drawn.
        const auto [left, right] = poleLabels(axis);
        poles->addWidget(styledLabel(left, VoiceLabStyle::sans(12), Palette::inkSecondary()));
        poles->addStretch(1);
        poles->addWidget(styledLabel(right, VoiceLabStyle::sans(12), Palette::inkSecondary()));
        row->addLayout(poles);
        // Write and reach are looked up separately, so an axis may show one mark, both, or only
        // the dashed line.
        auto *line = new VoiceAxisPreviewLine(VoiceLabRouterModel::previewWrite(axis, inputs.portrait),
                                              VoiceLabRouterModel::previewReach(axis, inputs.portrait));
        line->setObjectName(QStringLiteral("preview_") + rawValue(axis));
        row->addWidget(line);
        preview->addLayout(row);
    }
    margin->addLayout(preview);
    margin->addWidget(VoiceLabStyle::body(
        QStringLiteral("Marks go down in pencil. They firm into ink once your pages and your choices agree."), 13));
    columns->finish();
}

} // namespace scrivet
