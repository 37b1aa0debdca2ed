/*
 * Turns a message into styled runs in three passes: the text is cut into tokens, delimiter tokens
 * are paired, and the tokens are merged into runs. Pairing works on the tokens in place, lowering
 * the counts of the two delimiters and raising the style counters of whatever lies between them.
 * Marks still unpaired at the end are written out as plain characters, so unbalanced input comes
 * back as text.
 */
#include "papercheck/core/InlineMarkdown.h"

namespace scrivet::InlineMarkdown {

namespace {

// Only delimiters use mark, count and the two flags. The italic and bold fields are nesting depths
// that matching raises once per enclosing pair; a depth above zero means the style applies.
struct Token {
    enum class Kind { text, delimiter, code };
    Kind kind = Kind::text;
    QString text; // text and code
    QChar mark; // delimiter: '*' or '_'
    int count = 0; // delimiter: characters left unmatched
    bool canOpen = false;
    bool canClose = false;
    int italic = 0;
    int bold = 0;
};

// Symbols have to be tested beside punctuation because Qt files characters such as '+', '<', '$'
// and the backtick under symbols, and a backslash can escape those too.
bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

// Positions outside the text count as blank, which lets a run at the very start open and one at
// the very end close.
bool isBlank(const QString &text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool isPunctuationAt(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && (text[at].isPunct() || text[at].isSymbol());
}

// CommonMark's flanking rules: a run opens when it leans on the text after
// it and closes when it leans on the text before it; "_" never opens or
// closes inside a word.
void classify(Token &token, const QString &text, qsizetype start, qsizetype end)
{
    const bool blankAfter = isBlank(text, end);
    const bool blankBefore = isBlank(text, start - 1);
    const bool punctAfter = isPunctuationAt(text, end);
    const bool punctBefore = isPunctuationAt(text, start - 1);
    const bool leftFlanking = !blankAfter && (!punctAfter || blankBefore || punctBefore);
    const bool rightFlanking = !blankBefore && (!punctBefore || blankAfter || punctAfter);
    if (token.mark == u'*') {
        token.canOpen = leftFlanking;
        token.canClose = rightFlanking;
    } else {
        // In "snake_case" the underscore leans on both sides with no punctuation next to it, so it
        // can neither open nor close and stays literal; an asterisk in the same place could do
        // both.
        token.canOpen = leftFlanking && (!rightFlanking || punctBefore);
        token.canClose = rightFlanking && (!leftFlanking || punctAfter);
    }
}

std::vector<Token> tokenize(const QString &text)
{
    std::vector<Token> tokens;
    QString pending;
    // Has to run before a code or delimiter token is pushed, or the text collected so far would
    // end up behind it.
    const auto flush = [&] {
        if (!pending.isEmpty())
            tokens.push_back({Token::Kind::text, pending});
        pending.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // The escaped character joins the pending text and so never becomes a delimiter or a code
        // fence. A backslash before anything else, or at the end, is kept as text.
        if (c == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) {
            pending.append(text[i + 1]);
            i += 2;
            continue;
        }
        if (c == u'`') {
            qsizetype runEnd = i;
            while (runEnd < text.size() && text[runEnd] == u'`')
                ++runEnd;
            const qsizetype length = runEnd - i;
            // The closing run of exactly the same length.
            qsizetype close = runEnd;
            qsizetype found = -1;
            // Backtick runs of another length are skipped whole and become content: "``a`b``"
            // yields the code "a`b".
            while (close < text.size()) {
                if (text[close] != u'`') {
                    ++close;
                    continue;
                }
                qsizetype closeEnd = close;
                while (closeEnd < text.size() && text[closeEnd] == u'`')
                    ++closeEnd;
                if (closeEnd - close == length) {
                    found = close;
                    break;
                }
                close = closeEnd;
            }
            if (found < 0) {
                pending.append(text.sliced(i, length));
                i = runEnd;
                continue;
            }
            QString content = text.sliced(runEnd, found - runEnd);
            content.replace(u'\n', u' ');
            // One space is dropped from each end, so that code can begin or end with a backtick;
            // content made of spaces alone is kept whole.
            if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
                content.trimmed().size() > 0)
                content = content.sliced(1, content.size() - 2);
            flush();
            tokens.push_back({Token::Kind::code, content});
            i = found + length;
            continue;
        }
        if (c == u'*' || c == u'_') {
            qsizetype runEnd = i;
            while (runEnd < text.size() && text[runEnd] == c)
                ++runEnd;
            flush();
            Token token{Token::Kind::delimiter, {}, c, static_cast<int>(runEnd - i)};
            classify(token, text, i, runEnd);
            tokens.push_back(token);
            i = runEnd;
            continue;
        }
        pending.append(c);
        ++i;
    }
    flush();
    return tokens;
}

// Takes the closers from left to right and pairs each with the nearest earlier opener of the same
// mark, until its count is used up or no opener is left. Tokens are changed but never added or
// removed, so the references into the vector stay valid.
void matchEmphasis(std::vector<Token> &tokens)
{
    for (size_t closer = 0; closer < tokens.size(); ++closer) {
        Token &close = tokens[closer];
        if (close.kind != Token::Kind::delimiter || !close.canClose)
            continue;
        while (close.count > 0) {
            size_t opener = closer;
            bool found = false;
            while (opener-- > 0) {
                const Token &open = tokens[opener];
                if (open.kind == Token::Kind::delimiter && open.mark == close.mark && open.canOpen && open.count > 0) {
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            Token &open = tokens[opener];
            // For "***a***" the first round uses two marks from each side for bold, and the second
            // uses the remaining one for italic.
            const int use = open.count >= 2 && close.count >= 2 ? 2 : 1;
            open.count -= use;
            close.count -= use;
            // Delimiters in between take the style as well, since their leftover marks may be
            // printed. In "*a _b* c_" the first underscore is shut off when the asterisks pair, so
            // both underscores stay literal.
            for (size_t between = opener + 1; between < closer; ++between) {
                if (use == 2)
                    ++tokens[between].bold;
                else
                    ++tokens[between].italic;
                // Openers inside a closed span can no longer open.
                if (tokens[between].kind == Token::Kind::delimiter)
                    tokens[between].canOpen = false;
            }
        }
    }
}

} // namespace

std::vector<Run> runs(const QString &text)
{
    std::vector<Token> tokens = tokenize(text);
    matchEmphasis(tokens);
    std::vector<Run> result;
    // Joining equal neighbours undoes cuts made only by tokenizing: "a * b" arrives as three
    // pieces and leaves as one run.
    const auto append = [&](const QString &piece, const Token &token, bool code) {
        if (piece.isEmpty())
            return;
        const Run run{piece, token.italic > 0, token.bold > 0, code};
        if (!result.empty() && result.back().italic == run.italic && result.back().bold == run.bold &&
            result.back().code == run.code)
            result.back().text += piece;
        else
            result.push_back(run);
    };
    for (const Token &token : tokens) {
        switch (token.kind) {
        case Token::Kind::text: append(token.text, token, false); break;
        case Token::Kind::code: append(token.text, token, true); break;
        // Prints only the marks left unmatched: nothing for a fully paired delimiter, but one
        // plain asterisk before the italic "a" in "**a*".
        case Token::Kind::delimiter: append(QString(token.count, token.mark), token, false); break;
        }
    }
    return result;
}

} // namespace scrivet::InlineMarkdown
