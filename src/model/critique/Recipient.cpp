/*
 * Turns a reader's optional fields into prompt text and short labels, derives a grader from an
 * assignment brief, and converts readers to and from JSON. The kind picks which fields supply the
 * wording; the origin changes only the heading of the custom block and the reading line.
 * briefGrader fills in a custom reader, so its result goes through the same customContext path as
 * a person the writer described. Blank fields count as absent when text is built, but toJson
 * passes on the fields as they are held.
 */
#include "model/critique/Recipient.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "model/brief/BriefChecklist.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace scrivet {

namespace {

// The trimmed text, or absent when it is missing or blank.
std::optional<QString> present(const std::optional<QString> &field)
{
    if (text::isMissing(field))
        return std::nullopt;
    return text::trimmed(*field);
}

// The conditioning text decides whether there is a block at all: a label alone gives nothing,
// while conditioning without a label is returned with no lead sentence.
std::optional<QString> archetypeContext(const Recipient &r)
{
    const auto conditioning = present(r.archetypeConditioning);
    if (!conditioning)
        return std::nullopt;
    // The label is lowered because it lands mid-sentence: "Busy Editor" gives "This draft will be
    // read by a busy editor.", with the conditioning on the next line.
    if (const auto label = present(r.archetypeLabel))
        return QStringLiteral("This draft will be read by a ") + label->toLower() + QStringLiteral(".\n") +
            *conditioning;
    return conditioning;
}

std::optional<QString> customContext(const Recipient &r)
{
    // The array order is the order of the lines in the prompt. It holds pointers into r, so the
    // optionals are not copied.
    const std::pair<const char *, const std::optional<QString> *> fields[] = {
        {"Who they are to the writer: ", &r.relationship},
        {"Prior context between them: ", &r.priorContext},
        {"What this reader cares about: ", &r.caresAbout},
        {"How they prefer to be communicated with: ", &r.communicationPreferences},
    };
    QStringList lines;
    for (const auto &[lead, field] : fields) {
        if (const auto value = present(*field))
            lines.append(QString::fromUtf8(lead) + *value);
    }
    // This check must come before the heading is prepended, or a reader with no usable fields
    // would yield a heading alone.
    if (lines.isEmpty())
        return std::nullopt;
    // An absent origin compares unequal to brief, so it takes the second heading.
    lines.prepend(
        r.origin == Recipient::Origin::brief
            ? QStringLiteral("This paper will be read and graded by the grader its assignment brief describes:")
            : QStringLiteral("This draft will be read by a specific, real person the writer described:"));
    return lines.join(u'\n');
}

} // namespace

std::optional<QString> Recipient::promptContext() const
{
    return kind == Kind::archetype ? archetypeContext(*this) : customContext(*this);
}

QString Recipient::displayLabel() const
{
    if (kind == Kind::custom)
        return present(relationship).value_or(QStringLiteral("A specific reader"));
    return present(archetypeLabel).value_or(QStringLiteral("Reader"));
}

QString Recipient::readingAsLine() const
{
    // briefGrader sets the relationship to "Grader", so its line reads "Grader · from your
    // rubric".
    if (origin == Origin::brief)
        return displayLabel() + QStringLiteral(" · from your rubric");
    return QStringLiteral("Reading as ") + displayLabel();
}

