/*
 * Builds the regular expressions shared by the paper checks, each behind its own accessor. The
 * macro expands to an accessor with a static local, which calls make() on first use and then
 * returns the same object by reference. Callers can therefore keep that reference for as long as
 * the program's ordinary code runs.
 */
#include "papercheck/core/PaperCheckPattern.h"

namespace scrivet {

namespace {

// With Unicode properties on, \w, \b and \d go beyond ASCII: accented letters count as word
// characters, and digits of other scripts match \d. Code that needs ASCII digits has to test the
// captured text itself.
PaperCheckPattern make(const char16_t *pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    PaperCheckPattern made{QRegularExpression(QString::fromUtf16(pattern), options)};
    // The assertion disappears from release builds, where an invalid pattern would simply match
    // nothing, so a changed pattern should be run in a debug build. optimize() then does the
    // compiling now and not at the first match.
    Q_ASSERT_X(made.regex.isValid(), "PaperCheckPattern", qPrintable(made.regex.errorString()));
    made.regex.optimize();
    return made;
}

} // namespace

// Function-local statics: the first use compiles each pattern once, safely
// from any thread.
#define SCRIVET_PATTERN(name, text, caseInsensitive)                                                                   \
    const PaperCheckPattern &PaperCheckPattern::name()                                                                 \
    {                                                                                                                  \
        static const PaperCheckPattern pattern = make(text, caseInsensitive);                                          \
        return pattern;                                                                                                \
    }

// No pattern is multiline, so ^ and $ refer to the whole string, not to its lines. Captures are
// numbered by their opening parentheses, so a new group should be non-capturing or come last. A
// heading needs white space after one to six marks: "#Title" does not match.
SCRIVET_PATTERN(heading, uR"(^(#{1,6})\s+(.+)$)", false)
SCRIVET_PATTERN(numberedLabel,
                uR"(^(\d+(?:\.\d+)*[a-z]?(?:\s*(?:&|and|,|–|—|-|/)\s*\d+(?:\.\d+)*[a-z]?)*)([.):]?)(?:\s+(.*))?$)",
                true)
SCRIVET_PATTERN(runInHead,
                uR"(^(\*\*|\*|_)(\d+(?:\.\d+)*[a-z]?)([.):]?)\s+([^*_\n]{1,90}?)\s*[.:]?(\*\*|\*|_)[.:]?(?:\s|$))",
                true)
SCRIVET_PATTERN(noteReference, uR"(\[\^([^\]\s]+)\](?!:))", false)
SCRIVET_PATTERN(noteDefinition, uR"(^\[\^([^\]\s]+)\]:)", false)
SCRIVET_PATTERN(noteDefinitionPrefix, uR"(^\[\^[^\]\s]+\]:\s*)", false)
SCRIVET_PATTERN(ibid, uR"(^[\s*_]*ibid\b)", true)
SCRIVET_PATTERN(parentheticalYear, uR"(\(([^()]*?)\b(1[5-9]\d{2}|20\d{2})[a-z]?\))", false)
SCRIVET_PATTERN(url, uR"(https?://|www\.|doi\.org)", true)
SCRIVET_PATTERN(
    locatorAfterParenthesis,
    uR"(^\s*[,:]\s*(?:(?:pp?\.|chap\.|ch\.|sec\.|para\.|paras\.|loc\.|fig\.|table|vol\.)\s*)?(?:\d|[ivxlcdm]+\b))",
    true)
SCRIVET_PATTERN(locator, uR"(\b(?:pp?\.|chap\.|chapter|sec\.|para\.|paras\.|loc\.|n\.|nn\.)\s*\d)", true)
SCRIVET_PATTERN(italic, uR"((?<![*\w])\*([^*\n]+?)\*(?![*\w]))", false)
SCRIVET_PATTERN(
    bracketPlaceholder,
    uR"(\[(?:(?:insert|add|tbd|tk|todo|to do|cite|citation|source|ref|fill|placeholder|page|pg|xx+)\b[^\]]*|\?+)\])",
    true)
SCRIVET_PATTERN(barePlaceholder, uR"(\b(?:TBD|TODO|XXX?)\b|\?\?\?|(?i:lorem ipsum))", false)
SCRIVET_PATTERN(paragraphSign, uR"(¶\s*(\d+)(?:\s*(?:-|–|—|to|through)\s*¶?\s*(\d+))?)", true)
SCRIVET_PATTERN(paragraphWord, uR"(\bparagraphs?\s+(\d+)(?:\s*(?:-|–|—|to|through|and|&)\s*(\d+))?)", true)
SCRIVET_PATTERN(sectionWord, uR"(\bsection\s+(\d+(?:\.\d+)*[a-z]?)\b)", true)

#undef SCRIVET_PATTERN

} // namespace scrivet
