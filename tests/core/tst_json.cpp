/*
 * Checks the ordered Json value and its writer, the readers that work on Qt's QJsonValue, and the
 * mapping between enumerators and raw strings. Text goes through json::parse into Qt's values, and
 * the strict readers throw JsonError when the shape is wrong; tryDecode runs parsing and a decoder
 * together and gives an empty optional in place of that error. The lenient readers give an empty
 * optional for the one member alone. Writing goes the other way, from Json through writeJson to
 * bytes. Colour and Stroke are small sample types for the enumeration, map, set and tagged union
 * tests.
 */
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/RawEnum.h"

#include <QTest>

using namespace scrivet;

namespace {

// The order here is not alphabetical, so that setsAreSortedRawStrings can tell sorting by raw
// string from the enum order in which a std::set iterates.
enum class Colour { red, green, blue };

} // namespace

// A specialisation cannot be declared inside the unnamed namespace, and it has to come before
// Stroke::decode, the first code to use it. That is why the namespace is closed above and opened
// again below.
template <>
struct scrivet::RawEnum<Colour> {
    static constexpr RawCase<Colour> cases[] = {{Colour::red, "red"}, {Colour::green, "green"}, {Colour::blue, "blue"}};
};

namespace {

// A small tagged union in the stored form: {"paint":{"_0":"red"}} or {"erase":{}}.
struct Stroke {
    std::optional<Colour> paint; // absent means erase

