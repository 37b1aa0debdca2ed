#pragma once

#include "model/voice/VoiceDecisions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace scrivet {

class WorkspaceStore;

// The mirror's answers to the finding on view. Every answer acts only while
// that finding is still the pending one: an answer to a finding already
// answered, replaced or cleared elsewhere changes nothing, returns false and
// goes back to the portrait. Main thread only.
class VoiceLabMirrorModel final : public QObject {
    Q_OBJECT

public:
    enum class Result { thread, left, admire, reach };
    // Which branch of "That isn't me" is open.
    enum class Choice { none, notMe, notMeNeither };

    VoiceLabMirrorModel(WorkspaceStore &workspace, VoiceDecisions::MirrorFinding finding,
                        std::function<void()> onPortrait, std::function<void()> onBringPages,
                        QObject *parent = nullptr);

    static QString unplaceableNote();
    static QString replyHeading(Result result);
    static QString replyBody(Result result);

    // The screen's wording for the finding on view; the draft is named
    // against the workspace clock's present moment.
    QString draftPhrase() const;
    QString eyebrow() const;
    QString heading() const;
    QString chosenLabel() const;
    QString wroteLabel() const;
    QString disagreementLine() const;
    // The others link's title; empty when the draft has no other sentences.
    QString othersLinkTitle() const;
    // "Then show me what you'd have written instead. The claim: " and the
    // gist of the first built-in pair on the finding's axis.
    QString claimLine() const;
    QString disconfirmedBody() const;
    // The margin's first body text.
    QString marginLead() const;
    static QString leftAloneLine(const VoiceDecisions::JustifiedNote &note);
    // Where the dotted hedge marks go in a sentence shown on the axis: on
    // hedged–committed every case-insensitive occurrence of each hedge
    // phrase (start, length), nothing on any other axis.
    static QList<std::pair<qsizetype, qsizetype>> hedgeRanges(VoiceAxis axis, const QString &text);

    Choice choice() const { return m_choice; }
    // "That isn't me": the four answers.
    void openNotMe();
    // "Neither felt right. I chose the closest.": the sentence field.
    void openNeither();
    bool showOthers() const { return m_showOthers; }
    void toggleOthers();
    // The "Say it the way you would" field, as typed.
    const QString &sentence() const { return m_sentence; }
    void setSentence(const QString &sentence);

    const VoiceDecisions::MirrorFinding &finding() const { return m_finding; }
    // The finding on view is still the one the store holds as pending.
    bool isPending() const;

    const std::optional<Result> &result() const { return m_result; }
    // The sentence placed as the reach, for `reach`.
    const QString &placedSentence() const { return m_placed; }
    bool isUnplaceable() const { return m_unplaceable; }
    // Spaces and tabs trimmed; a line break counts as text.
    static bool canPlace(const QString &sentence);

    bool followGap();
    bool leaveGap();
    bool notMe();
    bool rejectDraft();
    // Only with a write mark on the finding's axis (and register) to move the
    // reach to; without one the answer would do nothing.
    bool canAdmireNotWrite() const;
    static QString admireUnavailableHelp();
    bool admireNotWrite();
    bool placeSentence(const QString &sentence);
    // "Back to the portrait" of a disconfirmed finding.
    bool clearFinding();
    // "Back to the portrait" under a reply: no store call.
    void backToPortrait();

signals:
    void changed();

private:
    // False, and back to the portrait, when the finding is no longer pending.
    bool stillPending();
    void answered(Result result);

    WorkspaceStore &m_workspace;
    VoiceDecisions::MirrorFinding m_finding;
    std::function<void()> m_onPortrait;
    std::function<void()> m_onBringPages;
    std::optional<Result> m_result;
    Choice m_choice = Choice::none;
    bool m_showOthers = false;
    QString m_sentence;
    QString m_placed;
    bool m_unplaceable = false;
};

} // namespace scrivet
