#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"
#include "model/voice/VoicePortraitReading.h"
#include "voice/engine/IncrementalPortrait.h"
#include "voice/engine/PortraitBuilder.h"
#include "voicelab/core/NextStep.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace scrivet {

class Clock;
class WorkspaceStore;

// The portrait screen without widgets: what each region shows, read from the
// workspace store, and the few things the screen keeps while it is open (the
// kind of writing picked, the open guides and brief, the correction and the
// reset confirmation). Every region reads one `Snapshot`: the stored evidence
// and decisions and the portrait built from them once, at one moment, so one
// redraw builds the portrait once. Main thread only.
class VoicePortraitModel final : public QObject {
    Q_OBJECT

public:
    // The store's voice data and the portrait built from it at `now`.
    struct Snapshot {
        std::shared_ptr<const std::vector<VoiceEvidenceItem>> items;
        VoiceDecisions decisions;
        QDateTime now;
        PortraitBuilder::Portrait portrait;
    };

    // The written-portrait region.
    enum class Face { written, reading, unwritten };

    // The line under a written portrait.
    struct Footer {
        enum class Kind { progress, failure, stale, written };
        Kind kind = Kind::written;
        QString text;
        // "Try again" or "Refresh my portrait"; empty while a reading runs.
        QString action;
        friend bool operator==(const Footer &, const Footer &) = default;
    };

    // One chip of the kind picker.
    struct Chip {
        QString title;
        std::optional<Mode> mode;
        bool selected = false;
        bool heard = true;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

    // One axis row of the marks.
    struct Row {
        enum class Side { picker, text, none };
        VoiceAxis axis = VoiceAxis::plainOrnate;
        // The row's kind: the picked one on a register axis, none on a core one.
        std::optional<Mode> kind;
        // A register row while all writing is picked: one dot per kind.
        bool byKind = false;
        std::optional<PortraitBuilder::Mark> write;
        std::optional<PortraitBuilder::Mark> reach;
        std::vector<std::pair<Mode, PortraitBuilder::Mark>> kinds;
        std::optional<PortraitBuilder::Gap> gap;
        // Markdown.
        QString explanation;
        bool highlighted = false;
        Side side = Side::none;
        // "Varies by kind", "Not heard yet" or "Close · N apart".
        QString sideText;
        // Every item on the axis, write and reach, in the store's order.
        std::vector<VoiceEvidenceItem> readings;
        QString reachHelp;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The gap section at the top of the margin.
    struct GapSection {
        enum class Case { notHeard, leftAlone, nothingToChase, shownGap };
        Case kase = Case::nothingToChase;
        QString eyebrow;
        QString title;
        double titleSize = 22;
        QString body;
        bool offersFinish = false;
        // The axis "That isn't me" corrects; none when it is not offered.
        std::optional<VoiceAxis> correctable;
        bool offersLeave = false;
        friend bool operator==(const GapSection &, const GapSection &) = default;
    };

    struct BriefRow {
        QString label;
        QString value;
        friend bool operator==(const BriefRow &, const BriefRow &) = default;
    };

    VoicePortraitModel(WorkspaceStore &workspace, const Clock &clock, QTimeZone zone = QTimeZone::systemTimeZone(),
                       QObject *parent = nullptr);

    // Builds the portrait once, now, keeping from the last build what the
    // store's changes since did not touch.
    Snapshot snapshot() const;

    // Texts the screen shows as they are.
    static QString resetTitle();
    static QString resetMessage();
    static QString marksIntro();
    static QString legendExplanation();
    static QString readingCardTitle();
    static QString readingCardBody();
    static QString readingCardInvitation();
    static QString unwrittenBody();
    static QString briefAside();

    // The written portrait and its footer.
    std::optional<VoicePortraitReading> reading() const;
    bool isReadingUnderWay() const;
    Face face() const;
    Footer footer() const;
    // The reading card's progress line; empty before any counts.
    QString readingCardProgress() const;
    std::optional<QString> failureNote() const;
    // "Learned from today's draft · Essay 3." or "As of Dec 15, 2026."; empty
    // when neither is known.
    QString learnedLine(const Snapshot &snapshot) const;

    // The marks.
    std::vector<Chip> chips(const Snapshot &snapshot) const;
    // "**N** narrative · … · one dot per kind of writing"; empty while nothing
    // was heard or a kind is picked.
    QString kindCaption(const Snapshot &snapshot) const;
    Row row(const Snapshot &snapshot, VoiceAxis axis) const;
    // The hover text of a write mark: `hovered` is the kind of a per-kind dot,
    // none for the row's own mark.
    static QString writeHelp(std::optional<Mode> hovered, const std::vector<VoiceEvidenceItem> &readings,
                             VoiceAxis axis, std::optional<Mode> rowKind);
    // "Close · 3 apart": the distance rounded, halves away from zero.
    static QString closeText(double write, double reach);

    // The margin.
    bool showsNextStep() const;
    VoiceLabPresentation::NextStep nextStep() const;
    std::optional<PortraitBuilder::Gap> shownGap(const Snapshot &snapshot) const;
    GapSection gapSection(const Snapshot &snapshot) const;
    QString heardSummary(const Snapshot &snapshot) const;
    // The kind the correction sheet is about: the picked one, else the shown gap's.
    std::optional<Mode> correctionMode(const Snapshot &snapshot) const;

    // The brief.
    static std::vector<BriefRow> briefRows(const VoicePortraitReading::Brief &brief);
    bool briefTravels() const;
    QString briefTravelsLabel() const;
    // The blind-test offer stands under the checkbox only while a round can
    // be played, which needs the travelling brief and a written portrait.
    bool offersBlindTest() const;
    QString blindTestOfferText() const;

    // What the screen keeps while it is open.
    std::optional<Mode> mode() const { return m_mode; }
    void setMode(std::optional<Mode> mode);
    bool isGuideOpen(VoiceAxis axis) const { return m_openGuides.contains(axis); }
    void setGuideOpen(VoiceAxis axis, bool open);
    bool showBrief() const { return m_showBrief; }
    void setShowBrief(bool shown);
    std::optional<VoiceAxis> correctingAxis() const { return m_correctingAxis; }
    void setCorrectingAxis(std::optional<VoiceAxis> axis);
    bool confirmingReset() const { return m_confirmingReset; }
    void setConfirmingReset(bool confirming);

    // Store operations.
    void chooseVerdict(VoiceAxis axis, std::optional<Mode> mode, std::optional<VoiceVerdict> verdict);
    void leaveGap();
    void setBriefTravels(bool travels);
    // Starts over through the store and closes the confirmation.
    void resetPortrait();
    // Asks the store for a refresh; a start while one runs does nothing.
    void startPortraitRefresh();

signals:
    // The store's voice data or reading state changed: redraw everything.
    void voiceChanged();
    // Something the screen keeps changed.
    void localChanged();

private:
    WorkspaceStore &m_workspace;
    const Clock &m_clock;
    QTimeZone m_zone;
    mutable IncrementalPortrait m_portrait;
    std::optional<Mode> m_mode;
    std::set<VoiceAxis> m_openGuides;
    bool m_showBrief = false;
    std::optional<VoiceAxis> m_correctingAxis;
    bool m_confirmingReset = false;
};

} // namespace scrivet
