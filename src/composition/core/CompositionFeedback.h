#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class CritiqueConfirmation;
class CritiqueFinding;
class CritiqueResult;
class Project;

// The critique feedback in the Composition room's margin: the findings and
// confirmations of the newest whole-paper reading and of passage feedback,
// the reading's headline, the cards grouped by reading and the paragraphs
// pinned findings flag. Recomputed from the piece's records at every load
// and after every change to them. Owned by the room's view model, which
// forwards here and tells its readers when a setter reports a change. Main
// thread only.
class CompositionFeedback final {
public:
    // One group of critique cards in the margin.
    struct Group {
        QString id;
        QString title;
        std::optional<QString> subtitle;
        QList<CritiqueFinding *> findings;
        QList<CritiqueConfirmation *> confirmations;
        QDateTime earliestCreatedAt;
    };

    // The reading the margin stopped showing when a newer version of the
    // draft was made: the newest whole-paper reading of an earlier version,
    // while the newest version has none of its own.
    struct EarlierReading {
        QUuid readingID;
        qint64 version = 0;
        friend bool operator==(const EarlierReading &, const EarlierReading &) = default;
    };

    explicit CompositionFeedback(CompositionViewModel &model);
    CompositionFeedback(const CompositionFeedback &) = delete;
    CompositionFeedback &operator=(const CompositionFeedback &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const QSet<int> &flaggedParagraphs() const { return m_flaggedParagraphs; }
    bool setFlaggedParagraphs(const QSet<int> &value);
    const QList<CritiqueFinding *> &critiqueFindings() const { return m_critiqueFindings; }
    bool setCritiqueFindings(const QList<CritiqueFinding *> &value);
    const QList<CritiqueConfirmation *> &critiqueConfirmations() const { return m_critiqueConfirmations; }
    bool setCritiqueConfirmations(const QList<CritiqueConfirmation *> &value);
    const std::optional<QString> &critiqueHeadline() const { return m_critiqueHeadline; }
    bool setCritiqueHeadline(const std::optional<QString> &value);
    const std::optional<EarlierReading> &earlierReading() const { return m_earlierReading; }
    bool setEarlierReading(const std::optional<EarlierReading> &value);
    // The groups have no equality: a write always replaces them.
    const QList<Group> &feedbackGroups() const { return m_feedbackGroups; }
    void setFeedbackGroups(const QList<Group> &groups) { m_feedbackGroups = groups; }

    // ---- Operations ------------------------------------------------------

    void reloadCritiqueFeedback(const Project &project);
    QList<Group> buildFeedbackGroups(const QList<CritiqueFinding *> &critiqueFindings,
                                     const QList<CritiqueConfirmation *> &confirmations,
                                     const std::optional<QDateTime> &critiqueDate,
                                     const QList<CritiqueFinding *> &passageFindings) const;
    void refreshFlaggedParagraphs(const Project &project);
    // The newest live draft's latest whole-paper reading; none without one.
    static CritiqueResult *currentCritique(const Project &project);
    // The reading of an earlier version while the current reading is none.
    static std::optional<EarlierReading> earlierReadingOf(const Project &project);

private:
    CompositionViewModel &m_model;
    QSet<int> m_flaggedParagraphs;
    QList<CritiqueFinding *> m_critiqueFindings;
    QList<CritiqueConfirmation *> m_critiqueConfirmations;
    std::optional<QString> m_critiqueHeadline;
    std::optional<EarlierReading> m_earlierReading;
    QList<Group> m_feedbackGroups;
};

} // namespace scrivet
