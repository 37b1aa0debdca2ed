#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RequirementsAuditService.h"
#include "llm/LLMError.h"
#include "workspace/BackgroundLLMGate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class CritiqueResult;
class Project;
class WorkspaceStore;
struct RequirementsAuditPartial;
template <typename Partial>
class PartialStream;
namespace store {
class Context;
}

// The requirements audit beside a paper's reading: the audit on screen,
// whether it is still running or why it failed, the reading waiting for it,
// and its stream and background hold. Each audit carries a number; a
// cancelled or superseded audit's late events find another number and change
// nothing. An audit that ends after the writer moved on writes into the
// reading it was started for, fetched again by id. Main thread only.
class CritiqueRequirementsAudit final : public QObject {
    Q_OBJECT

public:
    // Opens an audit's stream; the call runs inside the stream.
    using Streamer = std::function<std::unique_ptr<PartialStream<RequirementsAuditPartial>>(
        const RequirementsAuditService::Request &)>;

    // `save` saves the context and tells the writer when it cannot.
    CritiqueRequirementsAudit(store::Context &context, WorkspaceStore *workspace, Streamer streamer, const Clock &clock,
                              std::function<bool()> save, QObject *parent = nullptr);
    // Stops the audit and releases its hold.
    ~CritiqueRequirementsAudit() override;

    const std::optional<RequirementsAudit> &audit() const { return m_audit; }
    bool inProgress() const { return m_inProgress; }
    const std::optional<QString> &failureMessage() const { return m_failureMessage; }
    bool isAuditing() const { return m_stream != nullptr; }
    const std::optional<QUuid> &awaitingReadingID() const { return m_awaitingReadingID; }
    const std::optional<BackgroundLLMGate::Hold> &hold() const { return m_hold; }

    // Audits `draftBody` against the piece's brief, reusing a finished audit
    // of the same text when one is kept; a piece that cannot be audited
    // clears the audit.
    void start(Project &project, const QString &draftBody);
    void cancel();
    // A reading of `readBody` was stored: it keeps the audit of that text,
    // now or when the running audit finishes.
    void attach(CritiqueResult &reading, const QString &readBody);
    // The audit that belongs beside `shownText`: the one at hand, else the
    // one kept with the reading shown.
    std::optional<RequirementsAudit> displayed(const QString &shownText, const CritiqueResult *shown) const;

    static bool isReusable(const RequirementsAudit &audit, const BriefChecklist &checklist, const QString &hash);
    static QString failureText(const LLMError &error);

signals:
    void changed();
    // The audit stopped running (finished, failed or cancelled).
    void stoppedAuditing();
    // A finished audit was stored with the reading that waited for it.
    void readingAuditStored();

private:
    void setAudit(const std::optional<RequirementsAudit> &audit);
    void setInProgress(bool value);
    void setFailureMessage(const std::optional<QString> &message);
    void takeHold();
    void releaseHold();
    void dropStream();
    void pull(quint64 auditNumber);
    void finish(const QUuid &projectID);
    void fail(const LLMError &error);

    store::Context &m_context;
    QPointer<WorkspaceStore> m_workspace;
    Streamer m_streamer;
    const Clock &m_clock;
    std::function<bool()> m_save;

    std::optional<RequirementsAudit> m_audit;
    bool m_inProgress = false;
    std::optional<QString> m_failureMessage;
    std::optional<QUuid> m_awaitingReadingID;
    std::optional<BackgroundLLMGate::Hold> m_hold;
    std::unique_ptr<PartialStream<RequirementsAuditPartial>> m_stream;
    quint64 m_auditNumber = 0;
    std::optional<QUuid> m_projectID;
    // Decoded audits of stored readings, by the stored text.
    mutable QHash<QString, std::optional<RequirementsAudit>> m_decoded;
};

} // namespace scrivet
