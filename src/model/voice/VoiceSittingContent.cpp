#include "model/voice/VoiceSittingContent.h"

#include <algorithm>

namespace scrivet {

namespace {

using Pair = VoiceSittingContent::Pair;
using ParagraphSource = VoiceSittingContent::ParagraphSource;
using Refusal = VoiceSittingContent::Refusal;

std::vector<Pair> makePairs()
{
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
         QStringLiteral("the neighbours moved away in march and the house next door is empty.")},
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
         QStringLiteral("the car park is closed on monday for resurfacing.")},
        {QStringLiteral("pair-10"), VoiceAxis::compressedUnfolded, QStringLiteral("Cheap shoes cost more in the end."),
         QStringLiteral(
             "The cheap shoes looked like a bargain. By winter the soles had split, and the second pair cost "
             "more than the good ones would have."),
         QStringLiteral("You pack the idea tight and let the reader unpack it."),
         QStringLiteral("You stage the idea so the reader arrives at it with you."),
         QStringLiteral("cheap shoes end up costing more.")},
    };
}

std::vector<Pair> makeReservePairs()
{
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
         QStringLiteral("Conversational again. That's two."), QStringLiteral("the meeting has moved to thursday.")},
        {QStringLiteral("reserve-compressedUnfolded"), VoiceAxis::compressedUnfolded,
         QStringLiteral("Rain on the wedding day; nobody minded."),
         QStringLiteral(
             "It rained on the wedding day. Everyone had worried about it for weeks, and then, when it came, "
             "nobody seemed to mind at all."),
         QStringLiteral("Packed tight again. That's two."), QStringLiteral("Unfolded again. That's two."),
         QStringLiteral("it rained on the wedding day and nobody minded.")},
    };
}

std::vector<ParagraphSource> makeParagraphSources()
{
    return {
        {QStringLiteral("weekend"), Mode::narrative, QStringLiteral("A weekend"), QStringLiteral("Story"),
         QStringLiteral("It rained for most of Saturday, so we stayed inside and did some chores we had been putting "
                        "off. The house was quiet and a little cold. On Sunday the weather cleared, and we went for a "
                        "walk by the lake. It was a good weekend overall, partly productive and partly restful.")},
        {QStringLiteral("coat"), Mode::reflective, QStringLiteral("Something kept"), QStringLiteral("Reflection"),
         QStringLiteral(
             "There is an old wool coat in the hall closet that belonged to my grandfather. I have not worn "
             "it in years, and it does not fit me well. I keep it because it was his. Sometimes I think about "
             "giving it away, but I have not done it.")},
        {QStringLiteral("kitchen"), Mode::artistic, QStringLiteral("A kitchen"), QStringLiteral("Description"),
         QStringLiteral("The kitchen is quiet early in the morning. Light comes in through the window over the sink. "
                        "There are a few dishes left from the night before. The kettle is on the stove, and the room "
                        "smells a little of coffee.")},
        {QStringLiteral("library"), Mode::analytical, QStringLiteral("A proposal"), QStringLiteral("Argument"),
         QStringLiteral("The town should close the library on Sundays. Very few people use it on that day. Closing it "
                        "would save money on staff and heating. The money saved could keep the library open later on "
                        "weekday evenings.")},
        {QStringLiteral("sleep"), Mode::analytical, QStringLiteral("A study"), QStringLiteral("Scholarly"),
         QStringLiteral(
             "Several studies have looked at the link between sleep and school grades. In general, students "
             "who sleep more tend to get better grades. Students who sleep less often find it harder to "
             "concentrate in class. However, the studies do not show that more sleep causes better grades.")},
        {QStringLiteral("order"), Mode::transactional, QStringLiteral("An order"), QStringLiteral("Request"),
         QStringLiteral(
             "I ordered a desk lamp from your website three weeks ago. The confirmation said it would arrive "
             "within five working days, but it has not arrived. I would like to know where the order is. If "
             "it cannot be delivered soon, I would like a refund.")},
        {QStringLiteral("letter"), Mode::transactional, QStringLiteral("To Maya"), QStringLiteral("Letter"),
         QStringLiteral("Dear Maya, I hope you are well. It has been a long time since we last talked. Things here are "
                        "mostly the same, and work has been busy. I would like to see you when you are next in town.")},
    };
}

VoiceSittingContent::SmallPage makeSmallPage()
{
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

std::vector<Refusal> makeRefusals()
{
    return {
        {QStringLiteral("throat-clearing"),
         QStringLiteral("In today's fast-paced world, communication matters more than ever."),
         QStringLiteral("You won't clear your throat in public.")},
        {QStringLiteral("worn-phrasing"), QStringLiteral("At the end of the day, it is what it is."),
         QStringLiteral("You won't reach for a phrase that has been worn smooth.")},
        {QStringLiteral("formality-as-cover"),
         QStringLiteral("It should be noted that the aforementioned concerns have been duly taken into consideration."),
         QStringLiteral("You won't hide behind the furniture of formal language.")},
        {QStringLiteral("showpiece-metaphor"),
         QStringLiteral("Her laughter was a cathedral of golden light, echoing through the corridors of my soul."),
         QStringLiteral("You distrust a metaphor that is there to be admired.")},
        {QStringLiteral("meeting-speak"), QStringLiteral("Let's circle back and align on next steps."),
         QStringLiteral("You won't write in the language of the meeting.")},
        {QStringLiteral("pre-emptive-apology"),
         QStringLiteral("I might be wrong, and this is just my opinion, but I feel the plan may not work."),
         QStringLiteral("You won't apologise for a view before you've given it.")},
        {QStringLiteral("raised-voice"),
         QStringLiteral("This is absolutely, without question, the most important issue of our time!"),
         QStringLiteral("You distrust shouting as a way to be heard.")},
    };
}

template <typename T>
std::optional<T> findById(const std::vector<T> &items, QStringView id)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const T &item) { return item.id == id; });
    if (it == items.end())
        return std::nullopt;
    return *it;
}

} // namespace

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

std::optional<Pair> VoiceSittingContent::pair(QStringView id)
{
    if (auto found = findById(pairs(), id))
        return found;
    return findById(reservePairs(), id);
}

std::optional<Pair> VoiceSittingContent::reservePair(VoiceAxis axis)
{
    const auto &reserves = reservePairs();
    const auto it = std::find_if(reserves.begin(), reserves.end(), [&](const Pair &p) { return p.axis == axis; });
    if (it == reserves.end())
        return std::nullopt;
    return *it;
}

std::optional<ParagraphSource> VoiceSittingContent::paragraphSource(QStringView id)
{
    return findById(paragraphSources(), id);
}

} // namespace scrivet
