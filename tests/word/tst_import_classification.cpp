#include "model/project/Project.h"
#include "word/reader/ImportedDocument.h"
#include "word/reader/ImportedWritingType.h"
#include "word/reader/WordImportClassifier.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace scrivet;
using Result = std::optional<ImportClassification>;

namespace {

class FakeOpenerStream final : public ImportOpenerStream {
public:
    void push(ImportOpenerEvent event)
    {
        m_events.push_back(std::move(event));
        QMetaObject::invokeMethod(this, &ImportOpenerStream::eventsAvailable, Qt::QueuedConnection);
    }
    void end(std::exception_ptr error = nullptr)
    {
        m_finished = true;
        m_error = error;
        QMetaObject::invokeMethod(this, &ImportOpenerStream::finished, Qt::QueuedConnection);
    }
    std::vector<ImportOpenerEvent> takeEvents() override { return std::exchange(m_events, {}); }
    bool isFinished() const override { return m_finished; }
    std::exception_ptr error() const override { return m_error; }

private:
    std::vector<ImportOpenerEvent> m_events;
    bool m_finished = false;
    std::exception_ptr m_error;
};

// Records each request; the test drives the stream it handed out.
class FakeOpener final : public ImportOpenerStreaming {
public:
    std::unique_ptr<ImportOpenerStream> streamTypedOpener(const QString &typedText) override
    {
        requests.append(typedText);
        auto stream = std::make_unique<FakeOpenerStream>();
        last = stream.get();
        return stream;
    }
    QStringList requests;
    QPointer<FakeOpenerStream> last;
};

bool settled(const QFuture<Result> &future)
{
    QFutureWatcher<Result> watcher;
    QSignalSpy spy(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    return future.isFinished() || spy.wait(5000);
}

QString words(int count, const QString &word = QStringLiteral("w"))
{
    return QStringList(count, word).join(u' ');
}

} // namespace

class TestWordImportClassifier : public QObject {
    Q_OBJECT

private slots:
    // The first classification settles the result and drops the stream at
    // once, which ends the model request; later events are never read.
    void firstClassificationEndsTheRequest()
    {
        FakeOpener opener;
        WordImportClassifier classifier(opener);
        QFuture<Result> future = classifier.classifyImport(QStringLiteral("It was a cold spring."));
        QCOMPARE(opener.requests,
                 QStringList{QStringLiteral(
                     "The opening of a finished draft I'm bringing in from Word:\n\nIt was a cold spring.")});
        QPointer<FakeOpenerStream> stream = opener.last;
        stream->push(ImportOpenerEvent::other());
        const ImportClassification poem{WritingType::poem, std::nullopt, {Modifier::artistic}};
        stream->push(ImportOpenerEvent::landed(poem));
        stream->push(ImportOpenerEvent::landed({WritingType::speech, Mode::ambiguous, {}}));
        QVERIFY(settled(future));
        QCOMPARE(future.result(), Result(poem));
        QTRY_VERIFY(stream.isNull());
    }

    void streamWithoutClassification()
    {
        FakeOpener opener;
        WordImportClassifier classifier(opener);
        QFuture<Result> future = classifier.classifyImport(QStringLiteral("x"));
        opener.last->push(ImportOpenerEvent::other());
        opener.last->end();
        QVERIFY(settled(future));
        QCOMPARE(future.result(), Result());
    }

    void streamErrorPassesOn()
    {
        FakeOpener opener;
        WordImportClassifier classifier(opener);
        QFuture<Result> future = classifier.classifyImport(QStringLiteral("x"));
        opener.last->end(std::make_exception_ptr(std::runtime_error("overloaded")));
        QVERIFY(settled(future));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, future.result());
    }

    void cancellingEndsTheRequest()
    {
        FakeOpener opener;
        WordImportClassifier classifier(opener);
        QFuture<Result> future = classifier.classifyImport(QStringLiteral("x"));
        QPointer<FakeOpenerStream> stream = opener.last;
        future.cancel();
        QTRY_VERIFY(stream.isNull());
        QVERIFY(future.isCanceled());
    }

