/*
 * Builds the list of samples from a loader's manifest. `load` takes each entry in turn, has the
 * loader fetch the bytes, lets `decode` read them as the kind the manifest names, and then
 * compares that kind with the one the file itself states. A JsonError from decoding travels up to
 * `load`, which turns it into a CatalogError carrying the entry's path, while the loader's own
 * errors pass through unchanged.
 */
#include "critique/engine/FixtureCatalog.h"

#include "core/JsonError.h"
#include "core/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

namespace scrivet::FixtureCatalog {

namespace {

using Persona = FixtureLoader::ManifestEntry::PersonaTag;

// The spelling has to match exactly, case included: "Actionable" throws and does not fall back to
// a rating.
FixtureRating ratingOf(const QString &raw)
{
    if (raw == u"unvalidated")
        return FixtureRating::unvalidated;
    if (raw == u"actionable")
        return FixtureRating::actionable;
    if (raw == u"notActionable")
        return FixtureRating::notActionable;
    throw JsonError(QStringLiteral("\"%1\" names no rating.").arg(raw));
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : json::asArray(value))
        list.append(json::asString(item));
    return list;
}

FixtureHeader headerOf(const QJsonObject &object)
{
    FixtureHeader header;
    header.id = json::asUuid(json::required(object, QStringLiteral("id")));
    header.title = json::requireString(object, QStringLiteral("title"));
    header.writingType = json::asEnum<WritingType>(json::required(object, QStringLiteral("writingType")));
    const QString persona = json::requireString(object, QStringLiteral("persona"));
    const std::optional<Persona> tag = FixtureLoader::personaFromRaw(persona);
    if (!tag)
        throw JsonError(QStringLiteral("\"%1\" names no kind of sample.").arg(persona));
    // This is the kind the file itself states, kept so that `load` can hold it against the
    // manifest's.
    header.persona = *tag;
    // The date may be absent, but one that is present has to parse: "2024-05-01", which has no
    // time zone, makes the whole sample fail.
    if (const std::optional<QString> date = json::optionalString(object, QStringLiteral("validatedAt"))) {
        header.validatedAt = FixtureLoader::isoDate(*date);
        if (!header.validatedAt)
            throw JsonError(QStringLiteral("\"%1\" is not an ISO 8601 date.").arg(*date));
    }
    const QJsonObject validation = json::asObject(json::required(object, QStringLiteral("validation")));
    header.validation.rating = ratingOf(json::requireString(validation, QStringLiteral("rating")));
    header.validation.validatedBy = json::optionalString(validation, QStringLiteral("validatedBy"));
    header.validation.notes = json::optionalString(validation, QStringLiteral("notes"));
    header.objective = json::optionalString(object, QStringLiteral("objective"));
    header.recipientContext = json::optionalString(object, QStringLiteral("recipientContext"));
    return header;
}

// `kind` comes from the manifest and alone decides which fields are read; the header's persona
// plays no part here. A file of another kind that lacks those fields therefore fails as a decode
// error, before `load` gets to compare the kinds.
SampleFixture decode(const QByteArray &bytes, Persona kind)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    FixtureHeader header = headerOf(object);
    switch (kind) {
    case Persona::blankPage:
        return {BlankPageFixture{header, json::requireString(object, QStringLiteral("sampleDraftMarkdown")),
                                 json::optionalString(object, QStringLiteral("fragmentMarkdown"))}};
    case Persona::draftWithQuestions:
        return {DraftWithQuestionsFixture{header, json::requireString(object, QStringLiteral("draftMarkdown")),
                                          strings(json::required(object, QStringLiteral("writerQuestions")))}};
    case Persona::polishing:
        return {PolishingFixture{header, json::requireString(object, QStringLiteral("draftMarkdown")),
                                 strings(json::required(object, QStringLiteral("polishTargets")))}};
    }
    // Reached only for a value outside the enumeration, since each case above returns.
    throw JsonError(QStringLiteral("Unknown kind of sample."));
}

} // namespace

QString CatalogError::description() const
{
    if (kind == Kind::personaMismatch)
        return QStringLiteral("The sample \u201c%1\u201d is listed as %2 but holds %3.").arg(path, manifest, content);
    return QStringLiteral("The sample \u201c%1\u201d could not be read: %2").arg(path, message);
}

QList<SampleFixture> load(const FixtureLoader &loader)
{
    const QList<FixtureLoader::ManifestEntry> entries = loader.manifest();
    QList<SampleFixture> byKind[3];
    for (const FixtureLoader::ManifestEntry &entry : entries) {
        // Looks the path up in a freshly read manifest, so n samples mean n + 1 manifest reads.
        const QByteArray bytes = loader.fixtureData(entry.relativePath);
        SampleFixture sample;
        try {
            sample = decode(bytes, entry.persona);
        } catch (const JsonError &error) {
            throw CatalogError{CatalogError::Kind::fixtureDecodeFailed, entry.relativePath, error.detail(), {}, {}};
        }
        // One generic lambda serves whichever record the variant holds, because each has a
        // `header`.
        const Persona content = std::visit([](const auto &record) { return record.header.persona; }, sample.value);
        if (content != entry.persona)
            throw CatalogError{CatalogError::Kind::personaMismatch,
                               entry.relativePath,
                               {},
                               FixtureLoader::personaRaw(entry.persona),
                               FixtureLoader::personaRaw(content)};
        // The enumerator's value is the index, so the buckets rely on PersonaTag running 0, 1, 2
        // in the order the result is joined below. A fourth tag would need a larger array and
        // another term in that sum.
        byKind[int(entry.persona)].append(sample);
    }
    return byKind[0] + byKind[1] + byKind[2];
}

} // namespace scrivet::FixtureCatalog
