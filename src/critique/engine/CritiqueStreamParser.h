#pragma once

#include "critique/engine/CritiquePartial.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace scrivet {

// Reads the critique reply one event at a time: every text delta as it
// comes, each section once its closing tag has arrived, each finding,
// rubric line, confirmation and mechanics item once its element is
// complete, and the whole reading at the end. Never fails: what it cannot
// read it leaves out. Searches resume where the last one stopped and every
// element is read once, so a reply costs time linear in its length whatever
// the sizes of its deltas.
class CritiqueStreamParser {
public:
    // The sections of the reply in their fixed order.
    enum class Section {
        readiness,
        numericScore,
        centralArgument,
        openingHook,
        disengagement,
        recipientSimulation,
        findings,
        rubric,
        confirmations,
        mechanics,
        fullCritique,
    };
    static constexpr int sectionCount = 11;
    static QString tagName(Section section);

    CritiqueStreamParser();

    std::vector<CritiquePartial> take(const AnthropicStreamEvent &event);
    // The last partials of a reply that ended without its stop event.
    std::vector<CritiquePartial> finish();
    bool isFinished() const { return m_finished; }

    // --- Element parsers: pure functions of their text.

    struct Element {
        QStringView openingTag;
        QStringView inner;
    };
    // The complete `tag` elements of `text` in order; "<findings>" is not a
    // "finding" element. An unfinished element ends the list.
    static std::vector<Element> elements(QStringView tag, QStringView text);
    // The value of attribute `name` in an opening tag, by the one rule of the
    // replies' readers (`tagAttributeValue`): whole names only, and nothing
    // inside another attribute's quoted value is read; as written.
    static std::optional<QString> attribute(QStringView name, QStringView openingTag);
    // "¶" removed, spaces and tabs trimmed, a decimal integer.
    static std::optional<qint64> anchorNumber(QStringView value);
    // The runs of number characters, in order.
    static QStringList numberRuns(QStringView text);

    static QList<ParsedFinding> parseFindings(QStringView text);
    static QList<ParsedConfirmation> parseConfirmations(QStringView text);
    static QList<CritiqueRubricLine> parseRubric(QStringView text);
    static QList<CritiqueMechanicsItem> parseMechanics(QStringView text);

    struct DisengagementReading {
        std::optional<qint64> paragraph;
        std::optional<QString> reason;
        friend bool operator==(const DisengagementReading &, const DisengagementReading &) = default;
    };
    static DisengagementReading parseDisengagement(QStringView content);
    // A finite plain decimal ("7", "7.5", "7/10: strong"); none for
    // "ungated", "none" and anything else.
    static std::optional<double> parseNumericScore(QStringView content);
    static bool isNone(QStringView text);

    // The text written so far of the last `tag` section while its closing
    // tag has not arrived, without an unfinished tag at its end.
    static std::optional<QString> trailingOpenSection(QStringView tag, QStringView text);
    // The sentence shown for a reading that stopped after its findings.
    static QString cutOffNotice(const QStringList &missingParts);

private:
    // Where the search for one section's tags stands.
    struct SectionState {
        QString opening;
        QString closing;
        qsizetype openingFrom = 0; // where the next search for the opening resumes
        qsizetype bodyStart = -1; // after the opening tag, once found
        qsizetype closingFrom = 0;
        qsizetype bodyEnd = -1; // at the closing tag, once found
        bool closed = false;
        // A text section's body from `bodyStart` on, copied as it arrives,
        // so that closing a long one copies nothing in one go.
        QString body;
    };
    // Where the reading of one list section's elements stands.
    struct ListState {
        qsizetype resumeAt = -1; // start of the first element not yet read
        int accepted = 0;
    };

    void scan(std::vector<CritiquePartial> &out);
    void locate(SectionState &state);
    // Copies what arrived of a text section's body since the last call.
    void follow(Section section);
    void announce(Section section, std::vector<CritiquePartial> &out);
    void close(Section section, std::vector<CritiquePartial> &out);
    void finishOpenLists();
    std::vector<CritiquePartial> complete();

    QString m_buffer;
    CritiqueAggregate m_aggregate;
    std::array<SectionState, sectionCount> m_sections;
    std::array<ListState, sectionCount> m_lists;
    // Items read from each list section so far, in order.
    QList<ParsedFinding> m_findings;
    QList<ParsedConfirmation> m_confirmations;
    QList<CritiqueRubricLine> m_rubric;
    QList<CritiqueMechanicsItem> m_mechanics;
    bool m_finished = false;
};

} // namespace scrivet
