/*
 * Turns a model's streamed reply, written as tagged sections, into typed partials while it is
 * still arriving, and gathers the same results in one aggregate. Text deltas collect in a single
 * buffer; when a delta may have completed a tag, a scan finds section bounds, reads finished list
 * elements and closes sections whose end has come. List sections are read element by element
 * straight from the buffer, while prose sections are copied as they grow and parsed at their
 * close. A stop event or finish() runs a last scan and sends the aggregate, after which the parser
 * yields nothing more. The static parsers keep no state and work on any text.
 */
#include "critique/engine/CritiqueStreamParser.h"

#include "core/CharacterRuns.h"
#include "core/GrowingText.h"
#include "core/Text.h"
#include "discovery/TagText.h"
#include "model/conversation/RevisionScope.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace scrivet {

namespace {

using Section = CritiqueStreamParser::Section;

// Indexed by the numeric value of Section, so the order here must follow the enum. An entry left
// out would shift the later tags and leave a null pointer at the end.
constexpr std::array<const char16_t *, CritiqueStreamParser::sectionCount> tagNames{
    u"readiness", u"numeric_score", u"central_argument", u"opening_hook", u"disengagement", u"recipient_simulation",
    u"findings",  u"rubric",        u"confirmations",    u"mechanics",    u"full_critique",
};

// Sections whose body is a run of repeated elements. Their bodies are not copied by follow(), and
// a section added here also needs a case in announce(), whose default reads nothing.
constexpr std::array listSections{Section::findings, Section::rubric, Section::confirmations, Section::mechanics};

bool isListSection(Section section)
{
    return std::find(listSections.begin(), listSections.end(), section) != listSections.end();
}

// Line breaks are kept, unlike with a full whitespace trim. The result is a view into the caller's
// text and must not outlive it.
QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text.at(from) == u' ' || text.at(from) == u'\t'))
        ++from;
    while (to > from && (text.at(to - 1) == u' ' || text.at(to - 1) == u'\t'))
        --to;
    return text.mid(from, to - from);
}

// A missing child and a blank one both come back empty, so the readers below need a single
// isEmpty() test for either.
QString childText(QStringView inner, QStringView name)
{
    const std::optional<QString> content = extractTagContent(inner, name);
    return content ? text::trimmed(*content) : QString();
}

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Gives nullopt when the attribute is absent, but an empty string when it is present and blank.
// Callers that treat both alike add nonEmpty() or value_or().
std::optional<QString> trimmedAttribute(QStringView name, QStringView tag)
{
    const std::optional<QString> value = CritiqueStreamParser::attribute(name, tag);
    return value ? std::optional(text::trimmed(*value)) : std::nullopt;
}

// One complete element found from a position, or where to look again.
struct ElementStep {
    std::optional<CritiqueStreamParser::Element> element;
    qsizetype next = 0; // after the element, or where an unfinished one starts
};

// Finds the opening tag, checks that the name really ends there, then looks for the closing tag.
// Without a complete element, `next` is the earliest position that could still become one when
// more text arrives, so a caller can resume there instead of rereading everything.
ElementStep nextElement(QStringView tag, QStringView text, qsizetype from)
{
    const QString start = QStringLiteral("<") + tag.toString();
    const QString closing = QStringLiteral("</") + tag.toString() + u'>';
    qsizetype at = from;
    while (true) {
        const qsizetype found = text.indexOf(start, at);
        // The last characters may be the start of a cut tag, so they are searched again next time.
        // "<finding" has 8 characters: in a text of 100 the search resumes at 93, leaving the last
        // 7 to be reread. The max keeps the position from moving back.
        if (found < 0)
            return {std::nullopt, std::max(at, text.size() - start.size() + 1)};
        const qsizetype after = found + start.size();
        // The text stops right after the name, so "<finding" could still turn into "<findings>".
        // Waiting at `found` leaves the decision to the next call.
        if (after >= text.size())
            return {std::nullopt, found};
        const QChar next = text.at(after);
        // A longer name that merely begins with the tag is passed over: looking for "finding", the
        // 's' of "<findings>" rules it out.
        if (next != u'>' && !next.isSpace()) {
            at = found + 1;
            continue;
        }
        const qsizetype tagEnd = text.indexOf(u'>', after);
        if (tagEnd < 0)
            return {std::nullopt, found};
        // The first closing tag ends the element, so elements of one name cannot nest. Until it
        // arrives, the position stays at this element and those behind it wait, which keeps items
        // in text order.
        const qsizetype close = text.indexOf(closing, tagEnd + 1);
        if (close < 0)
            return {std::nullopt, found};
        return {CritiqueStreamParser::Element{text.mid(found, tagEnd + 1 - found),
                                              text.mid(tagEnd + 1, close - tagEnd - 1)},
                close + closing.size()};
    }
}

