/*
 * Builds the card once, in the constructor, from what the view model and the project hold at that
 * moment: an explanation, a divider, a row of choices and sometimes a link. Nothing here listens
 * for later changes, so a different set of choices needs a new card. A click on a choice goes to
 * one view model method, which does the leaving or staying; the link calls the function passed in.
 * Painting adds just the tinted background behind the child widgets.
 */
#include "concept/TransitionCard.h"

#include "concept/ConceptMessageParts_p.h"
#include "concept/core/ConceptViewModel.h"
#include "design/FlowLayout.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The filled look, given to one button per card: the pasted draft's when there is one, otherwise
// the one for the next room.
RoomButton::Look primaryLook()
{
    RoomButton::Look look;
    look.style = TextStyles::sans(12, QFont::Medium);
    look.text = RoomColors::paper();
    look.fill = RoomColors::amber();
    look.pressedFill = RoomColors::amber(0.85);
    return look;
}

// The quieter look, outlined and with no fill of its own set here, for the choices that are not
// the suggested one.
RoomButton::Look secondaryLook()
{
    RoomButton::Look look;
    look.style = TextStyles::sans(12);
    look.text = RoomColors::ink(0.7);
    look.stroke = RoomColors::ink(0.25);
    return look;
}

// A line one pixel high that fills its own rectangle. The fixed height leaves the layout free to
// stretch it in width only.
class Divider final : public QWidget {
public:
    explicit Divider(QColor color, QWidget *parent = nullptr) : QWidget(parent), m_color(std::move(color))
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

TransitionCard::TransitionCard(ConceptViewModel &viewModel, Project &project,
                               std::function<void(Project &, QWidget *)> openMaterialMap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transitionCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(14);
    column->addWidget(mentorLabel(this));
    QLabel *explanation =
        styledLabel(viewModel.transitionExplanation(), TextStyles::sans(15.5, QFont::Normal, FontDesign::serif),
                    RoomColors::ink(0.92), true, this);
    explanation->setObjectName(QStringLiteral("transitionExplanation"));
    column->addWidget(explanation);
    column->addWidget(new Divider(RoomColors::amber(0.25), this));

    // The click handlers hold the view model through a guarded pointer, so a click after it has
    // been destroyed does nothing.
    QPointer<ConceptViewModel> model(&viewModel);
    // The choices flow onto a second row when the room is narrow.
    auto *buttonRow = new QWidget(this);
    auto *buttons = new FlowLayout(12, 10, buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Read once for both the extra button and the look of the next one. bringMyDraft looks the
    // draft up again on the click, so the text itself is not kept here.
    const bool pasted = viewModel.pastedDraft().has_value();
    if (pasted) {
        auto *bring = new RoomButton(QStringLiteral("Bring my draft"), primaryLook(), this);
        bring->setObjectName(QStringLiteral("transitionBringDraft"));
        connect(bring, &QAbstractButton::clicked, this, [model] {
            if (model)
                model->bringMyDraft();
        });
        buttons->addWidget(bring);
    }
    // Steps back to the secondary look when the pasted draft's button already has the filled one,
    // so two buttons do not compete.
    auto *headTo = new RoomButton(viewModel.headToTitle(), pasted ? secondaryLook() : primaryLook(), this);
    headTo->setObjectName(QStringLiteral("transitionHeadTo"));
    connect(headTo, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->headToNextRoom();
    });
    buttons->addWidget(headTo);
    auto *gotIt = new RoomButton(QStringLiteral("I've got it"), secondaryLook(), this);
    gotIt->setObjectName(QStringLiteral("transitionGotIt"));
    connect(gotIt, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->startOnEmptyPage();
    });
    buttons->addWidget(gotIt);
    auto *keep = new RoomButton(QStringLiteral("Keep talking"), secondaryLook(), this);
    keep->setObjectName(QStringLiteral("transitionKeepTalking"));
    connect(keep, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->keepTalking();
    });
    buttons->addWidget(keep);
    column->addWidget(buttonRow);

    // Mapping material across prompts needs at least two of them; a project with one prompt gets
    // no link. The function is tested too, because calling an empty std::function throws.
    if (project.prompts().size() >= 2 && openMaterialMap) {
        RoomButton::Look link;
        link.style = TextStyles::sans(12);
        link.text = RoomColors::deepGreen();
        link.padding = {0, 2, 0, 2};
        link.symbol = Symbol::squareFill;
        link.symbolSize = 10;
        auto *map = new RoomButton(QStringLiteral("See how your material maps across prompts"), link, this);
        map->setObjectName(QStringLiteral("transitionMaterialMap"));
        // The handler keeps a plain pointer, so the project has to exist for as long as the link
        // can be clicked.
        Project *piece = &project;
        connect(map, &QAbstractButton::clicked, this,
                [this, piece, openMaterialMap] { openMaterialMap(*piece, this); });
        // Left alignment keeps the link at its own width; without it the column would stretch it
        // across the card.
        column->addWidget(map, 0, Qt::AlignLeft);
    }
}

void TransitionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the rounded rectangle is drawn as a fill alone, with no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(RoomColors::amber(0.06));
    painter.drawRoundedRect(rect(), 6, 6);
}

} // namespace scrivet
