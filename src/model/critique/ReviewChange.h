#pragma once

#include "core/RawEnum.h"
#include "store/Context.h"

#include <QUuid>

namespace scrivet {

class ReviewResult;

enum class ReviewChangeKind {
    modified, // the paragraph is replaced by afterText
    added, // afterText is inserted as a new paragraph
    removed, // the paragraph is cut
};

template <>
struct RawEnum<ReviewChangeKind> {
    static constexpr RawCase<ReviewChangeKind> cases[] = {
        {ReviewChangeKind::modified, "modified"},
        {ReviewChangeKind::added, "added"},
        {ReviewChangeKind::removed, "removed"},
    };
};

// One proposed paragraph change of a review result. For a modified or removed
// change `paragraphIndex` is the paragraph's index and `beforeText` its text;
// for an added one it is the number of paragraphs before the new one and
// `beforeText` the text of the paragraph it follows (empty at the top).
class ReviewChange final : public store::Record {
    SCRIVET_RECORD(ReviewChange)

public:
    ReviewChange();
    ReviewChange(qint64 paragraphIndex, QString beforeText, QString afterText, ReviewChangeKind kind, bool accepted,
                 qint64 orderIndex);

    store::Field<qint64> paragraphIndex{this};
    store::Field<QString> beforeText{this};
    store::Field<QString> afterText{this};
    store::Field<QString> kindRaw{this};
    store::Field<bool> accepted{this};
    store::Field<qint64> orderIndex{this};
    store::ToOne<ReviewResult> result{this};
    store::Field<bool> staleConfirmed{this, false};

    // Any unknown raw string reads as modified.
    ReviewChangeKind kind() const;
    void setKind(ReviewChangeKind kind);

    // Where the change goes, as the writer reads it: "¶ 3" for the paragraph
    // at index 2, "at the top" or "after ¶ 3" for an added paragraph.
    QString placeDescription() const;

    void toggleAccepted();
    // "Apply it anyway": a stale change the writer takes all the same.
    void confirmStale();
};

} // namespace scrivet