std::optional<QString> Recipient::governingRequirement(const BriefChecklist &checklist)
{
    // These pointers refer into the checklist, which stays unchanged during the call. List order
    // is kept, so the first match wins in both searches below.
    std::vector<const BriefChecklist::Requirement *> candidates;
    for (const auto &requirement : checklist.requirements) {
        if (!requirement.isFormatting)
            candidates.push_back(&requirement);
    }
    // Only the group is lowered, so the word passed in must already be lower-case.
    const auto groupHas = [](const BriefChecklist::Requirement *r, QStringView word) {
        return r->group.toLower().contains(word);
    };
    auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](auto r) { return groupHas(r, u"governing"); });
    // With the groups "Self-check" and "Content" and no "governing" group, this picks the
    // "Content" requirement.
    if (chosen == candidates.end())
        chosen = std::find_if(candidates.begin(), candidates.end(), [&](auto r) { return !groupHas(r, u"self"); });
    if (chosen == candidates.end())
        return std::nullopt;
    // A blank text in the chosen requirement ends the search with no result; later candidates are
    // not tried.
    const QString text = text::trimmed((*chosen)->text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<Recipient> Recipient::briefGrader(const BriefChecklist &checklist)
{
    QStringList gradedNames;
    for (const auto &criterion : checklist.rubric) {
        const QString name = text::trimmed(criterion.name);
        if (!name.isEmpty())
            gradedNames.append(name);
    }
    const auto governing = governingRequirement(checklist);

    QString description;
    // The brief's own reader text takes precedence, and the governing requirement is then not
    // added. The rubric names are appended in either case.
    if (const auto reader = present(checklist.reader)) {
        description = *reader;
    } else if (governing || !gradedNames.isEmpty()) {
        description = QStringLiteral("The faculty member who grades this assignment, reading the paper against its "
                                     "rubric and requirements rather than as a general reader.");
        if (governing)
            description += QStringLiteral(" The assignment asks for: ") + *governing;
    } else {
        return std::nullopt;
    }
    if (!gradedNames.isEmpty()) {
        // Avoids a doubled full stop: "A strict marker" with the criteria Thesis and Style becomes
        // "A strict marker. Grades on: Thesis; Style."
        description += description.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ");
        description += QStringLiteral("Grades on: ") + gradedNames.join(QStringLiteral("; ")) + QStringLiteral(".");
    }

    Recipient grader;
    grader.kind = Kind::custom;
    // This short word serves as the display label, while the full description goes into
    // caresAbout, which only the prompt block shows.
    grader.relationship = QStringLiteral("Grader");
    grader.caresAbout = description;
    grader.origin = Origin::brief;
    return grader;
}

Json Recipient::toJson() const
{
    Json object = Json::object({{QStringLiteral("kind"), Json(rawValue(kind))}});
    object.insertIfPresent(QStringLiteral("archetypeID"), archetypeID);
    object.insertIfPresent(QStringLiteral("archetypeLabel"), archetypeLabel);
    object.insertIfPresent(QStringLiteral("archetypeConditioning"), archetypeConditioning);
    object.insertIfPresent(QStringLiteral("relationship"), relationship);
    object.insertIfPresent(QStringLiteral("priorContext"), priorContext);
    object.insertIfPresent(QStringLiteral("caresAbout"), caresAbout);
    object.insertIfPresent(QStringLiteral("communicationPreferences"), communicationPreferences);
    if (origin)
        object.insert(QStringLiteral("origin"), Json(rawValue(*origin)));
    return object;
}

Recipient Recipient::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    Recipient r;
    r.kind = json::requireEnum<Kind>(o, QStringLiteral("kind"));
    r.archetypeID = json::optionalString(o, QStringLiteral("archetypeID"));
    r.archetypeLabel = json::optionalString(o, QStringLiteral("archetypeLabel"));
    r.archetypeConditioning = json::optionalString(o, QStringLiteral("archetypeConditioning"));
    r.relationship = json::optionalString(o, QStringLiteral("relationship"));
    r.priorContext = json::optionalString(o, QStringLiteral("priorContext"));
    r.caresAbout = json::optionalString(o, QStringLiteral("caresAbout"));
    r.communicationPreferences = json::optionalString(o, QStringLiteral("communicationPreferences"));
    r.origin = json::optionalEnum<Origin>(o, QStringLiteral("origin"));
    return r;
}

QByteArray Recipient::encode() const
{
    return writeJson(toJson());
}

std::optional<Recipient> Recipient::decode(const QByteArray &bytes)
{
    return json::tryDecode<Recipient>(bytes, fromJson);
}

} // namespace scrivet