// A finding is dropped whole unless its category is known and its summary, reader impact and
// recommendation all have text. Number, paragraph, quote, confidence and note are optional and
// never cause a rejection. `accepted` is how many findings were taken before this one.
std::optional<ParsedFinding> readFinding(const CritiqueStreamParser::Element &element, int accepted)
{
    const std::optional<QString> category = CritiqueStreamParser::attribute(u"category", element.openingTag);
    if (!category)
        return std::nullopt;
    const std::optional<FindingCategory> kind = enumFromRaw<FindingCategory>(trimSpacesAndTabs(*category));
    if (!kind)
        return std::nullopt;
    ParsedFinding finding;
    finding.category = *kind;
    finding.summary = childText(element.inner, u"summary");
    finding.readerImpact = childText(element.inner, u"reader_impact");
    finding.recommendation = childText(element.inner, u"recommendation");
    if (finding.summary.isEmpty() || finding.readerImpact.isEmpty() || finding.recommendation.isEmpty())
        return std::nullopt;
    const std::optional<QString> number = CritiqueStreamParser::attribute(u"number", element.openingTag);
    // A missing or unreadable number falls back to the position among accepted findings: after two
    // accepted ones, the next becomes 3, even if a rejected element stood between them. A readable
    // number is kept as given.
    finding.number = (number ? parseDecimalInteger(*number) : std::nullopt).value_or(accepted + 1);
    if (const std::optional<QString> paragraph = CritiqueStreamParser::attribute(u"paragraph", element.openingTag))
        finding.paragraphAnchor = CritiqueStreamParser::anchorNumber(*paragraph);
    if (const std::optional<QString> quote = trimmedAttribute(u"quote", element.openingTag))
        finding.quotedSubstring = nonEmpty(*quote);
    if (const std::optional<QString> confidence = trimmedAttribute(u"confidence", element.openingTag)) {
        // Out-of-range values are pulled to the nearest bound, so 140 becomes 100. An unreadable
        // value leaves the field at its default rather than rejecting the finding.
        if (const std::optional<qint64> value = parseDecimalInteger(*confidence))
            finding.confidence = std::clamp<qint64>(*value, 0, 100);
    }
    if (const std::optional<QString> note = CritiqueStreamParser::attribute(u"note", element.openingTag))
        finding.noteAnchor = CritiqueStreamParser::anchorNumber(*note);
    return finding;
}

// Needs a summary and a reader impact. Numbering works as for findings, but with the count of the
// confirmations list.
std::optional<ParsedConfirmation> readConfirmation(const CritiqueStreamParser::Element &element, int accepted)
{
    ParsedConfirmation confirmation;
    confirmation.summary = childText(element.inner, u"summary");
    confirmation.readerImpact = childText(element.inner, u"reader_impact");
    if (confirmation.summary.isEmpty() || confirmation.readerImpact.isEmpty())
        return std::nullopt;
    const std::optional<QString> number = CritiqueStreamParser::attribute(u"number", element.openingTag);
    confirmation.number = (number ? parseDecimalInteger(*number) : std::nullopt).value_or(accepted + 1);
    if (const std::optional<QString> paragraph = CritiqueStreamParser::attribute(u"paragraph", element.openingTag))
        confirmation.paragraphAnchor = CritiqueStreamParser::anchorNumber(*paragraph);
    if (const std::optional<QString> quote = trimmedAttribute(u"quote", element.openingTag))
        confirmation.quotedSubstring = nonEmpty(*quote);
    return confirmation;
}

