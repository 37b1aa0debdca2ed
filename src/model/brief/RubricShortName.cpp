/*
 * Shortens a criterion's name to at most three of its words. deriveShortName first cuts the name
 * at separators, then drops numbering, then leading verbs and fillers, then collects words up to a
 * natural stop, and last trims trailing fillers and raises the first letter. The order matters,
 * since each step looks at the first or last word the step before it left. When nothing usable
 * remains, the name is returned as it was given.
 */
#include "model/brief/RubricShortName.h"

#include "core/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace scrivet::rubric {

using namespace Qt::StringLiterals;

namespace {

// Built once, on the first call. Entries are compared with the result of wordKey, so they must be
// lower case and have no punctuation at either end.
const QSet<QString> &leadInVerbs()
{
    static const QSet<QString> words{
        u"assess"_s,      u"create"_s,    u"evaluate"_s,   u"apply"_s,     u"develop"_s,  u"communicate"_s,
        u"demonstrate"_s, u"analyze"_s,   u"analyse"_s,    u"explain"_s,   u"describe"_s, u"identify"_s,
        u"construct"_s,   u"formulate"_s, u"articulate"_s, u"integrate"_s, u"use"_s,      u"employ"_s,
        u"present"_s,     u"produce"_s,   u"show"_s,       u"provide"_s,   u"write"_s,    u"synthesize"_s,
        u"synthesise"_s,  u"examine"_s,   u"discuss"_s,    u"design"_s,    u"propose"_s,  u"justify"_s,
        u"defend"_s,      u"interpret"_s, u"compare"_s,    u"define"_s,    u"state"_s,    u"build"_s,
        u"make"_s,
    };
    return words;
}

// Applied at both ends of a label: leading fillers go before the words are collected, trailing
// ones afterwards.
const QSet<QString> &fillerWords()
{
    static const QSet<QString> words{
        u"the"_s,     u"a"_s,
        u"an"_s,      u"of"_s,
        u"and"_s,     u"or"_s,
        u"for"_s,     u"to"_s,
        u"in"_s,      u"on"_s,
        u"with"_s,    u"its"_s,
        u"their"_s,   u"your"_s,
        u"his"_s,     u"her"_s,
        u"how"_s,     u"that"_s,
        u"this"_s,    u"effectively"_s,
        u"clearly"_s, u"appropriately"_s,
        u"well"_s,    u"by"_s,
        u"at"_s,      u"as"_s,
        u"through"_s, u"using"_s,
        u"via"_s,
    };
    return words;
}

// The word lower-cased and trimmed of punctuation.
QString wordKey(const QString &word)
{
    // Only the ends are stripped, so "(Well-written)," becomes "well-written" and keeps its
    // hyphen. A word made of punctuation alone gives an empty key.
    QString key = word.toLower();
    qsizetype start = 0;
    qsizetype end = key.size();
    while (start < end && key.at(start).isPunct())
        ++start;
    while (end > start && key.at(end - 1).isPunct())
        --end;
    return key.mid(start, end - start);
}

bool isJoiningWord(const QString &word)
{
    const QString key = wordKey(word);
    // The ampersand is compared with the word itself, because it counts as punctuation and wordKey
    // would strip it to nothing.
    return key == u"and" || key == u"or" || word == u"&";
}

// True for an empty view as well, so callers have to rule that out first.
bool allNumberCharacters(QStringView text)
{
    for (QChar c : text) {
        if (!c.isNumber())
            return false;
    }
    return true;
}

QString cutAtSeparators(QString s)
{
    static const QStringList separators{u":"_s, u" — "_s, u" – "_s, u" - "_s, u"("_s};
    // Separators are tried in list order, not by position, and each one searches what the previous
    // cut left. "Use of sources (20%) - depth" is cut at " - " and then at "(", leaving "Use of
    // sources". The dashes need a space on both sides, so "peer-reviewed" stays whole.
    for (const QString &separator : separators) {
        const qsizetype at = s.indexOf(separator);
        // A separator at the very start is ignored, since cutting there would leave no text.
        if (at <= 0)
            continue;
        QStringView before = QStringView(s).left(at);
        while (!before.isEmpty() && (before.back() == u' ' || before.back() == u'\t'))
            before.chop(1);
        while (!before.isEmpty() && (before.front() == u' ' || before.front() == u'\t'))
            before = before.mid(1);
        if (!before.isEmpty())
            s = before.toString();
    }
    return s;
}

QStringList collectWords(const QStringList &words)
{
    QStringList collected;
    for (qsizetype i = 0; i < words.size() && collected.size() < 3; ++i) {
        const QString &word = words.at(i);
        // A joining word ends the label unless it comes first, so "Critical analysis and
        // evaluation" yields "Critical", "analysis".
        if (i > 0 && isJoiningWord(word))
            break;
        // A comma or semicolon closes the label after its own word: "Clarity, tone" gives only
        // "Clarity".
        if (word.endsWith(u',') || word.endsWith(u';')) {
            collected.append(word.chopped(1));
            break;
        }
        collected.append(word);
    }
    return collected;
}

QString withUpperCaseFirst(QString text)
{
    // Works on a whole code point, since a letter outside the basic plane takes two UTF-16 units
    // and half of it has no case. Empty text gives 0 here, which is not lower case, so it is
    // returned unchanged.
    const char32_t first = text.toUcs4().value(0);
    if (!QChar::isLower(first))
        return text;
    const qsizetype width = QChar::requiresSurrogates(first) ? 2 : 1;
    return QString::fromUcs4(std::u32string(1, QChar::toUpper(first)).c_str(), 1) + text.mid(width);
}

} // namespace

