/*
 * Supplies the fixed texts of the guided sitting and finds single entries among them. The make
 * functions in the unnamed namespace each build one block of content; the public accessors call
 * them once, on first use, and hand out references to the stored result. The lookups go through
 * those same accessors and return copies, or none when nothing matches. There is no mutable state:
 * after the first call every list stays as it was built.
 */
#include "model/voice/VoiceSittingContent.h"

#include <algorithm>

namespace scrivet {

namespace {

using Pair = VoiceSittingContent::Pair;
using ParagraphSource = VoiceSittingContent::ParagraphSource;
using Refusal = VoiceSittingContent::Refusal;

std::vector<Pair> makePairs()
{
    // Long texts are split into adjacent literals that the compiler joins with nothing between
    // them, so the space at the end of a piece is part of the sentence. In "pair-3", "each of us "
    // followed by "waiting" would run together without it. The ids are plain text and are not
    // computed from the position, so inserting or moving an entry does not renumber the others.
    return {
        {QStringLiteral("pair-1"), VoiceAxis::plainOrnate,
         QStringLiteral("The bakery closes at two, so the regulars come early."),
         QStringLiteral("The bakery shutters at two, and so its faithful come in the grey hour before."),
         QStringLiteral("You chose the sentence that stays out of its own way."),
         QStringLiteral("You'll spend a few words to leave a picture behind."),
         QStringLiteral("the bakery closes at two, so regulars arrive early.")},
        {QStringLiteral("pair-2"), VoiceAxis::hedgedCommitted,
         QStringLiteral("I think the new bus route might save most people a few minutes, though it's hard to say."),
         QStringLiteral("The new bus route saves most people a few minutes."),
         QStringLiteral("You leave room for being wrong, and you say so."),
         QStringLiteral("You say what you think and let it stand."),
         QStringLiteral("the new bus route saves most people a few minutes.")},
        {QStringLiteral("pair-3"), VoiceAxis::clippedRolling,
         QStringLiteral("The train was late. Again. We stood on the platform and said nothing."),
         QStringLiteral(
             "The train was late again, so we stood on the platform in the cold and said nothing, each of us "
             "waiting for someone else to be the first to complain."),
         QStringLiteral("You let short lines do the work and trust the pause after them."),
         QStringLiteral("You let a sentence gather speed before it lands."),
         QStringLiteral("the train was late again and we waited without talking.")},
        {QStringLiteral("pair-4"), VoiceAxis::coolWarm,
         QStringLiteral("The old neighbours moved away in March; the house next door has been empty since."),
         QStringLiteral("You'd have liked our old neighbours. They moved away in March, and the house next door still "
                        "looks a little lonely."),
         QStringLiteral("You keep a respectful distance and let the reader come to you."),
         QStringLiteral("You lean toward the reader as if they were already a friend."),
         QStringLiteral("the neighbours moved away in March and the house next door is empty.")},
        {QStringLiteral("pair-5"), VoiceAxis::concreteAbstract,
         QStringLiteral("By seven the café on the corner has a queue of nurses, two builders and a man with a dog."),
         QStringLiteral("By seven the café on the corner draws a cross-section of the neighbourhood's working life."),
         QStringLiteral("You name the thing and let the reader see it."),
         QStringLiteral("You name the pattern and let the reader think about it."),
         QStringLiteral("by seven the corner café is full of all kinds of local people.")},
        {QStringLiteral("pair-6"), VoiceAxis::absentPresent,
         QStringLiteral("The river rose a metre overnight and covered the footpath."),
         QStringLiteral("I woke to find the river had risen a metre overnight, and I stood at the window watching it "
                        "cover the footpath."),
         QStringLiteral("You stay out of the frame and let the world be the subject."),
         QStringLiteral("You stand in the frame and let the reader see you there."),
         QStringLiteral("the river rose a metre overnight and covered the footpath.")},
        {QStringLiteral("pair-7"), VoiceAxis::earnestWry,
         QStringLiteral("Moving house is exhausting, and it took us weeks to feel settled."),
         QStringLiteral("Moving house is about as restful as a marathon, and we felt settled after a brisk few weeks."),
         QStringLiteral("You say it straight and mean it."),
         QStringLiteral("You tell the truth sideways and trust the reader to smile."),
         QStringLiteral("moving house is tiring and it took weeks to feel settled.")},
        {QStringLiteral("pair-8"), VoiceAxis::directOblique,
         QStringLiteral("My father never said he was proud of me, but I knew he was."),
         QStringLiteral(
             "My father never said much, but he kept every one of my school reports in a folder by his bed."),
         QStringLiteral("You close the loop and state the point."),
         QStringLiteral("You leave the last step to the reader."),
         QStringLiteral("my father never said he was proud of me, but he was.")},
        {QStringLiteral("pair-9"), VoiceAxis::formalConversational,
         QStringLiteral("Residents are advised that the car park will be closed for resurfacing on Monday."),
         QStringLiteral("Heads up: the car park's shut on Monday while they redo the surface."),
         QStringLiteral("You reach for the register that holds up under scrutiny."),
         QStringLiteral("You write the way you'd explain it across a table."),
         QStringLiteral("the car park is closed on Monday for resurfacing.")},
        {QStringLiteral("pair-10"), VoiceAxis::compressedUnfolded, QStringLiteral("Cheap shoes cost more in the end."),
         QStringLiteral(
             "The cheap shoes looked like a bargain. By winter the soles had split, and the second pair cost "
             "more than the good ones would have."),
         QStringLiteral("You pack the idea tight and let the reader unpack it."),
         QStringLiteral("You stage the idea so the reader arrives at it with you."),
         QStringLiteral("cheap shoes end up costing more.")},
    };
}

// Builds a second pair for seven of the ten axes; coolWarm, earnestWry and directOblique have
// none, so callers must cope with an axis that has no reserve. Fields and poles follow the same
// order as in makePairs. The notes differ in kind: "Plain again. That's two." only makes sense
// when the writer has already chosen that same pole once on the axis, whereas the notes of the
// main pairs stand on their own.
std::vector<Pair> makeReservePairs()
{
    // Each id repeats the axis beside it by hand, as in "reserve-plainOrnate" with
    // VoiceAxis::plainOrnate. Nothing checks that the two agree: reservePair() goes by the axis
    // and pair() by the id, so a mismatch would make the two lookups disagree about the same
    // entry. A second entry for an axis would never be returned by reservePair(), which stops at
    // the first.
    return {
        {QStringLiteral("reserve-plainOrnate"), VoiceAxis::plainOrnate,
         QStringLiteral("The library opens at nine, so people line up early."),
         QStringLiteral("The library wakes at nine, so its devoted assemble early."),
         QStringLiteral("Plain again. That's two."), QStringLiteral("Ornament again. That's two."),
         QStringLiteral("the library opens at nine and people queue early.")},
        {QStringLiteral("reserve-hedgedCommitted"), VoiceAxis::hedgedCommitted,
         QStringLiteral("It seems likely that the shop on the high street will close before the summer."),
         QStringLiteral("The shop on the high street will close before the summer."),
         QStringLiteral("Hedged again. That's two."), QStringLiteral("Committed again. That's two."),
         QStringLiteral("the shop on the high street will close before summer.")},
        {QStringLiteral("reserve-clippedRolling"), VoiceAxis::clippedRolling,
         QStringLiteral("The power went out. We found candles. Dinner was cold."),
         QStringLiteral("When the power went out we felt our way through the drawers for candles and ended up eating a "
                        "cold dinner by their small, unsteady light."),
         QStringLiteral("Short again. That's two."), QStringLiteral("Long again. That's two."),
         QStringLiteral("the power went out, we found candles and ate a cold dinner.")},
        {QStringLiteral("reserve-concreteAbstract"), VoiceAxis::concreteAbstract,
         QStringLiteral("Mrs Patel at number twelve takes in parcels for the whole street."),
         QStringLiteral("On our street, neighbours quietly look after one another's deliveries."),
         QStringLiteral("The named thing again. That's two."), QStringLiteral("The pattern again. That's two."),
         QStringLiteral("one neighbour takes in parcels for the whole street.")},
        {QStringLiteral("reserve-absentPresent"), VoiceAxis::absentPresent,
         QStringLiteral("Snow closed the school for three days."),
         QStringLiteral(
             "Snow closed the school for three days, and I was home with the children for every one of them."),
         QStringLiteral("Out of the frame again. That's two."), QStringLiteral("In the frame again. That's two."),
         QStringLiteral("snow closed the school for three days.")},
        {QStringLiteral("reserve-formalConversational"), VoiceAxis::formalConversational,
         QStringLiteral("Please be advised that the meeting has been moved to Thursday."),
         QStringLiteral("Quick one: we've moved the meeting to Thursday."), QStringLiteral("Formal again. That's two."),
         QStringLiteral("Conversational again. That's two."), QStringLiteral("the meeting has moved to Thursday.")},
        {QStringLiteral("reserve-compressedUnfolded"), VoiceAxis::compressedUnfolded,
         QStringLiteral("Rain on the wedding day; nobody minded."),
         QStringLiteral(
             "It rained on the wedding day. Everyone had worried about it for weeks, and then, when it came, "
             "nobody seemed to mind at all."),
         QStringLiteral("Packed tight again. That's two."), QStringLiteral("Unfolded again. That's two."),
         QStringLiteral("it rained on the wedding day and nobody minded.")},
    };
}

// Builds the paragraphs to be rewritten, in the order id, mode, title, kind, text. The mode does
// not identify an entry: "library" and "sleep" are both analytical, and "order" and "letter" are
// both transactional. Only the id is unique, and the kind tells such neighbours apart, here
// "Argument" from "Scholarly" and "Request" from "Letter". Code that needs one particular
// paragraph should therefore keep its id and not its mode.
std::vector<ParagraphSource> makeParagraphSources()
{
    // The prose is deliberately even in tone, as it is the raw material for a rewrite and not a
    // model of style. Livelier wording here would hand the writer a voice to copy. As in the
    // pairs, the trailing space inside each split literal keeps the words apart.
    return {
        {QStringLiteral("weekend"), Mode::narrative, QStringLiteral("A weekend"), QStringLiteral("Story"),
         QStringLiteral("It rained for most of Saturday, so we stayed inside and did some chores we had been putting "
                        "off. The house was quiet and a little cold. On Sunday the weather cleared, and we went for a "
                        "walk by the lake. It was a good weekend overall, partly productive and partly restful.")},
        {QStringLiteral("coat"), Mode::reflective, QStringLiteral("Something kept"), QStringLiteral("Reflection"),
         QStringLiteral("There is a coat in the hall closet that I have not worn in years. It no longer fits well, and "
                        "the lining is torn near one pocket. Every spring I plan to give it away, and every spring I "
                        "put it back. I am not sure why I keep it, but I think it has something to do with the winter "
                        "I bought it.")},
        {QStringLiteral("kitchen"), Mode::artistic, QStringLiteral("A kitchen"), QStringLiteral("Description"),
         QStringLiteral("The kitchen is quiet in the early morning. Light comes in through the window over the sink "
                        "and falls across the table. There are two cups on the counter and a plant on the windowsill "
                        "that needs water. The refrigerator hums, and somewhere outside a dog is barking.")},
        {QStringLiteral("library"), Mode::analytical, QStringLiteral("A proposal"), QStringLiteral("Argument"),
         QStringLiteral("The town is thinking about closing the library on Sundays to save money. The savings would "
                        "probably be small, and Sunday is one of the busiest days. Many families use it then, "
                        "especially students with weekend assignments. There may be better ways to cut costs, such "
                        "as shorter hours on quiet weekday mornings.")},
        {QStringLiteral("sleep"), Mode::analytical, QStringLiteral("A study"), QStringLiteral("Scholarly"),
         QStringLiteral("Several studies have examined the relationship between sleep and academic performance in "
                        "adolescents. Most of this research suggests that students who sleep longer tend to earn "
                        "higher grades, although the size of the effect varies between studies. It is not yet clear "
                        "whether sleep improves performance directly, or whether both are shaped by other factors, "
                        "such as stress or family routines.")},
        {QStringLiteral("order"), Mode::transactional, QStringLiteral("An order"), QStringLiteral("Request"),
         QStringLiteral("Hello, I am writing about the order I placed two weeks ago. It has not arrived yet, and the "
                        "tracking page has not changed in several days. I would like to know when it is likely to "
                        "arrive, or whether it can be sent again. Thank you for your help with this.")},
        {QStringLiteral("letter"), Mode::transactional, QStringLiteral("To Maya"), QStringLiteral("Letter"),
         QStringLiteral("Dear Maya, thank you for your note last week. I was glad to hear that the new job is going "
                        "well and that you have settled into the apartment. Things here are mostly the same, although "
                        "the garden has finally started to recover. I would like to visit sometime this spring, if "
                        "that works for you. Let me know which weekends are best.")},
    };
}

// Builds the single small page: three prompts to choose from, the sentence ceiling, the
// explanation and the line shown as a note beforehand. The fields are positional again, with the
// inner braces forming the options list; the last two are both strings and could be swapped
// without an error.
VoiceSittingContent::SmallPage makeSmallPage()
{
    // The ceiling is stated twice: as the number 4 after the list, and in words as "Four sentences
    // or fewer" at the end of each of the three prompts. Nothing derives one from the other, so a
    // change to the limit has to be made in all four places.
    return {
        {QStringLiteral("The thing nearest your hand. Look at it or pick it up. Tell someone about it — what it is, "
                        "what it's for, or anything else. Four sentences or fewer."),
         QStringLiteral(
             "Explain how you make your morning coffee or tea to someone who's never made it. Four sentences "
             "or fewer."),
         QStringLiteral("Tell the chair you're sitting in one thing you'd change about it. Four sentences or fewer.")},
        4,
        QStringLiteral("It can become a description, instructions, a small story, an opinion, or a joke. Which one you "
                       "make is part of what I'm listening for."),
        QStringLiteral("Start wherever you'd start."),
    };
}

// Builds the sentences offered for refusal, in the order id, text, note. The text is an example of
// a habit, and the note speaks to the writer as "you" about rejecting it. A note is thus true only
// of a writer who marked the sentence; shown beside an unmarked one it would claim the opposite of
// what they did.
std::vector<Refusal> makeRefusals()
{
    // The ids name the habit and not the position, so entries can be reordered without changing
    // what an id refers to. Rewording a text while keeping its id would make earlier answers
    // stored under that id refer to a sentence the writer never saw.
    return {
        {QStringLiteral("throat-clearing"),
         QStringLiteral("In today's fast-paced world, communication matters more than ever."),
         QStringLiteral("You won't clear your throat in public.")},
        {QStringLiteral("worn-phrasing"), QStringLiteral("Honestly? That sunset just hit different."),
         QStringLiteral("You won't borrow a phrase that's already worn thin.")},
        {QStringLiteral("formality-as-cover"),
         QStringLiteral("It is not without some reservation that one ventures an opinion here."),
         QStringLiteral("You won't hide behind the furniture of formality.")},
        {QStringLiteral("showpiece-metaphor"),
         QStringLiteral("Grief is a house with no doors, and I live in every room."),
         QStringLiteral("You distrust a metaphor that asks to be admired.")},
        {QStringLiteral("meeting-speak"), QStringLiteral("Let's circle back and align on next steps."),
         QStringLiteral("You won't write in the language of the meeting.")},
        {QStringLiteral("pre-emptive-apology"),
         QStringLiteral("I might be wrong about this, but I think the second option is probably better."),
         QStringLiteral("You won't apologize for an opinion before you've given it.")},
        {QStringLiteral("raised-voice"),
         QStringLiteral("I could not be more excited to share this news with all of you!"),
         QStringLiteral("You won't raise your voice to be heard.")},
    };
}

// Returns a copy of the first item whose id equals the given one, for any type with an id member.
// The comparison covers the whole string and is case-sensitive: "pair-1" does not match "pair-10",
// and "Pair-1" matches nothing. Duplicate ids would hide the later item. The scan is linear, which
// suits lists of ten entries or fewer.
template <typename T>
std::optional<T> findById(const std::vector<T> &items, QStringView id)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const T &item) { return item.id == id; });
    if (it == items.end())
        return std::nullopt;
    // Copying costs little, because the strings share their data until one is modified, and the
    // caller's copy can be changed without touching the fixed content.
    return *it;
}

} // namespace

