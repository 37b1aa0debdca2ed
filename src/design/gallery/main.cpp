// Every control of the design system in every state on one page, to look at
// side by side. Not a test: run it by hand.
//   scrivet_design_gallery                 shows the page
//   scrivet_design_gallery --grab out.png  writes the page to a picture

#include "design/CheckBox.h"
#include "design/DraftSubRow.h"
#include "design/FeedbackCardActions.h"
#include "design/FlowLayout.h"
#include "design/LinkButton.h"
#include "design/ManuscriptParagraphText.h"
#include "design/NoteInput.h"
#include "design/PhasePill.h"
#include "design/Popover.h"
#include "design/PrimaryButton.h"
#include "design/ScrivetFonts.h"
#include "design/SecondaryButton.h"
#include "design/Sheet.h"
#include "design/StyledLabel.h"
#include "design/TagChip.h"
#include "design/TagEditorPopover.h"
#include "design/TextField.h"
#include "design/core/Palette.h"
#include "design/core/TagEditing.h"
#include "design/core/TextStyles.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"
#include "store/Context.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace scrivet;

namespace {

// Made without a parent by default; the layout a label is added to gives it one.
QLabel *text(const QString &content, const TextStyle &style, const QColor &color, QWidget *parent = nullptr)
{
    return styledLabel(content, style, color, false, parent);
}

QLabel *caption(const QString &content)
{
    return text(content, TextStyles::sans(11), Palette::inkMuted());
}

QLabel *heading(const QString &content)
{
    // Built in place because TextStyles has only the family name for this face, not a style.
    // Tracking is left out and stays 0.
    return text(content, {TextStyles::facultyGlyphic, 22, QFont::Normal, FontDesign::serif}, Palette::ink());
}

// Makes a widget believe the pointer has entered it, so several can show their hover state at
// once. The event is delivered before sendEvent returns, which is why it can live on the stack.
void hover(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

// Delivers only the event and does not move the real keyboard focus, so a text field and a note
// can both look focused on the same page.
void focus(QWidget *widget)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &event);
}

// Renders the widget, shown or not, into a pixmap. The label keeps only that picture, so the
// widget may be destroyed afterwards, but later changes to it do not appear.
QLabel *picture(QWidget *widget)
{
    auto *label = new QLabel;
    label->setPixmap(widget->grab());
    return label;
}

// A card: the raised surface the controls usually sit on.
class Card final : public QWidget {
public:
    Card() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel outline on whole pixels: on a card 340 wide the
        // path runs from 0.5 to 339.5, and the stroke covers 0 to 1 and 339 to 340. Without it
        // half the stroke would fall outside the widget and be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, Palette::surface());
        painter.strokePath(shape, QPen(Palette::hairline(), 1));
    }
};

// The library's tags, kept in a store file in a temporary folder.
class GalleryTags final : public TagEditing {
public:
    // Keeps a reference, so the context has to outlive this object.
    explicit GalleryTags(store::Context &context) : m_context(context) { }
    QList<Tag *> allTags() const override { return m_context.fetch<Tag>({}); }
    Tag *createTag(const QString &name, TagColor color) override
    {
        // Outer spaces are dropped before the test, so "  Essays " is stored as "Essays" and a
        // name of spaces alone gives null with nothing inserted.
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            return nullptr;
        return m_context.insert(
            std::make_unique<Tag>(QUuid::createUuid(), trimmed, color, QDateTime::currentDateTimeUtc()));
    }
    void assignTag(Tag *tag, Project *project) override { project->tags.insert(tag); }
    void removeTag(Tag *tag, Project *project) override { project->tags.remove(tag); }

private:
    store::Context &m_context;
};

