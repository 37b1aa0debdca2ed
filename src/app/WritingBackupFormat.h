#pragma once

#include "app/WritingBackupPiece.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet {

// The names and texts of the writing backup folder: "README.txt", one
// Markdown file per piece named by its title and short id, and a "versions"
// folder holding each piece's latest saved versions and final files. Pure:
// nothing here touches the disk, and every function may run on any thread.
namespace WritingBackupFormat {

// The longest file-name stem in bytes of UTF-8, so that the piece's file
// name, its versions folder and the hidden temporary file of an atomic write
// all stay under the 255-byte limit of a file name.
inline constexpr qsizetype maxStemBytes = 200;

// A title made safe as a file name: characters that name no file, line
// breaks and control characters become spaces, runs of white space one
// space, leading dots go; at most 80 characters and maxStemBytes bytes, cut
// between characters; "Untitled" when no letter, mark or digit is left.
QString fileStem(QStringView title);
// The first eight characters of the id, lower case.
QString shortID(const QUuid &id);
// The stem, " — " and the short id: the piece's file name without ".md",
// and the name of its versions folder.
QString baseName(const WritingBackupPiece &piece);
// The endings that recognise a piece's file and versions folder after a
// change of title.
QString pieceFileSuffix(const QUuid &id);
QString versionsFolderSuffix(const QUuid &id);

// The title trimmed, or "Untitled".
QString pieceTitle(const WritingBackupPiece &piece);
// The prompt's first non-empty line, cut to 79 characters and "…" when
// longer than 80.
QString promptHeading(QStringView promptText);
// Nothing when the text is blank, otherwise the text untrimmed.
std::optional<QString> nonBlank(const QString &text);

// The piece's writing: its paragraphs (under prompt headings when it has two
// or more prompts), else its latest drafts, else its seed text; nothing when
// that is blank.
std::optional<QString> pieceBody(const WritingBackupPiece &piece);
// The latest of the piece's and its paragraphs' updatedAt.
QDateTime lastSavedDate(const WritingBackupPiece &piece);
// The text of the piece's Markdown file; nothing when it has no body.
std::optional<QString> pieceDocument(const WritingBackupPiece &piece);

// The drafts grouped by promptID, groups in order of first appearance, each
// group in input order.
std::vector<std::pair<std::optional<QUuid>, QList<WritingBackupPiece::Draft>>>
draftsByPrompt(const QList<WritingBackupPiece::Draft> &drafts);
// File name to text: the three highest versions of each prompt group and
// its final file. Empty when the piece has no live draft.
QMap<QString, QString> versionFiles(const WritingBackupPiece &piece);
// Names that the backup wrote as version files ("v3.md", "2-v4.md"): only
// these are ever removed from a versions folder.
const QRegularExpression &versionFileName();

// "4 Mar 2026, 9:09 AM" in the system's time zone.
QString formatDate(const QDateTime &date);

QString readmeText();

} // namespace WritingBackupFormat
} // namespace scrivet
