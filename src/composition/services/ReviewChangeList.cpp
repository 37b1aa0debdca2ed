/*
 * Turns the raw text of a review reply into usable changes plus a sentence for each rejected one.
 * parse() narrows the text to the inside of the list, walks it one change element at a time, and
 * hands each element's attributes and cleaned text to buildChange(), which returns either a change
 * or the reason it was refused. A damaged element costs only itself as long as another one follows
 * it; otherwise the walk ends and the list is marked incomplete.
 */
#include "composition/services/ReviewChangeList.h"

#include "model/conversation/RevisionScope.h"

#include <QRegularExpression>

namespace scrivet {

namespace {

const QString changeOpening = QStringLiteral("<change");
const QString changeClosing = QStringLiteral("</change>");

// The next "<change" from `from` that opens a change element (not
// "<changes"): the name ends at white space of any kind (a reply with CR LF
// line ends included), ">" or "/". -1 when there is none.
qsizetype nextChange(QStringView body, qsizetype from)
{
    for (qsizetype at = body.indexOf(changeOpening, from); at >= 0; at = body.indexOf(changeOpening, at + 1)) {
        const qsizetype after = at + changeOpening.size();
        // An opening at the very end of the text still counts, so that parse() finds no end of tag
        // and marks the reply as cut off.
        if (after == body.size())
            return at;
        const QChar next = body.at(after);
        if (next.isSpace() || next == u'>' || next == u'/')
            return at;
    }
    return -1;
}

// A missing attribute gives no number, just like a value that doesn't parse, so buildChange()
// reports both the same way. Spaces around the value are removed first: " 3 " is parsed as "3".
std::optional<qint64> readNumber(const QHash<QString, QString> &attributes, const QString &name)
{
    const auto it = attributes.constFind(name);
    if (it == attributes.constEnd())
        return std::nullopt;
    QStringView value = *it;
    while (!value.isEmpty() && value.front() == u' ')
        value = value.sliced(1);
    while (!value.isEmpty() && value.back() == u' ')
        value.chop(1);
    return parseDecimalInteger(value);
}

QString change(qsizetype number)
{
    return QStringLiteral("Change ") + QString::number(number);
}

} // namespace

ReviewChangeList ReviewChangeList::parse(const QString &text, const std::optional<QString> &stopReason)
{
    ReviewChangeList list;
    list.raw = text;
    QStringView body = text;
    const qsizetype open = text.indexOf(u"<changes>");
    list.sawChangesTag = open >= 0;
    // Without an opening list tag the whole reply is searched for changes. The 9 is the length of
    // that tag.
    if (open >= 0)
        body = body.sliced(open + 9);
    // Searched for after the opening tag, so an earlier mention of the closing tag can't end the
    // list.
    const qsizetype close = body.indexOf(u"</changes>");
    const bool closed = close >= 0;
    if (closed)
        body = body.first(close);

    bool cutOff = false;
    // Counts each opening found, dropped ones included, so "Change 3" in a sentence is the third
    // change in the reply.
    qsizetype number = 0;
    qsizetype at = nextChange(body, 0);
    while (at >= 0) {
        ++number;
        const qsizetype attributesStart = at + changeOpening.size();
        const qsizetype tagEnd = body.indexOf(u'>', attributesStart);
        if (tagEnd < 0) {
            cutOff = true;
            break;
        }
        QStringView attributeText = body.sliced(attributesStart, tagEnd - attributesStart);
        QString changeText;
        qsizetype resume = tagEnd + 1;
        // A self-closing element has no text, which buildChange() accepts for a removal but
        // refuses for the other kinds.
        if (attributeText.endsWith(u'/')) {
            attributeText.chop(1);
        } else {
            const qsizetype closing = body.indexOf(changeClosing, tagEnd + 1);
            const qsizetype following = nextChange(body, tagEnd + 1);
            // Neither a closing tag nor another change follows, so the reply broke off inside this
            // element. It is reported through `incomplete`, not as a dropped change.
            if (closing < 0 && following < 0) {
                cutOff = true;
                break;
            }
            // A closing tag that comes after the next opening belongs to that later change. With
            // the next opening at 50 and the closing at 80, this change is dropped and the walk
            // goes on at 50, so the later one is still read.
            if (closing < 0 || (following >= 0 && following < closing)) {
                list.dropped.append(change(number) + QStringLiteral(" never closed, so it was left out."));
                at = following;
                continue;
            }
            changeText = cleanChangeText(body.sliced(tagEnd + 1, closing - tagEnd - 1));
            resume = closing + changeClosing.size();
        }
        auto built = buildChange(changeAttributes(attributeText), changeText, number);
        if (auto *kept = std::get_if<ProposedReviewChange>(&built))
            list.changes.push_back(std::move(*kept));
        else
            list.dropped.append(std::get<QString>(built));
        at = nextChange(body, resume);
    }
    // An absent stop reason compares unequal to the text, so it doesn't mark the list by itself. A
    // reply with no closing list tag is incomplete even if every change in it was read.
    list.incomplete = !closed || cutOff || stopReason == u"max_tokens";
    return list;
}

// Checks the kind, then the position, then the text, so the sentence names the first problem met.
// The upper bound of the position isn't checked here because the draft's length is unknown;
// ReviewChangePlan::items() does that.
std::variant<ProposedReviewChange, QString> ReviewChangeList::buildChange(const QHash<QString, QString> &attributes,
                                                                          const QString &text, qsizetype number)
{
    const auto kindValue = attributes.constFind(QStringLiteral("kind"));
    const std::optional<ProposedReviewChange::Kind> kind = kindValue == attributes.constEnd()
        ? std::nullopt
        : enumFromRaw<ProposedReviewChange::Kind>(kindValue->toLower());
    if (!kind) {
        QString sentence = change(number) + QStringLiteral(" had an unknown kind");
        if (kindValue != attributes.constEnd())
            sentence += QStringLiteral(" \"") + *kindValue + u'"';
        return sentence + QStringLiteral(", so it was left out.");
    }
    if (*kind == ProposedReviewChange::Kind::insert) {
        const std::optional<qint64> after = readNumber(attributes, QStringLiteral("after"));
        // Zero is allowed here, unlike for a paragraph number: it puts the new paragraph before
        // the first.
        if (!after || *after < 0)
            return change(number) + QStringLiteral(" (insert) didn't say where it goes, so it was left out.");
        if (text.isEmpty())
            return change(number) + QStringLiteral(" inserted an empty paragraph, so it was left out.");
        return ProposedReviewChange{*kind, *after, text};
    }
    const std::optional<qint64> paragraph = readNumber(attributes, QStringLiteral("paragraph"));
    if (!paragraph || *paragraph <= 0)
        return change(number) + QStringLiteral(" (") + rawValue(*kind) +
            QStringLiteral(") didn't name a paragraph, so it was left out.");
    if (*kind == ProposedReviewChange::Kind::revise) {
        // An empty revision is refused and not read as a removal, so a paragraph is never deleted
        // without the explicit kind.
        if (text.isEmpty())
            return change(number) + QStringLiteral(" would have emptied \u00B6") + QString::number(*paragraph) +
                QStringLiteral(" without saying delete, so it was left out.");
        return ProposedReviewChange{*kind, *paragraph, text};
    }
    // A removal drops any text that came with it, which keeps the rule that its text is empty.
    return ProposedReviewChange{*kind, *paragraph, QString()};
}

QHash<QString, QString> ReviewChangeList::changeAttributes(QStringView attributeText)
{
    static const QRegularExpression pattern(
        QStringLiteral("([A-Za-z_]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'/>]+))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, QString> attributes;
    if (!pattern.isValid())
        return attributes;
    for (auto it = pattern.globalMatch(attributeText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString value;
        // Groups 2 to 4 are the double-quoted, single-quoted and bare forms. A group that took no
        // part starts at -1, so an empty quoted value is still told apart from a form that wasn't
        // used.
        for (int group = 2; group <= 4; ++group) {
            if (match.capturedStart(group) >= 0) {
                value = match.captured(group);
                break;
            }
        }
        attributes.insert(match.captured(1).toLower(), value);
    }
    return attributes;
}

QString ReviewChangeList::cleanChangeText(QStringView text)
{
    // Matches the paragraph label that numberedParagraphs() writes, in case the reply repeats it:
    // "[¶3] Once" becomes "Once". The pattern is tied to the start of the text, so trimming has to
    // come first.
    static const QRegularExpression label(QStringLiteral("^\\[\u00B6\\s*\\d+\\]\\s*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = text.trimmed().toString();
    const QRegularExpressionMatch match = label.match(cleaned);
    if (match.hasMatch())
        cleaned.remove(0, match.capturedLength());
    return cleaned;
}

} // namespace scrivet
