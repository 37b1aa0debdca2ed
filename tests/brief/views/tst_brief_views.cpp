#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "brief/core/BriefDocumentEditorModel.h"
#include "brief/views/BriefChecklistLists.h"
#include "brief/views/BriefChip.h"
#include "brief/views/BriefDocumentEditor.h"
#include "brief/views/BriefExtractionStatusLine.h"
#include "brief/views/BriefOverview.h"
#include "brief/views/BriefReadingText.h"
#include "brief/views/BriefSectionHeader.h"
#include "brief/views/BriefSheet.h"
#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricCriterionViews.h"
#include "brief/views/RubricLevelChip.h"
#include "brief/views/RubricMarginTab.h"
#include "brief/views/RubricStrip.h"
#include "core/Json.h"
#include "design/MenuPicker.h"
#include "design/ScrivetFonts.h"
#include "design/Switch.h"
#include "design/TextField.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "model/brief/BriefDocument.h"
#include "papercheck/FormattedText.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Status = BriefExtractionCoordinator::Status;

BriefChecklist fullChecklist()
{
    BriefChecklist c;
    c.wordLimit = 2500;
    c.wordLimitScope = QStringLiteral("Body text only; notes and bibliography do not count.");
    c.sectionBudgets = {{"intro", "Introduction", 200, 300, false},
                        {"analysis", "Analysis", 1000, 1400, true},
                        {"analysis-a", "Case study", std::nullopt, 600, false, QStringLiteral("analysis")},
                        {"conclusion", "Conclusion", std::nullopt, 250, false}};
    c.requirements = {{"R1", "Argument", "State a clear, arguable thesis in the opening paragraph.", false},
                      {"R2", "Argument", "Answer at least one counter-argument.", false},
                      {"R3", "Evidence", "Cite at least five peer-reviewed sources.", false},
                      {"R4", "Formatting", "Double-space the text with 1-inch margins.", true}};
    c.rubric = {{"C1", "Thesis and argument", 30, QStringLiteral("A precise, arguable thesis sustained throughout."),
                 QStringLiteral("A clear thesis that guides most of the paper."), QStringLiteral("Thesis")},
                {"C2", "Use of evidence", 30, QStringLiteral("Evidence is well chosen and analysed."), std::nullopt,
                 QStringLiteral("Evidence")},
                {"C3", "Organisation", 20, std::nullopt, std::nullopt, std::nullopt},
                {"C4", "Written communication", 20, std::nullopt, QStringLiteral("Clear prose with few errors."),
                 QStringLiteral("Writing")}};
    c.rubricLevels = {"Exemplary", "Proficient", "Developing", "Beginning"};
    c.traceabilityChain = {"Research question", "Method", "Findings", "Conclusion"};
    c.glossary = {{"Thesis", "The claim the paper argues."}, {"Counter-argument", "A view the paper answers."}};
    return c;
}

RubricStanding standing(RubricStanding::Freshness freshness)
{
    const BriefChecklist c = fullChecklist();
    RubricStanding s;
    s.levels = c.rubricLevels;
    s.freshness = freshness;
    const QStringList levels = {"Proficient", "Exemplary", "Developing", ""};
    for (size_t i = 0; i < c.rubric.size(); ++i) {
        RubricStanding::Entry entry;
        entry.criterion = c.rubric[i];
        entry.shortName = c.rubric[i].resolvedShortName();
        if (freshness != RubricStanding::Freshness::noReading && i < 3) {
            CritiqueRubricLine line;
            line.id = entry.criterion.id;
            line.name = entry.criterion.name;
            line.level = levels.at(qsizetype(i));
            line.paragraphs = {2, 4, 5, 7, 9, 11};
            line.evidence = QStringLiteral("The thesis is clear but the second half drifts from it.");
            line.nextLevel = QStringLiteral("Tie each section back to the claim in its first sentence.");
            entry.line = line;
        }
        s.entries.push_back(entry);
    }
    return s;
}

QString paperBody()
{
    QString body = QStringLiteral("# The Essay\n\n## Introduction\n\n");
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("word ");
    body += QStringLiteral("\n\n## Analysis\n\n");
    for (int i = 0; i < 2264; ++i)
        body += QStringLiteral("word ");
    return body;
}

ScriptedReply briefReply(const QString &text)
{
    Json::Array blocks;
    blocks.push_back(Json::object({{"type", "text"}, {"text", text}}));
    const Json reply = Json::object({{"id", "msg_brief"},
                                     {"type", "message"},
                                     {"role", "assistant"},
                                     {"model", "claude-opus-4-7"},
                                     {"content", Json::array(std::move(blocks))},
                                     {"stop_reason", "end_turn"},
                                     {"stop_sequence", nullptr},
                                     {"usage", Json::object({{"input_tokens", 10}, {"output_tokens", 5}})}});
    return ScriptedReply::body(200, writeJson(reply));
}

