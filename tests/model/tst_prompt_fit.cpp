/*
 * Checks when a set of prompt fits counts as a split decision, how two fits compare, and how a
 * list of them is written to and read from JSON. Decoding is all or nothing: one bad entry loses
 * the whole list.
 */
#include "model/discovery/PromptFit.h"

#include <QTest>
#include <cmath>

using namespace scrivet;

namespace {

// Each fit gets a new random id, so two calls with the same scores give lists that are not equal.
std::vector<PromptFit> fitsScoring(const QList<double> &scores)
{
    std::vector<PromptFit> fits;
    for (double score : scores)
        fits.push_back(PromptFit{QUuid::createUuid(), score, QStringLiteral("why")});
    return fits;
}

} // namespace

class TestPromptFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitDecision_data()
    {
        QTest::addColumn<QList<double>>("scores");
        QTest::addColumn<bool>("split");
        // A split needs at least two fits scoring 0.6 or more, with 0.6 itself included. In the
        // next row 0.59 drops out and leaves one, and a single fit is not a split however strong
        // it is.
        QTest::newRow("two at the threshold") << QList<double>{0.6, 0.6} << true;
        QTest::newRow("one just below") << QList<double>{0.6, 0.59} << false;
        QTest::newRow("single strong fit") << QList<double>{0.95} << false;
        QTest::newRow("three strong fits") << QList<double>{0.9, 0.7, 0.65} << true;
        QTest::newRow("empty") << QList<double>{} << false;
        // A comparison with not-a-number is false, so that fit never reaches the threshold and
        // only 0.9 is left.
        QTest::newRow("not a number is not kept") << QList<double>{0.9, std::nan("")} << false;
    }
    void splitDecision()
    {
        QFETCH(QList<double>, scores);
        QFETCH(bool, split);
        QCOMPARE(PromptFit::isSplitDecision(fitsScoring(scores)), split);
    }

    void equality()
    {
        const QUuid prompt = QUuid::createUuid();
        const PromptFit a{prompt, 0.5, "a"};
        const PromptFit alsoA{prompt, 0.5, "a"};
        const PromptFit b{prompt, 0.5, "b"};
        QCOMPARE(a, alsoA);
        QVERIFY(!(a == b));
        // Not-a-number is unequal to itself, so a fit with such a score does not even equal
        // itself.
        const PromptFit nan{prompt, std::nan(""), "a"};
        QVERIFY(!(nan == nan));
    }

    void listRoundTripsWithUpperCaseIds()
    {
        // Both scores have exact binary forms, so the decoded list can be compared for plain
        // equality.
        const std::vector<PromptFit> fits = fitsScoring({0.25, 1.0});
        const QByteArray bytes = PromptFit::encodeList(fits);
        // QUuid writes its text in lower case, so the expected id has to be raised to upper case
        // here.
        QVERIFY(bytes.contains(fits[0].promptID.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
        QCOMPARE(PromptFit::decodeList(bytes), std::optional(fits));
    }

    void oneBadFitFailsTheList_data()
    {
        // This is a bare object, valid as an entry but not as a list. It is used inside brackets
        // in one row and alone in the last.
        const QByteArray good = R"({"promptID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","score":0.5,"rationale":"r"})";
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        // The score is the whole number 1 here, which must be accepted as well as a fraction.
        QTest::newRow("good, extra key ignored")
            << QByteArray(R"([{"promptID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","score":1,"rationale":"r","x":2}])")
            << true;
        QTest::newRow("empty list") << QByteArray("[]") << true;
        // The first entry is good and the second lacks its rationale. The result must be no list
        // at all, not a list of one.
        QTest::newRow("no rationale")
            << QByteArray("[" + good + R"(,{"promptID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","score":0.5}])") << false;
        QTest::newRow("score as text")
            << QByteArray(R"([{"promptID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","score":"0.5","rationale":"r"}])")
            << false;
        QTest::newRow("id not a UUID") << QByteArray(R"([{"promptID":"p1","score":0.5,"rationale":"r"}])") << false;
        QTest::newRow("object instead of array") << good << false;
    }
    void oneBadFitFailsTheList()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(PromptFit::decodeList(text).has_value(), decodes);
    }
};

QTEST_GUILESS_MAIN(TestPromptFit)
#include "tst_prompt_fit.moc"
