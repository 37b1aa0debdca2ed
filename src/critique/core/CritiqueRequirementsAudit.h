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
// and its background hold. The audit belongs to the piece, not to the
// screen: the workspace's piece work follows its stream to the end, and it
// writes into the reading it was started for, fetched again by id, whatever
// screen is shown by then; a cancelled or superseded audit changes nothing
// on screen. Main thread only.
class CritiqueRequirementsAudit final : public QObject {
    Q_OBJECT

public:
    // Opens an audit's stream; the call runs inside the stream.
    using Streamer = std::function<std::unique_ptr<PartialStream<RequirementsAuditPartial>>(
        const RequirementsAuditService::Request &)>;

    // `save` saves the context and tells the writer when it cannot.
    CritiqueRequirementsAudit(store::Context &context, WorkspaceStore *workspace, Streamer streamer, const Clock &clock,
                              std::function<bool()> save, QObject *parent = nullptr);
    // A running audit goes on and lands in its piece.
    ~CritiqueRequirementsAudit() override;

    const std::optional<RequirementsAudit> &audit() const { return m_audit; }
    bool inProgress() const { return m_inProgress; }
    const std::optional<QString> &failureMessage() const { return m_failureMessage; }
    bool isAuditing() const { return m_landing != nullptr; }
    std::optional<QUuid> awaitingReadingID() const;
    const std::optional<BackgroundLLMGate::Hold> &hold() const { return m_hold; }

    // Audits `draftBody` against the piece's brief, reusing a finished audit
    // of the same text when one is kept; a piece that cannot be audited
    // clears the audit.
    void start(Project &project, const QString &draftBody);
    void cancel();
    // A reading of `readBody` was stored: it keeps the audit of that text,
    // now or when the running audit finishes.
    void attach(CritiqueResult &reading, const QString &readBody);
    // What `attach` does for the audit at hand, kept by a reading that may
    // land after this object has gone.
    using Attacher = std::function<void(CritiqueResult &reading, const QString &readBody)>;
    Attacher attacher();
    // The audit that belongs beside `shownText`: the one at hand, else the
    // one kept with the reading shown, else the newest whole-draft audit of
    // the piece when it audited the same text.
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
    struct Landing;

    void takeHold();
    void releaseHold();
    void follow(std::unique_ptr<PartialStream<RequirementsAuditPartial>> stream);
    void ended(bool stored);
    void fail(const LLMError &error);

    store::Context &m_context;
    QPointer<WorkspaceStore> m_workspace;
    Streamer m_streamer;
    const Clock &m_clock;
    std::function<bool()> m_save;

    std::optional<RequirementsAudit> m_audit;
    bool m_inProgress = false;
    std::optional<QString> m_failureMessage;
    std::optional<BackgroundLLMGate::Hold> m_hold;
    std::optional<QUuid> m_projectID;
    // The audit shown, shared with the piece work that lands it and with
    // the readings that wait for it; the running one while it runs.
    std::shared_ptr<Landing> m_shown;
    std::shared_ptr<Landing> m_landing;
    // Decoded audits of stored readings, by the stored text.
    mutable QHash<QString, std::optional<RequirementsAudit>> m_decoded;
    // A reading's stored audit, decoded once per stored text.
    std::optional<RequirementsAudit> storedAudit(const CritiqueResult &reading) const;
};

} // namespace scrivet
