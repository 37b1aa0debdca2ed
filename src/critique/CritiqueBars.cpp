/*
 * Builds the bars, banners, bands and buttons that surround a critique. Wording and verdicts come
 * from the critiqueScreen functions and the view model, and clicks go back as callbacks or as
 * calls on the model. CritiqueSectionBar compares each new state with the last and replaces what
 * differs, while CritiquePrimaryActions empties and refills its row at each refresh. Buttons that
 * may be inside their own click are hidden and deleted later, not at once. BottomBar does not
 * listen to the model, so its owner has to call refresh() when the reading changes.
 */
#include "critique/CritiqueBars.h"

#include "critique/CritiqueParts.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/FocusRing.h"
#include "design/FramedBox.h"
#include "design/LinkButton.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/Switch.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// Shared by the compact band and the large one, so a verdict has the same colour in both.
QColor verdictColor(CritiqueReadiness readiness)
{
    switch (readiness) {
    case CritiqueReadiness::ready: return Palette::accentDeep();
    case CritiqueReadiness::close: return Palette::ochreDeep();
    case CritiqueReadiness::notYet: return Palette::inkSecondary();
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a readiness is added without a colour.
    return Palette::inkSecondary();
}

// The compact verdict inside the section bar.
class CompactReadinessBand final : public QWidget {
public:
    CompactReadinessBand(CritiqueReadiness readiness, const std::optional<QString> &modelNote)
        : m_color(verdictColor(readiness))
    {
        // Citations are rewritten once here, so the row, the tooltip and the accessible name all
        // work from the same text.
        const std::optional<QString> note =
            modelNote ? std::optional<QString>(writerParagraphCitations(*modelNote)) : std::nullopt;
        setObjectName(QStringLiteral("critique-compact-band"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 5, 12, 5);
        row->setSpacing(10);
        row->addWidget(label(critiqueScreen::readinessLabel(readiness).toUpper(),
                             sans(9.5, QFont::DemiBold, FontDesign::standard, 1.2), m_color));
        // The note takes the spare width and is cut at its right end when the bar is narrow. The
        // tooltip and the accessible name are given it uncut.
        if (note && !note->isEmpty())
            row->addWidget(elidedLabel(*note, sans(13, QFont::Normal, FontDesign::serif),
                                       withOpacity(Palette::ink(), 0.8), Qt::ElideRight),
                           1);
        setToolTip(critiqueScreen::compactBandHelp(readiness, note));
        setAccessibleName(critiqueScreen::readinessLabel(readiness) +
                          (note ? QStringLiteral(": ") + *note : QString()));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FramedBox::paint(painter, rect(), 4, Qt::transparent, withOpacity(m_color, 0.35), 1);
    }

private:
    QColor m_color;
};

void paintBarBackground(QWidget *widget, const QColor &color)
{
    // Call this only from the widget's own paintEvent(), since Qt allows painting on a widget only
    // there. The temporary painter ends with the statement, before the caller could open another
    // one.
    QPainter(widget).fillRect(widget->rect(), color);
}

} // namespace

// --- Section bar.

CritiqueSectionSegment::CritiqueSectionSegment(CritiqueSection section, const QString &label, bool active, bool live,
                                               QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setFace(label, active, live);
    setCursor(Qt::PointingHandCursor);
    // Which segment is active is kept in m_active and set by the bar. A click alone does not
    // change the face; that happens when the owner passes a new state to setState().
    setCheckable(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CritiqueSectionSegment::setFace(const QString &label, bool active, bool live)
{
    m_active = active;
    m_live = live;
    setText(label);
    // The live dot is only painted, so the accessible name has to say it in words.
    setAccessibleName(label + (live ? QStringLiteral(", being written") : QString()));
    setFont(sans(12.5, active ? QFont::DemiBold : QFont::Normal).font());
    // The bold face and the live dot both change the width, so the layout must ask for the size
    // hint again, and a repaint alone would not do.
    updateGeometry();
    update();
}

QSize CritiqueSectionSegment::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Twelve units stand on each side of the text, and the live dot adds a gap of 5 and its own 5.
    // A text 60 wide gives 85, or 95 when live; the last unit is slack for rounding and matches
    // the w + 1 in paintEvent(). Change these numbers in both places together.
    double width = 12 + metrics.horizontalAdvance(text()) + 12;
    if (m_live)
        width += 5 + 5;
    return QSizeF(width + 1, metrics.height() + 10).toSize();
}

void CritiqueSectionSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The active fill wins over the hover wash, so pointing at the active segment does not change
    // it.
    if (m_active) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(path, Palette::accent());
    } else if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(path, withOpacity(Palette::ink(), 0.05));
    }
    const QColor color = m_active ? Palette::card() : withOpacity(Palette::ink(), 0.7);
    painter.setFont(font());
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    const double w = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(12, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_live) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::ochre());
        // With a text 60 wide the dot runs from x = 77 to 82, which leaves the right margin that
        // sizeHint() counted. Half its height is taken off the middle to centre it.
        painter.drawEllipse(QRectF(12 + w + 5, height() / 2.0 - 2.5, 5, 5));
    }
    // Drawn last, so that neither the fill nor the text covers the ring.
    paintFocusRing(painter, *this, QRectF(rect()), 3);
}