bool isNumberingToken(QStringView word)
{
    QStringView t = word;
    auto isTrimmed = [](QChar c) { return c == u'.' || c == u')' || c == u':'; };
    while (!t.isEmpty() && isTrimmed(t.front()))
        t = t.mid(1);
    while (!t.isEmpty() && isTrimmed(t.back()))
        t.chop(1);
    if (t.isEmpty())
        return false;
    if (allNumberCharacters(t))
        return true;
    // Nothing was trimmed, so the word has no numbering punctuation. A bare "I" or "C12" is
    // therefore kept as a word, while "I." and "C12:" go on to the checks below.
    if (t.size() == word.size())
        return false;
    const bool roman = std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'I' || c == u'V' || c == u'X'; });
    // The length check matters for "C.": the part after the letter is empty, and
    // allNumberCharacters would accept it.
    return roman || (t.size() >= 2 && t.front() == u'C' && allNumberCharacters(t.mid(1)));
}

QString deriveShortName(const QString &name)
{
    const QString s = cutAtSeparators(text::trimmed(name));
    // With Unicode properties on, \s also matches spaces such as the no-break space.
    static const QRegularExpression whiteSpace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList words = s.split(whiteSpace, Qt::SkipEmptyParts);
    while (!words.isEmpty() && isNumberingToken(words.first()))
        words.removeFirst();
    if (words.isEmpty())
        return name;
    // The last word is never dropped, even if it is a verb or filler, so there is something left
    // to collect.
    while (words.size() > 1 &&
           (leadInVerbs().contains(wordKey(words.first())) || fillerWords().contains(wordKey(words.first()))))
        words.removeFirst();
    QStringList collected = collectWords(words);
    // The three-word limit can stop just after a filler. "Demonstrate clear use of evidence"
    // collects "clear use of", which loses "of" and becomes "Clear use".
    while (collected.size() > 1 && fillerWords().contains(wordKey(collected.last())))
        collected.removeLast();
    // A first word of only "," or ";" leaves nothing to show: keep the name.
    const QString label = collected.join(u' ');
    return label.isEmpty() ? name : withUpperCaseFirst(label);
}

} // namespace scrivet::rubric