// Level and evidence are required; name, id, paragraphs and next level may be missing, and a
// missing next level is stored as an empty string.
std::optional<CritiqueRubricLine> readCriterion(const CritiqueStreamParser::Element &element, int accepted)
{
    CritiqueRubricLine line;
    line.level = trimmedAttribute(u"level", element.openingTag).value_or(QString());
    line.evidence = childText(element.inner, u"evidence");
    if (line.level.isEmpty() || line.evidence.isEmpty())
        return std::nullopt;
    line.name = trimmedAttribute(u"name", element.openingTag).value_or(QString());
    line.id = trimmedAttribute(u"id", element.openingTag).value_or(QString());
    // A line without an id still gets one: the name in lower case, or, with no name either, its
    // position, such as "criterion-3" after two accepted lines. Spaces inside the name stay.
    if (line.id.isEmpty())
        line.id =
            line.name.isEmpty() ? QStringLiteral("criterion-") + QString::number(accepted + 1) : line.name.toLower();
    if (const std::optional<QString> paragraphs = CritiqueStreamParser::attribute(u"paragraphs", element.openingTag)) {
        // Each run of digits is taken alone, so "2, 5-7" yields 2, 5 and 7; the range is not
        // filled in.
        for (const QString &run : CritiqueStreamParser::numberRuns(*paragraphs)) {
            if (const std::optional<qint64> number = parseDecimalInteger(run))
                line.paragraphs.push_back(*number);
        }
    }
    line.nextLevel = childText(element.inner, u"next_level");
    return line;
}

// Needs a known kind, an issue and a fix. The number is the position among accepted items; an
// attribute of that name on the element is not read.
std::optional<CritiqueMechanicsItem> readItem(const CritiqueStreamParser::Element &element, int accepted)
{
    const std::optional<QString> kindText = CritiqueStreamParser::attribute(u"kind", element.openingTag);
    if (!kindText)
        return std::nullopt;
    // The kind is lower-cased before the lookup, so its capitals don't matter here. The category
    // in readFinding() is looked up as written.
    const std::optional<CritiqueMechanicsItem::Kind> kind =
        enumFromRaw<CritiqueMechanicsItem::Kind>(trimSpacesAndTabs(*kindText).toString().toLower());
    if (!kind)
        return std::nullopt;
    CritiqueMechanicsItem item;
    item.kind = *kind;
    item.issue = childText(element.inner, u"issue");
    item.fix = childText(element.inner, u"fix");
    if (item.issue.isEmpty() || item.fix.isEmpty())
        return std::nullopt;
    item.number = accepted + 1;
    if (const std::optional<QString> note = CritiqueStreamParser::attribute(u"note", element.openingTag))
        item.note = nonEmpty(trimSpacesAndTabs(*note).toString());
    if (const std::optional<QString> paragraph = CritiqueStreamParser::attribute(u"paragraph", element.openingTag))
        item.paragraph = CritiqueStreamParser::anchorNumber(*paragraph);
    item.quote = childText(element.inner, u"quote");
    return item;
}