// The list is a function-local static, so it is built on the first call, and the language
// guarantees that concurrent first calls build it only once. Callers may hold on to the reference,
// since the list is never rebuilt or resized. The other four list and page accessors work the same
// way.
const std::vector<Pair> &VoiceSittingContent::pairs()
{
    static const std::vector<Pair> content = makePairs();
    return content;
}

const std::vector<Pair> &VoiceSittingContent::reservePairs()
{
    static const std::vector<Pair> content = makeReservePairs();
    return content;
}

const std::vector<ParagraphSource> &VoiceSittingContent::paragraphSources()
{
    static const std::vector<ParagraphSource> content = makeParagraphSources();
    return content;
}

const VoiceSittingContent::SmallPage &VoiceSittingContent::smallPage()
{
    static const SmallPage content = makeSmallPage();
    return content;
}

const std::vector<Refusal> &VoiceSittingContent::refusals()
{
    static const std::vector<Refusal> content = makeRefusals();
    return content;
}

// The two lists cannot shadow each other as long as their prefixes, "pair-" and "reserve-", stay
// distinct. "reserve-absentPresent" misses the first list and is found in the second;
// "reserve-coolWarm" misses both and gives none, as does an empty id.
std::optional<Pair> VoiceSittingContent::pair(QStringView id)
{
    if (auto found = findById(pairs(), id))
        return found;
    return findById(reservePairs(), id);
}

// Searches by axis and not by building an id, so it needs no conversion of the axis to text.
// hedgedCommitted gives the second reserve entry.
std::optional<Pair> VoiceSittingContent::reservePair(VoiceAxis axis)
{
    const auto &reserves = reservePairs();
    const auto it = std::find_if(reserves.begin(), reserves.end(), [&](const Pair &p) { return p.axis == axis; });
    // This is an ordinary outcome and not an error: earnestWry, for example, runs through all
    // seven entries and ends here.
    if (it == reserves.end())
        return std::nullopt;
    return *it;
}

// Matches ids such as "coat" exactly; a title such as "Something kept" finds nothing.
std::optional<ParagraphSource> VoiceSittingContent::paragraphSource(QStringView id)
{
    return findById(paragraphSources(), id);
}

} // namespace scrivet
