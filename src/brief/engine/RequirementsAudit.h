#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"
#include "model/brief/BriefChecklist.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet {

class LLMStream;
struct RequirementsAuditPartial;
template <typename Partial>
class PartialStream;

// The model's verdict on one draft body: for each requirement sent whether
// the paper meets it, and for each link of the brief's traceability chain
// whether the paper connects the two ideas, with the paragraphs that carry
// the evidence and a one-line reason.
struct RequirementsAudit {
    enum class Status { met, thin, missing };
    enum class LinkStatus { explicit_, inferred, missing };

    struct Item {
        QString id;
        Status status = Status::missing;
        std::vector<qint64> paragraphs;
        QString reason;

        Json toJson() const;
        static Item fromJson(const QJsonValue &value);
        friend bool operator==(const Item &, const Item &) = default;
    };

    struct Link {
        QString from;
        QString to;
        LinkStatus status = LinkStatus::missing;
        std::vector<qint64> paragraphs;
        QString reason;

        // Both steps lowered and trimmed of spaces and tabs, joined by "→".
        QString id() const;
        static QString identity(const QString &from, const QString &to);

        Json toJson() const;
        static Link fromJson(const QJsonValue &value);
        friend bool operator==(const Link &, const Link &) = default;
    };

    struct RequirementGroup {
        QString group;
        std::vector<BriefChecklist::Requirement> requirements;
        friend bool operator==(const RequirementGroup &, const RequirementGroup &) = default;
    };

    // The requirements an audit sends and how many non-formatting ones it
    // leaves out.
    struct Selection {
        std::vector<BriefChecklist::Requirement> requirements;
        qint64 skipped = 0;
        friend bool operator==(const Selection &, const Selection &) = default;
    };

    static constexpr qsizetype maxRequirements = 60;

    std::vector<BriefChecklist::Requirement> requirements;
    QStringList chain;
    std::vector<Item> items;
    std::vector<Link> links;
    QDateTime createdAt;
    QString draftBodyHash;
    bool isComplete = false;
    std::optional<QString> stopReason;
    std::optional<qint64> skippedRequirementCount;

    // The first 16 bytes of the SHA-256 of the body's UTF-8 bytes, as 32
    // lowercase hexadecimal digits. The body is taken exactly as given.
    static QString hashBody(const QString &body);
    // The non-formatting requirements, at most 60; past 60 only those of a
    // self-check, checklist or governing group, and none when no group is
    // one of those.
    static Selection selectRequirements(const BriefChecklist &checklist);

    std::map<Status, qint64> statusCounts() const;
    const Item *item(const QString &id) const;
    const Link *link(const QString &from, const QString &to) const;
    std::vector<RequirementGroup> groups() const;
    std::vector<std::pair<QString, QString>> chainPairs() const;
    // A repeated verdict replaces the earlier one where it stands; a
    // completion replaces the whole audit.
    void apply(const RequirementsAuditPartial &partial);

    // Sorted keys are applied by the writer; dates are seconds since 2001.
    Json toJson() const;
    // Throws JsonError for a missing key or a status outside the three words.
    static RequirementsAudit fromJson(const QJsonValue &value);
    // The stored JSON text; none when it does not read.
    static std::optional<RequirementsAudit> decoded(QByteArrayView utf8);

    // Reads the model's tagged reply as it arrives: one partial per verdict,
    // then `completed` with the whole audit. A failure of the call ends the
    // stream with that error and no completion; dropping the stream stops
    // the call.
    static std::unique_ptr<PartialStream<RequirementsAuditPartial>> streamPartials(const RequirementsAudit &prepared,
                                                                                   std::unique_ptr<LLMStream> events);

    friend bool operator==(const RequirementsAudit &, const RequirementsAudit &) = default;
};

template <>
struct RawEnum<RequirementsAudit::Status> {
    static constexpr RawCase<RequirementsAudit::Status> cases[] = {
        {RequirementsAudit::Status::met, "met"},
        {RequirementsAudit::Status::thin, "thin"},
        {RequirementsAudit::Status::missing, "missing"},
    };
};

template <>
struct RawEnum<RequirementsAudit::LinkStatus> {
    static constexpr RawCase<RequirementsAudit::LinkStatus> cases[] = {
        {RequirementsAudit::LinkStatus::explicit_, "explicit"},
        {RequirementsAudit::LinkStatus::inferred, "inferred"},
        {RequirementsAudit::LinkStatus::missing, "missing"},
    };
};

} // namespace scrivet
