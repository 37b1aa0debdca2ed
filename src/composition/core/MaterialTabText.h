#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class WorkingNote;

// The margin's material tab: the piece's working notes, ranked against the
// paragraph the writer is stuck on while one is set, with "show all" to
// return to the view model's order. Every note is listed; ranking only
// changes the order.
namespace MaterialTabText {

// "RELATED TO THE PARAGRAPH YOU'RE ON"
QString relatedHeading();
// "show all"
QString showAllTitle();
// "No working notes for this piece yet."
QString emptyText();

// The first three letters of the dimension's name upper-cased ("ARG",
// "TEN", …); empty for a missing or unknown dimension.
QString dimensionAbbreviation(const std::optional<QString> &dimensionRaw);

struct Row {
    QUuid id;
    bool pinned = false;
    // Empty when the note has no known dimension.
    QString dimension;
    QString text;
    friend bool operator==(const Row &, const Row &) = default;
};
Row row(const WorkingNote &note);

struct Content {
    // The heading and "show all" show while the list is ranked.
    bool ranked = false;
    QList<WorkingNote *> notes;
    friend bool operator==(const Content &, const Content &) = default;
};
Content content(const CompositionViewModel &model);

// "show all": the list returns to the view model's order.
void showAll(CompositionViewModel &model);

} // namespace MaterialTabText

} // namespace scrivet
