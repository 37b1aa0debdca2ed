#pragma once

#include "core/Clock.h"
#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefRole.h"
#include "store/Context.h"

#include <optional>

namespace scrivet {

class Project;

// One document of a project's brief: the assignment, a rubric or a reference
// text, kept as plain text (PDF pages separated by form feeds) with the
// checklist read from it.
class BriefDocument final : public store::Record {
    SCRIVET_RECORD(BriefDocument)

public:
    BriefDocument();
    BriefDocument(BriefRole role, QString title, QString text, std::optional<QString> sourceFilename,
                  const Clock &clock);
    // Pasted text: an assignment titled "Pasted text", the text trimmed.
    static std::unique_ptr<BriefDocument> pasted(const QString &text, const Clock &clock);

    store::Field<QDateTime> createdAt{this};
    store::Field<QString> roleRaw{this, QStringLiteral("rubric")};
    store::Field<QString> title{this};
    store::Field<QString> text{this};
    store::Field<std::optional<QString>> sourceFilename{this};
    // Pages that readings use, as typed or as "13-66,73-79"; absent or blank
    // means every page.
    store::Field<std::optional<QString>> selectedPages{this};
    store::Field<std::optional<QString>> extractedChecklistJSON{this};
    store::ToOne<Project> project{this};

    // A stored role that names none reads as rubric.
    BriefRole role() const;
    void setRole(BriefRole role);

    // Absent when never read or when the stored JSON no longer decodes.
    std::optional<BriefChecklist> extractedChecklist() const;
    void setExtractedChecklist(const std::optional<BriefChecklist> &checklist);
    // Stores a checklist read again from the document, keeping the headings
    // the writer had matched to its section budgets. An undecodable stored
    // checklist is first kept beside the store; when it cannot be kept,
    // nothing is written and this returns false.
    bool replaceExtractedChecklist(const BriefChecklist &fresh);

    qint64 pageCount() const;
    bool hasPageBreaks() const;
    // The text of the selected pages; the whole text when the selection is
    // absent, blank or invalid.
    QString selectedText() const;

    // The project's checklist merged over its documents; absent when no
    // document has a readable checklist.
    static std::optional<BriefChecklist> mergedChecklist(const Project &project);
};

} // namespace scrivet
