/*
 * Checks how a Recipient becomes prompt text, display labels and JSON, and how
 * Recipient::briefGrader derives a grader from a BriefChecklist. The helpers in the anonymous
 * namespace build the inputs, so a table row spells out just the fields that matter to it. QtTest
 * runs each slot once per row of the function that has the same name plus _data. The slots change
 * no shared state, so they can run in any order or alone.
 */
#include "model/brief/BriefChecklist.h"
#include "model/critique/Recipient.h"

#include <QTest>

using namespace scrivet;

namespace {

// The ID is set even when the label is missing or blank. Rows without a usable label expect no
// trace of "admissions", which shows that the ID does not stand in for the label.
Recipient archetype(std::optional<QString> label, std::optional<QString> conditioning)
{
    Recipient r;
    r.kind = Recipient::Kind::archetype;
    r.archetypeID = QStringLiteral("admissions");
    r.archetypeLabel = std::move(label);
    r.archetypeConditioning = std::move(conditioning);
    return r;
}

// The four texts come in the order in which promptContext prints them. origin is assigned just for
// a brief recipient and otherwise keeps its default, which the JSON test and the header rows
// depend on.
Recipient custom(std::optional<QString> relationship, std::optional<QString> prior, std::optional<QString> cares,
                 std::optional<QString> prefs, bool fromBrief = false)
{
    Recipient r;
    r.kind = Recipient::Kind::custom;
    r.relationship = std::move(relationship);
    r.priorContext = std::move(prior);
    r.caresAbout = std::move(cares);
    r.communicationPreferences = std::move(prefs);
    if (fromBrief)
        r.origin = Recipient::Origin::brief;
    return r;
}

// The group decides whether briefGrader picks a requirement as the governing one, and a true
// formatting flag rules it out whatever the group says.
BriefChecklist::Requirement requirement(QString group, QString text, bool formatting = false)
{
    BriefChecklist::Requirement r;
    r.group = std::move(group);
    r.text = std::move(text);
    r.isFormatting = formatting;
    return r;
}

// Criteria are given by name alone and keep their order. The other fields of RubricCriterion stay
// at their defaults, so the expected descriptions depend on the names.
BriefChecklist checklist(std::optional<QString> reader, QStringList criteria,
                         std::vector<BriefChecklist::Requirement> requirements)
{
    BriefChecklist c;
    c.reader = std::move(reader);
    for (const QString &name : criteria) {
        BriefChecklist::RubricCriterion criterion;
        criterion.name = name;
        c.rubric.push_back(criterion);
    }
    c.requirements = std::move(requirements);
    return c;
}

// Expected opening when the checklist has no usable reader text. It must match the wording in
// briefGrader character for character, so change both together.
const QString faculty = QStringLiteral("The faculty member who grades this assignment, reading the paper against its "
                                       "rubric and requirements rather than as a general reader.");

} // namespace