// Reads every complete `tag` element of `text` from `from` on, appending the
// accepted ones and calling `announce` for each.
template <typename Item, typename Reader, typename Announce>
qsizetype readElements(QStringView tag, QStringView text, qsizetype from, int &accepted, QList<Item> &items,
                       Reader read, Announce announce)
{
    // The returned position is meant to be passed back as `from` once the text has grown at its
    // end, so `text` must keep the same start between calls. The position moves on before the
    // element is judged, so a rejected element is not read again. `accepted` goes up after the
    // reader has run, which is why readers number from accepted + 1.
    qsizetype at = from;
    while (true) {
        const ElementStep step = nextElement(tag, text, at);
        at = step.next;
        if (!step.element)
            return at;
        if (std::optional<Item> item = read(*step.element, accepted)) {
            ++accepted;
            items.append(*item);
            announce(*item);
        }
    }
}

// Reads a text that is already whole, with a fresh count. An element left unfinished at the end is
// dropped, as no later call picks it up.
template <typename Item, typename Reader>
QList<Item> readAll(QStringView tag, QStringView text, Reader read)
{
    QList<Item> items;
    int accepted = 0;
    readElements<Item>(tag, text, 0, accepted, items, read, [](const Item &) {});
    return items;
}

} // namespace

QString CritiqueStreamParser::tagName(Section section)
{
    return QString::fromUtf16(tagNames[std::size_t(section)]);
}

// Returns complete elements without judging their content, unlike the typed parsers, and stops at
// the first unfinished one.
std::vector<CritiqueStreamParser::Element> CritiqueStreamParser::elements(QStringView tag, QStringView text)
{
    std::vector<Element> found;
    qsizetype at = 0;
    while (true) {
        const ElementStep step = nextElement(tag, text, at);
        if (!step.element)
            return found;
        found.push_back(*step.element);
        at = step.next;
    }
}

std::optional<QString> CritiqueStreamParser::attribute(QStringView name, QStringView openingTag)
{
    return tagAttributeValue(openingTag, name);
}

// Accepts a number with or without a paragraph sign: "¶12", "¶ 12" and "12" all give 12. The sign
// goes before the trim, so a space behind it is trimmed too.
std::optional<qint64> CritiqueStreamParser::anchorNumber(QStringView value)
{
    QString text = value.toString();
    text.remove(QChar(0x00b6));
    return parseDecimalInteger(trimSpacesAndTabs(text));
}

QStringList CritiqueStreamParser::numberRuns(QStringView text)
{
    return text::runs(text, [](QChar c) { return c.isNumber(); });
}

QList<ParsedFinding> CritiqueStreamParser::parseFindings(QStringView text)
{
    return readAll<ParsedFinding>(u"finding", text, readFinding);
}

QList<ParsedConfirmation> CritiqueStreamParser::parseConfirmations(QStringView text)
{
    return readAll<ParsedConfirmation>(u"confirmation", text, readConfirmation);
}

QList<CritiqueRubricLine> CritiqueStreamParser::parseRubric(QStringView text)
{
    return readAll<CritiqueRubricLine>(u"criterion", text, readCriterion);
}

QList<CritiqueMechanicsItem> CritiqueStreamParser::parseMechanics(QStringView text)
{
    return readAll<CritiqueMechanicsItem>(u"item", text, readItem);
}

// Ignores case and any spaces or punctuation around the word, so "None." and "(none)" count. "None
// so far" does not, and neither does empty text.
bool CritiqueStreamParser::isNone(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto strip = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (from < to && strip(text.at(from)))
        ++from;
    while (to > from && strip(text.at(to - 1)))
        --to;
    return text.mid(from, to - from).compare(u"none", Qt::CaseInsensitive) == 0;
}

// Splits at the first colon: "Paragraph 4: the list repeats" gives paragraph 4 and the reason "the
// list repeats". Numbers after the colon are left to the reason, so one quoted there is not
// mistaken for the paragraph. A "none" answer gives a default reading.
CritiqueStreamParser::DisengagementReading CritiqueStreamParser::parseDisengagement(QStringView content)
{
    if (isNone(content))
        return {};
    const qsizetype colon = content.indexOf(u':');
    const QStringView head = colon < 0 ? content : content.first(colon);
    DisengagementReading reading;
    const QStringList runs = numberRuns(head);
    if (!runs.isEmpty())
        reading.paragraph = parseDecimalInteger(runs.first());
    const QString rest = colon < 0 ? QString() : text::trimmed(content.sliced(colon + 1));
    // With nothing after the colon, or no colon, the whole content serves as the reason, so
    // "Paragraph 4" gives paragraph 4 and keeps its own text as the reason.
    reading.reason = rest.isEmpty() ? content.toString() : rest;
    return reading;
}