namespace {

class SectionPicker final : public QWidget {
public:
    SectionPicker()
    {
        setAccessibleName(QStringLiteral("Critique sections"));
        auto *row = new QHBoxLayout(this);
        // The margin of 2 keeps the segments clear of the outline that paintEvent() draws around
        // them.
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FramedBox::paint(painter, rect(), 4, Palette::sunken(), Palette::rule(), 1);
    }
};

} // namespace

CritiqueSectionBar::CritiqueSectionBar(std::function<void(CritiqueSection)> onChoose, QWidget *parent)
    : QWidget(parent)
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("critique-section-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(16);
    m_picker = new SectionPicker;
    // The picker stays at index 0 and the stretch follows it. setState() inserts the compact band
    // between them, at index 1.
    row->addWidget(m_picker);
    row->addStretch();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CritiqueSectionBar::setState(const State &state)
{
    // m_built is false until the first call, so both parts are made then even if the state equals
    // a default one. Later a changed findings count, for example, updates the segments and leaves
    // the band alone.
    const bool sameSegments = m_built && state.sections == m_state.sections && state.active == m_state.active &&
        state.findingsCount == m_state.findingsCount && state.liveSection == m_state.liveSection;
    const bool sameBand =
        m_built && state.readiness == m_state.readiness && state.readinessNote == m_state.readinessNote;
    // Stored before showSegments() runs, as that method and rebuildSegments() read m_state and not
    // the argument.
    m_state = state;
    m_built = true;
    if (!sameSegments)
        showSegments();
    if (!sameBand) {
        // The old band leaves the layout and is hidden at once, so it takes no room beside the new
        // one while it waits to be deleted.
        if (m_band) {
            layout()->removeWidget(m_band);
            m_band->hide();
            m_band->deleteLater();
        }
        m_band = nullptr;
        // Without a readiness m_band stays null, and a bar that had a band loses it.
        if (state.readiness) {
            m_band = new CompactReadinessBand(*state.readiness, state.readinessNote);
            // The cast holds because the constructor gave this bar a QHBoxLayout; insertWidget()
            // is not part of QLayout.
            static_cast<QHBoxLayout *>(layout())->insertWidget(1, m_band, 0);
        }
    }
}

// The segments change their faces in place while the sections stay the same
// (a click on one only moves the fill): the segment the writer pressed keeps
// the keyboard.
void CritiqueSectionBar::showSegments()
{
    QList<CritiqueSection> shown;
    for (const CritiqueSectionSegment *segment : std::as_const(m_segments))
        shown.append(segment->section());
    // The comparison includes the order, so the same sections in another order are built anew. At
    // the first call there are no segments, and a state with sections leads to a rebuild.
    if (shown != m_state.sections)
        rebuildSegments();
    // This also runs after a rebuild, which makes its segments with an empty label and leaves
    // their faces to this loop. The findings section is the one whose title gets a count.
    for (CritiqueSectionSegment *segment : std::as_const(m_segments)) {
        const CritiqueSection section = segment->section();
        segment->setFace(critiqueSectionTitle(section,
                                              section == CritiqueSection::findings
                                                  ? std::optional<qint64>(m_state.findingsCount)
                                                  : std::nullopt),
                         section == m_state.active, m_state.liveSection == section);
    }
}

// Another set of sections: new segments, and the keyboard, when one of the
// old ones had it, goes to the new segment of the same section, else to the
// active one, never on along the window to the next control.
void CritiqueSectionBar::rebuildSegments()
{
    const QWidget *focus = QApplication::focusWidget();
    // With no focus widget the search looks for null, finds no segment, and keyboardOn stays
    // empty.
    const auto held = std::find(m_segments.cbegin(), m_segments.cend(), focus);
    const std::optional<CritiqueSection> keyboardOn =
        held != m_segments.cend() ? std::optional((*held)->section()) : std::nullopt;
    // The picker holds the keyboard while the segments are exchanged. Hiding the focused segment
    // would otherwise make Qt pass the focus on to another control.
    if (keyboardOn)
        m_picker->setFocus(Qt::OtherFocusReason);
    for (CritiqueSectionSegment *segment : std::as_const(m_segments)) {
        m_picker->layout()->removeWidget(segment);
        segment->hide();
        // Deleted later: the call may come from its own click.
        segment->deleteLater();
    }
    m_segments.clear();
    CritiqueSectionSegment *takesKeyboard = nullptr;
    for (CritiqueSection section : std::as_const(m_state.sections)) {
        auto *segment = new CritiqueSectionSegment(section, QString(), false, false);
        // The section is captured by value, so the handler does not depend on the loop or on
        // m_state, which may have changed by the time of the click.
        connect(segment, &QAbstractButton::clicked, this, [this, section] {
            if (m_onChoose)
                m_onChoose(section);
        });
        m_picker->layout()->addWidget(segment);
        m_segments.append(segment);
        // The same section wins wherever it stands in the list. With findings active and the
        // keyboard on rubric, findings is taken first and rubric then replaces it; if rubric is no
        // longer offered, findings keeps it. When the match comes first, a later active segment
        // does not replace it.
        if (keyboardOn && (section == *keyboardOn || (!takesKeyboard && section == m_state.active)))
            takesKeyboard = segment;
    }
    if (takesKeyboard) {
        // A widget added to a layout is otherwise shown a turn later, and a hidden widget cannot
        // take the focus at once.
        takesKeyboard->show();
        takesKeyboard->setFocus(Qt::OtherFocusReason);
    }
}

void CritiqueSectionBar::paintEvent(QPaintEvent *)
{
    paintBarBackground(this, Palette::card());
}

// --- Banners and placeholder.

ReadingBanner::ReadingBanner()
{
    // The height stays at the size hint, so spare height in the column goes to the scrolling part
    // and not to the banner.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReadingBanner::paintEvent(QPaintEvent *)
{
    paintBarBackground(this, withOpacity(Palette::ochre(), 0.1));
}

namespace {

LinkButton *backLink(std::function<void()> onBack)
{
    auto *back = new LinkButton(QStringLiteral("Back to latest"));
    back->setObjectName(QStringLiteral("critique-banner-back"));
    back->setFont(sans(12, QFont::DemiBold).font());
    // The connection keeps its own copy of the callback, so it stays valid after the banner is
    // built. It is tested at the click, so a link without a callback does nothing.
    QObject::connect(back, &QAbstractButton::clicked, back, [onBack] {
        if (onBack)
            onBack();
    });
    return back;
}

} // namespace

ReadingBanner *ReadingBanner::section(const QString &title, bool showsBack, std::function<void()> onBack,
                                      std::function<void()> onReadWholePaper)
{
    // The banner is returned without a parent; the caller's layout gives it one.
    auto *banner = new ReadingBanner;
    banner->setObjectName(QStringLiteral("critique-section-banner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(24, 7, 24, 7);
    row->setSpacing(10);
    row->addWidget(glyphMark(Glyph::viewfinder, 11, Palette::ochreDeep()));
    // Cut in the middle when space is short, so the start and the end of a long title both stay
    // readable.
    auto *titleLabel = elidedLabel(title, sans(12, QFont::DemiBold), Palette::ink(), Qt::ElideMiddle);
    titleLabel->setObjectName(QStringLiteral("critique-banner-title"));
    row->addWidget(titleLabel, 0);
    // The caller passes false when there is no latest reading, and then neither the dash nor the
    // link is made.
    if (showsBack) {
        row->addWidget(label(QStringLiteral("\u2014"), sans(12), Palette::inkMuted()));
        banner->m_back = backLink(std::move(onBack));
        row->addWidget(banner->m_back);
    }
    row->addStretch();
    // An empty function means there is nothing to offer, so the sentence and the button appear
    // together or not at all. The click handler needs no test of its own, because it is connected
    // only inside this branch.
    if (onReadWholePaper) {
        row->addWidget(label(QStringLiteral("This draft has no whole-paper reading yet."),
                             TextStyle{QStringLiteral("Pontano Sans"), 11}, Palette::inkSecondary()));
        auto *whole = new SecondaryButton(QStringLiteral("Read the whole paper"));
        whole->setObjectName(QStringLiteral("critique-banner-whole-paper"));
        whole->setFont(sans(12, QFont::DemiBold).font());
        QObject::connect(whole, &QAbstractButton::clicked, whole, [onReadWholePaper] { onReadWholePaper(); });
        row->addWidget(whole);
        banner->m_wholePaper = whole;
    }
    return banner;
}

ReadingBanner *ReadingBanner::earlier(const QString &stamp, std::function<void()> onBack)
{
    auto *banner = new ReadingBanner;
    banner->setObjectName(QStringLiteral("critique-earlier-banner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(24, 7, 24, 7);
    row->setSpacing(10);
    row->addWidget(glyphMark(Symbol::clockArrowCirclepath, 11, Palette::ochreDeep()));
    QLabel *title = label(QStringLiteral("Earlier reading \u00B7 ") + stamp, sans(12, QFont::DemiBold), Palette::ink());
    title->setObjectName(QStringLiteral("critique-banner-title"));
    row->addWidget(title);
    QLabel *readOnly = label(QStringLiteral("Read-only"), sans(11), Palette::inkSecondary());
    QFont italic = readOnly->font();
    italic.setItalic(true);
    readOnly->setFont(italic);
    row->addWidget(readOnly);
    row->addWidget(label(QStringLiteral("\u2014"), sans(12), Palette::inkMuted()));
    // No condition here, unlike in section(): this banner has its way back in each case.
    banner->m_back = backLink(std::move(onBack));
    row->addWidget(banner->m_back);
    row->addStretch();
    return banner;
}

QWidget *makeSectionPlaceholder(const QString &text)
{
    auto *card = new CardFrame(Palette::card());
    card->setObjectName(QStringLiteral("critique-section-placeholder"));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(22, 18, 22, 18);
    QLabel *line = label(text, sans(12.5), Palette::inkSecondary(), true);
    // Changing a copy of the label's own font keeps the family and size set above and adds the
    // slant. The other italic labels here are made in the same way.
    QFont italic = line->font();
    italic.setItalic(true);
    line->setFont(italic);
    box->addWidget(line);
    return card;
}

QWidget *makeReadinessBand(CritiqueReadiness readiness, const std::optional<QString> &note)
{
    const QColor color = verdictColor(readiness);
    auto *band = new CardFrame(Qt::transparent);
    band->setObjectName(QStringLiteral("critique-readiness-band"));
    // A ready verdict gets the stronger outline, 0.5 against 0.3 for the other two.
    band->setOutline(withOpacity(color, readiness == CritiqueReadiness::ready ? 0.5 : 0.3), 1);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(22, 14, 22, 14);
    row->setSpacing(12);
    QLabel *verdict = label(critiqueScreen::readinessLabel(readiness).toUpper(),
                            sans(10, QFont::DemiBold, FontDesign::standard, 1.3), color);
    verdict->setObjectName(QStringLiteral("critique-readiness-label"));
    row->addWidget(verdict, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->setAlignment(Qt::AlignTop);
    // An empty note counts as none, and the verdict then keeps its place without a top margin.
    // With one, the margin is the difference of the ascents: 18 for the note and 11 for the
    // verdict give 7. It does not go below 0 if the verdict's font were the taller one.
    if (note && !note->isEmpty()) {
        QLabel *noteLabel =
            label(writerParagraphCitations(*note), sans(14.5, QFont::Normal, FontDesign::serif), Palette::ink(), true);
        column->addWidget(noteLabel);
        // The verdict sits on the note's first baseline.
        verdict->setContentsMargins(0, std::max(0, noteLabel->fontMetrics().ascent() - verdict->fontMetrics().ascent()),
                                    0, 0);
    }
    // This depends on the verdict alone, so a ready reading without a note shows just this line
    // beside the label.
    if (readiness == CritiqueReadiness::ready) {
        QLabel *taste = label(QStringLiteral("What's left is a matter of taste. Any findings below are optional."),
                              sans(12), Palette::inkSecondary(), true);
        taste->setObjectName(QStringLiteral("critique-readiness-taste"));
        QFont italic = taste->font();
        italic.setItalic(true);
        taste->setFont(italic);
        column->addWidget(taste);
    }
    // Added even when it holds nothing, since its stretch keeps the verdict at the left edge.
    row->addLayout(column, 1);
    return band;
}

QWidget *makeHeadlineRead(const QString &text)
{
    auto *card = new CardFrame(Palette::card(), 0);
    card->setObjectName(QStringLiteral("critique-headline"));
    card->setLeadingBar(Palette::ochre(), 3);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(8);
    column->addWidget(label(QStringLiteral("HEADLINE READ"), sans(9.5, QFont::DemiBold, FontDesign::standard, 1.4),
                            Palette::ochre()));
    // An empty text is replaced by a fixed sentence, so the card is never blank. Citations are
    // rewritten only in text that came with the reading.
    QLabel *body =
        label(text.isEmpty() ? QStringLiteral("Scrivet didn't surface a single-paragraph reader frame for this draft.")
                             : writerParagraphCitations(text),
              glyphic(16), Palette::ink(), true);
    body->setObjectName(QStringLiteral("critique-headline-text"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    return card;
}

// --- Primary actions.

CritiquePrimaryActions::CritiquePrimaryActions(CritiqueViewModel &viewModel, WorkspaceFinishing *finishing,
                                               bool compact, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_finishing(finishing)
    , m_compact(compact)
{
    // The two forms have different names, so they can be told apart when the header and the bottom
    // bar are in one window.
    setObjectName(compact ? QStringLiteral("critique-primary-compact") : QStringLiteral("critique-primary-full"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes last, because refresh() fills the layout made above.
    refresh();
}

void CritiquePrimaryActions::refresh()
{
    QLayout *row = layout();
    // takeAt() hands over each item until none is left. The item itself is deleted here, but its
    // widget only later, since a refresh can arrive while that button is still handling its click.
    // Hiding it keeps it from showing beside its successor.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The state is read once per refresh, and the row keeps showing it until the next one. A
    // change in the model does not reach these buttons by itself.
    m_state = critiqueScreen::primaryActionsState(m_viewModel);
    const double size = m_compact ? 12 : 13;
    const bool submission = m_viewModel.isForSubmission();
    // Used by two of the states below. Where it is called sets its place: after the label when the
    // piece is final, before the mark button when it is ready.
    const auto keepRevising = [this, row] {
        auto *keep = new SecondaryButton(QStringLiteral("Keep revising"));
        keep->setObjectName(QStringLiteral("critique-keep-revising"));
        keep->setFont(sans(13, QFont::Medium).font());
        connect(keep, &QAbstractButton::clicked, this, [this] { m_viewModel.reviseInComposition(); });
        row->addWidget(keep);
    };
    switch (m_state) {
    case PrimaryActionsState::final: {
        // Reads the date without a test, so the final state must be reported only while the model
        // has a finalizedAt() value.
        QLabel *final = label(critiqueScreen::finalLabel(submission, *m_viewModel.finalizedAt()),
                              sans(size, QFont::DemiBold), Palette::accentDeep());
        final->setObjectName(QStringLiteral("critique-final-label"));
        final->setContentsMargins(m_compact ? 4 : 10, 0, m_compact ? 4 : 10, 0);
        row->addWidget(final);
        if (critiqueScreen::showsKeepRevising(m_state, m_compact))
            keepRevising();
        break;
    }
    case PrimaryActionsState::ready: {
        if (critiqueScreen::showsKeepRevising(m_state, m_compact))
            keepRevising();
        auto *mark = new PrimaryButton(critiqueScreen::markFinalLabel(submission));
        mark->setObjectName(QStringLiteral("critique-mark-final"));
        mark->setFont(sans(size, QFont::DemiBold).font());
        mark->setToolTip(QStringLiteral("Mark this piece done. You can still change it later."));
        // Without finishing services the click marks nothing, but the row is still refreshed and
        // the signal still goes out.
        connect(mark, &QAbstractButton::clicked, this, [this] {
            if (m_finishing)
                m_viewModel.markFinal(*m_finishing);
            // The refresh removes the very button that was clicked, so it waits until the click is
            // over. The signal follows it, so this row is up to date before listeners refresh
            // theirs. With this object as context, nothing runs if it is deleted first.
            QTimer::singleShot(0, this, [this] {
                refresh();
                emit markedFinal();
            });
        });
        row->addWidget(mark);
        break;
    }
    case PrimaryActionsState::revise: {
        auto *revise = new CritiqueButton(critiqueScreen::startRevisingLabel(m_compact), sans(size, QFont::DemiBold),
                                          Palette::paper(), Palette::accent(),
                                          m_compact ? QMarginsF(12, 5, 12, 5) : QMarginsF(16, 8, 16, 8));
        revise->setTrailingSymbol(Symbol::arrowRight, m_compact ? 10 : 11);
        revise->setObjectName(QStringLiteral("critique-start-revising"));
        revise->setToolTip(QStringLiteral("Revise in Composition \u2014 your findings and rubric levels come with you "
                                          "in the Critique tab."));
        // The same step as "Keep revising"; the two buttons differ in look and in the states that
        // show them.
        connect(revise, &QAbstractButton::clicked, this, [this] { m_viewModel.reviseInComposition(); });
        row->addWidget(revise);
        break;
    }
    }
    // The size policy is fixed, so the surrounding layout has to be told that the new buttons ask
    // for another size.
    updateGeometry();
}

// --- Mechanics.

MechanicsToggle::MechanicsToggle(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-mechanics-toggle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_switch = new Switch(QStringLiteral("Grammar & citation check"));
    m_switch->setMini(true);
    m_switch->setTint(Palette::accent());
    m_switch->setFont(sans(11.5).font());
    m_switch->setTextColor(withOpacity(Palette::ink(), 0.6));
    // Set before the signal is connected, so showing the stored value does not write it back to
    // the model.
    m_switch->setChecked(viewModel.includeMechanics());
    m_switch->setToolTip(QStringLiteral("Adds grammar, punctuation, and Chicago-style note checks to the next "
                                        "reading, as a separate quiet group in the margin. Off by default."));
    row->addWidget(m_switch);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        m_viewModel.setIncludeMechanics(on);
        // Without a piece the setting stays as stored.
        if (m_viewModel.includeMechanics() != on) {
            // Signals are blocked while the switch goes back, or toggled would call the model
            // again. For example, with false stored and the switch turned on, the model still
            // answers false, and the switch returns to off without a second call.
            const QSignalBlocker block(m_switch);
            m_switch->setChecked(m_viewModel.includeMechanics());
        }
    });
    // The other direction: a change made elsewhere moves the switch. It is blocked for the same
    // reason, as the value came from the model and need not return there.
    connect(&viewModel, &CritiqueViewModel::mechanicsChanged, this, [this] {
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_viewModel.includeMechanics());
    });
}

MechanicsNextReadingNote::MechanicsNextReadingNote(const QString &text, std::function<void()> onRun, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("critique-mechanics-note"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_text = label(text, sans(11), Palette::inkSecondary());
    QFont italic = m_text->font();
    italic.setItalic(true);
    m_text->setFont(italic);
    row->addWidget(m_text);
    m_run = new LinkButton(QStringLiteral("Run a new reading"));
    m_run->setFont(sans(11, QFont::DemiBold).font());
    // The callback is copied into the connection and tested at each click, so the note can be
    // built without one.
    connect(m_run, &QAbstractButton::clicked, this, [onRun] {
        if (onRun)
            onRun();
    });
    row->addWidget(m_run);
    row->addStretch();
}

// --- Bottom bar.

BottomBar::BottomBar(CritiqueViewModel &viewModel, WorkspaceFinishing *finishing, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-bottom-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 13, 24, 13);
    // Starts empty; the refresh() at the end of the constructor writes the first text.
    m_summary = label(QString(), sans(12.5), withOpacity(Palette::ink(), 0.55));
    m_summary->setObjectName(QStringLiteral("critique-pinned-summary"));
    row->addWidget(m_summary);
    row->addStretch();
    // The buttons and the sentence under them share this widget, so refresh() can hide both with
    // one call.
    m_actionsColumn = new QWidget;
    auto *column = new QVBoxLayout(m_actionsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    m_actions = new CritiquePrimaryActions(viewModel, finishing, false);
    column->addWidget(m_actions, 0, Qt::AlignRight);
    column->addWidget(label(QStringLiteral("Revise in Composition \u2014 your findings and rubric levels come with you "
                                           "in the Critique tab."),
                            sans(11), Palette::inkSecondary()),
                      0, Qt::AlignRight);
    row->addWidget(m_actionsColumn);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void BottomBar::refresh()
{
    // There may be no displayed reading, and the summary then counts 0 findings. Dismissed
    // findings are left out, as in the count on the section bar.
    CritiqueResult *shown = m_viewModel.displayedReading();
    m_summary->setText(critiqueScreen::pinnedSummary(m_viewModel.pinnedFindingCount(),
                                                     shown ? CritiqueViewModel::undismissedFindings(shown).size() : 0));
    // This asks for the latest reading and not the displayed one, so with a reading on show but no
    // latest one the actions stay hidden.
    m_actionsColumn->setVisible(m_viewModel.latestReading() != nullptr);
    // Refreshed even while hidden, so the row is right as soon as it shows.
    m_actions->refresh();
}

void BottomBar::paintEvent(QPaintEvent *)
{
    paintBarBackground(this, Palette::card());
}

} // namespace scrivet
