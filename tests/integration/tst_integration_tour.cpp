// A tour of the whole application as a writer starts it: every screen and
// its main states reached through the rail, the rooms and the sheets, each
// checked by the name of what it shows and pictured at 1440 × 900 and at the
// window's minimum size.

#include "../critique/core/CritiqueTestSupport.h"
#include "../startup/StartupFixture.h"
#include "FakeClaude.h"
#include "FakeMessagesServer.h"
#include "Screenshot.h"
#include "ScriptedFileChooser.h"
#include "app/MainWindow.h"
#include "assembly/AssemblyView.h"
#include "assembly/core/AssemblyViewModel.h"
#include "brief/views/BriefReadingText.h"
#include "brief/views/BriefSheet.h"
#include "composition/CompositionView.h"
#include "composition/EditorHeader.h"
#include "composition/PaperCheckPill.h"
#include "composition/core/CompositionViewModel.h"
#include "critique/CritiqueView.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/Popover.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "library/screens/LibraryPieces.h"
#include "llm/LLMError.h"
#include "model/brief/BriefDocument.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/CoverageDimension.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "shell/RailDestination.h"
#include "shell/SettingsView.h"
#include "startup/AppIdentity.h"
#include "startup/AppServices.h"
#include "startup/ScrivetApp.h"
#include "startup/SettingsViewModel.h"
#include "store/Context.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "word/sheets/FinalMomentSheet.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QSize wide(1440, 900);

const QString academicText =
    QStringLiteral("# Tides and the harbor town\n\n"
                   "This paper looks at how the harbor keeps its time, and at who keeps it.\n\n"
                   "## Method\n\n"
                   "We read the tide tables for ten years and spoke with the pilots.\n\n"
                   "## Findings\n\n"
                   "The pilots read the tables each morning, and they trust the bell more than the clock.\n\n"
                   "## Discussion\n\n"
                   "What the bell keeps is not the hour but the water. In the end, the town listens.");

// An assignment with headings, a paragraph, a bulleted list with a nested
// item and a numbered list.
const QString briefText =
    QStringLiteral("Research paper on a coastal town\n\n"
                   "Write a paper of about 600 words on how a coastal town keeps its time.\n\n"
                   "Requirements\n\n"
                   "- State a clear, arguable thesis in the opening paragraph, and hold to it through the "
                   "paper's last line.\n"
                   "- Cite at least three sources.\n"
                   "  - One of them a primary source: a tide table, a logbook or an interview.\n"
                   "- Close with what the town's time asks of the reader.\n\n"
                   "Submission\n\n"
                   "1. Upload the paper as a Word document.\n"
                   "2. Name the file with your surname.\n");

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(i % 9 == 0 ? QStringLiteral("rope") : QStringLiteral("water"));
    return list.join(u' ');
}

// A reply that fails a model call in the given way: "server-error",
// "cut-stream" or "no-network" ("no-tool" fails before any request). A
// streamed reply is cut before its stop event; a whole reply arrives cut
// short of its end.
ScriptedReply failingReply(const QString &kind, bool streamed)
{
    if (kind == u"server-error")
        return ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Internal"));
    const QByteArray start =
        StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<readiness>close: nearly"));
    if (kind == u"cut-stream") {
        if (streamed)
            return ScriptedReply::eventStream({start});
        ScriptedReply cut = ScriptedReply::message(QStringLiteral("<block kind=\"prompt\">Start at the bell."
                                                                  "</block>"));
        cut.pieces.first().bytes.chop(cut.pieces.first().bytes.size() / 2);
        return cut;
    }
    // The connection drops partway through the answer. Some of the body
    // comes first, for a whole reply too: a close right after the headers
    // can be read as the end of an empty body rather than as a dropped line.
    ScriptedReply dropped = streamed
        ? ScriptedReply::eventStream({start, "event: content_block_delta\ndata: {\"type\":"}, 5)
        : ScriptedReply::eventStream({"{\"id\":\"msg_cut\",\"type\":"}, 5);
    return dropped.endingWith(ScriptedReply::Ending::dropConnection);
}

// The failures each screen that calls the model is checked against, with
// the sentence that screen shows for them (empty: a network error's
// sentence, which names the system's own reason).
void modelFailures(const QString &cutStreamSentence)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("no tool") << QStringLiteral("no-tool") << userMessageForLLMError(LLMError::toolMissing());
    QTest::newRow("no network") << QStringLiteral("no-network") << QString();
    QTest::newRow("server error") << QStringLiteral("server-error") << QStringLiteral("Server error 500.");
    QTest::newRow("cut stream") << QStringLiteral("cut-stream") << cutStreamSentence;
}

// Runs the events posted so far, and those they post in turn.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QWidget *topLevel(const QString &objectName)
{
    // A sheet's window, shown, that holds a widget of that name.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible() && widget->window()->inherits("QDialog"))
            return widget->window();
    }
    return nullptr;
}

// Whether the widget and every parent up to its window are shown.
bool showing(const QWidget *widget)
{
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

// What the widget's text needs at the widget's width, or an empty size when
// the widget shows no text of its own.
QSize neededForText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->text().isEmpty() || label->pixmap().cacheKey() != 0)
            return {};
        if (label->wordWrap())
            return {label->minimumSizeHint().width() > label->width() ? label->minimumSizeHint().width() : 0,
                    label->heightForWidth(label->width())};
        return label->sizeHint();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return {};
        // Stock push buttons ask for a minimum width beyond their text.
        if (qobject_cast<QPushButton *>(button)) {
            const QFontMetrics metrics(button->font());
            return {metrics.horizontalAdvance(button->text()) + 8, metrics.height()};
        }
        // A button that lays its text out at its width says how tall it is.
        if (button->hasHeightForWidth())
            return {button->minimumSizeHint().width(), button->heightForWidth(button->width())};
        return button->sizeHint();
    }
    // A view that lays out text: as tall as its layout at its width.
    if (qobject_cast<QAbstractScrollArea *>(widget) && widget->hasHeightForWidth())
        return {0, widget->heightForWidth(widget->width())};
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
        if (text->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || text->document()->isEmpty())
            return {};
        const int lines = int(text->document()->documentLayout()->documentSize().height());
        return {0, lines * text->fontMetrics().lineSpacing() + text->frameWidth() * 2};
    }
    if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        if (text->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return {};
        // An empty field shows its placeholder, wrapped at its width.
        if (text->document()->isEmpty()) {
            if (text->placeholderText().isEmpty())
                return {};
            const QRectF shown = QFontMetricsF(text->font())
                                     .boundingRect(QRectF(0, 0, text->viewport()->width(), 1e6), Qt::TextWordWrap,
                                                   text->placeholderText());
            return {0, int(std::ceil(shown.height())) + text->height() - text->viewport()->height()};
        }
        // Spacing added under the last line is no part of the text.
        const QTextBlockFormat last = text->document()->lastBlock().blockFormat();
        const double trailing = last.lineHeightType() == QTextBlockFormat::LineDistanceHeight ? last.lineHeight() : 0.0;
        return {0, int(std::ceil(text->document()->size().height() - trailing)) + text->frameWidth() * 2};
    }
    // Any other view that lays out text: as tall as its layout at its width.
    if (widget->hasHeightForWidth() && widget->layout() == nullptr)
        return {0, widget->heightForWidth(widget->width())};
    return {};
}

