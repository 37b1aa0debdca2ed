#include "voice/engine/VoicePortraitMaterial.h"

#include "core/Text.h"

#include <algorithm>

namespace scrivet {

namespace {

const QChar unitSeparator(0x1F);

// Ascending by Unicode scalar values after canonical composition; lines
// that compare equal that way fall back on their code units, so the result
// never depends on the order given.
void sortLines(QStringList &lines)
{
    std::vector<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(lines.size());
    for (const QString &line : std::as_const(lines))
        keyed.emplace_back(line.normalized(QString::NormalizationForm_C).toUcs4(), line);
    std::sort(keyed.begin(), keyed.end());
    lines.clear();
    for (auto &[key, line] : keyed)
        lines.append(std::move(line));
}

QString materialChoiceLine(const VoicePortraitMaterial::Choice &choice)
{
    return rawValue(choice.axis) + u'|' + choice.chosen.value_or(QString()) + u'|' +
        choice.ownSentence.value_or(QString()) + u'|' +
        (choice.neither ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

QString VoicePortraitMaterial::fingerprint() const
{
    QStringList pieceLines;
    for (const std::vector<Piece> *group : {&pieces, &admired}) {
        for (const Piece &piece : *group)
            pieceLines.append(piece.label + u'|' + piece.text);
    }
    sortLines(pieceLines);
    QStringList choiceLines;
    for (const Choice &choice : choices)
        choiceLines.append(materialChoiceLine(choice));
    sortLines(choiceLines);
    QStringList refusalLines = refusals;
    sortLines(refusalLines);
    QStringList correctionLines;
    for (const QString &correction : corrections)
        correctionLines.append(QStringLiteral("correction|") + correction);

    const QStringList lines = pieceLines + choiceLines + refusalLines + correctionLines;
    return text::fnv1a64Hex(lines.join(unitSeparator).toUtf8());
}

} // namespace scrivet
