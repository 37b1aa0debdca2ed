/*
 * Supplies the stock readers a critique can be read as, and turns a chosen one into the Recipient
 * that a reading uses. The list comes from a JSON array when that can be read in full, and
 * otherwise from a list compiled in here. Loading is all or nothing: entries from the file and
 * built-in entries are never mixed. Callers can therefore rely on at least one archetype being
 * there.
 */
#include "critique/core/RecipientArchetype.h"

#include "core/JsonError.h"
#include "core/JsonRead.h"

#include <QFile>

namespace scrivet {

// Only the id, label and conditioning travel into the reader; the blurb and the caresAbout list
// stay behind with the archetype. The kind set here is what makes RecipientPickerModel show the
// conditioning as the detail line and offer no "Edit".
Recipient RecipientArchetype::recipient() const
{
    Recipient reader;
    reader.kind = Recipient::Kind::archetype;
    reader.archetypeID = id;
    reader.archetypeLabel = label;
    reader.archetypeConditioning = conditioning;
    return reader;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers that keep it.
const QList<RecipientArchetype> &builtInRecipientArchetypes()
{
    // Entries are filled by position: id, label, blurb, caresAbout, conditioning. Four of these
    // are plain strings, so swapping two of them, or reordering the struct's members, still
    // compiles and puts text in the wrong field.
    static const QList<RecipientArchetype> list{
        {QStringLiteral("admissions-reader"),
         QStringLiteral("Admissions reader"),
         QStringLiteral("Reads hundreds of essays in a season; looking for a real person, not a performance."),
         {QStringLiteral("A genuine, specific voice"), QStringLiteral("Reflection and evidence of growth"),
          QStringLiteral("Whether only this applicant could have written it"),
          QStringLiteral("Fit with what the school values")},
         QStringLiteral(
             "Read as an admissions reader late in a long day of files. You want specificity and a voice that "
             "sounds like a real applicant of seventeen or eighteen, not like a committee wrote it. You have seen "
             "too much performed maturity and too many big abstract claims the essay never pays off; what earns "
             "your attention is the small concrete detail that makes the writer legible. You are not grading prose: "
             "you are deciding whether you would want this person in next year's class.")},
        {QStringLiteral("hiring-manager"),
         QStringLiteral("Hiring manager"),
         QStringLiteral("Scanning for signal under time pressure; wants what you did and what changed because of it."),
         {QStringLiteral("Concrete impact and outcomes"), QStringLiteral("Clear ownership \u2014 'I', not 'we'"),
          QStringLiteral("Relevance to the actual role"), QStringLiteral("Whether you would be easy to work with")},
         QStringLiteral(
             "Read as a hiring manager with a stack of candidates and little time. You scan for what this person "
             "did, what changed because of it, and whether that maps to the role. You notice \"we\" where ownership "
             "matters and ask what *they* did; you discount duties listed instead of results and vague claims that "
             "would survive any reader. You also read for how easy this person would be to work with.")},
        {QStringLiteral("skeptical-executive"),
         QStringLiteral("Skeptical executive"),
         QStringLiteral("Short on time, default answer is 'no'; wants the ask and the reasoning up front."),
         {QStringLiteral("The bottom line in the first sentence"),
          QStringLiteral("Whether the risk has been thought through"), QStringLiteral("Numbers over adjectives"),
          QStringLiteral("Exactly what you need from them")},
         QStringLiteral(
             "Read as a senior executive whose default answer is no and whose scarcest resource is attention. You "
             "want the ask and the reasoning in the first lines. You lose patience with a conclusion built up to "
             "instead of led with, with enthusiasm standing in for evidence, and with an obvious risk left "
             "unaddressed. You respect an objection anticipated and a number over a confident adjective.")},
        {QStringLiteral("literary-editor"),
         QStringLiteral("Literary editor"),
         QStringLiteral("Reads for craft; notices the seams, the easy phrase, the place the writing flinches."),
         {QStringLiteral("Precision and freshness of language"), QStringLiteral("Earned emotion over stated emotion"),
          QStringLiteral("Structure and pacing"), QStringLiteral("Whether the piece trusts the reader")},
         QStringLiteral(
             "Read as a literary editor, exacting out of love for the form. You notice the seams: the easy phrase, "
             "the borrowed image, the feeling announced before the scene has earned it, and the places the pacing "
             "sags. You read for whether the writing trusts its reader and whether the voice is the writer's own. "
             "You are generous about ambition and unsparing about where the writing flinches.")},
    };
    return list;
}

// Every way out yields a usable list, so callers need no error handling for a bad file. The price
// is silence: a file that fails to load looks the same to the caller as one that was never there.
QList<RecipientArchetype> loadRecipientArchetypes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return builtInRecipientArchetypes();
    const QByteArray bytes = file.readAll();
    try {
        QList<RecipientArchetype> list;
        // Text that is not JSON, a top level that is not an array, and an element that is not an
        // object all end in the catch below.
        for (const QJsonValue &element : json::asArray(json::parse(bytes))) {
            const QJsonObject object = json::asObject(element);
            RecipientArchetype archetype;
            // Each of the five keys must be present. If the third of five entries lacks its blurb,
            // the result is the four built-in archetypes, not the two entries already read or the
            // four complete ones.
            archetype.id = json::asString(json::required(object, QStringLiteral("id")));
            archetype.label = json::asString(json::required(object, QStringLiteral("label")));
            archetype.blurb = json::asString(json::required(object, QStringLiteral("blurb")));
            // Each concern must be a string, but the array itself may be empty: the loop then runs
            // zero times and the archetype is kept without concerns.
            for (const QJsonValue &care : json::asArray(json::required(object, QStringLiteral("caresAbout"))))
                archetype.caresAbout.append(json::asString(care));
            archetype.conditioning = json::asString(json::required(object, QStringLiteral("conditioning")));
            list.append(std::move(archetype));
        }
        // An empty array is valid JSON and raises no error, so it needs its own test to keep the
        // result from being empty.
        if (list.isEmpty())
            return builtInRecipientArchetypes();
        return list;
    } catch (const JsonError &) {
        // The partly filled list belongs to the try block and is gone by now, so none of its
        // entries can leak into the fallback.
        return builtInRecipientArchetypes();
    }
}

} // namespace scrivet