class Views : public ScreenFixture {
public:
    Views()
    {
        window.resize(1400, 1000);
        window.show();
    }
    BriefSheetServices services() { return BriefSheetServices{context(), briefExtraction, chooser, clock(), {}}; }
    BriefDocument *document(Project *owner, BriefRole role, const QString &title, const QString &text, int day)
    {
        clock().set(at(day));
        auto *added = context().insert(std::make_unique<BriefDocument>(role, title, text, std::nullopt, clock()));
        added->project.set(owner);
        return added;
    }
    std::unique_ptr<BriefSheet> sheet(Project *project, std::optional<QUuid> openOn = std::nullopt,
                                      const QSize &size = {1160, 860})
    {
        auto made = std::make_unique<BriefSheet>(*project, std::nullopt, openOn, services(), &window);
        made->resize(size);
        made->show();
        settle();
        return made;
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    QWidget window;
};

void picture(QWidget *widget, const QString &name, const QList<QWidget *> &popovers = {})
{
    QVERIFY(windowScreenshot(widget, widget->size(), QStringLiteral("brief-") + name, popovers));
}

QWidget *framed(QWidget *content, int width)
{
    auto *frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, Palette::surface());
    frame->setPalette(p);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(content);
    layout->addStretch(1);
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->resize(width, std::max(frame->sizeHint().height(), 80));
    frame->show();
    return frame;
}

} // namespace

class TestBriefViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ScrivetFonts::registerApplicationFonts();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void emptySheet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("ideal") << QSize(1160, 860);
        QTest::newRow("smallest") << QSize(1040, 720);
    }
    void emptySheet()
    {
        QFETCH(QSize, size);
        Views f;
        Project *project = f.project("On the Commons");
        auto sheet = f.sheet(project, std::nullopt, size);
        const QString suffix = QStringLiteral("-%1").arg(size.width());
        picture(sheet.get(), "sheet-overview-empty" + suffix);
        auto *goTo = sheet->findChild<QAbstractButton *>("go-to-documents");
        QVERIFY(goTo);
        goTo->click();
        Views::settle();
        QCOMPARE(sheet->model().tab(), BriefSheetModel::Tab::documents);
        picture(sheet.get(), "sheet-documents-empty" + suffix);
        QVERIFY(sheet->findChild<QAbstractButton *>("empty-add-file"));
    }

    void overviewWaitingAndFull()
    {
        Views f;
        Project *project = f.project("On the Commons");
        f.llm.server.enqueue(briefReply("x").endingWith(ScriptedReply::Ending::stayOpen));
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Prompt", "Write about the commons.", 1);
        auto sheet = f.sheet(project);
        sheet->model().startExtraction(*prompt);
        Views::settle();
        picture(sheet.get(), "sheet-overview-waiting");
        f.briefExtraction.cancel(prompt->id());

        BriefChecklist checklist = fullChecklist();
        prompt->setExtractedChecklist(checklist);
        project->wordLimit.set(2500);
        Draft *draft = f.draft(project, std::nullopt, 1, 3);
        draft->body.set(paperBody());
        f.context().save();
        Views::settle();
        QVERIFY(QTest::qWaitFor([&] { return sheet->findChild<QLabel *>("paper-standing") != nullptr; }, 2000));
        QCOMPARE(sheet->findChild<QLabel *>("paper-standing")->text(),
                 QStringLiteral("The paper is at 2,566 \u00B7 66 over"));
        MenuPicker *measures = sheet->overview()->measuresPicker("intro");
        QVERIFY(measures);
        measures->click();
        Views::settle();
        picture(sheet.get(), "sheet-overview-full", {measures->menu()});
        measures->closeMenu();

        // Choosing "None" records the empty heading.
        measures->activate(measures->count() - 1);
        QTRY_COMPARE(prompt->extractedChecklist()->sectionBudgets[0].matchedHeading, QString());

        // With a standing from an earlier draft, as the overview draws it.
        BriefOverviewFacts::Inputs inputs;
        inputs.checklist = checklist;
        inputs.standing = standing(RubricStanding::Freshness::earlierDraft);
        inputs.paperBody = paperBody();
        inputs.wordLimit = 2500;
        auto *overview = new BriefOverview(inputs, {});
        overview->resize(1160, 1400);
        overview->show();
        Views::settle();
        picture(overview, "overview-standing-earlier");
        delete overview;
    }

    void documentRowsAndEditor()
    {
        Views f;
        Project *project = f.project("On the Commons");
        QString book;
        for (int page = 1; page <= 6; ++page) {
            if (page > 1)
                book += QChar(u'\f');
            book += page == 1 ? QStringLiteral("Contents\n\n1 Introduction .... 3\n2 Method .... 5")
                              : QStringLiteral("# Chapter %1\n\nThe commons were managed by those who used them. "
                                               "Rules grew from practice.\n\n- first rule\n- second rule")
                                    .arg(page);
        }
        BriefDocument *reference = f.document(project, BriefRole::reference, "Ostrom, Governing the Commons", book, 1);
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Essay prompt",
                                           "# The task\n\nWrite 2,500 words.\n\n## Sources\n\nUse five.", 2);
        prompt->setExtractedChecklist(fullChecklist());
        BriefDocument *rubric = f.document(project, BriefRole::rubric, "Rubric", "Criteria.", 3);
        BriefDocument *failed = f.document(project, BriefRole::rubric, "Guidance notes", "Notes.", 4);
        f.llm.server.enqueue(ScriptedReply::error(400, "invalid_request_error", "The document could not be read."));
        f.briefExtraction.extract(*failed);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto s = f.briefExtraction.status(failed->id());
                return s && s->kind() == Status::Kind::failed;
            },
            5000));
        f.llm.server.enqueue(briefReply("x").endingWith(ScriptedReply::Ending::stayOpen));
        f.briefExtraction.extract(*rubric);

        auto sheet = f.sheet(project, prompt->id());
        picture(sheet.get(), "sheet-documents-rows-formatted");
        QCOMPARE(sheet->editor()->findChildren<QWidget *>("outline-row").size(), 3);

        sheet->findChild<Switch *>("edit-text")->click();
        Views::settle();
        QVERIFY(sheet->model().editor()->editingText());
        picture(sheet.get(), "sheet-documents-edit-text");

        sheet->model().select(reference->id());
        Views::settle();
        TextField *pages = sheet->editor()->findChild<TextField *>("document-pages");
        QVERIFY(pages);
        QCOMPARE(pages->placeholderText(), QStringLiteral("All 6"));
        pages->setText(QStringLiteral("5-3"));
        emit pages->textEdited(pages->text());
        Views::settle();
        QVERIFY(!sheet->editor()->findChild<QAbstractButton *>("save-document")->isEnabled());
        picture(sheet.get(), "sheet-documents-invalid-pages");
        f.briefExtraction.cancel(rubric->id());
    }

    // With motion a part of what was taken unrolls and fades in as it
    // opens; under reduce motion (every other test) it opens at once.
    void anExtractionPartOpensWithMotion()
    {
        Views f;
        Project *project = f.project("On the Commons");
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Essay prompt", "Write 2,500 words.", 1);
        prompt->setExtractedChecklist(fullChecklist());
        auto sheet = f.sheet(project, prompt->id());
        const auto disclosure = [&] {
            for (QWidget *header : sheet->findChildren<QWidget *>(QStringLiteral("disclosure"))) {
                if (header->accessibleName() == QStringLiteral("Requirements"))
                    return header;
            }
            return static_cast<QWidget *>(nullptr);
        };
        QVERIFY(disclosure());
        QTest::mouseClick(disclosure(), Qt::LeftButton);
        Views::settle();
        QCOMPARE(disclosure()->parentWidget()->layout()->count(), 1);
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        QTest::mouseClick(disclosure(), Qt::LeftButton);
        QWidget *body = disclosure()->parentWidget()->layout()->itemAt(1)->widget();
        QVERIFY(transitions::isPlaying(body));
        QTRY_VERIFY(!transitions::isPlaying(body));
        QVERIFY(body->isVisible());
        picture(sheet.get(), "sheet-extraction-part-after-motion");
    }

    // With motion a closed part rolls up and fades out before its body
    // goes; under reduce motion the body goes at once.
    void anExtractionPartClosesWithMotion()
    {
        Views f;
        Project *project = f.project("On the Commons");
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Essay prompt", "Write 2,500 words.", 1);
        prompt->setExtractedChecklist(fullChecklist());
        auto sheet = f.sheet(project, prompt->id());
        const auto part = [&](const QString &name) {
            for (QWidget *header : sheet->findChildren<QWidget *>(QStringLiteral("disclosure"))) {
                if (header->accessibleName() == name)
                    return header->parentWidget();
            }
            return static_cast<QWidget *>(nullptr);
        };
        const auto header = [&](const QString &name) { return part(name)->layout()->itemAt(0)->widget(); };
        QCOMPARE(part(QStringLiteral("Glossary"))->layout()->count(), 2);
        QTest::mouseClick(header(QStringLiteral("Glossary")), Qt::LeftButton);
        QCOMPARE(part(QStringLiteral("Glossary"))->layout()->count(), 1);

        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        QTest::mouseClick(header(QStringLiteral("Requirements")), Qt::LeftButton);
        QWidget *closing = part(QStringLiteral("Requirements"));
        QCOMPARE(closing->layout()->count(), 2);
        QPointer<QWidget> body = closing->layout()->itemAt(1)->widget();
        QVERIFY(transitions::isPlaying(body));
        Views::settle();
        picture(sheet.get(), "sheet-extraction-part-closing");
        QTRY_VERIFY(!body);
        QCOMPARE(closing->layout()->count(), 1);
    }

    // An outline row brings its heading to the top of the text column with
    // a 0.2 s ease; "What Scrivet took" and reduce motion scroll at once.
    void anOutlineRowScrollsWithMotion()
    {
        Views f;
        Project *project = f.project("On the Commons");
        QString text = QStringLiteral("# The task\n\n");
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("The commons were managed by those who used them.\n\n");
        text += QStringLiteral("## Sources\n\nUse five.");
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("\n\nRules grew from practice.");
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Essay prompt", text, 1);
        auto sheet = f.sheet(project, prompt->id());
        const QList<QWidget *> rows = sheet->editor()->findChildren<QWidget *>(QStringLiteral("outline-row"));
        QCOMPARE(rows.size(), 3);
        QScrollArea *column = nullptr;
        for (auto *area : sheet->editor()->findChildren<QScrollArea *>()) {
            if (area->width() > 300)
                column = area;
        }
        QVERIFY(column);
        QScrollBar *bar = column->verticalScrollBar();
        // The text is made a few milliseconds at a time, a turn of the event
        // loop each, and laid out after: the rows are clicked once it is made
        // whole and the column can scroll the heading to its top.
        auto *reading = sheet->editor()->findChild<BriefReadingText *>();
        QVERIFY(reading);
        const auto heading = [reading]() -> QWidget * {
            const QList<QLabel *> labels = reading->findChildren<QLabel *>();
            const auto found = std::find_if(labels.cbegin(), labels.cend(),
                                            [](const QLabel *label) { return label->text() == u"Sources"; });
            return found == labels.cend() ? nullptr : *found;
        };
        QVERIFY(QTest::qWaitFor([&] {
            return reading->isComplete() && heading() &&
                bar->maximum() > heading()->mapTo(column->widget(), QPoint(0, 0)).y();
        }));

        QTest::mouseClick(rows.at(2), Qt::LeftButton);
        const int sources = bar->value();
        QVERIFY(sources > 0);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);

        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        QTest::mouseClick(rows.at(2), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);
        QTRY_COMPARE(bar->value(), sources);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);
    }

    // Every stop of the sheet's Tab cycle shows where the keyboard is, on
    // each tab with what it holds: the tabs, the overview's parts and the
    // document's list, outline and text among them.
    void everyStopShowsTheFocus_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("how you're graded") << false;
        QTest::newRow("documents") << true;
    }
    void everyStopShowsTheFocus()
    {
        QFETCH(bool, documents);
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        Views f;
        Project *project = f.project("On the Commons");
        QString text = QStringLiteral("# The task\n\n");
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("The commons were managed by those who used them.\n\n");
        text += QStringLiteral("## Sources\n\nUse five.");
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Essay prompt", text, 1);
        prompt->setExtractedChecklist(fullChecklist());
        f.document(project, BriefRole::rubric, "Rubric", "Criteria.", 2);
        Draft *draft = f.draft(project, std::nullopt, 1, 3);
        draft->body.set(paperBody());
        f.context().save();
        auto sheet = f.sheet(project, prompt->id());
        if (!documents)
            sheet->model().setTab(BriefSheetModel::Tab::overview);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        Views::settle();
        const QList<TabStop> stops = walkTabCycle(sheet.get());
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        QVERIFY2(names.contains(QStringLiteral("tab-overview")) && names.contains(QStringLiteral("tab-documents")),
                 qPrintable(joined));
        QCOMPARE(names.contains(QStringLiteral("outline-row")), documents);
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    void tokenWarningAndRemoval()
    {
        Views f;
        Project *project = f.project("On the Commons");
        QString big;
        for (int i = 0; i < 11112; ++i)
            big += (i % 12 == 11) ? QStringLiteral("word.\n\n") : QStringLiteral("word ");
        BriefDocument *reference = f.document(project, BriefRole::reference, "", big, 1);
        auto sheet = f.sheet(project, reference->id());
        QVERIFY(sheet->editor()->findChild<QLabel *>("token-warning")->isVisibleTo(sheet.get()));
        picture(sheet.get(), "sheet-documents-token-warning");
        AlertSheet *removal = sheet->editor()->confirmRemoval();
        Views::settle();
        QCOMPARE(removal->title(), QStringLiteral("Remove \u201CUntitled\u201D?"));
        QVERIFY(windowScreenshot(sheet.get(), sheet->size(), "brief-sheet-documents-removal", {removal}));
        removal->findChild<QAbstractButton *>("confirm-remove")->click();
        QTRY_VERIFY(project->briefDocuments().isEmpty());
        QTRY_VERIFY(sheet->editor() == nullptr);
    }

    // Return is the sheet's "Done" wherever the keyboard is, the word-limit
    // field included, whose figure is kept; in the document's text it
    // breaks the line. Escape closes the sheet.
    void returnIsDoneAndEscapeCloses()
    {
        Views f;
        Project *project = f.project("On the Commons");
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Prompt", "Write about the commons.", 1);
        auto sheet = f.sheet(project, prompt->id());
        sheet->findChild<Switch *>("edit-text")->click();
        Views::settle();
        auto *text = sheet->editor()->findChild<QPlainTextEdit *>();
        QVERIFY(text && text->isVisible());
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(sheet->isVisible());

        auto *limit = sheet->findChild<TextField *>("word-limit");
        limit->setFocus();
        limit->selectAll();
        QTest::keyClicks(limit, "750");
        QTest::keyClick(limit, Qt::Key_Return);
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(project->wordLimit(), std::optional<qint64>(750));

        auto again = f.sheet(project);
        QTest::keyClick(again->focusWidget() ? again->focusWidget() : again.get(), Qt::Key_Escape);
        QTRY_VERIFY(!again->isVisible());
        QCOMPARE(again->result(), int(QDialog::Rejected));
    }

    void addFileAlert()
    {
        Views f;
        Project *project = f.project("On the Commons");
        QTemporaryDir dir;
        f.chooser.answerOpenSeveral({dir.filePath("syllabus.xyz")});
        auto sheet = f.sheet(project);
        sheet->findChild<QAbstractButton *>("add-file")->click();
        QTRY_VERIFY(sheet->errorAlert() != nullptr);
        Views::settle();
        QVERIFY(windowScreenshot(sheet.get(), sheet->size(), "brief-sheet-add-file-alert", {sheet->errorAlert()}));
        sheet->errorAlert()->reject();
        QTRY_VERIFY(sheet->model().errorMessage().isEmpty());
    }

    void stripStates_data()
    {
        QTest::addColumn<int>("freshness");
        QTest::newRow("no-reading") << int(RubricStanding::Freshness::noReading);
        QTest::newRow("current") << int(RubricStanding::Freshness::current);
        QTest::newRow("earlier") << int(RubricStanding::Freshness::earlierDraft);
    }
    void stripStates()
    {
        QFETCH(int, freshness);
        const RubricStanding s = standing(RubricStanding::Freshness(freshness));
        QList<int> chosen;
        auto *strip = new RubricStrip(s, QStringLiteral("Rubric"), [&chosen](int p) { chosen << p; });
        QWidget *frame = framed(strip, 760);
        Views::settle();
        strip->clickCriterion("C1");
        Views::settle();
        QVERIFY(strip->popover());
        QCOMPARE(strip->openCriterion(), QStringLiteral("C1"));
        picture(frame, QStringLiteral("strip-") + QTest::currentDataTag());
        QVERIFY(windowScreenshot(frame, frame->size(), QStringLiteral("brief-strip-popover-") + QTest::currentDataTag(),
                                 {strip->popover()}));
        saveScreenshot(strip->popover()->grab(), QStringLiteral("brief-strip-popover-only-") + QTest::currentDataTag());
        strip->popover()->hide();
        Views::settle();
        QCOMPARE(strip->openCriterion(), std::nullopt);
        delete frame;
    }

    // Every stop of a criterion's popover shows where the keyboard is, the
    // detail that scrolls and its paragraph chips among them.
    void everyStopOfTheStripsPopoverShowsTheFocus()
    {
        const RubricStanding s = standing(RubricStanding::Freshness::current);
        auto *strip = new RubricStrip(s, QStringLiteral("Rubric"), [](int) {});
        const std::unique_ptr<QWidget> frame(framed(strip, 760));
        Views::settle();
        strip->clickCriterion("C1");
        QVERIFY(strip->popover());
        QVERIFY(QTest::qWaitForWindowActive(strip->popover()));
        const QList<TabStop> stops = walkTabCycle(strip->popover());
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        const auto *detail = strip->popover()->findChild<QScrollArea *>();
        QVERIFY2(
            std::any_of(stops.cbegin(), stops.cend(), [detail](const TabStop &stop) { return stop.widget == detail; }),
            qPrintable(joined));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    void stripReportsCriterion()
    {
        QStringList reported;
        const RubricStanding s = standing(RubricStanding::Freshness::current);
        RubricStrip strip(s, QStringLiteral("Rubric"), {}, [&](const QString &id) { reported << id; });
        strip.clickCriterion("C2");
        QCOMPARE(reported, QStringList({"C2"}));
        QVERIFY(!strip.popover());
        QCOMPARE(RubricStrip::itemHelp(s.entries[0], true),
                 QStringLiteral("Thesis and argument \u2014 show it in the rubric panel"));
        QCOMPARE(RubricStrip::itemAccessibleName(s.entries[3]), QStringLiteral("Written communication, no level yet"));
    }

    void criterionDetailAndRow()
    {
        const RubricStanding s = standing(RubricStanding::Freshness::current);
        auto *detail = new RubricCriterionDetail(s.entries[0], s, true, [](int) {});
        QWidget *frame = framed(detail, 436);
        Views::settle();
        picture(frame, "criterion-detail");
        delete frame;
        auto *row = new RubricCriterionRow(s.entries[0], s, [](int) {});
        frame = framed(row, 360);
        row->toggleDescriptors();
        QVERIFY(row->showsDescriptors());
        frame->resize(360, frame->sizeHint().height());
        Views::settle();
        picture(frame, "criterion-row");
        delete frame;
    }

    // A rubric line cites paragraphs as the reading stores them, from 0; the
    // row and the detail show the writer's numbers, from 1, in their texts
    // and chips, and a chip hands on the index of the paragraph it names.
    void criterionCitesTheWritersParagraphs_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("row") << false;
        QTest::newRow("detail") << true;
    }
    void criterionCitesTheWritersParagraphs()
    {
        QFETCH(bool, detail);
        RubricStanding s = standing(RubricStanding::Freshness::current);
        s.entries[0].line->paragraphs = {3, 0};
        s.entries[0].line->evidence = QStringLiteral("\u00B63 states the thesis.");
        s.entries[0].line->nextLevel = QStringLiteral("Answer the objection in \u00B64\u2013\u00B65.");
        QList<int> selected;
        const auto select = [&selected](int index) { selected.append(index); };
        QWidget *view = detail ? static_cast<QWidget *>(new RubricCriterionDetail(s.entries[0], s, true, select))
                               : new RubricCriterionRow(s.entries[0], s, select);
        std::unique_ptr<QWidget> frame(framed(view, 400));
        QStringList texts;
        for (const QLabel *label : view->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY2(texts.contains(QStringLiteral("\u00B64 states the thesis.")), qPrintable(texts.join(u'|')));
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString &text) {
            return text.endsWith(QStringLiteral("Answer the objection in \u00B65\u2013\u00B66."));
        }));
        auto *fourth = view->findChild<QAbstractButton *>(QStringLiteral("paragraphChip4"));
        auto *first = view->findChild<QAbstractButton *>(QStringLiteral("paragraphChip1"));
        QVERIFY(fourth && first);
        QCOMPARE(fourth->text(), QStringLiteral("\u00B64"));
        QCOMPARE(first->text(), QStringLiteral("\u00B61"));
        fourth->click();
        first->click();
        QCOMPARE(selected, (QList<int>{3, 0}));
    }

    // A criterion row keeps its short name on one line while it has room,
    // and wraps it when it has not.
    void criterionRowShortName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("room") << 360 << true;
        QTest::newRow("narrow") << 190 << false;
    }
    void criterionRowShortName()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        RubricStanding s = standing(RubricStanding::Freshness::noReading);
        s.entries[0].shortName = QStringLiteral("Engagement with sources");
        auto *row = new RubricCriterionRow(s.entries[0], s, [](int) {});
        QWidget *frame = framed(row, width);
        frame->resize(width, frame->heightForWidth(width));
        Views::settle();
        QLabel *name = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (label->text() == s.entries[0].shortName)
                name = label;
        }
        QVERIFY(name);
        QCOMPARE(name->height() <= name->fontMetrics().lineSpacing() + 1, oneLine);
        // As tall as its lines at its width: nothing of it is cut.
        QVERIFY(name->height() >= name->heightForWidth(name->width()));
        delete frame;
    }

    void marginTab_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("empty") << "empty";
        QTest::newRow("nothing-extracted") << "nothing";
        QTest::newRow("full") << "full";
    }
    void marginTab()
    {
        QFETCH(QString, state);
        RubricMarginTab::Inputs inputs;
        inputs.name = QStringLiteral("Rubric");
        if (state != "empty")
            inputs.documents = {
                {QUuid::createUuid(), BriefRole::prompt, "Essay prompt", "812 words \u00B7 \u22481,096 tokens"},
                {QUuid::createUuid(), BriefRole::rubric, "", "402 words \u00B7 \u2248543 tokens"}};
        if (state == "full") {
            inputs.checklist = fullChecklist();
            inputs.standing = standing(RubricStanding::Freshness::current);
            inputs.discoveryTurnCount = 1;
        }
        QList<std::optional<QUuid>> opened;
        auto *tab = new RubricMarginTab(
            inputs,
            {[](int) {}, [&](const std::optional<QUuid> &id) { opened << id; }, [] { return new QLabel("Turns"); }});
        QWidget *frame = framed(tab, 360);
        if (state == "full")
            tab->toggleGlossary();
        frame->resize(360, frame->sizeHint().height());
        Views::settle();
        picture(frame, "margin-" + state);
        if (state == "empty") {
            frame->findChild<QAbstractButton *>("margin-add")->click();
            QCOMPARE(opened, QList<std::optional<QUuid>>({std::nullopt}));
        }
        if (state == "nothing")
            QCOMPARE(RubricMarginTab::nothingExtracted("Rubric"),
                     QStringLiteral("Scrivet hasn't pulled criteria, budgets, or a checklist out of these documents "
                                    "yet. Open the rubric to read them or re-extract."));
        delete frame;
    }

    // The self-check's audit under the criteria counts paragraphs as they
    // do, from 1, in its chips and its reasons; a chip lights the paragraph
    // it names.
    void marginTabAuditCountsFromOne()
    {
        RubricMarginTab::Inputs inputs;
        inputs.name = QStringLiteral("Rubric");
        inputs.checklist = fullChecklist();
        inputs.standing = standing(RubricStanding::Freshness::current);
        RequirementsAudit audit;
        audit.requirements = inputs.checklist->requirements;
        audit.items = {{"R1", RequirementsAudit::Status::met, {1}, "Stated."},
                       {"R3", RequirementsAudit::Status::thin, {2, 0}, "\u00B62 states it; \u00B60 only hints."}};
        audit.isComplete = true;
        inputs.audit = audit;
        inputs.auditIsCurrent = true;
        std::vector<int> lit;
        auto *tab = new RubricMarginTab(inputs,
                                        {[&lit](int index) { lit.push_back(index); },
                                         [](const std::optional<QUuid> &) {}, [] { return new QLabel("Turns"); }});
        QWidget *frame = framed(tab, 360);
        frame->resize(360, frame->sizeHint().height());
        Views::settle();
        picture(frame, "margin-audit");
        QWidget *row = nullptr;
        for (QWidget *shown : tab->findChildren<QWidget *>("auditRequirementRow")) {
            if (shown->findChild<QAbstractButton *>("paragraphChip3"))
                row = shown;
        }
        QVERIFY(row);
        QCOMPARE(row->findChild<FormattedText *>("requirementReason")->displayedText(),
                 QStringLiteral("\u00B63 states it; \u00B61 only hints."));
        QStringList chips;
        for (const auto *chip : row->findChildren<QAbstractButton *>())
            chips << chip->text();
        QCOMPARE(chips, QStringList({"\u00B63", "\u00B61"}));
        row->findChild<QAbstractButton *>("paragraphChip1")->click();
        QCOMPARE(lit, std::vector<int>{0});
        delete frame;
    }

    // Both the overview and the margin tab head every section with the
    // shared header, the glossary's disclosure included.
    void sectionsHaveTheSharedHeader()
    {
        const auto headerTitles = [](QWidget *root) {
            QStringList titles;
            for (const BriefSectionHeader *header : root->findChildren<BriefSectionHeader *>())
                titles << header->accessibleName();
            titles.sort();
            return titles;
        };
        BriefOverviewFacts::Inputs facts;
        facts.checklist = fullChecklist();
        facts.standing = standing(RubricStanding::Freshness::current);
        facts.paperBody = paperBody();
        facts.wordLimit = 2500;
        BriefOverview overview(facts, {});
        const QStringList overviewTitles = headerTitles(&overview);
        for (const QString title : {"Glossary", "Graded criteria", "Section budgets", "Word limit"})
            QVERIFY2(overviewTitles.contains(title), qPrintable(overviewTitles.join(u", ")));

        RubricMarginTab::Inputs inputs;
        inputs.name = QStringLiteral("Rubric");
        inputs.documents = {{QUuid::createUuid(), BriefRole::prompt, "Essay prompt", "812 words"}};
        inputs.checklist = fullChecklist();
        inputs.standing = standing(RubricStanding::Freshness::current);
        RubricMarginTab tab(inputs, {[](int) {}, [](const std::optional<QUuid> &) {}, [] { return new QLabel; }});
        const QStringList tabTitles = headerTitles(&tab);
        for (const QString title : {"Documents", "Glossary", "Graded criteria", "Section budgets"})
            QVERIFY2(tabTitles.contains(title), qPrintable(tabTitles.join(u", ")));
    }

    void chipTitlesAndReading()
    {
        Views f;
        Project *project = f.project("On the Commons");
        auto *chip = new BriefChip(*project, f.services(), [] {});
        QWidget *frame = framed(chip, 260);
        QCOMPARE(chip->title(), QStringLiteral("Add the assignment or rubric"));
        QCOMPARE(chip->chipColor(), withOpacity(Palette::ink(), 0.55));
        picture(frame, "chip-empty");

        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Prompt", "Write.", 1);
        f.context().save();
        QTRY_COMPARE(chip->title(), QStringLiteral("Assignment"));
        QVERIFY(!chip->hasRubricDocument());
        frame->adjustSize();
        picture(frame, "chip-assignment");

        BriefDocument *rubric = f.document(project, BriefRole::rubric, "Rubric", "Criteria.", 2);
        rubric->setExtractedChecklist(fullChecklist());
        f.context().save();
        QTRY_COMPARE(chip->title(), QStringLiteral("Rubric \u00B7 4 criteria"));
        QCOMPARE(chip->helpText(), QStringLiteral("2 documents: how the paper is graded \u00B7 limit 2,500 words"));
        frame->adjustSize();
        picture(frame, "chip-rubric");

        f.llm.server.enqueue(briefReply("x").endingWith(ScriptedReply::Ending::stayOpen));
        f.briefExtraction.extract(*prompt);
        QTRY_VERIFY(chip->isReading());
        frame->adjustSize();
        picture(frame, "chip-reading");
        f.briefExtraction.cancel(prompt->id());
        QTRY_VERIFY(!chip->isReading());
        QCOMPARE(BriefChip::titleText("Assignment", 2, 1), QStringLiteral("Assignment \u00B7 1 criterion"));
        delete frame;
    }

    void statusLineForms()
    {
        Views f;
        Project *project = f.project("Essay");
        BriefDocument *document = f.document(project, BriefRole::prompt, "P", "Text", 1);
        int retried = 0;
        BriefExtractionStatusLine unread(*document, std::nullopt, false, [&] { ++retried; });
        QCOMPARE(unread.text(), QStringLiteral("Not read for a checklist yet"));
        auto *retry = unread.findChild<QAbstractButton *>("status-retry");
        QVERIFY(retry);
        retry->click();
        QCOMPARE(retried, 1);
        BriefExtractionStatusLine compact(*document, Status::failed("Boom."), true);
        QCOMPARE(compact.text(), QStringLiteral("Couldn't read it; the text still counts"));
        QVERIFY(!compact.findChild<QAbstractButton *>("status-retry"));
    }

    void selfCheckGroupsOpen()
    {
        BriefChecklist c = fullChecklist();
        RequirementsAudit audit;
        audit.items = {{"R1", RequirementsAudit::Status::met, {}, "Yes."},
                       {"R3", RequirementsAudit::Status::thin, {3}, "Only two."}};
        SelfCheckList list(
            c.requirements, audit, true, [](int) {}, false);
        QVERIFY(!list.isGroupOpen("Argument"));
        QVERIFY(list.isGroupOpen("Evidence"));
        list.toggleGroup("Evidence");
        QVERIFY(!list.isGroupOpen("Evidence"));
        SelfCheckList expanded(
            c.requirements, audit, true, [](int) {}, true);
        QVERIFY(expanded.isGroupOpen("Argument"));
    }

    // Typing in the plain text goes on where the cursor is, across the
    // editor's refreshes, and the model follows: words, pages and tokens.
    void typingInThePlainTextKeepsTheCursor()
    {
        Views f;
        Project *project = f.project("On the Commons");
        BriefDocument *reference = f.document(project, BriefRole::reference, "Reference",
                                              "Chapter 1\nOne two three.\fChapter 2\nFour five.", 1);
        BriefDocumentEditorModel model(*reference);
        model.setEditingText(true);
        BriefDocumentEditor editor(model, std::nullopt, {}, &f.window);
        editor.resize(900, 800);
        editor.show();
        Views::settle();
        auto *plain = editor.findChild<QPlainTextEdit *>("document-text");
        QVERIFY(plain);
        plain->setFocus();
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(int(reference->text().indexOf(u'\f')));
        plain->setTextCursor(cursor);
        for (const QString &typed : {QStringLiteral(" Six"), QStringLiteral(" seven")}) {
            QTest::keyClicks(plain, typed);
            Views::settle();
        }
        QCOMPARE(plain->toPlainText(), QStringLiteral("Chapter 1\nOne two three. Six seven\fChapter 2\nFour five."));
        QCOMPARE(model.text(), plain->toPlainText());
        QCOMPARE(model.pageCount(), qint64(2));
        // Eleven words.
        QCOMPARE(editor.findChild<QLabel *>("document-tokens")->text(), QStringLiteral("\u224815 tokens"));
    }

    // The document's text takes no tab: Tab, sent with its tab character,
    // moves on to the next control.
    void thePlainTextTakesNoTab()
    {
        Views f;
        Project *project = f.project("On the Commons");
        BriefDocument *reference = f.document(project, BriefRole::reference, "Reference", "One two three.", 1);
        BriefDocumentEditorModel model(*reference);
        model.setEditingText(true);
        BriefDocumentEditor editor(model, std::nullopt, {}, &f.window);
        editor.resize(900, 800);
        editor.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window()));
        Views::settle();
        auto *plain = editor.findChild<QPlainTextEdit *>("document-text");
        QVERIFY(plain);
        plain->setFocus(Qt::TabFocusReason);
        pressTabKey(plain);
        QCOMPARE(plain->toPlainText(), QStringLiteral("One two three."));
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != plain);
    }

    // A wrapped brief label keeps its heights per width; after each change
    // it answers what a label made afresh in the new state answers.
    void wrappedLabelMeasuresItsCurrentText_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("longer text") << QStringLiteral("text");
        QTest::newRow("text of the same length") << QStringLiteral("same length");
        QTest::newRow("larger font") << QStringLiteral("font");
        QTest::newRow("contents margins") << QStringLiteral("margins");
    }
    void wrappedLabelMeasuresItsCurrentText()
    {
        QFETCH(QString, change);
        const QString shortText = QStringLiteral("A short line.");
        QLabel *label = detail::briefLabel(shortText, 13, QFont::Normal, Palette::ink(), true);
        const std::unique_ptr<QLabel> owned(label);
        const QList<int> widths = {90, 160, 240, 400};
        for (int width : widths)
            QVERIFY(label->heightForWidth(width) > 0);
        const int before = label->heightForWidth(90);
        if (change == u"text")
            label->setText(shortText.repeated(8));
        else if (change == u"same length")
            label->setText(QStringLiteral("A\nshort\nline."));
        else if (change == u"font")
            label->setFont(TextStyles::sans(26).font());
        else
            label->setContentsMargins(0, 12, 0, 6);
        QVERIFY(label->heightForWidth(90) > before);
        QLabel fresh;
        fresh.setTextFormat(Qt::PlainText);
        fresh.setText(label->text());
        fresh.setFont(label->font());
        fresh.setWordWrap(true);
        fresh.setContentsMargins(label->contentsMargins());
        for (int width : widths)
            QCOMPARE(label->heightForWidth(width), fresh.heightForWidth(width));
    }
};

QTEST_MAIN(TestBriefViews)
#include "tst_brief_views.moc"