class TestRecipient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void promptContext_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<QString>("expected"); // "-" for absent
        // Label and conditioning are both trimmed, and the label's capital is lowered because it
        // lands mid-sentence: "  Admissions reader " becomes "admissions reader". The conditioning
        // follows on its own line.
        QTest::newRow("archetype with label") << archetype("  Admissions reader ", "\n Read for character.  ")
                                              << "This draft will be read by a admissions reader.\nRead for character.";
        // Without a label the introductory sentence is dropped and the conditioning stands alone.
        // A label of spaces counts as no label.
        QTest::newRow("archetype without label") << archetype(std::nullopt, "Read slowly.") << "Read slowly.";
        QTest::newRow("archetype with blank label") << archetype("  ", "Read slowly.") << "Read slowly.";
        // A label is not enough by itself: blank conditioning makes the whole context absent.
        QTest::newRow("archetype with blank conditioning") << archetype("Hiring manager", " \n ") << "-";
        // The prior context of one space is treated like a missing field, so a single line follows
        // the header.
        QTest::newRow("custom with only cares")
            << custom(std::nullopt, " ", " Clarity. ", std::nullopt)
            << "This draft will be read by a specific, real person the writer described:\n"
               "What this reader cares about: Clarity.";
        // The brief origin swaps the header sentence and leaves the field lines as they are.
        QTest::newRow("custom from the brief")
            << custom(std::nullopt, std::nullopt, "Clarity.", std::nullopt, true)
            << "This paper will be read and graded by the grader its assignment brief describes:\n"
               "What this reader cares about: Clarity.";
        QTest::newRow("custom, all four in order")
            << custom("My aunt", "We spoke last May", "Honesty", "Short letters")
            << "This draft will be read by a specific, real person the writer described:\n"
               "Who they are to the writer: My aunt\n"
               "Prior context between them: We spoke last May\n"
               "What this reader cares about: Honesty\n"
               "How they prefer to be communicated with: Short letters";
        // The header is never sent alone. With all four fields blank the result is absent, even
        // for a recipient from the brief.
        QTest::newRow("custom, all blank, from brief") << custom(" ", std::nullopt, "\n", "", true) << "-";
    }
    void promptContext()
    {
        QFETCH(Recipient, recipient);
        QFETCH(QString, expected);
        // value_or folds an absent context into "-", so one string column covers both outcomes.
        QCOMPARE(recipient.promptContext().value_or(QStringLiteral("-")), expected);
    }

    void labels_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("line");
        // Without a relationship the label falls back to a fixed phrase; the text in caresAbout is
        // not used for it.
        QTest::newRow("custom without relationship")
            << custom(std::nullopt, std::nullopt, "x", std::nullopt) << "A specific reader"
            << "Reading as A specific reader";
        QTest::newRow("custom with relationship") << custom(" My editor ", {}, {}, {}) << "My editor"
                                                  << "Reading as My editor";
        QTest::newRow("archetype with blank label") << archetype("  ", "x") << "Reader"
                                                    << "Reading as Reader";
        // A brief origin replaces the "Reading as" form with the label and a suffix, while
        // displayLabel stays the bare relationship.
        QTest::newRow("grader") << custom("Grader", {}, "x", {}, true) << "Grader"
                                << "Grader · from your rubric";
    }
    void labels()
    {
        QFETCH(Recipient, recipient);
        QFETCH(QString, label);
        QFETCH(QString, line);
        QCOMPARE(recipient.displayLabel(), label);
        QCOMPARE(recipient.readingAsLine(), line);
    }

    void jsonRoundTripLeavesAbsentFieldsOut()
    {
        const Recipient grader = custom("Grader", std::nullopt, "Rigour", std::nullopt, true);
        const QByteArray bytes = grader.encode();
        // Comparing bytes instead of parsed values pins the key order, and shows that the two
        // unset texts are left out rather than written as null.
        QCOMPARE(bytes,
                 QByteArray(R"({"kind":"custom","relationship":"Grader","caresAbout":"Rigour","origin":"brief"})"));
        // Wrapping the expected value in an optional makes a failed decode show up as a mismatch,
        // with no empty optional being dereferenced.
        QCOMPARE(Recipient::decode(bytes), std::optional(grader));
        const Recipient picked = archetype("Admissions reader", "Read for character.");
        QCOMPARE(Recipient::decode(picked.encode()), std::optional(picked));
    }

    void briefGrader_data()
    {
        QTest::addColumn<BriefChecklist>("brief");
        QTest::addColumn<QString>("description"); // "-" when there is no grader
        // Reader text wins over the governing requirement, which is ignored here. The blank
        // criterion is skipped and "Evidence " is trimmed, so four names give "Thesis; Evidence;
        // Style".
        QTest::newRow("reader text and three criteria")
            << checklist(" A tired professor. ", {"Thesis", " ", "Evidence ", "Style"},
                         {requirement("Governing question", "Argue one side")})
            << "A tired professor. Grades on: Thesis; Evidence; Style.";
        // A full stop is added before the rubric sentence when the reader text lacks one; the row
        // above shows that an existing one is not doubled.
        QTest::newRow("reader text without a full stop")
            << checklist("A tired professor", {"Thesis"}, {}) << "A tired professor. Grades on: Thesis.";
        // The formatting entry and the "Ends" entry are passed over, and the third is picked for
        // its group. No full stop is added because no rubric sentence follows.
        QTest::newRow("governing requirement without rubric")
            << checklist(std::nullopt, {},
                         {requirement("Format", "12 pt", true), requirement("Ends", "Use sources"),
                          requirement("The governing aim", " Argue one side ")})
            << faculty + " The assignment asks for: Argue one side";
        // A blank reader counts as missing, so the faculty text opens the description. The
        // requirement gains a full stop here since the rubric sentence comes after it.
        QTest::newRow("governing requirement and rubric")
            << checklist(" ", {"Thesis"}, {requirement("Task", "Compare two poems")})
            << faculty + " The assignment asks for: Compare two poems. Grades on: Thesis.";
        // A self-check requirement is not quoted as the assignment's aim, but the rubric is enough
        // to produce a grader.
        QTest::newRow("only self-check groups, with rubric")
            << checklist(std::nullopt, {"Clarity"}, {requirement("Self-check · Ends", "Did I answer?")})
            << faculty + " Grades on: Clarity.";
        // The group "Task" would qualify, yet the formatting flag excludes it. With no reader,
        // rubric or governing requirement left, there is no grader.
        QTest::newRow("only formatting requirements")
            << checklist(std::nullopt, {}, {requirement("Task", "Double space", true)}) << "-";
        // The first matching requirement is chosen before its text is examined. If that text is
        // blank, the search does not go on to "Argue".
        QTest::newRow("chosen requirement blank, later one ignored")
            << checklist(std::nullopt, {}, {requirement("Task", "  "), requirement("Task", "Argue")}) << "-";
    }
    void briefGrader()
    {
        QFETCH(BriefChecklist, brief);
        QFETCH(QString, description);
        const auto grader = Recipient::briefGrader(brief);
        // Presence is compared first, so a grader that is wrongly missing or wrongly present fails
        // here. The early return then ends the rows that expect none before the pointer accesses
        // below.
        QCOMPARE(grader.has_value(), description != u"-");
        if (!grader)
            return;
        QCOMPARE(grader->caresAbout, std::optional(description));
        QCOMPARE(grader->relationship, std::optional(QStringLiteral("Grader")));
        QCOMPARE(grader->origin, std::optional(Recipient::Origin::brief));
        QCOMPARE(grader->kind, Recipient::Kind::custom);
        QVERIFY(!grader->priorContext && !grader->communicationPreferences && !grader->archetypeID);
        QCOMPARE(grader->readingAsLine(), QStringLiteral("Grader · from your rubric"));
    }

    void decodeRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        // kind is the one key a recipient must have. Nulls read as absent and unknown keys are
        // ignored, but a value that is present and wrong, such as an unlisted origin or a number
        // for a text, rejects the whole recipient instead of being dropped.
        QTest::newRow("minimal") << QByteArray(R"({"kind":"archetype"})") << true;
        QTest::newRow("nulls and unknown keys")
            << QByteArray(R"({"kind":"custom","relationship":null,"mood":"x"})") << true;
        QTest::newRow("capitalised kind") << QByteArray(R"({"kind":"Custom"})") << false;
        QTest::newRow("missing kind") << QByteArray(R"({"relationship":"Aunt"})") << false;
        QTest::newRow("unknown origin") << QByteArray(R"({"kind":"custom","origin":"rubric"})") << false;
        QTest::newRow("number for a string") << QByteArray(R"({"kind":"custom","caresAbout":3})") << false;
        QTest::newRow("not JSON") << QByteArray("kind=custom") << false;
    }
    void decodeRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(Recipient::decode(text).has_value(), decodes);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRecipient)
#include "tst_recipient.moc"
