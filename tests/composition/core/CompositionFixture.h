#pragma once

// A composition view model over a workspace on a real store file, with
// manual clocks, a piece with two prompts made active, and the log lines the
// room writes captured by category.

#include "WorkspaceFixture.h"
#include "composition/core/CompositionViewModel.h"

#include <QLoggingCategory>
#include <QtTest>
#include <memory>

namespace scrivet::test {

struct LogLine {
    QtMsgType type;
    QString category;
    QString text;
};

// Lines of the composition categories written while a capture is open.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(capture);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    // The texts of one category ("paragraph-diag", "rescue"), in order.
    QStringList texts(const QString &category) const
    {
        QStringList found;
        for (const LogLine &line : lines()) {
            if (line.category == QStringLiteral("scrivet.composition.") + category)
                found.append(line.text);
        }
        return found;
    }
    QList<LogLine> all(const QString &category) const
    {
        QList<LogLine> found;
        for (const LogLine &line : lines()) {
            if (line.category == QStringLiteral("scrivet.composition.") + category)
                found.append(line);
        }
        return found;
    }
    void clear() { lines().clear(); }

private:
    static QList<LogLine> &lines()
    {
        static QList<LogLine> captured;
        return captured;
    }
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        lines().append({type, QString::fromLatin1(context.category), text});
    }
    QtMessageHandler m_previous = nullptr;
};

class CompositionFixture {
public:
    explicit CompositionFixture(const QString &writingType = QStringLiteral("personalEssay"))
    {
        QLoggingCategory::setFilterRules(QStringLiteral("scrivet.composition.*=true"));
        piece = workspaceFixture.project(QStringLiteral("Harbor"));
        piece->writingTypeRaw.set(writingType);
        first = workspaceFixture.prompt(piece, QStringLiteral("First prompt"), 0);
        second = workspaceFixture.prompt(piece, QStringLiteral("Second prompt"), 1);
        QVERIFY(context().save());
        workspace().setActiveProject(piece);
    }

    WorkspaceFixture workspaceFixture;
    RememberedMarginTabs tabs;
    Project *piece = nullptr;
    Prompt *first = nullptr;
    Prompt *second = nullptr;
    std::unique_ptr<CompositionViewModel> model;

    store::Context &context() { return workspaceFixture.context(); }
    WorkspaceStore &workspace() { return workspaceFixture.workspace(); }
    ManualClock &clock() { return workspaceFixture.clock(); }

    // A fresh view model with the workspace set; not yet appeared.
    CompositionViewModel &build(CompositionViewModel::Services services = {})
    {
        model = std::make_unique<CompositionViewModel>(context(), std::move(services), tabs, clock());
        model->setWorkspace(&workspace());
        return *model;
    }

    CompositionViewModel &appear(CompositionViewModel::Services services = {})
    {
        build(std::move(services));
        model->onAppear();
        return *model;
    }

    // Drops the room, reopens the store as a new launch would, finds the
    // piece and its first prompt again and opens the room on them.
    CompositionViewModel &reopenAndAppear()
    {
        const QUuid pieceID = piece->id();
        const QUuid promptID = first->id();
        model.reset();
        workspaceFixture.reopen();
        piece = context().object<Project>(pieceID);
        first = context().object<Prompt>(promptID);
        workspace().setActiveProject(piece);
        return appear();
    }

    // Stored paragraphs of a prompt, in their order.
    Paragraph *paragraph(const QString &content, qint64 orderIndex, const Prompt *prompt,
                         ParagraphOrigin origin = ParagraphOrigin::writerOriginal)
    {
        auto *p = context().insert(std::make_unique<Paragraph>(content, orderIndex, clock()));
        p->promptID.set(prompt ? std::optional(prompt->id()) : std::nullopt);
        p->setOrigin(origin);
        p->project.set(piece);
        return p;
    }

    // The writer types: the buffer changes and the editor tells the model.
    void type(const QString &text)
    {
        model->setEditorBuffer(text);
        model->editorBufferDidChange();
    }

    void wait(std::chrono::milliseconds by) { workspaceFixture.waits().advance(by); }

    // The stored contents of a prompt, by position.
    QStringList stored(const Prompt *prompt)
    {
        QList<Paragraph *> list;
        for (Paragraph *p : piece->paragraphs()) {
            if (p->promptID() == (prompt ? std::optional(prompt->id()) : std::nullopt))
                list.append(p);
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
        QStringList contents;
        for (const Paragraph *p : list)
            contents.append(p->content());
        return contents;
    }
};

} // namespace scrivet::test