QWidget *buttons()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    const QStringList states{QStringLiteral("Rest"), QStringLiteral("Hover"), QStringLiteral("Pressed"),
                             QStringLiteral("Disabled"), QStringLiteral("Disabled, hover")};
    // Column 0 is left for the names of the kinds and row 0 for the states, hence the + 1 on both
    // indexes below.
    for (int c = 0; c < states.size(); ++c)
        grid->addWidget(caption(states[c]), 0, c + 1);
    // Brings a button into the state of its column: 1 is hover, 2 is hover and pressed, 3 is
    // disabled, 4 is hover and then disabled. In state 4 the enter event is sent while the button
    // is still enabled, as when a button is turned off under the pointer.
    const auto style = [](QAbstractButton *button, int state) {
        if (state == 1 || state == 4)
            hover(button);
        if (state == 2) {
            hover(button);
            button->setDown(true);
        }
        if (state >= 3)
            button->setEnabled(false);
        return button;
    };
    const QStringList kinds{QStringLiteral("Primary"), QStringLiteral("Secondary"), QStringLiteral("Link"),
                            QStringLiteral("Link, destructive")};
    for (int r = 0; r < kinds.size(); ++r) {
        grid->addWidget(caption(kinds[r]), r + 1, 0);
        for (int c = 0; c < states.size(); ++c) {
            QAbstractButton *button = nullptr;
            if (r == 0)
                button = new PrimaryButton(QStringLiteral("Start Critique"));
            else if (r == 1)
                button = new SecondaryButton(QStringLiteral("Cancel"));
            else if (r == 2)
                button = new LinkButton(QStringLiteral("Open version history"));
            else
                button = new LinkButton(QStringLiteral("Empty Trash"), ButtonRole::destructive);
            grid->addWidget(style(button, c), r + 1, c + 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Set after construction, to show that a font from the caller replaces the button's own.
    auto *fonted = new PrimaryButton(QStringLiteral("Caller's font, 16"));
    fonted->setFont(TextStyles::sans(16, QFont::DemiBold).font());
    // The four kinds fill rows 1 to 4, so row 5 is the first free one. A new kind would have to
    // push this row down.
    grid->addWidget(caption(QStringLiteral("Caller's font")), 5, 0);
    // Spans two columns so that the larger button does not widen the Rest column by itself.
    grid->addWidget(fonted, 5, 1, 1, 2, Qt::AlignLeft);
    auto *box = new QWidget;
    box->setLayout(grid);
    return box;
}

QWidget *fields()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    const QStringList states{QStringLiteral("Empty"), QStringLiteral("Text"), QStringLiteral("Focused"),
                             QStringLiteral("Disabled")};
    for (int c = 0; c < states.size(); ++c) {
        grid->addWidget(caption(states[c]), 0, c);
        auto *field = new TextField;
        field->setPlaceholderText(QStringLiteral("Title of the piece"));
        field->setFixedWidth(200);
        // Only the first field stays empty and shows its placeholder; the focused and disabled
        // ones carry the text as well.
        if (c >= 1)
            field->setText(QStringLiteral("Letter to my sister"));
        if (c == 2)
            focus(field);
        if (c == 3)
            field->setEnabled(false);
        grid->addWidget(field, 1, c);
    }
    const QStringList boxes{QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Disabled, off"),
                            QStringLiteral("Disabled, on")};
    for (int c = 0; c < boxes.size(); ++c) {
        grid->addWidget(caption(boxes[c]), 2, c);
        auto *box = new CheckBox(QStringLiteral("Include mechanics"));
        // Odd columns are checked and the first two are enabled, which gives the four combinations
        // in the order of the captions: column 3, for example, is checked and disabled.
        box->setChecked(c % 2 == 1);
        box->setEnabled(c < 2);
        grid->addWidget(box, 3, c, Qt::AlignLeft);
    }
    // Row 2 holds the captions of the check boxes; the extra height sets them apart from the
    // fields above.
    grid->setRowMinimumHeight(2, 28);
    auto *box = new QWidget;
    box->setLayout(grid);
    return box;
}

QWidget *feedbackCards()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // One entry for each card: nothing set, everything set with a short note, and queued only with
    // a long note being edited.
    const struct {
        bool pinned, queued;
        QString note;
        bool focused;
    } states[] = {
        {false, false, QString(), false},
        {true, true, QStringLiteral("Try the kitchen scene first."), false},
        {false, true, QStringLiteral("A note of six lines:\none\ntwo\nthree\nfour\nfive"), true},
    };
    for (const auto &state : states) {
        auto *card = new Card;
        // Three cards of 340 with two gaps of 16 take 1052 pixels, which is why main() lets this
        // section span both columns.
        card->setFixedWidth(340);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(10);
        auto *finding = text(QStringLiteral("The second paragraph restates the first without adding anything new."),
                             TextStyles::sans(13), Palette::ink());
        finding->setWordWrap(true);
        column->addWidget(finding);
        column->addWidget(new FeedbackCardActions(state.pinned, state.queued));
        auto *note = new NoteInput(QStringLiteral("Add a note\u2026"));
        // An empty string stands for no note at all and is passed as nullopt, so the first card
        // shows an input without a note.
        note->setNote(state.note.isEmpty() ? std::nullopt : std::optional<QString>(state.note));
        if (state.focused)
            focus(note->editor());
        column->addWidget(note);
        // Aligned to the top, so each card keeps its own height and is not stretched to match the
        // one with the long note.
        row->addWidget(card, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    auto *box = new QWidget;
    box->setLayout(row);
    return box;
}

// `tags` has to work on the same store as `context`: the project is inserted through one and gets
// its tags through the other.
QWidget *rowsPillsAndTags(store::Context &context, GalleryTags &tags)
{
    // A fixed time makes the ages in the rows the same on every run. It is static, so it also
    // outlives this call and the drafts built with it here can go on referring to it.
    static const ManualClock clock(QDateTime(QDate(2026, 3, 20), QTime(9, 0), QTimeZone::utc()));
    // 7800 seconds after the clock's 09:00, so the rows are told that it is 11:10, two hours and
    // ten minutes later.
    const QDateTime now = clock.now().addSecs(2 * 3600 + 600);
    auto *column = new QVBoxLayout;
    column->setSpacing(10);

    auto *rows = new Card;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 6, 0, 6);
    rowsColumn->setSpacing(0);
    auto *first =
        context.insert(std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("one two three"), 1, clock));
    // 250 repeats of a five-character piece: 250 words in 1250 characters, the last one a space.
    auto *second = context.insert(
        std::make_unique<Draft>(DraftKind::skeleton, QString(QStringLiteral("word ")).repeated(250), 3, clock));
    auto *third = context.insert(std::make_unique<Draft>(DraftKind::pastedDraft, QStringLiteral("single"), 1, clock));
    rowsColumn->addWidget(new DraftSubRow(*first, 1, now));
    rowsColumn->addWidget(new DraftSubRow(*second, 3, now));
    // This row alone is given a later present, 1 April at 11:10, to show an age in days.
    rowsColumn->addWidget(new DraftSubRow(*third, 1, now.addDays(12)));
    rows->setFixedWidth(560);
    column->addWidget(caption(QStringLiteral("Draft rows: one version, three versions, pasted 12 days ago")));
    column->addWidget(rows);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    // Composition appears with three statuses and assembly with two, so the part the status plays
    // can be told from that of the phase.
    pills->addWidget(new PhasePill(Phase::discovery, ProjectStatus::exploring));
    pills->addWidget(new PhasePill(Phase::assembly, ProjectStatus::exploring));
    pills->addWidget(new PhasePill(Phase::composition, ProjectStatus::exploring));
    pills->addWidget(new PhasePill(Phase::composition, ProjectStatus::drafting));
    pills->addWidget(new PhasePill(Phase::assembly, ProjectStatus::revising));
    pills->addWidget(new PhasePill(Phase::composition, ProjectStatus::final));
    pills->addStretch(1);
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("Phase pills")));
    column->addLayout(pills);

    auto *chips = new QWidget;
    chips->setFixedWidth(300);
    auto *flow = new FlowLayout(6, 6, chips);
    const QList<QPair<QString, TagColor>> names{{QStringLiteral("Essays"), TagColor::green},
                                                {QStringLiteral("Applications"), TagColor::ochre},
                                                {QStringLiteral("Letters"), TagColor::blue},
                                                {QStringLiteral("Grandmother"), TagColor::plum},
                                                {QStringLiteral("Unsorted"), TagColor::neutral},
                                                {QStringLiteral("Spring 2026"), TagColor::green},
                                                {QStringLiteral("A rather long tag name"), TagColor::ochre}};
    for (const auto &[name, color] : names)
        flow->addWidget(new TagChip(name, color));
    // Asked for after the chips are added, since the height depends on how many lines they wrap
    // into at 300. Keep this width equal to the fixed width above.
    chips->setFixedHeight(flow->heightForWidth(300));
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("Tag chips in a flow layout, 300 wide")));
    column->addWidget(chips);

    // The tag editor in its popover, and the same editor with no tags.
    auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Piece"), QString(), std::nullopt,
                                                             std::nullopt, Phase::discovery, clock));
    // The first five names have five different colours, so the editor shows each of those once.
    for (const auto &[name, color] : names.mid(0, 5))
        tags.createTag(name, color);
    const QList<Tag *> all = tags.allTags();
    // at() needs an index inside the list, and 3 is covered by the five tags just created. Which
    // tags are assigned depends on the order allTags() returns them in.
    tags.assignTag(all.at(0), project);
    tags.assignTag(all.at(3), project);
    auto *editor = new Popover(new TagEditorPopover(project, tags));
    // The anchor sits at the top of a 2000 by 2000 area, with plenty of room below it.
    editor->placeAt(QRect(100, 0, 40, 20), QRect(0, 0, 2000, 2000));
    auto *editors = new QHBoxLayout;
    editors->setSpacing(20);
    editors->addWidget(picture(editor), 0, Qt::AlignTop);

    // A second store is needed because the first already has tags. The folder is declared before
    // the context, so on return the context goes first and its file is not removed from under it.
    QTemporaryDir emptyDir;
    auto emptyContext = store::Context::open(emptyDir.filePath(QStringLiteral("empty.store")));
    GalleryTags none(*emptyContext);
    auto *lonely = emptyContext->insert(std::make_unique<Project>(QStringLiteral("Piece"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::discovery, clock));
    auto *emptyEditor = new Popover(new TagEditorPopover(lonely, none));
    // The anchor starts at y = 2000, just past the last row of the area, 1999, so there is no room
    // below it.
    emptyEditor->placeAt(QRect(120, 2000, 40, 20), QRect(0, 0, 2000, 2000));
    // Drawn now, while the empty store, its tags object and the project still exist. Only the
    // picture goes into the page.
    editors->addWidget(picture(emptyEditor), 0, Qt::AlignTop);
    editors->addStretch(1);
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("Tag editor popover; with no tags, opening upwards")));
    column->addLayout(editors);

    auto *box = new QWidget;
    box->setLayout(column);
    return box;
}