    void openingExcerpt_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        const QString a = words(125, QStringLiteral("a"));
        const QString b = words(125, QStringLiteral("b"));
        QTest::newRow("cut inside the third paragraph")
            << a + QStringLiteral("\n\n") + b + QStringLiteral("\r\n\r\n") + words(100, QStringLiteral("c"))
            << a + QStringLiteral("\n\n") + b + QStringLiteral("\n\n") + words(50, QStringLiteral("c")) +
                QStringLiteral(" \u2026");
        QTest::newRow("note definition left out")
            << QStringLiteral("[^1]: ") + words(299) + QStringLiteral("\n\nOpening words.")
            << QStringLiteral("Opening words.");
        QTest::newRow("limit at a boundary") << words(300) + QStringLiteral("\n\nmore") << words(300);
    }

    void openingExcerpt()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(WordImportClassifier::openingExcerpt(body, 300), expected);
    }

    void applyWritingType_data()
    {
        QTest::addColumn<QString>("startType");
        QTest::addColumn<std::optional<QString>>("startMode");
        QTest::addColumn<std::optional<QString>>("startModifiers");
        QTest::addColumn<std::optional<WritingType>>("detected");
        QTest::addColumn<std::optional<Mode>>("detectedMode");
        QTest::addColumn<std::set<Modifier>>("detectedModifiers");
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<QString>>("modifiers");
        const QString student = QStringLiteral("studentApplication");
        const std::optional<QString> none;
        QTest::newRow("poem without mode or modifiers")
            << student << none << none << std::optional(WritingType::poem) << std::optional<Mode>()
            << std::set<Modifier>() << QStringLiteral("poem") << std::optional(QStringLiteral("artistic"))
            << std::optional(QStringLiteral("artistic"));
        QTest::newRow("poem keeps existing modifiers")
            << student << none << std::optional(QStringLiteral("performed")) << std::optional(WritingType::poem)
            << std::optional<Mode>() << std::set<Modifier>() << QStringLiteral("poem")
            << std::optional(QStringLiteral("artistic")) << std::optional(QStringLiteral("performed"));
        QTest::newRow("speech") << student << none << none << std::optional(WritingType::speech)
                                << std::optional<Mode>() << std::set<Modifier>() << QStringLiteral("speech")
                                << std::optional(QStringLiteral("ambiguous"))
                                << std::optional(QStringLiteral("performed"));
        QTest::newRow("detected mode and modifiers")
            << student << none << none << std::optional(WritingType::letter) << std::optional(Mode::reflective)
            << std::set<Modifier>{Modifier::artistic} << QStringLiteral("letter")
            << std::optional(QStringLiteral("reflective")) << std::optional(QStringLiteral("artistic"));
        QTest::newRow("academic paper fills only a missing mode")
            << QStringLiteral("memoir") << none << none << std::optional(WritingType::academicPaper)
            << std::optional(Mode::analytical) << std::set<Modifier>() << QStringLiteral("memoir")
            << std::optional(QStringLiteral("narrative")) << none;
        QTest::newRow("student type keeps a known mode")
            << QStringLiteral("memoir") << std::optional(QStringLiteral("reflective")) << none
            << std::optional(WritingType::studentSchoolAssignment) << std::optional<Mode>() << std::set<Modifier>()
            << QStringLiteral("memoir") << std::optional(QStringLiteral("reflective")) << none;
        QTest::newRow("nothing detected mends an unknown mode")
            << QStringLiteral("journal") << std::optional(QStringLiteral("lyrical")) << none
            << std::optional<WritingType>() << std::optional<Mode>() << std::set<Modifier>()
            << QStringLiteral("journal") << std::optional(QStringLiteral("reflective")) << none;
    }

    void applyWritingType()
    {
        QFETCH(QString, startType);
        QFETCH(std::optional<QString>, startMode);
        QFETCH(std::optional<QString>, startModifiers);
        QFETCH(std::optional<WritingType>, detected);
        QFETCH(std::optional<Mode>, detectedMode);
        QFETCH(std::set<Modifier>, detectedModifiers);
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<QString>, modifiers);
        Project project;
        project.writingTypeRaw.set(startType);
        project.modeRaw.set(startMode);
        project.modifiersRaw.set(startModifiers);
        scrivet::applyWritingType(project, detected, detectedMode, detectedModifiers,
                                  writingTypeOrStudentApplication(startType));
        QCOMPARE(project.writingTypeRaw(), type);
        QCOMPARE(project.modeRaw(), mode);
        QCOMPARE(project.modifiersRaw(), modifiers);
    }

    // The writer changed the type while the model was answering: their
    // choice wins and nothing changes.
    void writersChangeWins()
    {
        Project project;
        project.writingTypeRaw.set(QStringLiteral("memoir"));
        scrivet::applyWritingType(project, WritingType::poem, Mode::artistic, {}, WritingType::studentApplication);
        QCOMPARE(project.writingTypeRaw(), QStringLiteral("memoir"));
        QCOMPARE(project.modeRaw(), std::optional<QString>());
    }

    void titleAndFrontMatter()
    {
        ImportedDocument document;
        document.summary.headings = {{QStringLiteral("  "), 1, true}, {QStringLiteral("Later"), 1, true}};
        QCOMPARE(document.suggestedTitle(QStringLiteral("My Essay.final.docx")), QStringLiteral("My Essay.final"));
        QCOMPARE(document.suggestedTitle(QString()), QStringLiteral("Untitled"));
        document.summary.headings = {{QStringLiteral("Sub"), 2, true}, {QStringLiteral(" Real Title "), 1, false}};
        QCOMPARE(document.suggestedTitle(QStringLiteral("x.docx")), QStringLiteral("Real Title"));

        document.frontMatter = {QStringLiteral("Jo Writer"), QStringLiteral(" \n "), QStringLiteral(" English 101 ")};
        QCOMPARE(document.frontMatterText(), std::optional(QStringLiteral("Jo Writer\n\nEnglish 101")));
        document.frontMatter = {QStringLiteral(" "), QString()};
        QCOMPARE(document.frontMatterText(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestWordImportClassifier)
#include "tst_import_classification.moc"
