/*
 * Turns the model's reply, which may be split at any character, into verdicts and one final audit.
 * take appends text to a buffer and drainBuffer cuts complete elements from it in three phases:
 * find an opening tag, find the end of its header, find its closing tag. A parsed verdict is
 * applied to a working audit and also handed out. The phase and the buffer offsets outlive a call,
 * so an element split between two events continues where the search stopped. The closing event, or
 * finish if none came, hands out the working audit once; after that the reader yields nothing.
 */
#include "brief/engine/RequirementsAuditStreamReader.h"

#include "core/Text.h"
#include "llm/PartialStream.h"

#include <QRegularExpression>
#include <QSet>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

const QString &requirementName()
{
    static const QString name = u"requirement"_s;
    return name;
}

const QString &linkName()
{
    static const QString name = u"link"_s;
    return name;
}

// Digits with an optional leading plus sign, read when they fit 64 bits.
std::optional<qint64> decimalInteger(QStringView part)
{
    QStringView digits = part.startsWith(u'+') ? part.mid(1) : part;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // A run of digits can still be too long: 9223372036854775808 is one past the largest value and
    // gives nothing.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::unique_ptr<PartialStream<RequirementsAuditPartial>>
RequirementsAudit::streamPartials(const RequirementsAudit &prepared, std::unique_ptr<LLMStream> events)
{
    return PartialStream<RequirementsAuditPartial>::parse(std::move(events), RequirementsAuditStreamReader(prepared));
}

RequirementsAuditStreamReader::RequirementsAuditStreamReader(RequirementsAudit prepared)
    : m_working(std::move(prepared))
{
    m_working.isComplete = false;
}

std::vector<RequirementsAuditPartial> RequirementsAuditStreamReader::take(const AnthropicStreamEvent &event)
{
    if (m_finished)
        return {};
    if (const AnthropicStreamEvent::TextDelta *delta = event.asTextDelta()) {
        m_buffer += delta->text;
        return drainBuffer();
    }
    if (const AnthropicStreamEvent::MessageDelta *delta = event.asMessageDelta()) {
        m_working.stopReason = delta->stopReason;
        return {};
    }
    // An event that is neither text nor a message delta ends the audit. A reply stopped at the
    // token limit keeps its verdicts but is marked incomplete, which is why the stop reason has to
    // be stored before this point.
    return complete(m_working.stopReason != u"max_tokens"_s);
}

std::vector<RequirementsAuditPartial> RequirementsAuditStreamReader::finish()
{
    if (m_finished)
        return {};
    return complete(false);
}

std::vector<RequirementsAuditPartial> RequirementsAuditStreamReader::complete(bool isComplete)
{
    // Draining comes first so that a verdict it still finds is in the working audit before that is
    // copied, and so that the completion stays last in the list.
    std::vector<RequirementsAuditPartial> partials = drainBuffer();
    m_working.isComplete = isComplete;
    partials.push_back(RequirementsAuditPartial::completed(m_working));
    m_finished = true;
    return partials;
}

std::vector<RequirementsAuditPartial> RequirementsAuditStreamReader::drainBuffer()
{
    std::vector<RequirementsAuditPartial> partials;
    // A phase that succeeds runs on into the next, so one call can deliver several elements; when
    // the text runs out, m_scan is left at the point to resume from.
    for (;;) {
        if (m_phase == Phase::seekingStart && !findElementStart())
            break;
        if (m_phase == Phase::seekingHeaderEnd) {
            const qsizetype end = m_buffer.indexOf(u'>', m_scan);
            if (end < 0) {
                m_scan = m_buffer.size();
                break;
            }
            m_headerEnd = end;
            m_scan = end + 1;
            m_phase = Phase::seekingClose;
        }
        const QString &closing = m_closing;
        const qsizetype close = m_buffer.indexOf(closing, m_scan);
        // For a closing tag of 7 characters and a buffer of 100, the next search starts at 94, as
        // the last 6 characters may be the start of the tag; the maximum keeps it from slipping
        // back into the header.
        if (close < 0) {
            // A closing tag may begin in the text still to come.
            m_scan = std::max(m_headerEnd + 1, m_buffer.size() - closing.size() + 1);
            break;
        }
        // The views point into m_buffer, so the element has to be parsed before compact changes
        // the buffer; parseElement copies what it keeps.
        const QStringView text(m_buffer);
        const QStringView header = text.sliced(m_begin, m_headerEnd - m_begin + 1);
        const QString inner = text::trimmed(text.sliced(m_headerEnd + 1, close - m_headerEnd - 1));
        deliver(partials, parseElement(m_name, header, inner));
        m_begin = close + closing.size();
        m_scan = m_begin;
        m_lastOpen = -1;
        m_phase = Phase::seekingStart;
    }
    compact();
    return partials;
}

bool RequirementsAuditStreamReader::findElementStart()
{
    const QStringView text(m_buffer);
    for (qsizetype from = m_scan;;) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0) {
            // Only the text from the last "<" can still begin an element.
            m_begin = m_lastOpen >= 0 ? m_lastOpen : text.size();
            m_scan = text.size();
            return false;
        }
        m_lastOpen = open;
        const QStringView rest = text.sliced(open + 1);
        for (const QString *name : {&requirementName(), &linkName()}) {
            // Equal length also waits: once "link" has arrived, the next character decides between
            // the element and a longer name such as "links".
            if (rest.size() <= name->size()) {
                // The name, or what follows it, has not arrived yet.
                if (name->startsWith(rest)) {
                    m_begin = open;
                    m_scan = open;
                    return false;
                }
                continue;
            }
            const QChar next = rest.at(name->size());
            if (rest.startsWith(*name) && (next.isSpace() || next == u'>')) {
                m_begin = open;
                m_name = *name;
                m_closing = u"</"_s + *name + u'>';
                m_scan = open + 1 + name->size();
                m_phase = Phase::seekingHeaderEnd;
                return true;
            }
        }
        from = open + 1;
    }
}

