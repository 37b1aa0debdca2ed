/*
 * Draws what was extracted from one brief document as a card of rows that open and close. One
 * rebuild makes everything visible: it empties the card's layout, reads the document again through
 * a held reference, and adds the header and then a row for each kind of content present. A click
 * on a row changes a set of open parts, groups or criteria and runs the rebuild again, so the open
 * state outlives the widgets. Typing in the glossary search is different, as it refills only the
 * list below the field. New extraction is requested through a callback, and progress arrives
 * through a refresh.
 */
#include "brief/views/BriefExtractionView.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefExtractionStatusLine.h"
#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricCriterionViews.h"
#include "core/Text.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/TextField.h"
#include "design/Transitions.h"
#include "model/brief/BriefDocument.h"
#include "papercheck/core/SectionBudgetText.h"

#include <QGridLayout>
#include <QLocale>
#include <QPainter>

namespace scrivet {

using namespace detail;

namespace {

// A clickable header row: a chevron turned down while open, then the label.
QWidget *disclosure(QWidget *label, bool open, std::function<void()> toggle, const QString &name)
{
    // The whole row is the click target: the label gets stretch 1 below, so the space to the right
    // of its text belongs to the row too. The accessible name is passed separately because the
    // label is a composed widget, not a single text.
    auto *header = new ClickArea(std::move(toggle));
    header->setAccessibleName(name);
    header->setObjectName(QStringLiteral("disclosure"));
    QHBoxLayout *layout = row(6, header);
    layout->addWidget(new SymbolMark(Symbol::chevronRight, 8, Palette::inkMuted(), nullptr, open ? 90 : 0), 0,
                      Qt::AlignVCenter);
    layout->addWidget(label, 1);
    return header;
}

// The count is optional rather than zero by default. The test is for presence, so a count of 0
// would still be drawn, while the word limit passes no count and shows its title alone.
QWidget *partLabel(const QString &title, std::optional<qsizetype> count)
{
    auto *widget = new QWidget;
    QHBoxLayout *layout = row(6, widget);
    layout->addWidget(captionLabel(title, 10, 1.0, Palette::inkSecondary()));
    if (count)
        layout->addWidget(briefLabel(QString::number(*count), 11, QFont::Normal, Palette::inkMuted()));
    layout->addStretch(1);
    return widget;
}

QLabel *note(const QString &text)
{
    return briefLabel(text, 11.5, QFont::Normal, Palette::inkMuted(), true);
}

} // namespace

// The document is kept by reference and not copied, so it must outlive this view. The status and
// callback are owned here. At the start each part is open except the levels, which are missing
// from the initial set; the groups and criteria inside the parts start closed because their sets
// are empty.
BriefExtractionView::BriefExtractionView(const BriefDocument &document,
                                         std::optional<BriefExtractionCoordinator::Status> status,
                                         std::function<void()> onExtract, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_status(std::move(status))
    , m_onExtract(std::move(onExtract))
    , m_expanded{int(Part::limit),  int(Part::budgets), int(Part::requirements),
                 int(Part::rubric), int(Part::chain),   int(Part::glossary)}
{
    // The card and its layout are made once and stay for the life of the view; only the contents
    // of the layout are replaced. The layout pointer has to be set before the first rebuild, which
    // clears it straight away.
    auto *card = new FramedBox(4, withOpacity(Palette::panel(), 0.55), Palette::shade(), 0.75);
    m_layout = column(14, card);
    m_layout->setContentsMargins(14, 14, 14, 14);
    QVBoxLayout *outer = column(0, this);
    outer->addWidget(card);
    rebuild();
}

// Replaces the status even when the new one is empty, which counts as no status at all. The
// document is not passed again: the rebuild reads it through the stored reference, so a changed
// checklist, role or text shows up here.
void BriefExtractionView::refresh(std::optional<BriefExtractionCoordinator::Status> status)
{
    m_status = std::move(status);
    rebuild();
}

// Flips the part in the open set, then marks it as opening or closing just for the rebuild that
// follows. Closing an open rubric, for example, removes it from the set, so isOpen is already
// false during the rebuild, and only the closing mark makes the body get built once more to roll
// up.
void BriefExtractionView::togglePart(Part part)
{
    if (m_expanded.contains(int(part))) {
        m_expanded.remove(int(part));
        m_closing = part;
    } else {
        m_expanded.insert(int(part));
        m_opening = part;
    }
    rebuild();
    // Both marks are dropped as soon as the rebuild returns. If they stayed, the next refresh or
    // group click would play the same animation again, and a closed part would get its body back
    // for a moment.
    m_opening.reset();
    m_closing.reset();
}

// Makes every widget in the card anew from the document, the status and the open sets. It must run
// after those have been changed, since nothing here watches them.
void BriefExtractionView::rebuild()
{
    clearLayout(m_layout);
    const BriefRole role = m_document.role();
    // Two forms of the checklist are needed. The stored one is what an earlier extraction left,
    // and the used one is what remains of it for the document's role. The parts are drawn from the
    // used one; the notes at the end also look at the stored one, to tell what was left out.
    const std::optional<BriefChecklist> stored = m_document.extractedChecklist();
    const std::optional<BriefChecklist> used = briefWording::usedChecklist(stored, role);

    // Header.
    QHBoxLayout *header = row(8);
    auto *titleColumn = new QWidget;
    QVBoxLayout *titleLayout = column(3, titleColumn);
    titleLayout->addWidget(
        captionLabel(QStringLiteral("What Scrivet took from this"), 10, 0.8, Palette::inkSecondary()));
    // The status line gets the same callback as the button beside it, so both ways of asking for
    // an extraction end in the same place.
    titleLayout->addWidget(new BriefExtractionStatusLine(m_document, m_status, false, m_onExtract));
    header->addWidget(titleColumn, 1, Qt::AlignTop);
    auto *reextract = new SecondaryButton(QStringLiteral("Re-extract"));
    reextract->setObjectName(QStringLiteral("re-extract"));
    reextract->setFont(TextStyles::sans(11.5, QFont::Medium).font());
    reextract->setToolTip(QStringLiteral("Read this document again for limits, budgets, requirements, and terms."));
    // An absent status counts as not running. The button is off during a run, so a second one
    // cannot be started from it, and also when the text is empty after trimming, as with a
    // document holding only spaces and line breaks.
    const bool running = m_status && m_status->kind() == BriefExtractionCoordinator::Status::Kind::running;
    reextract->setEnabled(!running && !text::trimmed(m_document.text()).isEmpty());
    connect(reextract, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws, so it is tested at
        // the time of the click.
        if (m_onExtract)
            m_onExtract();
    });
    header->addWidget(reextract, 0, Qt::AlignTop);
    m_layout->addLayout(header);

    if (used && briefWording::hasContent(*used)) {
        // Adds one part: its header row always, its body only when the part is open or just
        // closing. The content builder is called before this returns and is not stored, which is
        // why the builders below can hold the checklist by reference.
        auto addPart = [this](Part part, const QString &title, std::optional<qsizetype> count,
                              const std::function<QWidget *()> &content) {
            auto *widget = new QWidget;
            QVBoxLayout *layout = column(0, widget);
            const bool open = isOpen(part);
            layout->addWidget(disclosure(
                partLabel(title, count), open, [this, part] { togglePart(part); }, title));
            m_layout->addWidget(widget);
            // A part opens and closes with a 0.15 s ease-in-out; the part
            // just closed keeps its body until it has rolled up.
            const bool closing = m_closing == part;
            // A part that is closed and at rest stops here, so its body is never built and costs
            // nothing but the header row.
            if (!open && !closing)
                return;
            QWidget *body = content();
            body->setContentsMargins(2, 4, 0, 0);
            layout->addWidget(body);
            if (m_opening == part) {
                // Hidden first so that the body does not appear at full height before the slide
                // starts. Parts that were open already match neither branch and are shown at once
                // without animation.
                body->hide();
                transitions::fadeAndSlide(body, true, 150, QEasingCurve::InOutQuad);
            } else if (closing) {
                body->show();
                transitions::fadeAndSlide(body, false, 150, QEasingCurve::InOutQuad, [layout, body] {
                    // Runs when the roll-up has ended. The body leaves the layout first, so it no
                    // longer takes space, and is then deleted from the event loop and not in the
                    // middle of the animation's own callback.
                    layout->removeWidget(body);
                    body->deleteLater();
                });
            }
        };
        // A reference into a local of this rebuild. Content builders may use it because they run
        // at once, but handlers that fire later must copy what they need, as the group name,
        // criterion id and glossary terms below are copied.
        const BriefChecklist &c = *used;
        // Either half is enough to show the part: a document can state a scope without a number,
        // or a number without a scope, and each line inside is added on its own.
        if (c.wordLimit || c.wordLimitScope) {
            addPart(Part::limit, QStringLiteral("Word limit"), std::nullopt, [&c] {
                auto *w = new QWidget;
                QVBoxLayout *l = column(3, w);
                if (c.wordLimit)
                    l->addWidget(briefLabel(QLocale().toString(*c.wordLimit) + QStringLiteral(" words"), 12.5,
                                            QFont::Medium, Palette::ink()));
                if (c.wordLimitScope)
                    l->addWidget(briefLabel(*c.wordLimitScope, 11.5, QFont::Normal, Palette::inkSecondary(), true));
                return w;
            });
        }
        if (!c.sectionBudgets.empty()) {
            addPart(Part::budgets, QStringLiteral("Section budgets"), c.sectionBudgets.size(), [&c] {
                auto *w = new QWidget;
                auto *grid = new QGridLayout(w);
                grid->setContentsMargins(0, 0, 0, 0);
                grid->setHorizontalSpacing(14);
                grid->setVerticalSpacing(6);
                int r = 0;
                for (const auto &budget : c.sectionBudgets) {
                    auto *title = new QWidget;
                    title->setFixedWidth(240);
                    QVBoxLayout *tl = column(1, title);
                    // A parent key marks a budget that is counted within another. Such a row is
                    // indented by 14 pixels, set in a lighter style, and given a second line
                    // naming the parent, so the reader does not add its words to the parent's.
                    const bool sub = budget.parentKey.has_value();
                    tl->setContentsMargins(sub ? 14 : 0, 0, 0, 0);
                    tl->addWidget(briefLabel(budget.title, 12.5, sub ? QFont::Normal : QFont::Medium,
                                             sub ? Palette::inkSecondary() : Palette::ink(), true));
                    if (sub)
                        tl->addWidget(briefLabel(QStringLiteral("counted inside ") +
                                                     briefWording::parentTitle(*budget.parentKey, c.sectionBudgets),
                                                 10.5, QFont::Normal, Palette::inkMuted(), true));
                    grid->addWidget(title, r, 0, Qt::AlignTop | Qt::AlignLeft);
                    grid->addWidget(briefLabel(SectionBudgetText::rangeText(budget) + QStringLiteral(" words"), 12,
                                               QFont::Normal, Palette::inkSecondary()),
                                    r, 1, Qt::AlignTop | Qt::AlignRight);
                    ++r;
                }
                // Columns 0 and 1 hold the title and the range. The empty column 2 takes the spare
                // width, which keeps the ranges close to their titles on a wide card.
                grid->setColumnStretch(2, 1);
                return w;
            });
        }
        if (!c.requirements.empty()) {
            addPart(Part::requirements, QStringLiteral("Requirements"), c.requirements.size(), [this, &c] {
                auto *w = new QWidget;
                QVBoxLayout *l = column(4, w);
                // Groups are worked out again on each rebuild, so their open state is stored by
                // name and not by position. A group that keeps its name stays open after a new
                // extraction, and a name that no longer occurs in the list is simply not matched.
                for (const auto &group : briefWording::requirementGroups(c.requirements)) {
                    auto *label = new QWidget;
                    QHBoxLayout *ll = row(6, label);
                    ll->addWidget(briefLabel(group.name, 12, QFont::Medium, Palette::ink()));
                    ll->addWidget(
                        briefLabel(QString::number(group.items.size()), 11, QFont::Normal, Palette::inkMuted()));
                    ll->addStretch(1);
                    // Copied for the click handler, because the group exists only during this pass
                    // of the loop.
                    const QString name = group.name;
                    const bool open = m_expandedGroups.contains(name);
                    l->addWidget(disclosure(
                        label, open,
                        [this, name] {
                            // Remove returns false when the name was not in the set, so this one
                            // test both closes an open group and opens a closed one. No part is
                            // marked at this point, and the group therefore appears without
                            // animation.
                            if (!m_expandedGroups.remove(name))
                                m_expandedGroups.insert(name);
                            rebuild();
                        },
                        name));
                    if (!open)
                        continue;
                    auto *items = new QWidget;
                    QVBoxLayout *il = column(5, items);
                    il->setContentsMargins(4, 4, 0, 4);
                    for (const auto &item : group.items) {
                        QHBoxLayout *ir = row(6);
                        ir->addWidget(briefLabel(QStringLiteral("\u2022"), 12, QFont::Normal, Palette::inkMuted()), 0,
                                      Qt::AlignTop);
                        QLabel *text = briefLabel(item.text, 12, QFont::Normal, Palette::ink(), true);
                        makeSelectable(text);
                        ir->addWidget(text, 1);
                        // Formatting requirements stay in the list with the others and only gain
                        // this tag, so the count in the part's header includes them.
                        if (item.isFormatting) {
                            auto *tag = new FramedBox(2, Palette::shade(), Qt::transparent, 0);
                            QHBoxLayout *tl = row(0, tag);
                            tl->setContentsMargins(5, 1, 5, 1);
                            tl->addWidget(
                                briefLabel(QStringLiteral("formatting"), 10, QFont::Normal, Palette::inkSecondary()));
                            tag->setToolTip(
                                QStringLiteral("Checked against the Word file, not the prose; the audit skips it."));
                            ir->addWidget(tag, 0, Qt::AlignTop);
                        }
                        il->addLayout(ir);
                    }
                    l->addWidget(items);
                }
                return w;
            });
        }
        if (!c.rubric.empty()) {
            addPart(Part::rubric, QStringLiteral("Rubric criteria"), c.rubric.size(), [this, &c] {
                auto *w = new QWidget;
                QVBoxLayout *l = column(4, w);
                for (const auto &criterion : c.rubric) {
                    auto *label = new QWidget;
                    QHBoxLayout *ll = row(6, label);
                    ll->addWidget(briefLabel(criterion.name, 12, QFont::Medium, Palette::ink()));
                    QLabel *shortName =
                        briefLabel(QStringLiteral("\u201C") + criterion.resolvedShortName() + QStringLiteral("\u201D"),
                                   11, QFont::Normal, Palette::inkMuted());
                    shortName->setToolTip(QStringLiteral("The short name on the rubric strip"));
                    ll->addWidget(shortName);
                    // The weight text is optional; a criterion without one gets no label, not an
                    // empty one.
                    if (const auto weight = briefWording::rubricWeightText(criterion.weight))
                        ll->addWidget(briefLabel(*weight, 11, QFont::Normal, Palette::inkMuted()));
                    ll->addStretch(1);
                    // Open criteria are tracked by id, so a changed name does not close them. The
                    // id is copied for the handler, and two criteria with the same id would open
                    // and close together.
                    const QString id = criterion.id;
                    const bool open = m_expandedCriteria.contains(id);
                    l->addWidget(disclosure(
                        label, open,
                        [this, id] {
                            if (!m_expandedCriteria.remove(id))
                                m_expandedCriteria.insert(id);
                            rebuild();
                        },
                        criterion.name));
                    if (!open)
                        continue;
                    // The level list is passed empty here, so the descriptors are built from the
                    // criterion alone.
                    auto *details = new RubricDescriptorsOnly(criterion, {});
                    details->setContentsMargins(4, 4, 0, 4);
                    l->addWidget(details);
                }
                return w;
            });
        }
        if (!c.rubricLevels.isEmpty()) {
            addPart(Part::levels, QStringLiteral("Levels"), c.rubricLevels.size(), [&c] {
                // The levels become one text in their stored order: A, B and C read as A › B › C,
                // with two spaces on each side of the mark. A single text lets the reader select
                // the whole scale at once.
                QLabel *levels = briefLabel(c.rubricLevels.join(QStringLiteral("  \u203A  ")), 12, QFont::Normal,
                                            Palette::ink(), true);
                makeSelectable(levels);
                return static_cast<QWidget *>(levels);
            });
        }
        if (!c.traceabilityChain.isEmpty()) {
            addPart(Part::chain, QStringLiteral("Traceability chain"), c.traceabilityChain.size(), [&c] {
                auto *w = new QWidget;
                QVBoxLayout *l = column(0, w);
                // Links are numbered from 1 while the index starts at 0. An arrow follows each
                // link but the last, so three links give the numbers 1, 2 and 3 with two arrows
                // between them.
                for (qsizetype i = 0; i < c.traceabilityChain.size(); ++i) {
                    QHBoxLayout *r = row(8);
                    QLabel *number = new QLabel(QString::number(i + 1));
                    number->setFont(monospacedFont(10.5, QFont::Medium));
                    number->setFixedWidth(18);
                    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    setLabelColor(number, Palette::inkMuted());
                    r->addWidget(number);
                    r->addWidget(briefLabel(c.traceabilityChain.at(i), 12, QFont::Normal, Palette::ink(), true), 1);
                    l->addLayout(r);
                    if (i + 1 < c.traceabilityChain.size()) {
                        QHBoxLayout *a = row(0);
                        a->setContentsMargins(0, 1, 0, 1);
                        auto *box = new QWidget;
                        // The same 18 pixels as the number label above, with the arrow pushed to
                        // the right edge, so arrows line up under the right-aligned numbers. The
                        // two widths must change together.
                        box->setFixedWidth(18);
                        QHBoxLayout *bl = row(0, box);
                        bl->addStretch(1);
                        bl->addWidget(new SymbolMark(Symbol::arrowDown, 9, Palette::inkMuted()));
                        a->addWidget(box);
                        a->addStretch(1);
                        l->addLayout(a);
                    }
                }
                return w;
            });
        }
        if (!c.glossary.empty()) {
            addPart(Part::glossary, QStringLiteral("Glossary"), c.glossary.size(), [this, &c] {
                auto *w = new QWidget;
                QVBoxLayout *l = column(6, w);
                auto *search = new TextField;
                search->setObjectName(QStringLiteral("extraction-glossary-search"));
                search->setPlaceholderText(QStringLiteral("Search terms"));
                search->setAccessibleName(QStringLiteral("Search terms"));
                search->setMaximumWidth(260);
                // Puts back the query from before the rebuild. It is set before the signal is
                // connected below, so the text handler does not run for it and the list is filled
                // explicitly instead.
                search->setText(m_glossaryQuery);
                l->addWidget(search);
                auto *entries = new QWidget;
                QVBoxLayout *el = column(6, entries);
                // A copy, because the filter runs again on later keystrokes, when the checklist of
                // this rebuild is gone. The lambda below then keeps its own copy for as long as
                // the connection lasts.
                const std::vector<BriefChecklist::GlossaryTerm> terms = c.glossary;
                auto fill = [el, terms](const QString &query) {
                    // Only the entries are thrown away. The search field sits in the layout above
                    // them and is not touched, so typing keeps its focus and cursor.
                    clearLayout(el);
                    const auto listed = briefWording::filteredGlossary(terms, query);
                    for (const auto &term : listed) {
                        auto *entry = new QWidget;
                        QVBoxLayout *tl = column(1, entry);
                        QLabel *t = briefLabel(term.term, 12, QFont::DemiBold, Palette::ink(), true);
                        makeSelectable(t);
                        QLabel *d = briefLabel(term.definition, 11.5, QFont::Normal, Palette::inkSecondary(), true);
                        makeSelectable(d);
                        tl->addWidget(t);
                        tl->addWidget(d);
                        el->addWidget(entry);
                    }
                    // With nothing listed, a line naming the query stands in for the entries, so
                    // the area under the field is not left blank.
                    if (listed.empty())
                        el->addWidget(note(briefWording::noTermMatches(query)));
                };
                fill(m_glossaryQuery);
                // The entries widget is the context object, so the connection ends when that
                // widget is deleted and the handler cannot fill a layout that has gone. The query
                // is stored as well, to be there for the next rebuild.
                connect(search, &QLineEdit::textChanged, entries, [this, fill](const QString &query) {
                    m_glossaryQuery = query;
                    fill(query);
                });
                l->addWidget(entries);
                return w;
            });
        }
    } else if (!m_status && stored) {
        // Reached when there is nothing usable to list. It also needs a stored checklist and no
        // status, so a document that has not been read yet, or one whose status line already has
        // something to say, does not get this note.
        m_layout->addWidget(note(QStringLiteral("Nothing in this document to use beyond its text.")));
    }
    // Counts on the stored checklist, since the used one no longer holds the ignored items. It
    // stands outside the branches above and so can appear under listed parts or on its own.
    if (briefWording::ignoredReferenceItemCount(stored, role) >= 1)
        m_layout->addWidget(note(QStringLiteral(
            "An earlier read of this reference also listed requirements, budgets, or a chain. Scrivet takes only key "
            "terms (and a stated word limit) from a reference, so those are not used. Re-extract to clear them.")));
}

} // namespace scrivet
