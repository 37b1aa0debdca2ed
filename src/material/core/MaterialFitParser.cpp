/*
 * Reads the reply by plain text search: it collects the note elements once, finds each input
 * note's element by its position label, then reads the fit elements inside it. Labels are only
 * positions, so the prompts and notes given here must be the lists the request numbered, in the
 * same order. An unreadable fit is dropped alone and its neighbours still count. Entities are
 * decoded only after the elements are cut out, so an escaped angle bracket in a rationale is not
 * taken for a tag.
 */
#include "material/core/MaterialFitParser.h"

#include "core/ReplyEntities.h"
#include "material/core/MaterialFitParser_p.h"

#include <cmath>

namespace scrivet {

namespace detail {

std::vector<MaterialFitTag> materialFitTags(QStringView name, QStringView text)
{
    const QString opening = u'<' + name.toString();
    const QString closing = QStringLiteral("</") + name.toString() + u'>';
    std::vector<MaterialFitTag> tags;
    qsizetype cursor = 0;
    while (true) {
        const qsizetype start = text.indexOf(opening, cursor);
        if (start < 0)
            break;
        const qsizetype after = start + opening.size();
        // A match that ends the text has no next character, and the check below would read past
        // the end.
        if (after >= text.size())
            break;
        // A search for "note" also hits the start of "notes"; the letter after the match shows the
        // longer name, and the search goes on one character later.
        if (text.at(after) != u'>' && !text.at(after).isSpace()) {
            cursor = start + 1;
            continue;
        }
        const qsizetype tagEnd = text.indexOf(u'>', start);
        if (tagEnd < 0)
            break;
        const qsizetype end = text.indexOf(closing, tagEnd + 1);
        if (end < 0)
            break;
        tags.push_back(
            {text.mid(start, tagEnd + 1 - start).toString(), text.mid(tagEnd + 1, end - tagEnd - 1).toString()});
        // Going on behind the closing tag means an opening tag of the same name inside the inner
        // text does not start an element of its own.
        cursor = end + closing.size();
    }
    return tags;
}

std::optional<QString> materialFitAttribute(QStringView openTag, QStringView name)
{
    const QString pattern = name.toString() + QStringLiteral("=\"");
    const qsizetype start = openTag.indexOf(pattern);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + pattern.size();
    const qsizetype end = openTag.indexOf(u'"', valueStart);
    // One test covers two cases: end is -1 without a closing quote and equals valueStart for an
    // empty value. A returned value therefore has at least one character, which scoreValue relies
    // on when it calls front and back.
    if (end <= valueStart)
        return std::nullopt;
    return openTag.mid(valueStart, end - valueStart).toString();
}

} // namespace detail

namespace {

// "P" and a decimal integer (optional sign, digits only) from 1 to the number
// of prompts: the prompt's index from 0.
std::optional<qsizetype> promptIndex(QStringView label, qsizetype promptCount)
{
    if (!label.startsWith(u'P'))
        return std::nullopt;
    QStringView number = label.mid(1);
    if (!number.isEmpty() && (number.front() == u'+' || number.front() == u'-'))
        number = number.mid(1);
    if (number.isEmpty())
        return std::nullopt;
    // The digits are checked by hand because toLongLong would also accept white space around the
    // number.
    for (QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // The sign is converted too: "P-1" becomes -1 and fails the range check, while "P+2" counts as
    // "P2". With three prompts, "P2" gives index 1, and "P0" and "P4" give none. A number too
    // large for qlonglong clears ok.
    const qlonglong value = label.mid(1).toLongLong(&ok);
    if (!ok || value < 1 || value > promptCount)
        return std::nullopt;
    return static_cast<qsizetype>(value - 1);
}

// The whole value as a floating-point number, with no white space around it.
std::optional<double> scoreValue(const QString &value)
{
    if (value.front().isSpace() || value.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double score = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return score;
}

double clampedScore(double score)
{
    // NaN is false in both comparisons and would come out unchanged, so it needs its own test. A
    // score of 1.3 becomes 1 and -0.2 becomes 0.
    if (std::isnan(score) || score < 0)
        return 0.0;
    return score >= 1.0 ? 1.0 : score;
}

} // namespace

std::vector<NoteFitResult> MaterialFitParser::parse(QStringView reply,
                                                    const std::vector<MaterialFitServicing::PromptInput> &prompts,
                                                    const std::vector<MaterialFitServicing::NoteInput> &notes)
{
    const std::vector<detail::MaterialFitTag> elements = detail::materialFitTags(u"note", reply);
    std::vector<NoteFitResult> results;
    results.reserve(notes.size());
    for (size_t k = 0; k < notes.size(); ++k) {
        const QString label = QStringLiteral("N%1").arg(k + 1);
        std::vector<PromptFit> fits;
        for (const detail::MaterialFitTag &element : elements) {
            if (detail::materialFitAttribute(element.openTag, u"id") == label) {
                fits = parseFits(element.inner, prompts);
                // The first element with the label decides, even if it holds no usable fit; a
                // later duplicate is not tried.
                break;
            }
        }
        // Worked out before the push below, which moves fits away.
        const bool split = PromptFit::isSplitDecision(fits);
        results.push_back({notes[k].id, std::move(fits), split});
    }
    return results;
}

std::vector<PromptFit> MaterialFitParser::parseFits(QStringView inner,
                                                    const std::vector<MaterialFitServicing::PromptInput> &prompts)
{
    std::vector<PromptFit> fits;
    for (const detail::MaterialFitTag &element : detail::materialFitTags(u"fit", inner)) {
        const std::optional<QString> label = detail::materialFitAttribute(element.openTag, u"prompt");
        if (!label)
            continue;
        const std::optional<qsizetype> index = promptIndex(*label, static_cast<qsizetype>(prompts.size()));
        if (!index)
            continue;
        const std::optional<QString> scoreText = detail::materialFitAttribute(element.openTag, u"score");
        if (!scoreText)
            continue;
        const std::optional<double> score = scoreValue(*scoreText);
        if (!score)
            continue;
        const QUuid promptID = prompts[static_cast<size_t>(*index)].id;
        // Only accepted fits count as seen, so an unreadable first fit for a prompt leaves room
        // for a later readable one.
        const bool seen =
            std::any_of(fits.begin(), fits.end(), [&](const PromptFit &fit) { return fit.promptID == promptID; });
        if (seen)
            continue;
        fits.push_back({promptID, clampedScore(*score), decodeEntities(element.inner).trimmed()});
    }
    return fits;
}

QString MaterialFitParser::decodeEntities(QString text)
{
    // The parameter does not hide the namespace text, because a name before "::" is looked up only
    // among namespaces and types.
    return text::decodedEntities(text);
}

} // namespace scrivet