// Returns nullopt for "ungated", for "none" and for whatever is not a plain number. The value is
// neither scaled nor limited to a range.
std::optional<double> CritiqueStreamParser::parseNumericScore(QStringView content)
{
    if (text::trimmed(content).toLower().startsWith(u"ungated"))
        return std::nullopt;
    if (isNone(content))
        return std::nullopt;
    // The part before the first colon is the score and the rest is remark: "82: solid" gives 82.
    // If nothing stands before the colon, the part after it is used, so ": 82" gives 82 too.
    QStringView piece = content;
    const qsizetype colon = content.indexOf(u':');
    if (colon >= 0) {
        const QStringView before = content.first(colon);
        const QStringView after = content.sliced(colon + 1);
        piece = !before.isEmpty() ? before : (!after.isEmpty() ? after : content);
    }
    QString number = text::trimmed(piece);
    // Drops the denominator without scaling: "82 / 100" reads as 82.
    if (const qsizetype slash = number.indexOf(u'/'); slash >= 0)
        number = trimSpacesAndTabs(QStringView(number).first(slash)).toString();
    // The standard text form: decimal with an optional exponent, or
    // hexadecimal; "nan" and "inf" are no score.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    static const QRegularExpression hexadecimal(
        QStringLiteral("^[+-]?0[xX](?:[0-9a-fA-F]+(?:\\.[0-9a-fA-F]*)?|\\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?$"));
    const bool hex = hexadecimal.match(number).hasMatch();
    if (!hex && !decimal.match(number).hasMatch())
        return std::nullopt;
    // std::from_chars takes neither a plus sign nor a "0x" prefix, so both are cut off first, the
    // sign before the prefix. "-0x1A" becomes "1A", is read as 26 and is returned as -26.
    QByteArray digits = number.toLatin1();
    const bool negative = digits.startsWith('-');
    if (digits.startsWith('+') || negative)
        digits.remove(0, 1);
    if (hex)
        digits.remove(0, 2);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value,
                                              hex ? std::chars_format::hex : std::chars_format::general);
    // The patterns check the form, not the size: "1e999" matches but is out of range for a double
    // and is turned down here.
    if (error != std::errc() || end != digits.constData() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Gives the text of a section that was opened but not closed when the text ended, or nullopt if
// the section never opened or its last opening was closed again.
std::optional<QString> CritiqueStreamParser::trailingOpenSection(QStringView tag, QStringView text)
{
    const QString opening = QStringLiteral("<") + tag.toString() + u'>';
    const qsizetype start = text.lastIndexOf(opening);
    if (start < 0)
        return std::nullopt;
    QStringView after = text.sliced(start + opening.size());
    if (after.contains(QString(QStringLiteral("</") + tag.toString() + u'>')))
        return std::nullopt;
    // A tag cut off at the very end is not content: "the end</full_cri" yields "the end".
    const qsizetype lastOpen = after.lastIndexOf(u'<');
    if (lastOpen >= 0 && !after.sliced(lastOpen).contains(u'>'))
        after = after.first(lastOpen);
    return text::trimmed(after);
}

QString CritiqueStreamParser::cutOffNotice(const QStringList &missingParts)
{
    QString phrase;
    if (missingParts.isEmpty())
        phrase = QStringLiteral("the closing letter");
    else if (missingParts.size() == 1)
        phrase = missingParts.first();
    else if (missingParts.size() == 2)
        phrase = missingParts.at(0) + QStringLiteral(" and ") + missingParts.at(1);
    else
        phrase = missingParts.first(missingParts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") +
            missingParts.last();
    return QStringLiteral("The reading stopped after its findings. The findings are complete; ") + phrase +
        QStringLiteral(" may be missing or partial. Re-read this draft for the rest.");
}

// --- The run

CritiqueStreamParser::CritiqueStreamParser()
{
    // The tags are built once because locate() searches for them on each scan. The cast relies on
    // Section values running from 0 without gaps.
    for (int i = 0; i < sectionCount; ++i) {
        const QString tag = tagName(Section(i));
        m_sections[i].opening = u'<' + tag + u'>';
        m_sections[i].closing = QStringLiteral("</") + tag + u'>';
    }
}

// Feeds one event in and returns the partials it caused, in order. After the run has ended, events
// are ignored.
std::vector<CritiquePartial> CritiqueStreamParser::take(const AnthropicStreamEvent &event)
{
    std::vector<CritiquePartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = std::get_if<AnthropicStreamEvent::TextDelta>(&event.value)) {
        reserveToGrow(m_buffer, delta->text.size());
        m_buffer += delta->text;
        // Brings the copies of open prose bodies up to date even when no scan follows. Sections
        // whose opening tag has not been located are skipped, so a body that starts in this delta
        // is first copied later.
        for (int i = 0; i < sectionCount; ++i)
            follow(Section(i));
        out.push_back({CritiquePartial::TextDelta{delta->text}});
        // A tag can only be completed by its '>', so a delta without one cannot finish a section
        // or element and the search is skipped.
        if (delta->text.contains(u'>'))
            scan(out);
    } else if (const auto *message = std::get_if<AnthropicStreamEvent::MessageDelta>(&event.value)) {
        m_aggregate.stopReason = message->stopReason;
        if (message->outputTokens)
            m_aggregate.outputTokens = message->outputTokens;
    } else if (const auto *stop = std::get_if<AnthropicStreamEvent::MessageStop>(&event.value)) {
        // A zero count in the final usage does not overwrite a count from an earlier message
        // delta.
        if (stop->usage && stop->usage->outputTokens > 0)
            m_aggregate.outputTokens = stop->usage->outputTokens;
        out = complete();
    }
    return out;
}

// Ends a run whose stream stopped without a stop event. Calling it again, or after that event,
// returns nothing, so Completed is sent once.
std::vector<CritiquePartial> CritiqueStreamParser::finish()
{
    if (m_finished)
        return {};
    return complete();
}

// The order matters: the scan takes in what the buffer still holds, the open lists are then saved
// into the aggregate, and only then is the aggregate copied into Completed.
std::vector<CritiquePartial> CritiqueStreamParser::complete()
{
    std::vector<CritiquePartial> out;
    scan(out);
    finishOpenLists();
    out.push_back({CritiquePartial::Completed{m_aggregate}});
    m_finished = true;
    return out;
}

// A negative bodyStart or bodyEnd means that tag has not been found yet. Both can be found in one
// call. A found position is not searched for again, so the first occurrence of a section counts
// and a repeat is ignored.
void CritiqueStreamParser::locate(SectionState &state)
{
    const qsizetype size = m_buffer.size();
    if (state.bodyStart < 0) {
        const qsizetype found = m_buffer.indexOf(state.opening, state.openingFrom);
        if (found < 0) {
            // A tag cut at the end is found from here once it is whole.
            state.openingFrom = std::max(state.openingFrom, size - state.opening.size() + 1);
            return;
        }
        state.bodyStart = found + state.opening.size();
        state.closingFrom = state.bodyStart;
    }
    if (state.bodyEnd < 0) {
        // Resumes just before the end, as for the opening tag. "</findings>" has 11 characters, so
        // with a buffer of 500 the next search starts at 490, but not before the body itself.
        const qsizetype found = m_buffer.indexOf(state.closing, state.closingFrom);
        if (found < 0)
            state.closingFrom = std::max(state.closingFrom, size - state.closing.size() + 1);
        else
            state.bodyEnd = found;
    }
}

// Appends only the part not copied yet, using the length of `body` as the mark; `body` must
// therefore not be trimmed or changed while the section is open. With bodyStart 20 and 50
// characters copied, a buffer of 85 adds the 15 from position 70.
void CritiqueStreamParser::follow(Section section)
{
    SectionState &state = m_sections[std::size_t(section)];
    if (state.closed || state.bodyStart < 0 || isListSection(section))
        return;
    const qsizetype end = state.bodyEnd >= 0 ? state.bodyEnd : m_buffer.size();
    const qsizetype copied = state.bodyStart + state.body.size();
    // Once the closing tag is found, the copy may already reach past bodyEnd, so the length to add
    // can be negative.
    if (end <= copied)
        return;
    reserveToGrow(state.body, end - copied);
    state.body.append(QStringView(m_buffer).sliced(copied, end - copied));
}

// Bounds are located first, because the later steps depend on them. Elements are announced before
// sections close, so the last items of a list are sent ahead of the list as a whole and are
// already in it when close() copies it. Sections closing in the same scan are reported in enum
// order, not in text order.
void CritiqueStreamParser::scan(std::vector<CritiquePartial> &out)
{
    for (SectionState &state : m_sections) {
        if (!state.closed)
            locate(state);
    }
    for (const Section section : listSections)
        announce(section, out);
    for (int i = 0; i < sectionCount; ++i) {
        if (!m_sections[i].closed && m_sections[i].bodyEnd >= 0)
            close(Section(i), out);
    }
}

// Reads the elements completed since the last scan, whether or not the section has ended. The
// count and the resume position live in ListState, so numbering carries on across deltas and no
// element is announced twice.
void CritiqueStreamParser::announce(Section section, std::vector<CritiquePartial> &out)
{
    const SectionState &state = m_sections[std::size_t(section)];
    if (state.closed || state.bodyStart < 0)
        return;
    ListState &list = m_lists[std::size_t(section)];
    const qsizetype end = state.bodyEnd >= 0 ? state.bodyEnd : m_buffer.size();
    // Resume positions count from the start of the body, not the buffer. They stay valid because
    // bodyStart is fixed once found and the buffer grows only at its end.
    const QStringView body = QStringView(m_buffer).mid(state.bodyStart, end - state.bodyStart);
    // A negative start would make indexOf() count from the end of the text, so it is raised to 0.
    const qsizetype from = std::max<qsizetype>(list.resumeAt, 0);
    switch (section) {
    case Section::findings:
        list.resumeAt = readElements<ParsedFinding>(
            u"finding", body, from, list.accepted, m_findings, readFinding,
            [&out](const ParsedFinding &finding) { out.push_back({CritiquePartial::Finding{finding}}); });
        break;
    case Section::rubric:
        list.resumeAt = readElements<CritiqueRubricLine>(
            u"criterion", body, from, list.accepted, m_rubric, readCriterion,
            [&out](const CritiqueRubricLine &line) { out.push_back({CritiquePartial::RubricLine{line}}); });
        break;
    case Section::confirmations:
        list.resumeAt =
            readElements<ParsedConfirmation>(u"confirmation", body, from, list.accepted, m_confirmations,
                                             readConfirmation, [&out](const ParsedConfirmation &confirmation) {
                                                 out.push_back({CritiquePartial::Confirmation{confirmation}});
                                             });
        break;
    case Section::mechanics:
        list.resumeAt = readElements<CritiqueMechanicsItem>(
            u"item", body, from, list.accepted, m_mechanics, readItem,
            [&out](const CritiqueMechanicsItem &item) { out.push_back({CritiquePartial::MechanicsItem{item}}); });
        break;
    default: break;
    }
}

// Requires bodyEnd to be known. Stores the section's result in the aggregate and sends it as a
// partial, even when the content could not be parsed and the value is empty.
void CritiqueStreamParser::close(Section section, std::vector<CritiquePartial> &out)
{
    SectionState &state = m_sections[std::size_t(section)];
    QString content;
    if (!isListSection(section)) {
        // The body copied so far may run into the closing tag.
        follow(section);
        state.body.truncate(state.bodyEnd - state.bodyStart);
        content = std::move(state.body).trimmed();
        state.body = QString();
    }
    // Set after the follow() call above, which does nothing for a closed section and would leave
    // the end of the body uncopied.
    state.closed = true;
    m_aggregate.closedSections.insert(tagName(section));
    switch (section) {
    case Section::readiness: {
        // An unreadable readiness clears both the value and its note, and the partial still goes
        // out to show that the section is over.
        const std::optional<ParsedReadiness> parsed = parseCritiqueReadiness(content);
        m_aggregate.readiness = parsed ? std::optional(parsed->readiness) : std::nullopt;
        m_aggregate.readinessNote = parsed ? parsed->note : std::nullopt;
        out.push_back({CritiquePartial::Readiness{m_aggregate.readiness, m_aggregate.readinessNote}});
        break;
    }
    case Section::numericScore:
        m_aggregate.numericScore = parseNumericScore(content);
        out.push_back({CritiquePartial::NumericScore{m_aggregate.numericScore}});
        break;
    case Section::centralArgument:
        m_aggregate.centralArgument = content;
        out.push_back({CritiquePartial::CentralArgument{content}});
        break;
    case Section::openingHook:
        m_aggregate.openingHook = content;
        out.push_back({CritiquePartial::OpeningHook{content}});
        break;
    case Section::disengagement: {
        const DisengagementReading reading = parseDisengagement(content);
        m_aggregate.disengagementParagraph = reading.paragraph;
        m_aggregate.disengagementReason = reading.reason;
        out.push_back({CritiquePartial::Disengagement{reading.paragraph, reading.reason}});
        break;
    }
    case Section::recipientSimulation:
        // A "none" answer is stored as no simulation, while an empty section is stored as empty
        // text.
        m_aggregate.recipientSimulation = isNone(content) ? std::nullopt : std::optional(content);
        out.push_back({CritiquePartial::RecipientSimulation{m_aggregate.recipientSimulation}});
        break;
    case Section::findings:
        m_aggregate.findings = m_findings;
        // Tells a finished list with no findings from one that was never closed.
        m_aggregate.findingsClosed = true;
        out.push_back({CritiquePartial::Findings{m_findings}});
        break;
    case Section::rubric:
        m_aggregate.rubric = m_rubric;
        out.push_back({CritiquePartial::Rubric{m_rubric}});
        break;
    case Section::confirmations:
        m_aggregate.confirmations = m_confirmations;
        out.push_back({CritiquePartial::Confirmations{m_confirmations}});
        break;
    case Section::mechanics:
        m_aggregate.mechanics = m_mechanics;
        out.push_back({CritiquePartial::Mechanics{m_mechanics}});
        break;
    case Section::fullCritique:
        m_aggregate.fullCritique = content;
        m_aggregate.fullCritiqueClosed = true;
        out.push_back({CritiquePartial::FullCritique{content}});
        break;
    }
}

// Saves the items already read from lists that were cut off, so the aggregate holds them although
// no whole-list partial was sent. Findings are not among them: they reach the aggregate through
// close(), so an unclosed findings list leaves findingsClosed unset, and its items went out only
// as single partials.
void CritiqueStreamParser::finishOpenLists()
{
    const auto open = [this](Section section) {
        const SectionState &state = m_sections[std::size_t(section)];
        return !state.closed && state.bodyStart >= 0;
    };
    if (open(Section::confirmations))
        m_aggregate.confirmations = m_confirmations;
    if (open(Section::mechanics))
        m_aggregate.mechanics = m_mechanics;
    if (open(Section::rubric))
        m_aggregate.rubric = m_rubric;
}

} // namespace scrivet