// Every shown label, button and text view under `root` whose text needs
// more room than the widget has, unless it cuts its text short by design.
QStringList clippedTexts(QWidget *root)
{
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!showing(widget) || widget->property("elidesByDesign").toBool())
            continue;
        const QSize needed = neededForText(widget);
        if (needed.isEmpty() && needed.width() <= 0 && needed.height() <= 0)
            continue;
        if (needed.width() <= widget->width() + 1 && needed.height() <= widget->height() + 1)
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
            text = edit->toPlainText();
        else if (auto *edit = qobject_cast<QTextEdit *>(widget))
            text = edit->toPlainText();
        found << QStringLiteral("%1 %2 \"%3\": needs %4x%5, has %6x%7")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                          text.left(40).replace(u'\n', u' '), QString::number(needed.width()),
                          QString::number(needed.height()), QString::number(widget->width()),
                          QString::number(widget->height()));
    }
    return found;
}

} // namespace

class TourTest : public QObject {
    Q_OBJECT

    FakeMessagesServer m_server;
    // The command-line route finds no tool: the writer hasn't installed it.
    FakeClaude m_missingTool{false};
    QTemporaryDir m_data;
    QTemporaryDir m_backups;
    QTemporaryDir m_exports;
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<ScriptedFileChooser> m_chooser = std::make_shared<ScriptedFileChooser>();
    ManualClock *m_clock = nullptr;
    std::unique_ptr<ScrivetApp> m_app;
    std::unique_ptr<AppWindows> m_windows;
    QSize m_minimum;
    int m_backupPrompts = 0;

    // The pieces the tour visits.
    Project *m_interview = nullptr;
    Project *m_ready = nullptr;
    Project *m_assembly = nullptr;
    Project *m_paper = nullptr;
    Project *m_essay = nullptr;

    WorkspaceStore &workspace() const { return m_app->services()->workspace(); }
    store::Context &context() const { return m_app->services()->sharedModelContext(); }
    MainWindow &window() const { return m_windows->mainWindow(); }
    QWidget *screen() const { return m_windows->contentView()->currentScreen(); }

    Project *piece(const QString &title, Phase phase, const QString &type, int prompts = 1)
    {
        auto *p =
            context().insert(std::make_unique<Project>(title, QString(), std::nullopt, std::nullopt, phase, *m_clock));
        p->writingTypeRaw.set(type);
        for (int i = 0; i < prompts; ++i) {
            context().insert(std::make_unique<Prompt>(i == 0 ? QStringLiteral("Write about the harbor")
                                                             : QStringLiteral("Why this program"),
                                                      std::nullopt, i, phase, p, *m_clock));
        }
        return p;
    }

    Prompt *firstPrompt(Project *p) const
    {
        Prompt *first = nullptr;
        for (Prompt *prompt : context().fetch<Prompt>()) {
            if (prompt->project() == p && (!first || prompt->orderIndex() < first->orderIndex()))
                first = prompt;
        }
        return first;
    }

