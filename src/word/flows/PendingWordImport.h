#pragma once

#include "word/reader/ImportedDocument.h"
#include "word/reader/WordOriginal.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace scrivet {

// A read Word file waiting for the writer's confirmation on the summary
// sheet, identified by a fresh id per pick.
struct PendingWordImport {
    struct Mode {
        // The file replaces the open piece's text as a new version; the
        // current text stays in Versions under `currentVersion`.
        struct Update {
            std::optional<qint64> currentVersion;
            bool operator==(const Update &) const = default;
        };
        // The file opens as a new piece.
        struct NewPiece {
            bool operator==(const NewPiece &) const = default;
        };
        // The file's text fills the open piece, whose text is blank.
        struct FillCurrent {
            bool operator==(const FillCurrent &) const = default;
        };

        std::variant<Update, NewPiece, FillCurrent> value;

        bool isUpdate() const { return std::holds_alternative<Update>(value); }
        static Mode update(std::optional<qint64> currentVersion) { return {Update{currentVersion}}; }
        static Mode newPiece() { return {NewPiece{}}; }
        static Mode fillCurrent() { return {FillCurrent{}}; }
        bool operator==(const Mode &) const = default;
    };

    QUuid id;
    ImportedDocument document;
    QString filename;
    Mode mode;
    // How the file's text differs from the current text (update mode).
    std::optional<QString> changeSummary;
    std::optional<WordOriginal> original;

    bool operator==(const PendingWordImport &) const = default;
};

} // namespace scrivet