void RequirementsAuditStreamReader::compact()
{
    if (m_begin == 0)
        return;
    // Offsets count from the start of the buffer, so cutting 150 characters turns a scan position
    // of 180 into 30. m_headerEnd may be stale between elements, but it is set again before it is
    // read; the -1 in m_lastOpen must survive as the mark for no bracket.
    m_buffer.remove(0, m_begin);
    m_scan -= m_begin;
    m_headerEnd -= m_begin;
    if (m_lastOpen >= 0)
        m_lastOpen -= m_begin;
    m_begin = 0;
}

void RequirementsAuditStreamReader::deliver(std::vector<RequirementsAuditPartial> &out,
                                            std::optional<RequirementsAuditPartial> partial)
{
    if (!partial)
        return;
    // Applied before it is moved out, since a moved-from verdict can no longer be relied on; this
    // is also how the final audit comes to hold the verdicts.
    m_working.apply(*partial);
    out.push_back(std::move(*partial));
}

std::optional<RequirementsAuditPartial>
RequirementsAuditStreamReader::parseElement(QStringView name, QStringView header, QStringView inner)
{
    std::optional<QString> paragraphsValue = attribute(header, u"paragraphs");
    // The singular spelling is accepted too; with neither attribute the list is empty and the
    // verdict still stands.
    if (!paragraphsValue)
        paragraphsValue = attribute(header, u"paragraph");
    std::vector<qint64> paragraphs = parseParagraphList(paragraphsValue.value_or(QString()));
    static const QRegularExpression whiteSpace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString reason = inner.toString();
    reason.replace(whiteSpace, u" "_s);
    const QString status = attribute(header, u"status").value_or(QString()).toLower();

    if (name == requirementName()) {
        const std::optional<QString> id = attribute(header, u"id");
        const std::optional<RequirementsAudit::Status> parsed = enumFromRaw<RequirementsAudit::Status>(status);
        // A verdict without an id or with a status outside the known words is dropped, and reading
        // goes on with the next element.
        if (!id || id->isEmpty() || !parsed)
            return std::nullopt;
        return RequirementsAuditPartial::item({*id, *parsed, std::move(paragraphs), std::move(reason)});
    }
    const std::optional<QString> from = attribute(header, u"from");
    const std::optional<QString> to = attribute(header, u"to");
    const std::optional<RequirementsAudit::LinkStatus> parsed = enumFromRaw<RequirementsAudit::LinkStatus>(status);
    if (!from || from->isEmpty() || !to || to->isEmpty() || !parsed)
        return std::nullopt;
    return RequirementsAuditPartial::link({*from, *to, *parsed, std::move(paragraphs), std::move(reason)});
}

std::optional<QString> RequirementsAuditStreamReader::attribute(QStringView header, QStringView name)
{
    // Double quotes are tried first, then single ones. An empty value comes back as empty text,
    // which differs from an absent attribute, so parseElement tests for both.
    for (const QChar quote : {u'"', u'\''}) {
        const QString opening = name.toString() + u'=' + quote;
        const qsizetype at = header.indexOf(opening);
        if (at < 0)
            continue;
        const qsizetype valueStart = at + opening.size();
        const qsizetype valueEnd = header.indexOf(quote, valueStart);
        if (valueEnd < 0)
            continue;
        return text::trimmed(header.sliced(valueStart, valueEnd - valueStart));
    }
    return std::nullopt;
}

std::vector<qint64> RequirementsAuditStreamReader::parseParagraphList(QStringView text)
{
    QString cleaned = text.toString();
    cleaned.replace(u'\u00B6', u' ');
    static const QRegularExpression separators(u"[, ;]"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression dashes(u"[-\u2013]"_s, QRegularExpression::UseUnicodePropertiesOption);
    std::vector<qint64> numbers;
    QSet<qint64> seen;
    auto add = [&numbers, &seen](qint64 number) {
        // The first mention fixes a number's place, which keeps the model's order of importance:
        // "5, 2-6" gives 5, 2, 3, 4, 6.
        if (!seen.contains(number)) {
            seen.insert(number);
            numbers.push_back(number);
        }
    };
    for (const QString &piece : cleaned.split(separators, Qt::SkipEmptyParts)) {
        std::vector<qint64> integers;
        for (const QString &part : piece.split(dashes, Qt::SkipEmptyParts)) {
            if (const std::optional<qint64> value = decimalInteger(part))
                integers.push_back(*value);
        }
        // A lone number is added as it is; two numbers form a range if they do not descend and lie
        // at most 20 apart. So "3-5" gives 3, 4, 5, while "9-4", "1-40" and "1-2-3" add nothing.
        if (integers.size() == 1) {
            add(integers.front());
        } else if (integers.size() == 2 && integers[0] <= integers[1] && integers[1] - integers[0] <= 20) {
            // Counted by offset, so a range that ends at the largest number
            // never steps past it.
            for (qint64 offset = 0; offset <= integers[1] - integers[0]; ++offset)
                add(integers[0] + offset);
        }
    }
    return numbers;
}

} // namespace scrivet
