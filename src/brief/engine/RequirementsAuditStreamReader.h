#pragma once

#include "brief/engine/RequirementsAuditPartial.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet {

// Reads the audit's tagged reply one event at a time: each complete
// <requirement> or <link> element becomes a partial as soon as its closing
// tag arrives, and the reply's end gives the whole audit. Text is scanned
// once: each search resumes where the last one stopped, so the cost is
// linear in the reply's length whatever the sizes of the deltas.
class RequirementsAuditStreamReader {
public:
    explicit RequirementsAuditStreamReader(RequirementsAudit prepared);

    // The partials an event gives, each already applied to the working audit.
    std::vector<RequirementsAuditPartial> take(const AnthropicStreamEvent &event);
    // The partials of a reply that ended without its stop event: what is left
    // in the buffer, then the audit, incomplete.
    std::vector<RequirementsAuditPartial> finish();
    bool isFinished() const { return m_finished; }

    // A verdict of one element from its name ("requirement" or "link"), its
    // opening tag and its inner text; none when its id, steps or status
    // cannot be read.
    static std::optional<RequirementsAuditPartial> parseElement(QStringView name, QStringView header,
                                                                QStringView inner);
    // An attribute's value in an opening tag, in double quotes or else single
    // quotes, trimmed; none when neither reads.
    static std::optional<QString> attribute(QStringView header, QStringView name);
    // Paragraph numbers such as "3, 5", "¶4" or "2-4" (a range spans at most
    // 20), without repeats. Numbers that do not fit 64 bits are dropped.
    static std::vector<qint64> parseParagraphList(QStringView text);

private:
    enum class Phase { seekingStart, seekingHeaderEnd, seekingClose };

    void appendText(const QString &text);
    // Cuts every complete element off the buffer, oldest first.
    std::vector<RequirementsAuditPartial> drainBuffer();
    // Looks for the next element start from where the last look stopped;
    // false when none is certain yet.
    bool findElementStart();
    void deliver(std::vector<RequirementsAuditPartial> &out, std::optional<RequirementsAuditPartial> partial);
    void compact();
    std::vector<RequirementsAuditPartial> complete(bool isComplete);

    RequirementsAudit m_working;
    QString m_buffer;
    // Text before m_begin has been consumed; it is cut off once per drain.
    qsizetype m_begin = 0;
    // Where the next search of the present phase resumes.
    qsizetype m_scan = 0;
    Phase m_phase = Phase::seekingStart;
    // The element being read, from m_begin; its opening tag ends at m_headerEnd.
    QString m_name;
    QString m_closing;
    qsizetype m_headerEnd = 0;
    // The last "<" seen while looking for a start, or -1.
    qsizetype m_lastOpen = -1;
    bool m_finished = false;
};

} // namespace scrivet
