/*
 * Holds the fixed wording of ten scales of prose style and a small decision table, and answers
 * questions about them. A constexpr table gives each axis its pole labels, layer, scoring kind and
 * two texts; the longer guides are built once on first use and then handed out by reference. Both
 * are indexed by the numeric value of the axis, so their order has to follow the case order of
 * VoiceAxis. suggestedVerdict joins the parts: a register axis with a known mode is looked up by
 * axis and mode, and everything else falls back on the scoring kind.
 */
#include "model/voice/VoiceAxis.h"

#include <array>

namespace scrivet {

namespace {

// One row of the table below. It holds bare pointers to string literals, which live as long as the
// program, so the whole table can be a compile-time constant; a QString is made only when an
// accessor asks for one. Rows are filled by position, and four of the six members share one type,
// so two texts in the wrong order would still compile.
struct AxisFacts {
    // The label of the low end of the scale, the one the anchor text describes at 0.
    const char16_t *left;
    // The label of the high end, described at 100. Swapping the two labels without rewriting the
    // anchor would turn the scale round for the reader only.
    const char16_t *right;
    // Decides whether the mode of a piece can change the suggested verdict: only register axes
    // have rows in registerVerdicts.
    VoiceAxisLayer layer;
    // Decides the verdict when no table row applies: `detected` leads to work, `modelJudgment` to
    // try.
    VoiceAxisScoring scoring;
    // One short line that speaks to the writer as "you".
    const char16_t *description;
    // Spells out what 0 and 100 mean and, for some axes, what must not be counted. The hedging
    // anchor, for example, says that limits on scope such as "most" are content and not hedging.
    const char16_t *anchor;
};

// These four short names keep each row's labels, layer, scoring and description together on one
// line. Five axes are core and five are register; six are detected and four are judged.
constexpr VoiceAxisLayer core = VoiceAxisLayer::core;
// The case ends in an underscore because `register` is a reserved word in C++.
constexpr VoiceAxisLayer reg = VoiceAxisLayer::register_;
constexpr VoiceAxisScoring detected = VoiceAxisScoring::detected;
constexpr VoiceAxisScoring judged = VoiceAxisScoring::modelJudgment;

// In case order.
constexpr std::array<AxisFacts, 10> facts{{
    {u"Plain", u"Ornate", core, detected, u"How much ornament your sentences carry.",
     u"0 = plain: literal statement, common words, nothing decorative. 100 = ornate: figurative language "
     u"(metaphor, personification, allusion, periphrasis), elevated or unusual diction, sentences that ask to "
     u"be admired. Figures of speech count toward ornate even when the words themselves are common."},
    {u"Hedged", u"Committed", reg, detected, u"How sure your claims sound.",
     u"0 = hedged: claims arrive softened (seems, might, perhaps, I suspect, probably), certainty is held back. "
     u"100 = committed: claims are stated flat and owned. Limits on scope (most, some, at least in part) are "
     u"content, not hedging."},
    {u"Clipped", u"Rolling", core, detected, u"How long your sentences run.",
     u"0 = clipped: short, stopping sentences and fragments; white space does work. 100 = rolling: long "
     u"sentences that gather clauses and momentum before they land. A writer who pairs a short line with a "
     u"long one should be placed by which run dominates, and the variation named in the observation."},
    {u"Cool", u"Warm", reg, judged, u"How close you let the reader stand.",
     u"0 = cool: the writer keeps the reader at a respectful distance; restraint, detachment. 100 = warm: the "
     u"writer leans toward the reader; affection, intimacy, humor shared with the reader."},
    {u"Concrete", u"Abstract", core, judged, u"Whether you name the thing or the pattern.",
     u"0 = concrete: named things, specific objects, particular moments (a chipped mug, 6:40 at the corner). "
     u"100 = abstract: patterns, categories, ideas named rather than shown (institutions, productivity, the "
     u"nature of change)."},
    {u"Absent", u"Present", reg, detected, u"How much you stand in your own writing.",
     u"0 = absent: the writer stays out of the frame; the subject is the world. 100 = present: the writer "
     u"stands in the frame — first person, their body, their reactions, their stake."},
    {u"Earnest", u"Wry", reg, judged, u"How straight you say it.",
     u"0 = earnest: meant straight, feeling stated as feeling. 100 = wry: irony, understatement, comic "
     u"exaggeration, truth told sideways."},
    {u"Direct", u"Oblique", core, judged, u"How much you say outright.",
     u"0 = direct: the point is stated; the loop is closed for the reader. 100 = oblique: the point is implied "
     u"through an image, a detail, or an ending that leaves the last step to the reader."},
    {u"Formal", u"Conversational", reg, detected, u"How formal you sound.",
     u"0 = formal: ceremonious, impersonal, institutional register; would hold up in a report or a letter to a "
     u"stranger. 100 = conversational: sounds like talking to someone — contractions, asides, casual turns. "
     u"Playful literary prose without contractions is not formal; judge the register, not the apostrophes."},
    {u"Compressed", u"Unfolded", core, detected, u"How much you pack into a sentence.",
     u"0 = compressed: an idea packed into as few words and sentences as possible; the reader unpacks it. "
     u"100 = unfolded: an idea staged across sentences — set up, turned, revealed."},
}};

// The single way into the facts table, used by every accessor that reads a label, layer, scoring
// kind or short text. It returns a reference into static storage, so the result stays valid for
// the whole run.
const AxisFacts &factsOf(VoiceAxis axis)
{
    // The position in the table is the case's number, counted from 0: index 3 is the fourth row,
    // Cool and Warm. A case inserted in the middle of the enum needs its row at the same place, or
    // each later axis would answer with its neighbour's facts. The array holds exactly ten rows:
    // an eleventh does not compile until the size is raised, while a missing one leaves null
    // pointers at the end. The subscript does no range check, so the axis must be one of the named
    // cases.
    return facts[static_cast<std::size_t>(axis)];
}

// Turns one of the static literals into a QString. The other text functions here go through it, so
// this is the one place where the encoding of the literals matters.
QString literalText(const char16_t *literal)
{
    // Without a length argument, fromUtf16 reads up to the terminating zero, which string literals
    // have. It copies the characters, so the result does not depend on the literal. The texts are
    // char16_t because QString stores UTF-16 as well, which carries characters such as the long
    // dash in the anchors through unchanged.
    return QString::fromUtf16(literal);
}

// Builds the half of a guide that speaks for one pole: when to lean that way, how to do it, and
// writers known for it. All three parameters have the same type, so their order at each call is
// kept by hand.
VoiceAxisGuide::End end(const char16_t *when, const char16_t *how, const char16_t *writers)
{
    // The values are passed by position, so this order has to match the way VoiceAxisGuide::End
    // takes them.
    return {literalText(when), literalText(how), literalText(writers)};
}

// Assembles one guide from two opening texts, the two ends and a closing text. The left end comes
// first and must be the pole that the facts table calls `left`; both ends have the same type, so
// the compiler cannot tell them apart if they are exchanged.
VoiceAxisGuide makeGuide(const char16_t *meaning, const char16_t *impact, VoiceAxisGuide::End left,
                         VoiceAxisGuide::End right, const char16_t *practice)
{
    // Both ends arrive by value, as temporaries from end(), and are moved on into the result. As
    // in end(), the order of the list decides which text lands where.
    return {literalText(meaning), literalText(impact), std::move(left), std::move(right), literalText(practice)};
}

// Builds the ten long guides, in the same order as the facts table; the comment above each entry
// names its axis. Neighbouring literals are joined by the compiler with nothing between them, so
// each piece that continues on the next line ends in its own space. Commas separate the arguments:
// a comma lost between two texts would join them into one and leave the call an argument short.
std::array<VoiceAxisGuide, 10> makeGuides()
{
    // The outer braces open the std::array and the inner ones the plain array inside it. The size
    // in the return type has to agree with the one in guide().
    return {{
        // plainOrnate
        makeGuide(
            u"How much the language itself asks to be noticed. Plain prose is a window: the reader looks through "
            u"it at the subject. Ornate prose is stained glass: the reader looks at it as well as through it.",
            u"Plain prose earns trust and speed. Ornate prose slows the reader down and makes the experience of "
            u"reading part of the meaning. Either one fails when it fights the material: ornament on bad news reads "
            u"as evasion, and plainness in an elegy can read as indifference.",
            end(u"Instructions, decisions, bad news, and the emotional peak of a piece. A plain sentence at the "
                u"moment of greatest feeling often hits hardest, because nothing stands between the reader and the "
                u"fact.",
                u"Choose the common word, state the literal thing, and let one exact detail carry the weight a "
                u"metaphor would.",
                u"George Orwell, E. B. White and Raymond Carver are known for prose the reader looks straight "
                u"through."),
            end(u"Celebration, ceremony, wonder, and any moment that should feel more than ordinary. Ornament also "
                u"works for pleasure itself, when the music of the sentence is part of the gift.",
                u"Figures that reveal something new about the thing, not figures that only decorate it. Unusual "
                u"diction placed where it lands, not spread evenly.",
                u"Vladimir Nabokov, Annie Dillard and Toni Morrison are known for language that asks to be looked "
                u"at as well as through."),
            u"Most strong writers live plain and spend ornament deliberately. A useful test for any figure: does "
            u"the reader understand the thing better because of it? If it only shows that the writer is clever, "
            u"cut it."),
        // hedgedCommitted
        makeGuide(
            u"How sure the claims sound. Hedged prose softens its claims with words like seems, might and perhaps, "
            u"and holds certainty back; committed prose states its claims flat and owns them. Saying how far a "
            u"claim reaches (most, some, in part) is precision, not hedging.",
            u"Committed prose gives the reader something to agree or argue with, and it reads as authority. Hedged "
            u"prose reads as care and honesty about the limits of what the writer knows. Commitment fails when it "
            u"claims more than the evidence holds, and the reader stops trusting it; hedging fails when every "
            u"sentence is softened, and the reader can no longer tell what the writer actually thinks.",
            end(u"Real uncertainty, early findings, predictions, and claims about other people's minds or motives. "
                u"A hedge placed exactly where the doubt lives tells the reader where the ground is soft.",
                u"Hedge once, at the point of real doubt, and say what the doubt is. Prefer a specific qualifier "
                u"(in two of the three trials) to a vague one (it seems).",
                u"Michel de Montaigne, Oliver Sacks and Rebecca Solnit are known for thinking on the page with "
                u"their doubts in view."),
            end(u"Recommendations, arguments, instructions, and any claim you have checked. The reader of a "
                u"proposal or a decision wants to know where you stand.",
                u"State the claim in the active voice and cut the softeners. If a sentence feels too bold, check "
                u"the evidence rather than adding a maybe.",
                u"James Baldwin, Susan Sontag and Christopher Hitchens are known for claims stated flat and "
                u"owned."),
            u"Commit by default and hedge by exception. Underline every softener in a paragraph: each one should "
            u"mark a doubt you could name if someone asked. The ones that only protect you from being wrong can "
            u"go."),
        // clippedRolling
        makeGuide(
            u"How long the sentences run. Clipped prose moves in short, stopping sentences and fragments, and lets "
            u"white space do some of the work; rolling prose builds long sentences that gather clauses and momentum "
            u"before they land.",
            u"Short sentences hit hard and read fast, and each statement stands on its own. Long sentences carry "
            u"the reader along and can hold a whole line of thought, or a rush of feeling, in one breath. Clipped "
            u"prose fails when it turns choppy and every thought lands with the same thud; rolling prose fails "
            u"when the reader loses the thread before the sentence arrives.",
            end(u"Action, shock, instructions and endings. A short sentence after long ones is the strongest "
                u"emphasis prose has.",
                u"One idea to a sentence. Cut the joining words where a full stop will do, and let a fragment stand "
                u"when the thought is complete without a verb.",
                u"Ernest Hemingway, Raymond Carver and James Ellroy are known for short, stopping sentences."),
            end(u"Reflection, description, memory, and moments of accumulation, where one thing leads to the next "
                u"and the reader should feel the build.",
                u"Put the main clause early and keep it clear, then add to it; use parallel structure so the reader "
                u"always knows where they are, and end on the word that matters.",
                u"Henry James, Virginia Woolf and W. G. Sebald are known for long sentences that gather as they "
                u"go."),
            u"Vary the length on purpose: a run of long sentences makes a short one land, and a run of short ones "
            u"makes a long one feel like release. Read the paragraph aloud; where you run out of breath, or where "
            u"every stop sounds the same, change the rhythm. Scrivet places you by whichever run dominates your "
            u"writing and names the variation separately, so pairing short lines with long ones does not average "
            u"you into the middle."),
        // coolWarm
        makeGuide(
            u"How close the writer lets the reader stand. Cool prose keeps the reader at a respectful distance, "
            u"with restraint and detachment; warm prose leans toward the reader, with affection, intimacy or humor "
            u"shared between them.",
            u"Cool prose earns respect and lets the facts carry their own weight; the reader feels trusted to "
            u"respond in their own way. Warm prose makes the reader feel met and invited in. Coolness fails when it "
            u"reads as indifference or superiority; warmth fails when it presumes a closeness the reader has not "
            u"offered, and tips into gush or flattery.",
            end(u"Reports, formal requests, hard news for a stranger, and painful material strong enough to stand "
                u"on its own. Restraint around a painful subject often moves a reader more than open feeling.",
                u"Report rather than react. Leave out the adjectives that tell the reader how to feel, keep "
                u"yourself at the edges, and let the details do the feeling.",
                u"Joan Didion, Kazuo Ishiguro and J. M. Coetzee are known for a controlled, reserved distance."),
            end(u"Letters, personal essays, thanks, encouragement, and any piece whose reader you know and like. "
                u"Warmth also helps when you need a reader's goodwill before you ask for something.",
                u"Speak to the reader as yourself, share a small admission or a joke, and show that you have the "
                u"reader in mind: what they know, what they might be feeling.",
                u"Nora Ephron, Anne Lamott and E. B. White in his letters are known for drawing the reader "
                u"close."),
            u"Match the distance to the relationship you have, or want, with this reader. A useful test: would you "
            u"say this sentence, in this tone, to this person's face? If it sounds stiff, move closer; if it "
            u"claims a friendship you have not earned, step back."),
        // concreteAbstract
        makeGuide(
            u"Whether the writer names the thing or the pattern. Concrete prose deals in particular things, objects "
            u"and moments (a chipped mug, 6:40 at the corner); abstract prose deals in patterns, categories and "
            u"ideas named rather than shown.",
            u"Concrete detail makes the reader see, and it makes a claim believable because the reader can check "
            u"it against the picture. Abstraction lets the reader think about many cases at once and see the shape "
            u"behind them. Concrete prose fails when the details pile up and never add up to a point; abstract "
            u"prose fails when the reader has nothing to picture and the words slide past without leaving a "
            u"mark.",
            end(u"Stories, description, persuasion, and the opening of nearly anything. One specific example "
                u"convinces more readers than a paragraph of general claims.",
                u"Replace the category with one member of it: not furniture but a folding chair, not recently but "
                u"last Tuesday. Use numbers, names, places and the senses.",
                u"John McPhee, Elizabeth Bishop and William Carlos Williams are known for the exact, named "
                u"thing."),
            end(u"Analysis, theory, summary and conclusions, when the reader needs the principle that ties the "
                u"examples together.",
                u"Define the abstract term once, hold it steady, and tie it to at least one example the reader can "
                u"picture before you build on it.",
                u"Ralph Waldo Emerson, Hannah Arendt and Susan Sontag are known for thinking in ideas and "
                u"categories."),
            u"Move up and down the ladder: an abstract claim, then a concrete case, then back up to what the case "
            u"shows. If you cannot point to an example of what a sentence claims, the sentence is not ready; if a "
            u"detail serves no point, ask why it is there."),
        // absentPresent
        makeGuide(
            u"How much the writer stands in their own writing. Absent prose keeps the writer out of the frame so "
            u"that the subject is the world; present prose puts the writer in it, with the first person, their "
            u"body, their reactions and their stake.",
            u"Absence gives prose authority and lets the subject fill the reader's attention. Presence gives the "
            u"reader a person to trust and follow, and makes the writer's stake part of the meaning. Absence fails "
            u"when the reader wonders who is speaking and why they care; presence fails when the writer crowds out "
            u"the subject and the piece becomes about them.",
            end(u"Reports, news, instructions, academic work, and any piece where the subject matters more than the "
                u"messenger.",
                u"Make the world the subject of your sentences. Keep yourself out unless you are part of the "
                u"evidence, and let your judgment show in what you select rather than in what you say about "
                u"yourself.",
                u"Gustave Flaubert, Rachel Carson and John McPhee are known for keeping the writer out of the "
                u"frame."),
            end(u"Personal essays, memoir, letters, and arguments in which your experience is the evidence. A reader "
                u"who knows why you care reads more generously.",
                u"Say I where you were there. Put your body and your reactions on the page, and say once, plainly, "
                u"why this matters to you.",
                u"Michel de Montaigne, James Baldwin and Joan Didion in her essays are known for standing in the "
                u"frame."),
            u"Step in when you are evidence and step out when you are in the way. Test each I: if the sentence "
            u"tells the reader something they need, keep it; if it only reports that you noticed something, cut to "
            u"the thing you noticed."),
        // earnestWry
        makeGuide(
            u"How straight the writer says it. Earnest prose means what it says and states feeling as feeling; "
            u"wry prose works through irony, understatement and comic exaggeration, and tells the truth sideways.",
            u"Earnestness asks the reader to take the writer at their word, and when it works the plain admission "
            u"moves them. Wryness invites the reader into a shared knowingness and can make a hard truth easy to "
            u"hear. Earnestness fails when it turns solemn or sentimental and the reader feels pressed; wryness "
            u"fails when it becomes a shield, and the reader never learns what the writer actually feels.",
            end(u"Grief, gratitude, apology, love, and any moment when the reader needs to know you mean it. Irony "
                u"at these moments reads as evasion.",
                u"Name the feeling directly, and once. Keep the sentence plain, and trust the reader not to need a "
                u"joke to get through it.",
                u"Mary Oliver, Marilynne Robinson and Wendell Berry are known for meaning exactly what they say."),
            end(u"Complaints, satire, the absurdities of institutions and daily life, and subjects so heavy that a "
                u"straight face would crush them.",
                u"Understate: describe the ridiculous thing in a calm, even voice and let the reader notice. Save "
                u"exaggeration for a single stroke, and make sure the reader can still find what you really think.",
                u"Jane Austen, Nora Ephron and David Sedaris are known for telling the truth sideways."),
            u"Use wryness to open the door and earnestness to walk through it: many of the best pieces are funny "
            u"until the one sentence that is not. If you find yourself joking at every turn where feeling should "
            u"be, try saying one of those things straight."),
        // directOblique
        makeGuide(
            u"How much the writer says outright. Direct prose states the point and closes the loop for the reader; "
            u"oblique prose implies the point through an image, a detail, or an ending that leaves the last step "
            u"to the reader.",
            u"Directness is efficient and hard to misread, and a reader who has to act on a piece is grateful for "
            u"it. Obliqueness makes the reader complete the meaning, so it lands harder and stays longer. "
            u"Directness fails when it explains what the reader already felt and flattens the moment; obliqueness "
            u"fails when the reader misses the point altogether or feels it is being withheld.",
            end(u"Requests, arguments, instructions, feedback, and any piece whose reader must decide or act. Say "
                u"what you want in the first lines.",
                u"State the point in one sentence, early, and then support it. End by saying what follows from it.",
                u"George Orwell, Bertrand Russell and Atul Gawande are known for stating the point and closing the "
                u"loop."),
            end(u"Stories, poems, personal essays and endings, where the reader's own moment of recognition is the "
                u"effect you want.",
                u"Choose the image or detail that carries the meaning, place it where it will be noticed, and stop "
                u"before you explain it.",
                u"Anton Chekhov, Alice Munro and Ernest Hemingway are known for leaving the last step to the "
                u"reader."),
            u"Be direct about what the reader must do and oblique about what they should feel. A test for an "
            u"ending: cover your last sentence; if the piece still lands without it, that sentence was "
            u"explaining."),
        // formalConversational
        makeGuide(
            u"How formal the writing sounds. Formal prose is ceremonious, impersonal and institutional, the "
            u"register that would hold up in a report or a letter to a stranger; conversational prose sounds like "
            u"talking to someone, with contractions, asides and casual turns. Scrivet judges distance and ceremony "
            u"rather than counting apostrophes, so playful prose without a single contraction can still read as "
            u"conversational.",
            u"Formality signals care and respect for an occasion, and it travels well to readers who do not know "
            u"you. Conversation makes the reader feel spoken to and keeps them reading. Formality fails when it "
            u"turns stiff and bureaucratic and hides both the person and the point; conversation fails when it is "
            u"too casual for the occasion and costs the writer the reader's confidence.",
            end(u"Applications, official letters, academic papers, reports, and first contact with someone senior "
                u"or unknown.",
                u"Write full forms rather than contractions, choose precise standard words over slang, and keep "
                u"asides out. Formal does not mean inflated: use the plain word when it is also the correct one.",
                u"Edward Gibbon, Samuel Johnson and Henry James are known for a ceremonious, formal register."),
            end(u"Emails to colleagues, blog posts, personal essays, speeches, and any piece that should sound like "
                u"a person talking.",
                u"Write the way you would explain it across a table: contractions where you would say them, a "
                u"question to the reader, an aside in brackets or after a dash.",
                u"Mark Twain, Nora Ephron and Bill Bryson are known for prose that sounds like talk."),
            u"Set the register by the reader and the occasion, then hold it steady; a sudden lurch from formal to "
            u"chatty jars more than either. Read a passage aloud as if to the reader in person: if you would never "
            u"say it that way, move a step toward conversation; if you would say it only to a friend, move a step "
            u"back."),
        // compressedUnfolded
        makeGuide(
            u"How much the writer packs into a sentence. Compressed prose packs an idea into as few words and "
            u"sentences as possible and leaves the reader to unpack it; unfolded prose stages an idea across "
            u"several sentences, setting it up, turning it and revealing it.",
            u"Compression respects the reader's time and makes lines that stick, as aphorisms and headlines do. "
            u"Unfolding walks the reader through the idea step by step, so they arrive at the point together with "
            u"the writer. Compression fails when the reader cannot unpack what was packed and has to read twice; "
            u"unfolding fails when it spells out what the reader already has and the pace drags.",
            end(u"Summaries, openings, closings, instructions for experts, and any line you want quoted.",
                u"Cut every word that carries no meaning, merge sentences that repeat a subject, and choose verbs "
                u"that do the work of a phrase.",
                u"Francis Bacon, Emily Dickinson and Lydia Davis are known for packing an idea into a few words."),
            end(u"Explanations for newcomers, complex arguments, stories with a reveal, and ideas the reader will "
                u"resist at first.",
                u"Give the idea a setup, a turn and a landing, each in its own sentence. Use examples as steps, and "
                u"tell the reader where you are going.",
                u"Carl Sagan, Stephen Jay Gould and Oliver Sacks are known for unfolding an idea step by step."),
            u"Compress what the reader already knows and unfold what is new to them. A quick check: give a "
            u"sentence to someone outside the subject; if they need it explained, unfold it, and if they could "
            u"have written it themselves, compress it."),
    }};
}

// The suggested verdicts of a register axis, by mode in Mode's case order.
struct RegisterVerdicts {
    // The row names its axis because register axes are scattered through the case order, so a
    // row's position says nothing about which axis it serves.
    VoiceAxis axis;
    // Indexed by the numeric value of the mode. The six entries must stay in step with Mode: a new
    // case there needs a new column in every row and a larger size here.
    std::array<VoiceVerdict, 6> byMode;
};

// One-letter names let the verdicts below line up as a grid that can be read by column. `try_`
// carries an underscore because `try` is a C++ keyword. The names are visible down to the end of
// the unnamed namespace and beyond it in this source, so a local variable of the same name would
// hide them.
constexpr VoiceVerdict w = VoiceVerdict::work, t = VoiceVerdict::try_, l = VoiceVerdict::leave;

// Columns: narrative, analytical, transactional, artistic, reflective, ambiguous.
constexpr std::array<RegisterVerdicts, 5> registerVerdicts{{
    {VoiceAxis::hedgedCommitted, {t, w, w, l, l, t}},
    {VoiceAxis::coolWarm, {t, l, w, t, t, t}},
    {VoiceAxis::absentPresent, {t, l, t, t, l, t}},
    {VoiceAxis::earnestWry, {t, l, t, t, t, t}},
    {VoiceAxis::formalConversational, {t, t, w, t, l, t}},
}};

// The label and meaning of each verdict, in case order.
struct VerdictWords {
    // The short name of the verdict, returned by label().
    const char16_t *label;
    // A phrase without capital or full stop, so it can stand inside a longer sentence.
    const char16_t *meaning;
};

// Indexed by the verdict's number, as the facts are by axis, so the order here has to follow the
// cases of VoiceVerdict: work, try, leave.
constexpr std::array<VerdictWords, 3> verdictWords{{
    {u"Work", u"worth coaching toward"},
    {u"Try", u"worth one experiment"},
    {u"Leave", u"right for this kind of writing"},
}};

// Serves label() and meaning() alike, so the two cannot drift apart on which row belongs to a
// verdict.
const VerdictWords &wordsOf(VoiceVerdict verdict)
{
    // As with the axes, the subscript is not range-checked and expects a named case.
    return verdictWords[static_cast<std::size_t>(verdict)];
}

} // namespace

// The first of the pair is the pole at 0 and the second the pole at 100, so the Formal and
// Conversational axis gives "Formal" first.
std::pair<QString, QString> poleLabels(VoiceAxis axis)
{
    // Both strings are made anew at each call and belong to the caller.
    return {literalText(factsOf(axis).left), literalText(factsOf(axis).right)};
}

// Returns the one-line text that addresses the writer, not the scale definition, which
// anchorDefinition gives.
QString axisDescription(VoiceAxis axis)
{
    return literalText(factsOf(axis).description);
}

// Returns the text that fixes the two ends of the 0 to 100 scale. The wording sets what a number
// on the axis means, so changing it changes how numbers placed under the older wording should be
// read.
QString anchorDefinition(VoiceAxis axis)
{
    return literalText(factsOf(axis).anchor);
}

// Returns a reference to a shared guide, not a copy. It stays valid until the program's static
// objects are destroyed, so callers may keep it while the program runs but should not use it from
// the destructor of another static object.
const VoiceAxisGuide &guide(VoiceAxis axis)
{
    // Built when the first guide is asked for, so a run that shows none does not pay for the many
    // strings. The language guarantees that the initialization happens once, even if several
    // threads arrive together; after that the array is only read.
    static const std::array<VoiceAxisGuide, 10> guides = makeGuides();
    // Uses the same numbering as factsOf, so the two tables have to be extended or reordered
    // together. If only one were changed, an axis would show the right labels above another axis's
    // guide.
    return guides[static_cast<std::size_t>(axis)];
}

// Tells the core axes from the register axes. A register axis should also have a row in
// registerVerdicts, since suggestedVerdict searches there only for axes of that layer.
VoiceAxisLayer layer(VoiceAxis axis)
{
    return factsOf(axis).layer;
}

// Tells whether an axis is marked as detected or as a matter of model judgment. Changing the mark
// in the table also changes the verdict that suggestedVerdict falls back on.
VoiceAxisScoring scoring(VoiceAxis axis)
{
    return factsOf(axis).scoring;
}

// Gives the capitalized word for a verdict: "Work", "Try" or "Leave".
QString label(VoiceVerdict verdict)
{
    return literalText(wordsOf(verdict).label);
}

// Gives the explanation that goes with label(): for `leave` it is "right for this kind of
// writing", which says the present style suits the piece rather than that the axis is unimportant.
QString meaning(VoiceVerdict verdict)
{
    return literalText(wordsOf(verdict).meaning);
}

// Chooses in two steps: first the table, by axis and mode, then the scoring kind. For Cool and
// Warm, an analytical piece gives leave, a transactional one gives work, and no mode at all gives
// try, because that axis is judged. Leave can come only from the table, so a core axis, or any
// axis without a mode, gets work or try.
VoiceVerdict suggestedVerdict(VoiceAxis axis, std::optional<Mode> mode)
{
    // Both conditions are needed. Core axes have no rows, so for them the mode makes no
    // difference: Plain and Ornate gives work in every mode. Without a mode there is no column to
    // choose, and the optional must not be read.
    if (layer(axis) == VoiceAxisLayer::register_ && mode) {
        // A plain search is enough for five rows, and it leaves their order free. Should a
        // register axis have no row, the loop ends without a match and the fallback below answers,
        // so a forgotten row shows up as a verdict that ignores the mode and not as an error.
        for (const RegisterVerdicts &row : registerVerdicts) {
            // The axis picks the row and the mode's number picks the column. Hedged and Committed
            // with an artistic mode, the fourth column at index 3, gives leave.
            if (row.axis == axis)
                return row.byMode[static_cast<std::size_t>(*mode)];
        }
    }
    // The fallback for core axes, for a missing mode and for a register axis without a row.
    // Without a mode, Hedged and Committed gives work because it is detected, while Earnest and
    // Wry gives try because it is judged.
    return scoring(axis) == VoiceAxisScoring::detected ? VoiceVerdict::work : VoiceVerdict::try_;
}

} // namespace scrivet
