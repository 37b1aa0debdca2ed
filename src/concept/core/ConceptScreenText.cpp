// The sentences and labels the Concept room's screen shows.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "model/project/Project.h"

namespace scrivet {

// Counts only the writer's turns among those shown: one gives "1 response", two give "2
// responses".
QString ConceptViewModel::sessionLine() const
{
    const qint64 count = writerTurnCount();
    if (count == 0)
        return QStringLiteral("New session");
    return QStringLiteral("Session 1 \u00b7 %1 response%2")
        .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("s"));
}

// Names a source turn by its place among the turns on screen, so the number can differ from its
// stored order index. A source that is not on screen, such as a turn of another prompt, falls back
// to the general label.
QString ConceptViewModel::noteSourceLabel(const WorkingNote &note) const
{
    const std::optional<QUuid> source = note.sourceTurnID();
    if (!source)
        return note.kind() == WorkingNote::Kind::writerPinned ? QStringLiteral("Manual")
                                                              : QStringLiteral("From conversation");
    for (qsizetype i = 0; i < m_visibleTurns.size(); ++i) {
        // Positions are shown from one: the turn at index 0 is "Message 1", and mentor turns are
        // counted too.
        if (m_visibleTurns[i]->id() == *source)
            return QStringLiteral("Message ") + QString::number(i + 1);
    }
    return QStringLiteral("From conversation");
}

// This title, the route title below and the explanation text all ask routesToAssembly, so they
// name the same destination.
QString ConceptViewModel::headToTitle() const
{
    return routesToAssembly() ? QStringLiteral("Head to Assembly") : QStringLiteral("Head to Composition");
}

QString ConceptViewModel::moveOnRouteTitle() const
{
    return routesToAssembly() ? QStringLiteral("Build it in Assembly")
                              : QStringLiteral("Have Scrivet draft it from our conversation");
}

// The same three-answer minimum as in showsTransitionCard, but without its conditions on coverage,
// streaming and dismissal.
bool ConceptViewModel::showsHeadToButton() const
{
    return writerTurnCount() >= 3;
}

// Joins the choices in a fixed order. The draft choice appears only when a draft was pasted, and
// the middle one takes its name from headToTitle so that the text matches that title.
QString ConceptViewModel::transitionExplanation() const
{
    QString text = QStringLiteral("Looks like there's enough here to build from. Ways to move:\n\n");
    if (pastedDraft())
        text += QStringLiteral(
            "\u2022 Bring my draft \u2014 carries the draft you pasted here into Composition, word for word.\n");
    text += QStringLiteral("\u2022 ") + headToTitle() + QStringLiteral(" \u2014 ") +
        (routesToAssembly()
             ? QStringLiteral("Assembly opens with a scaffolded skeleton \u2014 section prompts plus your own quoted "
                              "fragments \u2014 so you build around what we've already gathered.")
             : QStringLiteral("Scrivet drafts a first pass from this conversation; you revise from there."));
    // The leading line break ends the choice before it, which carries none of its own, unlike the
    // pasted-draft line.
    text += QStringLiteral(
        "\n\u2022 I've got it \u2014 drops you straight into an empty draft if you'd rather compose freely.\n"
        "\u2022 Keep talking \u2014 stay in the conversation a bit longer.\n\n"
        "The conversation and your working notes are saved either way; you can return to Discovery whenever.");
    return text;
}

// Empty both without an active piece and for a piece whose form is not yet known.
std::optional<QString> ConceptViewModel::crumbFormWord() const
{
    Project *project = activeProject();
    const std::optional<FormClassifier> form = project ? project->formClassifier() : std::nullopt;
    if (!form)
        return std::nullopt;
    switch (*form) {
    case FormClassifier::essay: return QStringLiteral("Essay");
    case FormClassifier::speech: return QStringLiteral("Speech");
    case FormClassifier::letter: return QStringLiteral("Letter");
    case FormClassifier::note: return QStringLiteral("Note");
    case FormClassifier::poem: return QStringLiteral("Poem");
    case FormClassifier::other: return QStringLiteral("Something Else");
    }
    // Reached only by a value outside the listed forms. With no default case, a compiler can warn
    // when a new form is not handled here.
    return std::nullopt;
}

// Only an empty title is replaced; one made of spaces is returned as it is.
QString ConceptViewModel::pieceTitle() const
{
    Project *project = activeProject();
    if (!project || project->title().isEmpty())
        return QStringLiteral("Untitled");
    return project->title();
}

QString ConceptViewModel::dimensionShortLabel(CoverageDimension dimension)
{
    switch (dimension) {
    case CoverageDimension::argument: return QStringLiteral("ARG");
    case CoverageDimension::tension: return QStringLiteral("TEN");
    case CoverageDimension::voice: return QStringLiteral("VOI");
    case CoverageDimension::audience: return QStringLiteral("AUD");
    case CoverageDimension::structure: return QStringLiteral("STR");
    case CoverageDimension::context: return QStringLiteral("CON");
    }
    return {};
}

// Only the first letter is changed, so a raw value of "voice" would read "Voice". The raw value
// must not be empty, since its first character is written in place.
QString ConceptViewModel::dimensionName(CoverageDimension dimension)
{
    QString raw = rawValue(dimension);
    raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace scrivet