QWidget *manuscript()
{
    auto *card = new Card;
    card->setFixedWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 18, 28, 22);
    column->setSpacing(12);
    // Each block tries one kind of markup: headings of two levels, emphasis with a footnote mark,
    // a quotation, the footnote's text, a table, and marks without a partner.
    const QStringList blocks{
        QStringLiteral("# The kiln"),
        QStringLiteral("My grandmother fired her pots *twice*, once for **shape** and once for ***colour***, "
                       "and she never told anyone which firing mattered more.[^1]"),
        QStringLiteral("## What the heat keeps"),
        QStringLiteral("> She said the second firing was the one you could not take back.\n> I believed her."),
        QStringLiteral("[^1]: She kept a notebook of every firing from 1962 onwards."),
        QStringLiteral("| Firing | Hours |\n| Bisque | 8 |\n| Glaze | 11 |"),
        QStringLiteral("Stray * asterisks and **unclosed runs stay as typed.")};
    for (int i = 0; i < blocks.size(); ++i) {
        auto *paragraph = new ManuscriptParagraphText;
        std::vector<TextRange> highlights;
        // Only the second block gets a highlight. Character 3 is the "g" of "grandmother", and the
        // seventeen characters from there read "grandmother fired". Rewording the block moves the
        // words under the range.
        if (i == 1)
            highlights.push_back({3, 17});
        paragraph->setDisplay(ManuscriptDisplay(blocks[i]), 16, 4, highlights, withOpacity(Palette::ochre(), 0.18));
        column->addWidget(paragraph);
    }
    return card;
}