    // Picks the case by the object's one key and then reads that case's payload. For
    // {"paint":{"_0":"blue"}} the name is paint, and requireEnum turns the text under _0 into
    // Colour::blue; {"erase":{}} leaves paint empty. Whatever does not fit is thrown as JsonError.
    static Stroke decode(const QJsonValue &value)
    {
        const json::TaggedCase tagged = json::asTaggedCase(value);
        if (tagged.name == u"paint")
            return Stroke{json::requireEnum<Colour>(tagged.payload, QStringLiteral("_0"))};
        if (tagged.name == u"erase")
            return Stroke{};
        // An unknown name has to throw: an empty Stroke returned here would read as erase.
        throw JsonError{QStringLiteral("unknown case")};
    }
};

QByteArray compact(const Json &value)
{
    return writeJson(value);
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerOptions_data()
    {
        QTest::addColumn<int>("sorted");
        QTest::addColumn<int>("pretty");
        QTest::addColumn<int>("escapeSlashes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("default: insertion order, slash escaped")
            << 0 << 0 << 1 << QByteArray(R"({"b":"a\/b","a":[1,2.5]})");
        QTest::newRow("sorted keys") << 1 << 0 << 1 << QByteArray(R"({"a":[1,2.5],"b":"a\/b"})");
        QTest::newRow("slash kept") << 0 << 0 << 0 << QByteArray(R"({"b":"a/b","a":[1,2.5]})");
        QTest::newRow("pretty and sorted")
            << 1 << 1 << 0 << QByteArray("{\n  \"a\" : [\n    1,\n    2.5\n  ],\n  \"b\" : \"a/b\"\n}");
    }

    void writerOptions()
    {
        QFETCH(int, sorted);
        QFETCH(int, pretty);
        QFETCH(int, escapeSlashes);
        QFETCH(QByteArray, expected);
        // The key b stands before a, so that insertion order and sorted order give different
        // bytes.
        const Json value = Json::object({{"b", "a/b"}, {"a", Json::array({1, 2.5})}});
        // The options are filled by position: sorted, pretty, escapeSlashes. The bool() casts are
        // needed because an int does not narrow to bool inside braces.
        QCOMPARE(writeJson(value, {bool(sorted), bool(pretty), bool(escapeSlashes)}), expected);
    }

    void scalarsAndEscapes_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("null") << Json() << QByteArray("null");
        QTest::newRow("true") << Json(true) << QByteArray("true");
        QTest::newRow("integer") << Json(qint64(-42)) << QByteArray("-42");
        QTest::newRow("whole double") << Json(3.0) << QByteArray("3");
        // Only as many digits as are needed to read the same double back, not the longer expansion
        // of the binary value.
        QTest::newRow("shortest double") << Json(0.1) << QByteArray("0.1");
        QTest::newRow("date seconds") << Json(787654321.125) << QByteArray("787654321.125");
        QTest::newRow("control characters")
            << Json(QStringLiteral("a\"b\\c\nd\te\x01")) << QByteArray("\"a\\\"b\\\\c\\nd\\te\\u0001\"");
        QTest::newRow("non-ASCII kept as UTF-8") << Json(QStringLiteral("caf\u00e9 \u2014 \U0001F600"))
                                                 << QStringLiteral("\"caf\u00e9 \u2014 \U0001F600\"").toUtf8();
        QTest::newRow("empty containers")
            << Json::object({{"a", Json::array()}, {"o", Json::object()}}) << QByteArray(R"({"a":[],"o":{}})");
    }

    void scalarsAndEscapes()
    {
        QFETCH(Json, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(compact(value), expected);
    }

    void notFiniteCannotBeWritten()
    {
        // JSON has no form for NaN or infinity, and one inside an array must stop the writing too.
        QVERIFY_THROWS_EXCEPTION(JsonError, writeJson(Json(std::numeric_limits<double>::quiet_NaN())));
        QVERIFY_THROWS_EXCEPTION(JsonError, writeJson(Json::array({std::numeric_limits<double>::infinity()})));
    }

    void errorsSayWhatKindOfFailureTheyAre_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<JsonError::Kind>("kind");
        QTest::newRow("not JSON") << 0 << JsonError::Kind::notJson;
        QTest::newRow("wrong shape") << 1 << JsonError::Kind::wrongShape;
        QTest::newRow("not writable") << 2 << JsonError::Kind::notWritable;
    }

    void errorsSayWhatKindOfFailureTheyAre()
    {
        QFETCH(int, failure);
        QFETCH(JsonError::Kind, kind);
        try {
            // Each number picks one way to fail: text that does not parse, an array where an
            // object is asked for, and a number the writer refuses.
            if (failure == 0)
                json::parse("{not json");
            else if (failure == 1)
                json::asObject(json::parse("[1]"));
            else
                writeJson(Json(std::numeric_limits<double>::infinity()));
            QFAIL("no JsonError");
        } catch (const JsonError &error) {
            QCOMPARE(error.kind(), kind);
            QVERIFY(!error.detail().isEmpty());
            QVERIFY(error.description().endsWith(u'.'));
        }
    }

    void insertReplacesInPlace()
    {
        Json value = Json::object({{"a", 1}, {"b", 2}});
        value.insert(QStringLiteral("a"), 3);
        // An empty optional adds no member at all, not even a null, so c is missing from the
        // result while d is added at the end.
        value.insertIfPresent(QStringLiteral("c"), std::optional<QString>());
        value.insertIfPresent(QStringLiteral("d"), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(compact(value), QByteArray(R"({"a":3,"b":2,"d":"x"})"));
    }

    void roundTripThroughTheReader()
    {
        const Json value = Json::object(
            {{"name", "Quay/2"}, {"count", 3}, {"ratio", 0.25}, {"list", Json::array({true, Json(), "x"})}});
        const QByteArray text = compact(value);
        // QJsonObject keeps its keys sorted, so the insertion order is lost on the way through Qt
        // and the members come back as count, list, name, ratio.
        QCOMPARE(Json::fromQJsonValue(json::parse(text)),
                 Json::object(
                     {{"count", 3}, {"list", Json::array({true, Json(), "x"})}, {"name", "Quay/2"}, {"ratio", 0.25}}));
    }

    void requiredOptionalAndNull_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("nickname");
        QTest::newRow("all present") << QByteArray(R"({"name":"a","nickname":"b"})") << true << "b";
        QTest::newRow("optional missing") << QByteArray(R"({"name":"a"})") << true << "";
        QTest::newRow("optional null") << QByteArray(R"({"name":"a","nickname":null})") << true << "";
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"name":"a","extra":[1]})") << true << "";
        QTest::newRow("required missing") << QByteArray(R"({"nickname":"b"})") << false << "";
        QTest::newRow("required null") << QByteArray(R"({"name":null})") << false << "";
        QTest::newRow("wrong type") << QByteArray(R"({"name":7})") << false << "";
        // An optional member may be missing or null, but one of the wrong type fails the whole
        // decoding, unlike in lenientReaders.
        QTest::newRow("optional of wrong type") << QByteArray(R"({"name":"a","nickname":7})") << false << "";
        QTest::newRow("not JSON") << QByteArray(R"({"name":)") << false << "";
    }

    void requiredOptionalAndNull()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QFETCH(QString, nickname);
        const auto decoded = json::tryDecode<QString>(text, [](const QJsonValue &value) {
            const QJsonObject object = json::asObject(value);
            // Called only for the error it throws when name is missing, null or not a string; the
            // value is not used.
            json::requireString(object, QStringLiteral("name"));
            return json::optionalString(object, QStringLiteral("nickname")).value_or(QString());
        });
        QCOMPARE(decoded.has_value(), decodes);
        if (decodes)
            QCOMPARE(*decoded, nickname);
    }

    void integersRejectFractions_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("whole") << QByteArray("12") << true;
        QTest::newRow("whole written with a point") << QByteArray("12.0") << true;
        QTest::newRow("negative") << QByteArray("-3") << true;
        QTest::newRow("fraction") << QByteArray("12.5") << false;
        QTest::newRow("string") << QByteArray("\"12\"") << false;
        // A qint64 ends at 2^63 - 1. Just below 2^63 doubles lie 1024 apart, so the next row is
        // 2^63 - 1024, the largest that still fits.
        QTest::newRow("two to the 63rd does not fit") << QByteArray("9223372036854775808") << false;
        QTest::newRow("the largest double below it fits") << QByteArray("9223372036854774784") << true;
    }

    void integersRejectFractions()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(json::tryDecode<qint64>(text, json::asInteger).has_value(), decodes);
    }

    // Outside JSON is read leniently: a member of the wrong type counts as
    // missing, and nothing throws.
    void lenientReaders()
    {
        const QJsonObject object = json::asObject(json::parse(
            R"({"text":"a","number":3,"fraction":1.5,"object":{"k":1},"null":null,"wrongText":4,"wrongObject":[]})"));
        QCOMPARE(json::lenientString(object, QStringLiteral("text")), QStringLiteral("a"));
        QCOMPARE(json::lenientString(object, QStringLiteral("wrongText")), std::nullopt);
        QCOMPARE(json::lenientString(object, QStringLiteral("missing")), std::nullopt);
        QCOMPARE(json::lenientInteger(object, QStringLiteral("number")), qint64(3));
        QCOMPARE(json::lenientInteger(object, QStringLiteral("fraction")), std::nullopt);
        QCOMPARE(json::lenientInteger(object, QStringLiteral("text")), std::nullopt);
        QCOMPARE(json::lenientInteger(object, QStringLiteral("null")), std::nullopt);
        QCOMPARE(json::lenientObject(object, QStringLiteral("object")), QJsonObject({{QStringLiteral("k"), 1}}));
        QCOMPARE(json::lenientObject(object, QStringLiteral("wrongObject")), std::nullopt);
    }

    void enumerationsReadByExactRawString_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("known");
        QTest::newRow("exact") << "green" << true;
        QTest::newRow("other case") << "Green" << false;
        QTest::newRow("padded") << " green" << false;
        QTest::newRow("empty") << "" << false;
    }

    void enumerationsReadByExactRawString()
    {
        QFETCH(QString, raw);
        QFETCH(bool, known);
        QCOMPARE(enumFromRaw<Colour>(raw).has_value(), known);
        // The way back is tried only for a known string, because an empty optional must not be
        // dereferenced.
        if (known)
            QCOMPARE(rawValue(*enumFromRaw<Colour>(raw)), raw);
    }

    void taggedUnions_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("isPaint");
        QTest::newRow("unnamed payload") << QByteArray(R"({"paint":{"_0":"blue"}})") << true << true;
        QTest::newRow("case without payload") << QByteArray(R"({"erase":{}})") << true << false;
        QTest::newRow("two case keys") << QByteArray(R"({"erase":{},"paint":{"_0":"red"}})") << false << false;
        QTest::newRow("no case key") << QByteArray(R"({})") << false << false;
        // Even a case without a payload must hold an object.
        QTest::newRow("payload not an object") << QByteArray(R"({"erase":true})") << false << false;
        QTest::newRow("payload names no case") << QByteArray(R"({"paint":{"_0":"mauve"}})") << false << false;
    }

    void taggedUnions()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QFETCH(bool, isPaint);
        const auto stroke = json::tryDecode<Stroke>(text, Stroke::decode);
        QCOMPARE(stroke.has_value(), decodes);
        if (decodes)
            QCOMPARE(stroke->paint.has_value(), isPaint);
    }

    void taggedUnionWriting()
    {
        QCOMPARE(compact(json::taggedCase(QStringLiteral("paint"), {{"_0", "red"}})),
                 QByteArray(R"({"paint":{"_0":"red"}})"));
        // With no payload given an empty object is written, since asTaggedCase refuses a case
        // whose payload is not an object.
        QCOMPARE(compact(json::taggedCase(QStringLiteral("erase"))), QByteArray(R"({"erase":{}})"));
    }

    void enumKeyedMaps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << QByteArray("[]") << 0;
        QTest::newRow("two entries") << QByteArray(R"(["red",1,"blue",2])") << 2;
        QTest::newRow("odd length") << QByteArray(R"(["red",1,"blue"])") << -1;
        QTest::newRow("unknown key") << QByteArray(R"(["mauve",1])") << -1;
        // A key may stand only once; a second red is an error and does not replace the first.
        QTest::newRow("repeated key") << QByteArray(R"(["red",1,"red",2])") << -1;
        QTest::newRow("object instead of array") << QByteArray(R"({"red":1})") << -1;
    }

    void enumKeyedMaps()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, entries);
        // The stored form is one flat array of alternating keys and values. A vector of pairs
        // keeps the order read, so the map written back below equals text byte for byte.
        const auto map = json::tryDecode<std::vector<std::pair<Colour, qint64>>>(
            text, [](const QJsonValue &value) { return json::asEnumKeyedMap<Colour, qint64>(value, json::asInteger); });
        QCOMPARE(map.has_value(), entries >= 0);
        if (!map)
            return;
        QCOMPARE(int(map->size()), entries);
        QCOMPARE(compact(json::enumKeyedMap(*map, [](qint64 n) { return Json(n); })), text);
    }

    void setsAreSortedRawStrings()
    {
        const std::set<Colour> colours{Colour::red, Colour::blue, Colour::green};
        QCOMPARE(compact(json::rawSetArray(colours)), QByteArray(R"(["blue","green","red"])"));
        QCOMPARE(json::joinedRawSet(colours), QStringLiteral("blue,green,red"));
        QCOMPARE(json::splitRawSet<Colour>(u",red,,blue,"), (std::set<Colour>{Colour::red, Colour::blue}));
        // Pieces are not trimmed: " blue" with its space matches no raw string and is dropped
        // silently, while the strict asRawSet below throws on an unknown name.
        QCOMPARE(json::splitRawSet<Colour>(u"red, blue"), (std::set<Colour>{Colour::red}));
        QCOMPARE(json::asRawSet<Colour>(json::parse(R"(["red","red"])")), (std::set<Colour>{Colour::red}));
        QVERIFY_THROWS_EXCEPTION(JsonError, json::asRawSet<Colour>(json::parse(R"(["mauve"])")));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
