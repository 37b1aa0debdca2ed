/*
 * Builds a repeatable draft, stores it as Paragraph records and opens it in a shown
 * CompositionView, so that typing goes through a live editor. One generated list feeds both the
 * store and the caret search, which finds the middle paragraph by its numbered label. Construct
 * TypingRoom first, then give placeCaretMidway the widget to type into.
 */
#pragma once

// The piece the typing benchmarks type into: a draft of paragraphs of 120
// words, open in the Composition room on screen (the view model, the editor
// pane, the header and the margin) over a store in a temporary folder.

#include "ScreenFixture.h"
#include "composition/CompositionView.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/editor/CompositionEditorView.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

namespace scrivet::bench {

inline QString typingParagraphText(int index, int wordsPerParagraph)
{
    static const QStringList words{
        QStringLiteral("harbour"), QStringLiteral("quiet"),   QStringLiteral("morning"), QStringLiteral("boats"),
        QStringLiteral("waited"),  QStringLiteral("letter"),  QStringLiteral("father"),  QStringLiteral("never"),
        QStringLiteral("said"),    QStringLiteral("where"),   QStringLiteral("kettle"),  QStringLiteral("ropes"),
        QStringLiteral("tide"),    QStringLiteral("lantern"), QStringLiteral("gulls"),   QStringLiteral("salt")};
    QStringList paragraph{QStringLiteral("Paragraph %1").arg(index)};
    for (int w = 1; w < wordsPerParagraph; ++w) {
        // The step of 3 shares no factor with the 16 words, so the whole list is used before a
        // word repeats: index 1 takes entries 10, 13, 0 and so on.
        QString word = words.at((index * 7 + w * 3) % words.size());
        if (w % 15 == 14)
            word += u'.';
        paragraph.append(word);
    }
    return paragraph.join(u' ') + u'.';
}

inline QStringList typingDraftParagraphs(int wordCount)
{
    constexpr int wordsPerParagraph = 120;
    QStringList paragraphs;
    // Whole paragraphs only: 1,000 words give 1000 / 120 = 8, and a count below 120 still gives
    // one.
    for (int i = 0; i < std::max(1, wordCount / wordsPerParagraph); ++i)
        paragraphs.append(typingParagraphText(i, wordsPerParagraph));
    return paragraphs;
}

inline void settleEvents()
{
    // Handling one event can post another, so a single pass may leave layout or paint work
    // waiting.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The caret at the start of the middle paragraph's second word of a draft
// of `paragraphs`.
template <typename Editor>
void placeCaretMidway(Editor &target, const QStringList &paragraphs)
{
    // The search takes the first match, and numbers ascend, so "Paragraph 50" is met before
    // "Paragraph 500".
    QTextCursor cursor = target.document()->find(paragraphs.at(paragraphs.size() / 2).section(u' ', 0, 1));
    // Moving the position without keeping the anchor drops the selection, so typing inserts
    // instead of replacing the label.
    cursor.setPosition(cursor.selectionStart() + int(QStringLiteral("Paragraph ").size()));
    target.setTextCursor(cursor);
    target.setFocus();
    settleEvents();
}

// One piece of `wordCount` words in the Composition room, shown at `size`.
struct TypingRoom : test::ScreenFixture {
    // Declared before the view, which is given a reference to it and is destroyed first.
    RememberedMarginTabs tabs;
    QStringList paragraphs;
    Project *piece = nullptr;
    std::unique_ptr<CompositionView> view;
    CompositionEditorView *editor = nullptr;

    TypingRoom(int wordCount, QSize size) : paragraphs(typingDraftParagraphs(wordCount))
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(QStringLiteral("essay"));
        Prompt *p = prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            auto *record = context().insert(std::make_unique<Paragraph>(paragraphs.at(i), i, clock()));
            record->project.set(piece);
            record->promptID.set(p->id());
        }
        context().save();
        workspace().setActiveProject(piece);

        view = std::make_unique<CompositionView>(screenContext(), *piece, tabs);
        view->resize(size);
        view->show();
        view->appeared();
        settleEvents();
        editor = view->findChild<CompositionEditorView *>(QStringLiteral("compositionEditor"));
        Q_ASSERT(editor);
    }

    CompositionViewModel &model() { return *view->viewModel(); }

    QString draftText() const { return paragraphs.join(QStringLiteral("\n\n")); }

    template <typename Editor>
    void placeCaretMidway(Editor &target) const
    {
        // The qualifier is needed because this member's name hides the free function.
        bench::placeCaretMidway(target, paragraphs);
    }
};

} // namespace scrivet::bench
