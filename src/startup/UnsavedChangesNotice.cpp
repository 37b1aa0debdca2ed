/*
 * Gathers a launch's findings as titles, counts and flags, then joins them into one message for
 * the writer. Titles are put into words when a piece is noted, so a later rename or deletion
 * doesn't alter the message. The flags and counts are only read in wording(), which must therefore
 * come after the last note. It puts the sentences on kept changes before those on unsent messages,
 * and gives none when neither has anything to say.
 */
#include "startup/UnsavedChangesNotice.h"

#include "design/core/DateWording.h"
#include "library/core/LibraryWording.h"
#include "model/project/Project.h"

namespace scrivet {

namespace {

// Has no closing punctuation, as changesWording() continues it in three ways: with a full stop, ",
// and couldn't" or ", so it". The constant below is a whole sentence and needs only a space after
// it.
const QString couldNotSave = QStringLiteral("Scrivet couldn't save your last changes when it closed");
const QString closedBeforeRemoval =
    QStringLiteral("Scrivet closed before it could remove the copy it kept of changes it couldn't save at the time.");

// The piece's title in quotes, "Untitled" for an empty one.
QString quoted(const Project &piece)
{
    // Each template here takes a single argument: a second arg() on the result would also replace
    // a "%1" inside a title.
    return QStringLiteral("\u201c%1\u201d").arg(LibraryWording::displayTitle(piece.title()));
}

QString whereItIs(const Project &piece)
{
    return piece.deletedAt() ? QStringLiteral("%1 (in the Trash)").arg(quoted(piece)) : quoted(piece);
}

// Compares the wording, not the piece: two pieces that read alike are named once.
void addOnce(QStringList &places, const QString &place)
{
    if (!places.contains(place))
        places.append(place);
}

} // namespace

void UnsavedChangesNotice::backIn(const Project &piece)
{
    addOnce(m_backIn, whereItIs(piece));
}

void UnsavedChangesNotice::removedForGood(const Project &piece)
{
    // No Trash wording here, since the piece is gone from there too.
    addOnce(m_removed, quoted(piece));
}

void UnsavedChangesNotice::keptAsVersionOf(const Project &piece)
{
    addOnce(m_keptAsVersionIn, whereItIs(piece));
}

void UnsavedChangesNotice::olderTextKeptAsVersionOf(const Project &piece)
{
    addOnce(m_olderTextIn, whereItIs(piece));
}

void UnsavedChangesNotice::inNewPiece(const Project &piece)
{
    // Compared by id, unlike the other lists: new pieces can share a title, and two of them must
    // count as two for the plural sentence.
    if (m_newPieceIDs.contains(piece.id()))
        return;
    m_newPieceIDs.append(piece.id());
    m_newPieces.append(quoted(piece));
}

std::optional<QString> UnsavedChangesNotice::wording() const
{
    QStringList parts = unsentTextSentences();
    if (const std::optional<QString> changes = changesWording())
        parts.prepend(*changes);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

QStringList UnsavedChangesNotice::unsentTextSentences() const
{
    QStringList sentences;
    if (m_unsentTextCut)
        sentences << QStringLiteral("Scrivet closed while it was keeping a copy of a message you were writing.")
                  << QStringLiteral("Your changes of the last moment couldn't be read.");
    if (m_unsentTextAside)
        sentences.append(QStringLiteral("Scrivet couldn't read all of the messages you were writing; what it "
                                        "couldn't read is kept in \u201c%1\u201d.")
                             .arg(*m_unsentTextAside));
    return sentences;
}

std::optional<QString> UnsavedChangesNotice::changesWording() const
{
    QStringList sentences;
    if (!m_backIn.isEmpty())
        sentences.append(QStringLiteral("They are back in %1.").arg(joinedList(m_backIn)));
    // "Other" needs a piece named just before it; with none, the changes are simply "back".
    if (m_otherChanges)
        sentences.append(m_backIn.isEmpty() ? QStringLiteral("They are back.")
                                            : QStringLiteral("Your other changes are back too."));
    if (!m_removed.isEmpty())
        sentences.append((m_removed.size() == 1 ? QStringLiteral("%1 is removed for good.")
                                                : QStringLiteral("%1 are removed for good."))
                             .arg(joinedList(m_removed)));
    if (m_otherRecordsRemoved)
        sentences.append(QStringLiteral("What you deleted is removed for good."));
    // The counts add up over calls, and zero says nothing: lost(0), lost(1) and lost(2) give "3
    // changes".
    if (m_lost)
        sentences.append(
            m_lost == 1
                ? QStringLiteral("One change couldn't be brought back, as what it belonged to is gone.")
                : QStringLiteral("%1 changes couldn't be brought back, as what they belonged to is gone.").arg(m_lost));
    if (m_unreadable)
        sentences.append(
            m_unreadable == 1
                ? QStringLiteral("One change couldn't be brought back, as the file that kept it is damaged.")
                : QStringLiteral("%1 changes couldn't be brought back, as the file that kept them is damaged.")
                      .arg(m_unreadable));
    if (m_olderChanges)
        sentences.append(m_olderChanges == 1
                             ? QStringLiteral("One change wasn't brought back, as a newer one was saved since.")
                             : QStringLiteral("%1 changes weren't brought back, as newer ones were saved since.")
                                   .arg(m_olderChanges));
    if (!m_keptAsVersionIn.isEmpty())
        sentences.append(QStringLiteral("Text the draft couldn't take is kept as a version of %1.")
                             .arg(joinedList(m_keptAsVersionIn)));
    if (!m_olderTextIn.isEmpty())
        sentences.append(QStringLiteral("Text older than what was saved since is kept as a version of %1.")
                             .arg(joinedList(m_olderTextIn)));
    if (!m_newPieces.isEmpty())
        sentences.append(m_newPieces.size() == 1
                             ? QStringLiteral("The piece they belonged to is gone, so they are in a new piece, %1.")
                                   .arg(m_newPieces.first())
                             : QStringLiteral("The pieces they belonged to are gone, so they are in new pieces: %1.")
                                   .arg(joinedList(m_newPieces)));
    if (m_lastMomentUnread)
        sentences.append(QStringLiteral("Your changes of the last moment couldn't be read."));
    if (m_leftOutForRoom)
        sentences.append(
            m_leftOutForRoom == 1
                ? QStringLiteral("One other change couldn't be kept, as the disk was full.")
                : QStringLiteral("%1 other changes couldn't be kept, as the disk was full.").arg(m_leftOutForRoom));
    // Starts with its own space, so it can be appended as it is, even when empty.
    const QString laterQuit =
        m_laterQuitLost ? QStringLiteral(" Those of a later quit couldn't be kept and are lost.") : QString();
    // Tested after the other sentences are gathered and before the next one is added: an empty
    // list here means that nothing came back from the file.
    if (m_keptAside && sentences.isEmpty())
        return couldNotSave +
            QStringLiteral(". They are kept in \u201c%1\u201d, which Scrivet can't read.").arg(*m_keptAside) +
            laterQuit;
    if (m_keptAside)
        sentences.append(QStringLiteral("What Scrivet couldn't read is kept in \u201c%1\u201d.").arg(*m_keptAside));
    // Reached only with no file kept aside. m_keptBeforeALaterSave alone gives no message, as an
    // old copy that changed nothing isn't worth telling.
    if (sentences.isEmpty()) {
        if (!m_laterQuitLost)
            return std::nullopt;
        return couldNotSave + QStringLiteral(", and couldn't keep them aside either. They are lost.");
    }
    // With one piece "Essay" back and nothing else noted: "Scrivet couldn't save your last changes
    // when it closed, so it kept them aside. They are back in “Essay”."
    const QString opening = m_keptBeforeALaterSave ? closedBeforeRemoval + u' '
                                                   : couldNotSave + QStringLiteral(", so it kept them aside. ");
    return opening + sentences.join(u' ') + laterQuit;
}

} // namespace scrivet