    void paragraphs(Project *p, const QString &text)
    {
        const QStringList parts = text.split(QStringLiteral("\n\n"));
        const Prompt *prompt = firstPrompt(p);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(parts[i], i, *m_clock));
            paragraph->project.set(p);
            paragraph->promptID.set(prompt->id());
        }
    }

    void draft(Project *p, const QString &body, qint64 version)
    {
        m_clock->set(m_clock->now().addSecs(3600));
        auto *d = context().insert(std::make_unique<Draft>(DraftKind::fullDraft, body, version, *m_clock));
        d->project.set(p);
        d->promptID.set(firstPrompt(p)->id());
    }

    void turn(Project *p, InterviewSpeaker speaker, const QString &text)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(speaker, text, InterviewTurn::nextOrderIndex(*p),
                                                                   firstPrompt(p)->id(), *m_clock));
        t->project.set(p);
    }

    void note(Project *p, const QString &text, CoverageDimension dimension, bool pinned = false)
    {
        WorkingNote::Material material;
        material.text = text;
        material.dimension = dimension;
        material.pinned = pinned;
        material.kind = pinned ? WorkingNote::Kind::writerPinned : WorkingNote::Kind::mentorExtracted;
        context().insert(std::make_unique<WorkingNote>(material, *m_clock))->project.set(p);
    }

    void block(Project *p, AssemblyBlockKind kind, const QString &content, qint64 order,
               std::optional<QString> header = std::nullopt)
    {
        auto *record = context().insert(std::make_unique<AssemblyBlock>(
            AssemblyBlock::Content{kind, content, header,
                                   kind == AssemblyBlockKind::writeHere
                                       ? std::optional(QStringLiteral("Describe the first morning alone."))
                                       : std::nullopt,
                                   kind == AssemblyBlockKind::fragment ? std::optional(QStringLiteral("Turn 2"))
                                                                       : std::nullopt,
                                   std::nullopt},
            order, firstPrompt(p)->id(), *m_clock));
        record->project.set(p);
    }

    // An assignment whose text holds bulleted and numbered lists, and a
    // rubric of five criteria, read once at the newest draft.
    void brief(Project *p)
    {
        auto *assignment = context().insert(std::make_unique<BriefDocument>(
            BriefRole::prompt, QStringLiteral("Assignment"), briefText, std::nullopt, *m_clock));
        assignment->project.set(p);
        BriefChecklist checklist;
        const QStringList names = {QStringLiteral("Thesis and argument"),
                                   QStringLiteral("Use of evidence from the tide tables"),
                                   QStringLiteral("Structure and flow"), QStringLiteral("Engagement with sources"),
                                   QStringLiteral("Style and mechanics")};
        for (qsizetype i = 0; i < names.size(); ++i)
            checklist.rubric.push_back({QStringLiteral("c%1").arg(i + 1), names[i], std::nullopt,
                                        QStringLiteral("Makes the case without a gap."),
                                        QStringLiteral("Makes the case."), std::nullopt});
        checklist.rubricLevels = {QStringLiteral("Exemplary"), QStringLiteral("Proficient"),
                                  QStringLiteral("Developing"), QStringLiteral("Beginning")};
        auto *rubric = context().insert(std::make_unique<BriefDocument>(
            BriefRole::rubric, QStringLiteral("Rubric"), QStringLiteral("The rubric."), std::nullopt, *m_clock));
        rubric->project.set(p);
        rubric->setExtractedChecklist(checklist);
    }

    BriefDocument *assignmentOf(Project *p) const
    {
        for (BriefDocument *document : context().fetch<BriefDocument>()) {
            if (document->project() == p && document->role() == BriefRole::prompt)
                return document;
        }
        return nullptr;
    }

    // A small store: pieces in each room, a few on the shelves, one archived
    // and one in the Trash.
    void seed()
    {
        m_interview = piece(QStringLiteral("My father's boat"), Phase::discovery, QStringLiteral("personalEssay"));
        m_interview->seedText.set(QStringLiteral("Describe a place that shaped you"));
        m_interview->promptAnchor.set(QStringLiteral("a place that shaped you"));
        turn(m_interview, InterviewSpeaker::mentor,
             QStringLiteral("You mentioned “a place that shaped you.” What's the first thing you smell when you "
                            "picture the boat?"));
        turn(m_interview, InterviewSpeaker::writer, QStringLiteral("Diesel and wet rope. He'd let me coil the lines."));
        turn(m_interview, InterviewSpeaker::mentor,
             QStringLiteral("Stay with the coiling. What did he say when you got it wrong?"));
        note(m_interview, QStringLiteral("Diesel and wet rope"), CoverageDimension::voice, true);
        note(m_interview, QStringLiteral("A harbour town in the nineties"), CoverageDimension::context);

        m_ready = piece(QStringLiteral("The dock before light"), Phase::discovery, QStringLiteral("memoir"), 2);
        m_ready->seedText.set(QStringLiteral("My father's boat"));
        turn(m_ready, InterviewSpeaker::mentor, QStringLiteral("Where does it start?"));
        turn(m_ready, InterviewSpeaker::writer, QStringLiteral("On the dock, before light."));
        turn(m_ready, InterviewSpeaker::mentor, QStringLiteral("What did he hand you first?"));
        turn(m_ready, InterviewSpeaker::writer, QStringLiteral("The stern line. It was wet and heavy."));
        turn(m_ready, InterviewSpeaker::mentor, QStringLiteral("Have you written any of this down yet?"));
        turn(m_ready, InterviewSpeaker::writer, QStringLiteral("Here is what I have:\n") + words(70));
        turn(m_ready, InterviewSpeaker::mentor, QStringLiteral("That's a real draft. What's missing from it?"));
        for (CoverageDimension d : {CoverageDimension::argument, CoverageDimension::tension, CoverageDimension::voice,
                                    CoverageDimension::audience})
            note(m_ready, QStringLiteral("A note on the ") + rawValue(d), d);

        m_assembly = piece(QStringLiteral("Why the harbor"), Phase::assembly, QStringLiteral("personalEssay"), 2);
        m_assembly->seedText.set(QStringLiteral("Describe a place that shaped you, and what it asked of you."));
        block(m_assembly, AssemblyBlockKind::prompt,
              QStringLiteral("Start on the dock at dawn: what did your hands do before you knew what the day would "
                             "ask?"),
              0, QStringLiteral("Opening"));
        block(m_assembly, AssemblyBlockKind::fragment,
              QStringLiteral("Diesel and wet rope. He'd let me coil the lines."), 1);
        block(m_assembly, AssemblyBlockKind::writeHere,
              QStringLiteral("The first time I coiled them alone the rope fought me the whole way."), 2);
        block(m_assembly, AssemblyBlockKind::prompt, QStringLiteral("Now the day it went wrong. Show the knot."), 3,
              QStringLiteral("The turn"));
        block(m_assembly, AssemblyBlockKind::writeHere, QString(), 4);

        m_paper =
            piece(QStringLiteral("Tides and the harbor town"), Phase::composition, QStringLiteral("academicPaper"));
        m_paper->wordLimit.set(600);
        paragraphs(m_paper, academicText);
        draft(m_paper, academicText, 1);
        brief(m_paper);
        // The mentor's revision carries a note, set as the editor sets it.
        auto *reply = context().insert(std::make_unique<CompositionTurn>(
            QStringLiteral("mentor"),
            QStringLiteral("Name where the trust comes from, and let the note hold the source."), 0,
            firstPrompt(m_paper)->id(), std::nullopt, false, *m_clock));
        reply->project.set(m_paper);
        reply->proposedRevision.set(QStringLiteral("The pilots read the tables each morning, but they trust the bell "
                                                   "more than the clock: the tables are printed, the bell is *heard*."
                                                   "[^4]"));

        m_essay = piece(QStringLiteral("The Claim"), Phase::composition, QStringLiteral("personalEssay"));
        paragraphs(m_essay, threeParagraphs);
        draft(m_essay, threeParagraphs.left(80), 1);
        draft(m_essay, threeParagraphs, 2);

        for (const QString &title : {QStringLiteral("Letters from the ferry"), QStringLiteral("Salt"),
                                     QStringLiteral("The lighthouse keeper's notebook")}) {
            Project *shelf = piece(title, Phase::composition, QStringLiteral("shortStory"));
            paragraphs(shelf, QStringLiteral("The ferry came in late.\n\nNobody waited for it."));
        }
        Project *archived =
            piece(QStringLiteral("An old application"), Phase::composition, QStringLiteral("studentApplication"));
        paragraphs(archived, QStringLiteral("I want to study the sea."));
        archived->archivedAt.set(m_clock->now());
        Project *trashed = piece(QStringLiteral("A false start"), Phase::discovery, QStringLiteral("personalEssay"));
        trashed->deletedAt.set(m_clock->now());
        context().save();
    }

    // The main window at both sizes, with the given sheets or popovers drawn
    // in; back at the wide size afterwards.
    void pictures(const QString &name, const std::function<QList<QWidget *>()> &popovers = {})
    {
        for (const QSize &size : {wide, m_minimum}) {
            window().resize(size);
            settle();
            const QString suffix = size == wide ? QStringLiteral("-1440") : QStringLiteral("-minimum");
            const QList<QWidget *> shown = popovers ? popovers() : QList<QWidget *>();
            QVERIFY(windowScreenshot(&window(), size, QStringLiteral("integration-") + name + suffix, shown));
            noTextClipped(name + suffix, QList<QWidget *>{&window()} + shown);
        }
        window().resize(wide);
        settle();
    }

    // Fails when a shown text anywhere in these windows needs more room than
    // its widget has.
    void noTextClipped(const QString &picture, const QList<QWidget *> &roots)
    {
        // A reply still streaming in may have changed a text since the last
        // layout pass: the sizes checked are those laid out for the texts
        // shown now.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStringList clipped;
        for (QWidget *root : roots) {
            if (root)
                clipped << clippedTexts(root);
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(picture + QStringLiteral(":\n") + clipped.join(u'\n')));
    }

    void click(const QString &objectName)
    {
        auto *button = window().findChild<QAbstractButton *>(objectName);
        QVERIFY2(button && button->isVisible(), qPrintable(objectName));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The screen shows a widget of that name.
    bool reached(const QString &objectName) const
    {
        QWidget *widget = objectName == window().objectName() ? &window() : window().findChild<QWidget *>(objectName);
        return widget && widget->isVisible();
    }

    // One line per request the server saw, for a failure message.
    QString requestsSeen() const
    {
        QStringList lines;
        for (const RecordedRequest &request : m_server.requests())
            lines << request.summary();
        return lines.join(u'\n');
    }

    // The model calls go by the command-line tool (which isn't installed)
    // or by the Messages API.
    void useCommandLine(bool commandLine)
    {
        m_app->preferences().setValue(SettingsViewModel::transportKey,
                                      commandLine ? SettingsViewModel::commandLineRoute : SettingsViewModel::apiRoute);
    }

    // The shown sentence of a failure: the expected one, or a network
    // error's when none is given.
    static void checkSentence(const QString &shown, const QString &expected)
    {
        if (expected.isEmpty())
            QVERIFY2(shown.startsWith(QStringLiteral("Network error: ")), qPrintable(shown));
        else
            QCOMPARE(shown, expected);
    }

    void openPiece(Project *p, WorkspaceLocation location = WorkspaceLocation::workshop)
    {
        workspace().setActiveProject(p);
        workspace().setActivePrompt(firstPrompt(p));
        workspace().setLocation(location);
        settle();
    }

    // The academic paper in the Composition room, its paper check done.
    void openPaper()
    {
        openPiece(m_paper);
        QVERIFY(reached(QStringLiteral("compositionView")));
        CompositionViewModel &model = *window().findChild<CompositionView *>()->viewModel();
        model.refreshPaperCheck();
        QTRY_VERIFY(model.paperCheck());
        settle();
    }

    void openLibrary()
    {
        click(QStringLiteral("railLibrary"));
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        QVERIFY(reached(QStringLiteral("libraryAtrium")));
    }

private slots:
    void initTestCase()
    {
        ScrivetFonts::registerApplicationFonts();
        setReduceMotion(true);
        ScrivetApp::Setup setup = startupSetup(m_data.path(), false, m_secrets);
        setup.baseURL = m_server.baseURL();
        setup.commandLineRoute = std::make_unique<ClaudeCLITransport>(m_missingTool.setup());
        setup.fileChooser = m_chooser;
        setup.backupFolderPrompt = [this](QWidget *) -> std::optional<QString> {
            ++m_backupPrompts;
            return m_backups.path();
        };
        m_clock = static_cast<ManualClock *>(setup.clock.get());
        // The Messages API route, with a key in the keyring.
        setup.preferences->setValue(SettingsViewModel::transportKey, SettingsViewModel::apiRoute);
        m_secrets->write(AppIdentity::identifier, AppIdentity::keychainAccount, QByteArrayLiteral("sk-ant-tour-key"))
            .waitForFinished();
        // Every reading the tour asks for.
        m_server.answerWhen(QStringLiteral("wanders off into a long aside"),
                            readingReply(readingDeltas(), QStringLiteral("end_turn"), 250), FakeMessagesServer::always);
        m_app = std::make_unique<ScrivetApp>(std::move(setup));
        QVERIFY(m_app->services());
        workspace().voice().dismissVoiceLabIntro();
        seed();
        m_windows = std::make_unique<AppWindows>(*m_app);
        m_windows->showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QTRY_COMPARE(m_app->launchCount(), 1);
        m_minimum = window().minimumSizeHint().expandedTo(window().minimumSize());
        QVERIFY2(m_minimum.width() >= 1080 && m_minimum.height() >= 720,
                 qPrintable(QStringLiteral("%1x%2").arg(m_minimum.width()).arg(m_minimum.height())));
    }

    // Every function starts from the window at its wide size, whichever
    // ran before it, so each one also runs alone. The backup sheet offered
    // at launch is answered first, except for the function about it.
    void init()
    {
        if (m_backupPrompts == 0 && QTest::currentTestFunction() != QByteArrayLiteral("backupSetupSheet")) {
            QTRY_VERIFY(m_windows->backupSetupSheet());
            QTest::mouseClick(
                m_windows->backupSetupSheet()->findChild<QAbstractButton *>(QStringLiteral("chooseFolder")),
                Qt::LeftButton);
            QTRY_VERIFY(!m_windows->backupSetupSheet());
        }
        window().resize(wide);
        settle();
    }

    void cleanupTestCase()
    {
        if (m_windows)
            m_windows->contentView()->hide();
        m_windows.reset();
        m_app.reset();
    }

    void backupSetupSheet()
    {
        QTRY_VERIFY(m_windows->backupSetupSheet());
        QWidget *sheet = m_windows->backupSetupSheet();
        QCOMPARE(sheet->objectName(), QStringLiteral("writingBackupSetupSheet"));
        pictures(QStringLiteral("backup-setup-sheet"),
                 [this] { return QList<QWidget *>{m_windows->backupSetupSheet()}; });
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("chooseFolder")), Qt::LeftButton);
        QCOMPARE(m_backupPrompts, 1);
        QTRY_VERIFY(!m_windows->backupSetupSheet());
    }

    void desk()
    {
        // Nothing on the rail looks chosen by a focus ring before the
        // keyboard is used, whichever item holds the focus.
        for (RailDestination *item : window().findChildren<RailDestination *>())
            QVERIFY2(!item->glyphState().isFocused, qPrintable(item->objectName()));
        click(QStringLiteral("railNewDraft"));
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
        QVERIFY(reached(QStringLiteral("emptyDesk")));
        pictures(QStringLiteral("desk"));
    }

    // The workshop with no piece open (the rail's feather would resume the
    // latest piece).
    void nothingUnderway()
    {
        workspace().setActiveProject(nullptr);
        workspace().setLocation(WorkspaceLocation::workshop);
        settle();
        QVERIFY(reached(QStringLiteral("nothingUnderway")));
        pictures(QStringLiteral("nothing-underway"));
    }

    void conceptInterview()
    {
        openPiece(m_interview);
        QVERIFY(reached(QStringLiteral("conceptView")));
        pictures(QStringLiteral("concept-interview"));
    }

    void conceptTransitionCard()
    {
        openPiece(m_ready);
        // The conversation opens on its latest turn.
        auto *transcript = window().findChild<QScrollArea *>(QStringLiteral("conceptTranscript"));
        QVERIFY(transcript->verticalScrollBar()->maximum() > 0);
        QCOMPARE(transcript->verticalScrollBar()->value(), transcript->verticalScrollBar()->maximum());
        QVERIFY(reached(QStringLiteral("conceptView")));
        QVERIFY(reached(QStringLiteral("transitionCard")));
        // Two prompts: the sidebar stands beside the room.
        QVERIFY(reached(QStringLiteral("workshopColumns")));
        pictures(QStringLiteral("concept-transition-card"));
        // At the narrowest, with the sidebar, nothing of the room is cut
        // off: the conversation wraps within its column and the way on
        // stays whole.
        window().resize(m_minimum);
        settle();
        auto *scroll = window().findChild<QScrollArea *>(QStringLiteral("conceptTranscript"));
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        auto *headTo = window().findChild<QWidget *>(QStringLiteral("headToNextRoom"));
        QVERIFY(headTo->isVisible());
        QWidget *room = window().findChild<QWidget *>(QStringLiteral("conceptView"));
        const QRect inRoom(headTo->mapTo(room, QPoint(0, 0)), headTo->size());
        QVERIFY2(room->rect().contains(inRoom),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(inRoom.x())
                                .arg(inRoom.y())
                                .arg(inRoom.width())
                                .arg(inRoom.height())));
        window().resize(wide);
        settle();
    }

    void materialMap()
    {
        openPiece(m_ready);
        QVERIFY(reached(QStringLiteral("transitionCard")));
        click(QStringLiteral("transitionMaterialMap"));
        QTRY_VERIFY(topLevel(QStringLiteral("materialMap")));
        pictures(QStringLiteral("material-map"),
                 [] { return QList<QWidget *>{topLevel(QStringLiteral("materialMap"))}; });
        QWidget *sheet = topLevel(QStringLiteral("materialMap"));
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!topLevel(QStringLiteral("materialMap")));
    }

    void assembly()
    {
        openPiece(m_assembly);
        QVERIFY(reached(QStringLiteral("assemblyView")));
        pictures(QStringLiteral("assembly"));

        // The concept brief, for a piece whose title is longer than a line:
        // the title wraps beside Close.
        const QString title = m_assembly->title();
        workspace().renameProject(*m_assembly,
                                  QStringLiteral("Why the harbor: what the dock at dawn asked of my "
                                                 "hands before I knew what the day would ask"));
        click(QStringLiteral("conceptBrief"));
        QTRY_VERIFY(topLevel(QStringLiteral("conceptBriefSheet")));
        pictures(QStringLiteral("concept-brief-sheet"),
                 [] { return QList<QWidget *>{topLevel(QStringLiteral("conceptBriefSheet"))}; });
        QWidget *sheet = topLevel(QStringLiteral("conceptBriefSheet"));
        auto *close = sheet->findChild<QWidget *>(QStringLiteral("closeConceptBrief"));
        auto *heading = sheet->findChild<QWidget *>(QStringLiteral("briefTitle"));
        QVERIFY(!QRect(heading->mapTo(sheet, QPoint()), heading->size())
                     .intersects(QRect(close->mapTo(sheet, QPoint()), close->size())));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        QTRY_VERIFY(!topLevel(QStringLiteral("conceptBriefSheet")));
        workspace().renameProject(*m_assembly, title);
        settle();
    }

    // A scaffold build that fails shows the room's sentence for its kind
    // and "Try again", which builds it.
    void assemblyFailures_data() { modelFailures(QStringLiteral("Could not decode the response.")); }
    void assemblyFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        Project *p = piece(QStringLiteral("The bell, ") + kind, Phase::assembly, QStringLiteral("personalEssay"));
        const QString seed = QStringLiteral("Describe the harbor bell (%1)").arg(kind);
        p->seedText.set(seed);
        turn(p, InterviewSpeaker::mentor, QStringLiteral("What do you hear first?"));
        turn(p, InterviewSpeaker::writer, QStringLiteral("The bell, before the gulls."));
        context().save();
        const bool commandLine = kind == u"no-tool";
        if (!commandLine)
            m_server.answerWhen(seed, failingReply(kind, false));
        useCommandLine(commandLine);
        const qsizetype requests = m_server.requests().size();
        openPiece(p);
        auto *room = qobject_cast<AssemblyView *>(m_windows->contentView()->room());
        QVERIFY(room);
        AssemblyViewModel &model = *room->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(model.phase().kind == AssemblyViewModel::Phase::Kind::failed, 10000);
        settle();
        if (commandLine)
            QCOMPARE(m_server.requests().size(), requests);
        useCommandLine(false);
        auto *message = window().findChild<QLabel *>(QStringLiteral("tryAgainMessage"));
        QVERIFY(message && message->isVisible());
        checkSentence(message->text(), sentence);
        QVERIFY(reached(QStringLiteral("tryAgain")));
        pictures(QStringLiteral("assembly-failure-") + kind);

        m_server.answerWhen(seed,
                            ScriptedReply::message(QStringLiteral(
                                "<block kind=\"prompt\" header=\"Opening\">Start at the bell.</block>\n"
                                "<block kind=\"writeHere\" hint=\"Write here — the first stroke.\"></block>")));
        click(QStringLiteral("tryAgain"));
        QTRY_VERIFY_WITH_TIMEOUT(model.phase().kind == AssemblyViewModel::Phase::Kind::ready, 10000);
        QCOMPARE(model.blocks().size(), 2);
        settle();
        QVERIFY(!reached(QStringLiteral("tryAgain")));
    }

    void composition()
    {
        openPaper();
        pictures(QStringLiteral("composition"));

        // The rubric pill opens the criteria under the header.
        click(QStringLiteral("rubricPillButton"));
        QVERIFY(reached(QStringLiteral("rubricPanel")));
        pictures(QStringLiteral("composition-rubric-panel"));
        click(QStringLiteral("rubricPillButton"));
        QTRY_VERIFY(!reached(QStringLiteral("rubricPanel")));

        // A title longer than its line shows its beginning, cut with an
        // ellipsis at its end, not its tail.
        const QString title = m_paper->title();
        window().findChild<QWidget *>(QStringLiteral("editableTitle"))->clearFocus();
        workspace().renameProject(*m_paper,
                                  QStringLiteral("Tides and the harbor town: an essay about my grandmother's bakery "
                                                 "on the quay, the bell, and the ferry schedule"));
        settle();
        pictures(QStringLiteral("composition-long-title"));
        workspace().renameProject(*m_paper, title);
        settle();
    }

    // Each tab of the margin, by its button: the academic paper's brief in
    // the third slot, then the essay's discovery there.
    void compositionMarginTabs()
    {
        const std::pair<const char *, const char *> tabs[] = {{"marginTab_discussion", "discussionTab"},
                                                              {"marginTab_critique", "critiqueTab"},
                                                              {"marginTab_material", "materialTab"},
                                                              {"marginTab_slot3", "marginBriefTab"}};
        openPiece(m_paper);
        for (const auto &[button, content] : tabs) {
            click(QString::fromLatin1(button));
            QVERIFY2(reached(QString::fromLatin1(content)), content);
            pictures(QStringLiteral("composition-margin-") + QString::fromLatin1(content));
        }
        openPiece(m_essay);
        QVERIFY(reached(QStringLiteral("compositionView")));
        click(QStringLiteral("marginTab_slot3"));
        QVERIFY(reached(QStringLiteral("discoveryTab")));
        pictures(QStringLiteral("composition-margin-discoveryTab"));
        openPiece(m_paper);
        QVERIFY(reached(QStringLiteral("marginBriefTab")));
    }

    // A reply that fails in the margin shows the room's sentence for its
    // kind and offers "Try again", which asks once more without a second
    // writer's turn.
    void compositionMarginFailures()
    {
        openPiece(m_paper);
        click(QStringLiteral("marginTab_discussion"));
        auto *room = window().findChild<CompositionView *>();
        CompositionViewModel &model = *room->viewModel();
        const QByteArray start = StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>Th"));
        const struct {
            const char *name;
            ScriptedReply reply;
            QString sentence;
            // A cut reply keeps what arrived as the mentor's turn, so the
            // writer asks again rather than asking for the same reply.
            bool keepsWhatArrived;
            // Asked on the command-line route, whose tool isn't installed;
            // the writer then switches to the API, as the sentence says.
            bool commandLine = false;
        } failures[] = {
            {"no-tool", ScriptedReply::eventStream({}), userMessageForLLMError(LLMError::toolMissing()), false, true},
            {"server-error", ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Internal")),
             QStringLiteral("Server error 500."), false},
            {"cut-stream", ScriptedReply::eventStream({start}),
             QStringLiteral("The response broke off partway. Try again."), true},
            {"no-network",
             ScriptedReply::eventStream({start, "event: content_block_delta\ndata: {\"type\":"}, 5)
                 .endingWith(ScriptedReply::Ending::dropConnection),
             QString(), false},
        };
        for (const auto &failure : failures) {
            const QString ask = QStringLiteral("Does the %1 opening land?").arg(QLatin1StringView(failure.name));
            if (!failure.commandLine)
                m_server.answerWhen(ask, failure.reply);
            const qsizetype turns = model.conversationTurns().size();
            const qsizetype requests = m_server.requests().size();
            if (failure.commandLine)
                m_app->preferences().setValue(SettingsViewModel::transportKey, SettingsViewModel::commandLineRoute);
            model.setPendingConversationMessage(ask);
            model.sendPendingMessage();
            QTRY_VERIFY_WITH_TIMEOUT(!model.conversationStreaming(), 10000);
            settle();
            QVERIFY2(model.conversationError(), failure.name);
            if (failure.commandLine) {
                QCOMPARE(m_server.requests().size(), requests);
                m_app->preferences().setValue(SettingsViewModel::transportKey, SettingsViewModel::apiRoute);
            }
            if (failure.sentence.isEmpty())
                QVERIFY2(model.conversationError()->startsWith(QStringLiteral("Network error: ")),
                         qPrintable(*model.conversationError()));
            else
                QCOMPARE(*model.conversationError(), failure.sentence);
            pictures(QStringLiteral("composition-margin-failure-") + QLatin1StringView(failure.name));
            if (failure.keepsWhatArrived) {
                QVERIFY(!reached(QStringLiteral("conversationTryAgain")));
                QCOMPARE(model.conversationTurns().size(), turns + 2);
                QCOMPARE(model.conversationTurns().last()->text(), QStringLiteral("Th"));
                continue;
            }
            QVERIFY2(reached(QStringLiteral("conversationTryAgain")), failure.name);

            m_server.answerWhen(ask,
                                ScriptedReply::eventStream({StreamEvents::textStream(
                                    {QStringLiteral("<reply>It lands on the bell.</reply>")})}));
            click(QStringLiteral("conversationTryAgain"));
            QTRY_VERIFY_WITH_TIMEOUT(!model.conversationStreaming(), 10000);
            settle();
            QVERIFY(!model.conversationError());
            QVERIFY(!reached(QStringLiteral("conversationTryAgain")));
            QCOMPARE(model.conversationTurns().size(), turns + 2);
        }
        pictures(QStringLiteral("composition-margin-after-try-again"));
    }

    void compositionPaperCheck()
    {
        openPaper();
        auto *header = window().findChild<EditorHeader *>();
        QVERIFY(header);
        PaperCheckPill *pill = header->paperCheckPill();
        QVERIFY(pill && pill->isVisible());
        for (const QSize &size : {wide, m_minimum}) {
            window().resize(size);
            settle();
            pill->openCheck();
            settle();
            QVERIFY(pill->popover() && pill->popover()->isVisible());
            // The card stands inside the editor pane and is as tall as the
            // panel it shows.
            QWidget *pane = window().findChild<QWidget *>(QStringLiteral("editorPane"));
            QWidget *card = pill->popover()->content();
            const QRect inPane(pane->mapToGlobal(QPoint(0, 0)), pane->size());
            const QRect shown(card->mapToGlobal(QPoint(0, 0)), card->size());
            QVERIFY2(inPane.contains(shown),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(inPane.x())
                                    .arg(inPane.y())
                                    .arg(inPane.width())
                                    .arg(inPane.height())));
            auto *scroll = card->findChild<QScrollArea *>();
            QWidget *panel = scroll->widget();
            QVERIFY2(
                card->height() <= panel->heightForWidth(panel->width()) + 2,
                qPrintable(QStringLiteral("%1 for %2").arg(card->height()).arg(panel->heightForWidth(panel->width()))));
            // The whole panel shows, with nothing to scroll.
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            const QString name = QStringLiteral("composition-paper-check") +
                (size == wide ? QStringLiteral("-1440") : QStringLiteral("-minimum"));
            QVERIFY(windowScreenshot(&window(), size, QStringLiteral("integration-") + name,
                                     QList<QWidget *>{pill->popover()}));
            noTextClipped(name, {&window(), pill->popover()});
            pill->popover()->close();
            settle();
        }
        window().resize(wide);
        settle();
    }

    void compositionBriefSheet()
    {
        openPiece(m_paper);
        auto *room = window().findChild<CompositionView *>();
        room->viewModel()->setBriefSheetPresented(true);
        QTRY_VERIFY(topLevel(QStringLiteral("brief-sheet")));
        pictures(QStringLiteral("composition-brief-sheet"),
                 [] { return QList<QWidget *>{topLevel(QStringLiteral("brief-sheet"))}; });
        auto *sheet = qobject_cast<BriefSheet *>(topLevel(QStringLiteral("brief-sheet")));
        QVERIFY(sheet);

        // The assignment read as formatted text: each list item's marker
        // stands on its text's first line.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("tab-documents")), Qt::LeftButton);
        settle();
        sheet->model().select(assignmentOf(m_paper)->id());
        settle();
        auto *reading = sheet->findChild<BriefReadingText *>();
        QVERIFY(reading && reading->isVisible());
        const QList<QLabel *> texts = reading->findChildren<QLabel *>();
        int markers = 0;
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            // The texts stand as tall as their lines, with no blank line
            // around them.
            QVERIFY2(texts[i]->height() <= texts[i]->heightForWidth(texts[i]->width()) + 1,
                     qPrintable(texts[i]->text()));
            const QString marker = texts[i]->text();
            if (marker != QStringLiteral("\u2022") && !(marker.size() <= 3 && marker.endsWith(u'.')))
                continue;
            ++markers;
            QCOMPARE(texts[i]->mapTo(reading, QPoint()).y(), texts[i + 1]->mapTo(reading, QPoint()).y());
            QVERIFY(texts[i]->mapTo(reading, QPoint()).x() < texts[i + 1]->mapTo(reading, QPoint()).x());
        }
        QCOMPARE(markers, 6);
        pictures(QStringLiteral("composition-brief-reading"), [sheet] { return QList<QWidget *>{sheet}; });
        // Return, wherever the keyboard is in the sheet, is its "Done".
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Return);
        QTRY_VERIFY(!topLevel(QStringLiteral("brief-sheet")));
    }

    void critique()
    {
        openPiece(m_essay, WorkspaceLocation::critique);
        QVERIFY(reached(QStringLiteral("critique-view")));
        auto *view = window().findChild<CritiqueView *>();
        CritiqueViewModel *model = view->viewModel();
        QVERIFY2(model->isBusy(), qPrintable(requestsSeen()));
        QSignalSpy arrivals(model, &CritiqueViewModel::findingAppended);
        QVERIFY2(arrivals.wait(10000), qPrintable(m_server.unansweredSummary()));
        settle();
        QVERIFY(reached(QStringLiteral("critique-streaming-finding-1")));
        pictures(QStringLiteral("critique-streaming"));

        QTRY_VERIFY_WITH_TIMEOUT(!model->isBusy(), 10000);
        settle();
        QVERIFY(reached(QStringLiteral("critique-finding-1")));
        pictures(QStringLiteral("critique-complete"));
        // At the narrowest the draft's column gives way so the margin stays
        // in view: nothing scrolls sideways.
        window().resize(m_minimum);
        settle();
        for (QScrollArea *scroll : view->findChildren<QScrollArea *>()) {
            if (scroll->isVisible())
                QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        }
        window().resize(wide);
        settle();

        // The reader chip opens the change-reader sheet over the reading.
        click(QStringLiteral("critique-reader-chip"));
        QTRY_VERIFY(topLevel(QStringLiteral("critique-change-reader-sheet")));
        pictures(QStringLiteral("critique-change-reader"),
                 [] { return QList<QWidget *>{topLevel(QStringLiteral("critique-change-reader-sheet"))}; });
        QTest::mouseClick(topLevel(QStringLiteral("critique-change-reader-sheet"))
                              ->findChild<QAbstractButton *>(QStringLiteral("critique-sheet-cancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!topLevel(QStringLiteral("critique-change-reader-sheet")));

        model->showSection(CritiqueSection::readerExperience);
        settle();
        QVERIFY(reached(QStringLiteral("critique-letter")));
        pictures(QStringLiteral("critique-letter"));
        model->showSection(CritiqueSection::findings);
    }

    // A reading that fails before any reading of the piece stands shows the
    // room's sentence for its kind and "Try again", which reads the draft.
    void critiqueFailures_data()
    {
        modelFailures(QStringLiteral("The reading was cut off before it finished \u2014 run it again."));
    }
    void critiqueFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        const QString bell = QStringLiteral("The bell rang for the %1 tide.").arg(kind);
        Project *p = piece(QStringLiteral("The bell, ") + kind, Phase::composition, QStringLiteral("personalEssay"));
        const QString text = bell + QStringLiteral("\n\nNobody on the quay looked up.");
        paragraphs(p, text);
        draft(p, text, 1);
        context().save();
        const bool commandLine = kind == u"no-tool";
        if (!commandLine)
            m_server.answerWhen(bell, failingReply(kind, true));
        useCommandLine(commandLine);
        // The writer comes to the room from the piece's Composition.
        openPiece(p);
        QVERIFY(reached(QStringLiteral("compositionView")));
        const qsizetype requests = m_server.requests().size();
        workspace().setLocation(WorkspaceLocation::critique);
        settle();
        auto *view = qobject_cast<CritiqueView *>(m_windows->contentView()->currentScreen());
        QVERIFY(view);
        CritiqueViewModel *model = view->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(model->phase().is(CritiqueViewModel::Phase::Kind::failed), 10000);
        settle();
        if (commandLine)
            QCOMPARE(m_server.requests().size(), requests);
        useCommandLine(false);
        auto *message = window().findChild<QLabel *>(QStringLiteral("critique-failure-message"));
        QVERIFY(message && message->isVisible());
        checkSentence(message->text(), sentence);
        QVERIFY(reached(QStringLiteral("critique-try-again")));
        pictures(QStringLiteral("critique-failure-") + kind);

        m_server.answerWhen(bell, readingReply(readingDeltas()));
        click(QStringLiteral("critique-try-again"));
        QTRY_VERIFY_WITH_TIMEOUT(model->phase().is(CritiqueViewModel::Phase::Kind::completed), 10000);
        settle();
        QVERIFY(reached(QStringLiteral("critique-finding-1")));
        QVERIFY(!reached(QStringLiteral("critique-try-again")));
    }

    void finishingSheetAndWordReport()
    {
        openPiece(m_essay);
        QVERIFY(reached(QStringLiteral("compositionView")));
        click(QStringLiteral("makeItFinal"));
        QTRY_VERIFY(m_windows->contentView()->finalMomentSheet());
        QWidget *sheet = m_windows->contentView()->finalMomentSheet();
        QTRY_VERIFY(sheet->isVisible());
        pictures(QStringLiteral("finishing-sheet"), [sheet] { return QList<QWidget *>{sheet}; });

        const QString path = QDir(m_exports.path()).filePath(QStringLiteral("The Claim.docx"));
        m_chooser->answerSave(path);
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("finalExportToWord")), Qt::LeftButton);
        QTRY_VERIFY(sheet->findChild<QWidget *>(QStringLiteral("wordExportSummary")));
        QVERIFY(QFile::exists(path));
        pictures(QStringLiteral("word-export-report"), [sheet] { return QList<QWidget *>{sheet}; });
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("finalDone")), Qt::LeftButton);
        QTRY_VERIFY(!m_windows->contentView()->finalMomentSheet());
    }

    void library()
    {
        openLibrary();
        pictures(QStringLiteral("library"));

        // A piece's own menu, opened on its row.
        auto *row = window().findChild<AtriumPieceRow *>();
        QVERIFY(row);
        const QPoint at(60, row->height() / 2);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &request);
        QPointer<QMenu> menu = row->findChild<QMenu *>(QStringLiteral("pieceMenu"));
        QVERIFY(menu && menu->isVisible());
        pictures(QStringLiteral("library-piece-menu"), [menu] { return QList<QWidget *>{menu.data()}; });
        menu->close();
        settle();
    }

    void archive()
    {
        openLibrary();
        auto *link = window().findChild<QAbstractButton *>(QStringLiteral("libraryArchiveLink"));
        QVERIFY(link);
        link->click();
        settle();
        QVERIFY(reached(QStringLiteral("archiveView")));
        pictures(QStringLiteral("archive"));
        click(QStringLiteral("railLibrary"));
    }

    void trash()
    {
        openLibrary();
        auto *link = window().findChild<QAbstractButton *>(QStringLiteral("libraryTrashLink"));
        QVERIFY(link);
        link->click();
        settle();
        QVERIFY(reached(QStringLiteral("trashView")));
        pictures(QStringLiteral("trash"));
    }

    void versions()
    {
        openPiece(m_essay, WorkspaceLocation::versions);
        QVERIFY(reached(QStringLiteral("versionsView")));
        QVERIFY(reached(QStringLiteral("versionCard")));
        pictures(QStringLiteral("versions"));
    }

    void voiceLab()
    {
        click(QStringLiteral("railVoiceLab"));
        QCOMPARE(workspace().location(), WorkspaceLocation::voiceLab);
        QVERIFY(reached(QStringLiteral("voiceLabEntry")));
        pictures(QStringLiteral("voicelab-entry"));

        auto *lab = window().findChild<VoiceLabView *>();
        lab->model().show(VoiceLabScreen::sittingAt(VoiceSittingStep::pairs));
        settle();
        QVERIFY(reached(QStringLiteral("voiceSitting")));
        pictures(QStringLiteral("voicelab-sitting"));

        lab->model().show(VoiceLabScreen::of(VoiceLabScreen::Kind::portrait));
        settle();
        QVERIFY(lab->screenWidget() && lab->screenWidget()->inherits("scrivet::VoiceLabPortraitView"));
        pictures(QStringLiteral("voicelab-portrait"));
        auto *more = lab->screenWidget()->findChild<QAbstractButton *>(QStringLiteral("portraitMore"));
        QVERIFY(more);
        more->click();
        QPointer<QMenu> moreMenu = more->findChild<QMenu *>();
        QTRY_VERIFY(moreMenu && moreMenu->isVisible());
        pictures(QStringLiteral("voicelab-portrait-more"), [moreMenu] { return QList<QWidget *>{moreMenu.data()}; });
        moreMenu->close();
        settle();
        // At the narrowest the portrait's column wraps within its width:
        // nothing is cut off at its side.
        window().resize(m_minimum);
        settle();
        for (QScrollArea *scroll : lab->screenWidget()->findChildren<QScrollArea *>()) {
            if (scroll->isVisible() && scroll->widget())
                QVERIFY2(
                    scroll->widget()->width() <= scroll->viewport()->width(),
                    qPrintable(
                        QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
        }
        window().resize(wide);
        settle();
    }

    void settings()
    {
        m_windows->openSettings();
        SettingsView &settings = m_windows->settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        QCOMPARE(settings.objectName(), QStringLiteral("settings"));
        QVERIFY(settings.findChild<QWidget *>(QStringLiteral("apiKeyField")));
        settle();
        QVERIFY(windowScreenshot(&settings, settings.size(), QStringLiteral("integration-settings")));
        noTextClipped(QStringLiteral("settings"), {&settings});
        settings.close();
    }
};

QTEST_MAIN(TourTest)
#include "tst_integration_tour.moc"
