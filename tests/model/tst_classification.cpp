/*
 * Pins down the raw strings, order and display names of the enums that classify a project, and how
 * unknown text is treated when it is read. Two templates walk allCases, so the same checks serve
 * each enum. Unknown text has three outcomes here: a writing type falls back to student
 * application, a piece of a modifier list is dropped, and a required enum in JSON makes the whole
 * decode fail.
 */
#include "model/project/AddresseeShape.h"
#include "model/project/FormClassifier.h"
#include "model/project/IntentBucket.h"
#include "model/project/LengthClass.h"
#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/TimePressure.h"
#include "model/project/WritingType.h"

#include "core/JsonRead.h"

#include <QTest>

using namespace scrivet;

namespace {

// Collects the raw strings in the order of allCases, so that comparing with a literal list checks
// spelling, order and number of cases at once.
template <typename E>
QStringList raws()
{
    QStringList list;
    for (const auto &c : allCases<E>())
        list << rawValue(c.value);
    return list;
}

// Takes each case to its raw string and back. An unknown string gives an empty optional, which
// differs from the value, so it counts as a failure. Two cases sharing one raw string would fail
// too, because that string can lead back to one of them at most.
template <typename E>
bool everyCaseReadsBack()
{
    for (const auto &c : allCases<E>()) {
        if (enumFromRaw<E>(rawValue(c.value)) != c.value)
            return false;
    }
    return true;
}

} // namespace

class ClassificationTest : public QObject {
    Q_OBJECT

private slots:
    void casesInOrderAndRoundTrip()
    {
        // A changed spelling or order fails here, and so does a new case until it is added to the
        // list.
        QCOMPARE(raws<Mode>(),
                 (QStringList{"narrative", "analytical", "transactional", "artistic", "reflective", "ambiguous"}));
        QCOMPARE(raws<Modifier>(), (QStringList{"performed", "voiceLoaded", "formallyConventionalized", "artistic"}));
        QCOMPARE(raws<FormClassifier>(), (QStringList{"essay", "speech", "letter", "note", "poem", "other"}));
        QCOMPARE(raws<IntentBucket>(), (QStringList{"do", "feel", "know"}));
        QCOMPARE(raws<LengthClass>(), (QStringList{"short", "medium", "long"}));
        QCOMPARE(raws<AddresseeShape>(), (QStringList{"none", "namedRecipient", "audience"}));
        QCOMPARE(raws<TimePressure>(), (QStringList{"none", "medium", "high"}));
        QVERIFY(everyCaseReadsBack<Mode>());
        QVERIFY(everyCaseReadsBack<Modifier>());
        QVERIFY(everyCaseReadsBack<FormClassifier>());
        QVERIFY(everyCaseReadsBack<IntentBucket>());
        QVERIFY(everyCaseReadsBack<LengthClass>());
        QVERIFY(everyCaseReadsBack<AddresseeShape>());
        QVERIFY(everyCaseReadsBack<TimePressure>());
        // The raw strings of the writing types are not listed above; for them the round trip is
        // checked here, and order and display names in the next test.
        QVERIFY(everyCaseReadsBack<WritingType>());
    }

    void writingTypesWithDisplayNames()
    {
        const auto &cases = allCases<WritingType>();
        // A new writing type must change this count, the last index below and the list of names.
        QCOMPARE(std::size(cases), size_t(17));
        QCOMPARE(cases[0].value, WritingType::studentApplication);
        QCOMPARE(cases[16].value, WritingType::pressRelease);
        // Built in the order of allCases, so the comparison ties each name to its place in the
        // enum.
        const QStringList names = [&] {
            QStringList list;
            for (const auto &c : cases)
                list << displayName(c.value);
            return list;
        }();
        QCOMPARE(names,
                 (QStringList{"Application", "School Assignment", "Cover Letter", "Note", "Letter", "Proposal",
                              "Status Update", "Analytical Report", "Academic Paper", "Speech", "Personal Essay",
                              "Memoir", "Journal", "Short Story", "Poem", "Marketing Copy", "Press Release"}));
        QVERIFY(isStudentKind(WritingType::studentApplication));
        QVERIFY(isStudentKind(WritingType::studentSchoolAssignment));
        QVERIFY(!isStudentKind(WritingType::coverLetter));
    }

    void unknownRawStrings_data()
    {
        QTest::addColumn<QString>("raw");
        // Neither letter case nor surrounding blanks are forgiven: each of these rows must be
        // unknown.
        QTest::newRow("letter case") << "CoverLetter";
        QTest::newRow("leading blank") << " coverLetter";
        QTest::newRow("empty") << "";
        QTest::newRow("other word") << "novel";
    }

    void unknownRawStrings()
    {
        QFETCH(QString, raw);
        QVERIFY(!enumFromRaw<WritingType>(raw));
        QCOMPARE(writingTypeOrStudentApplication(raw), WritingType::studentApplication);
        // Follows from the fallback: text that cannot be read is treated as a student kind.
        QVERIFY(isStudentKind(writingTypeOrStudentApplication(raw)));
    }

    void modifierListText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rewritten");
        // Empty pieces between commas are skipped, and the rest is written back in alphabetical
        // order of the raw strings, not in the order of the enum, where performed comes first.
        QTest::newRow("commas at the ends and doubled") << ",performed,,artistic,"
                                                        << "artistic,performed";
        // Pieces are not trimmed, so " artistic" with its blank is unknown and drops out;
        // performed alone remains.
        QTest::newRow("blank after comma") << "performed, artistic"
                                           << "performed";
        QTest::newRow("unknown piece") << "voiceLoaded,grand,artistic"
                                       << "artistic,voiceLoaded";
        // The modifiers are held as a set, so a repeated one is written once.
        QTest::newRow("repeated") << "performed,performed"
                                  << "performed";
        QTest::newRow("all four") << "voiceLoaded,performed,formallyConventionalized,artistic"
                                  << "artistic,formallyConventionalized,performed,voiceLoaded";
        QTest::newRow("empty") << ""
                               << "";
    }

    void modifierListText()
    {
        QFETCH(QString, text);
        QFETCH(QString, rewritten);
        // The namespace is needed because the test method of the same name hides the free function
        // inside this class.
        QCOMPARE(scrivet::modifierListText(modifiersFromListText(text)), rewritten);
    }

    void modifierSetsWritten()
    {
        QCOMPARE(scrivet::modifierListText({Modifier::voiceLoaded, Modifier::artistic, Modifier::performed}),
                 QStringLiteral("artistic,performed,voiceLoaded"));
        QCOMPARE(scrivet::modifierListText({}), QString(""));
        // An absent list reads like an empty one.
        QVERIFY(modifiersFromListText(std::nullopt).empty());
    }

    void jsonWithAnUnknownCaseFails()
    {
        // Reads the enum from the key "p" of an object.
        const auto read = [](const QJsonValue &v) { return json::requireEnum<TimePressure>(json::asObject(v), "p"); };
        QCOMPARE(json::tryDecode<TimePressure>(R"({"p":"high"})", read), TimePressure::high);
        // There is no fallback on this path: one unknown word leaves the decode without a result.
        QVERIFY(!json::tryDecode<TimePressure>(R"({"p":"urgent"})", read));
    }
};

QTEST_GUILESS_MAIN(ClassificationTest)
#include "tst_classification.moc"