QWidget *sheet()
{
    // Lives on the stack without a parent and is destroyed on return together with the widgets
    // laid out in it. What the caller gets is a picture, which does not need them.
    Sheet sheet(nullptr);
    auto *column = new QVBoxLayout(&sheet);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    column->addWidget(text(QStringLiteral("Move to Trash?"), TextStyles::sans(16, QFont::DemiBold), Palette::ink()));
    auto *body = text(QStringLiteral("The current version of this draft moves to the Trash. You can restore it "
                                     "from there."),
                      TextStyles::sans(13), Palette::inkSecondary());
    body->setWordWrap(true);
    column->addWidget(body);
    column->addWidget(new CheckBox(QStringLiteral("Don't ask again")));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(new SecondaryButton(QStringLiteral("Cancel")));
    actions->addWidget(new PrimaryButton(QStringLiteral("Move to Trash")));
    column->addSpacing(6);
    column->addLayout(actions);
    // The width is fixed before adjustSize() so that the height is worked out for wrapped text:
    // 380 less the margins of 24 on both sides leaves 332 for the column.
    sheet.setFixedWidth(380);
    sheet.adjustSize();
    return picture(&sheet);
}

// Takes over `content`: adding it to the layout makes it a child of the returned box.
QWidget *section(const QString &title, QWidget *content)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(heading(title));
    column->addWidget(content);
    return box;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Has to come before the first label or button is built: TextStyle::font() picks the family or
    // its fallback when it is called, and a font made earlier would stay on the fallback.
    ScrivetFonts::registerApplicationFonts();

    // Declared before the context so that it is destroyed after it: the folder is removed once the
    // context has gone.
    QTemporaryDir dir;
    auto context = store::Context::open(dir.filePath(QStringLiteral("gallery.store")));
    GalleryTags tags(*context);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("gallery"));
    // The page fills itself with the Window colour set below, so a grabbed picture has the paper
    // background too, without a window around it.
    page->setAutoFillBackground(true);
    QPalette colors = page->palette();
    colors.setColor(QPalette::Window, Palette::paper());
    page->setPalette(colors);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(40, 32, 40, 40);
    grid->setHorizontalSpacing(56);
    grid->setVerticalSpacing(36);
    grid->addWidget(section(QStringLiteral("Buttons"), buttons()), 0, 0, Qt::AlignTop);
    grid->addWidget(section(QStringLiteral("Fields and check boxes"), fields()), 1, 0, Qt::AlignTop);
    grid->addWidget(section(QStringLiteral("Feedback cards"), feedbackCards()), 2, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(section(QStringLiteral("Rows, pills and tags"), rowsPillsAndTags(*context, tags)), 3, 0,
                    Qt::AlignTop);
    // Spans rows 0 and 1, next to the buttons and the fields. The feedback cards take the full
    // width of row 2, so column 1 is free again only in row 3.
    grid->addWidget(section(QStringLiteral("Manuscript"), manuscript()), 0, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(section(QStringLiteral("Sheet"), sheet()), 3, 1, Qt::AlignTop);

    const QStringList args = app.arguments();
    const qsizetype grabAt = args.indexOf(QStringLiteral("--grab"));
    // With no file name after it, --grab is passed over and the page is shown.
    if (grabAt >= 0 && grabAt + 1 < args.size()) {
        page->adjustSize();
        // adjustSize() limits a top-level widget to part of the screen; resizing to the size hint
        // lifts that limit, so the picture holds the whole page.
        page->resize(page->sizeHint());
        // The format follows from the file name's suffix. The exit code is 1 when the picture
        // could not be written, and the event loop is not entered.
        return page->grab().save(args.at(grabAt + 1)) ? 0 : 1;
    }
    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the page. The page has its layout by now, so it gets its
    // full size and is scrolled, not squeezed into the 1400 by 900 window.
    scroll->setWidget(page);
    scroll->resize(1400, 900);
    scroll->show();
    return app.exec();
}
