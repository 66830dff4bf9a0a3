/*
 * Makes up the texts of a synthetic chat history: message bodies, tapback descriptions, group
 * names and people's names. The phrase tables are constant, and the random choices come from the
 * Random the caller passes in, so the number and order of draws, together with the order of the
 * table entries, decide what a given seed produces. A caller first draws a WritingStyle and then
 * passes it to messageText for each body; messageText picks a kind of message, fills sentence
 * patterns through expand and may finish with emoji or capitals. The special, malformed and
 * tapback texts and the names need no style.
 */
#include "message_text.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace vibeloom::history {
namespace {

using List = std::span<const std::string_view>;

// clang-format off
constexpr std::string_view kNouns[] = {
    "the concert", "dinner", "the game", "tickets", "coffee", "the party", "the movie", "that show",
    "the trip", "brunch", "the wedding", "the new place", "the dog", "the cat", "my phone",
    "the car", "the meeting", "the playlist", "the recipe", "the photos", "the presentation",
    "the flight", "the hotel", "the beach", "the hike", "the gym", "the rent", "the lease",
    "the group project", "the exam", "the interview", "the job offer", "the baby", "the garden",
    "the bbq", "the cake", "the gift", "the book", "the podcast", "the new album", "the tour",
    "the ski trip", "the cabin", "the road trip", "the weather", "the traffic", "the train",
    "the bus", "the bill", "the receipt", "the package", "the delivery", "the couch",
    "the apartment", "the neighbors", "the landlord", "the boss", "the team", "the score",
    "the finale", "the trailer", "the season", "the episode", "the spreadsheet", "the deadline",
    "the budget", "the schedule", "the calendar", "the reservation", "the menu", "the wine",
    "the cocktails", "the tacos", "the pizza", "the sushi", "the ramen", "the burgers",
    "the pancakes", "the smoothie", "the salad", "the pasta", "the curry", "the dumplings",
    "the bagels", "the croissants", "the festival", "the museum", "the exhibit", "the gallery",
    "the zoo", "the aquarium", "the park", "the lake", "the mountains", "the campsite", "the tent",
    "the kayak", "the bikes", "the marathon", "the race", "the match", "the tournament",
    "the playoffs", "the draft", "the fantasy league", "the bracket", "the lineup", "the roster",
    "the jersey", "the sneakers", "the jacket", "the haircut", "the tattoo", "the dentist",
    "the doctor", "the vet", "the pharmacy", "the groceries", "the laundry", "the dishes",
    "the vacuum", "the wifi", "the router", "the laptop", "the charger", "the headphones",
    "the camera", "the drone", "the puzzle", "the board game", "the card game", "the karaoke",
    "the open mic", "the comedy show", "the improv class", "the pottery class", "the yoga class",
    "the book club", "the choir", "the band", "the gig", "the rehearsal", "the audition",
    "the costume", "the decorations", "the playlist for saturday", "the group photo", "the video",
    "the meme", "the screenshot", "the voice memo", "the invite", "the guest list",
    "the seating chart", "the toast", "the speech", "the surprise", "the anniversary",
    "the reunion", "the sleepover", "the potluck", "the garage sale", "the move", "the boxes",
    "the storage unit", "the renovation", "the paint colour", "the tiles", "the plumber",
    "the electrician", "the contractor",
};

// The patterns put no article before {a}, so an entry carries its own where it needs one, as "a
// vibe" and "the best" do.
constexpr std::string_view kPositive[] = {
    "amazing", "great", "awesome", "lovely", "perfect", "so good", "fun", "beautiful", "hilarious",
    "cute", "incredible", "fantastic", "wonderful", "sweet", "legendary", "iconic", "adorable",
    "brilliant", "cozy", "delicious", "gorgeous", "epic", "fire", "solid", "chill", "wholesome",
    "magical", "unreal", "the best", "a vibe",
};

constexpr std::string_view kNegative[] = {
    "terrible", "awful", "annoying", "boring", "rough", "sad", "weird", "gross", "stressful",
    "a mess", "a disaster", "exhausting", "overpriced", "cursed", "painful", "sketchy",
    "depressing", "frustrating", "ridiculous", "the worst", "so bad", "mid", "a nightmare",
};

// Base forms, since the patterns put {v} after words such as "can", "let's", "want to" or "did".
// The object follows directly, hence the trailing "for" and "to" in some entries.
constexpr std::string_view kVerbs[] = {
    "grab", "book", "bring", "pick up", "check", "watch", "try", "cancel", "move", "fix", "send",
    "order", "share", "split", "plan", "skip", "join", "call", "text", "sign up for", "drive to",
    "walk to", "clean", "cook", "find", "borrow", "return", "finish", "start", "reschedule",
    "confirm", "record", "download", "print", "wrap", "hide", "test", "rate",
};

constexpr std::string_view kPast[] = {
    "saw", "loved", "booked", "missed", "finished", "found", "lost", "broke", "tried", "cancelled",
    "moved", "fixed", "sent", "ordered", "forgot", "watched", "cooked", "cleaned", "bought", "sold",
    "returned", "skipped", "joined", "started", "won", "ruined", "burned", "dropped", "painted",
    "rescheduled", "recorded", "wrapped", "hid", "spilled", "planned",
};

constexpr std::string_view kTimes[] = {
    "tonight", "tomorrow", "this weekend", "on friday", "later", "next week", "right now",
    "in 10 min", "at 7", "at 8", "after work", "before lunch", "on sunday", "next month",
    "in an hour", "at noon", "after class", "on the 14th", "over the holidays", "this summer",
    "asap", "at some point",
};

constexpr std::string_view kPastTimes[] = {
    "last night", "yesterday", "this morning", "last week", "on saturday", "earlier", "last summer",
    "two days ago", "at lunch", "over the weekend",
};

// Singular and plural subjects can share one list because the patterns follow {s} only with a past
// form or, after "did", a base verb, and neither changes with the person.
constexpr std::string_view kSubjects[] = {
    "I", "we", "you", "she", "he", "they", "my mom", "my dad", "my sister", "my brother",
    "the kids", "my roommate", "our landlord", "the neighbors", "everyone", "nobody", "my boss",
    "grandma", "the whole team", "my cousin",
};

constexpr std::string_view kPlaces[] = {
    "the park", "downtown", "the airport", "the office", "the station", "the mall", "the bar",
    "the cafe on 5th", "your place", "my place", "the lake house", "the gym", "the library",
    "the store", "target", "costco", "the farmers market", "the stadium", "the beach", "campus",
    "the clinic", "the venue", "the trailhead", "the ferry",
};

// Serves both the {x} placeholder and randomFirstName, so a change here alters message bodies as
// well as people's names.
constexpr std::string_view kFirstNames[] = {
    "alex", "sam", "jordan", "taylor", "casey", "riley", "morgan", "jamie", "avery", "quinn",
    "maya", "leo", "zoe", "nina", "omar", "priya", "diego", "hana", "felix", "ivy", "noah", "emma",
    "liam", "olivia", "lucas", "mia", "ethan", "ava", "mateo", "sofia", "kai", "aisha", "ben",
    "chloe", "dev", "elena", "finn", "grace", "hugo", "isla", "jonas", "kira",
};

constexpr std::string_view kLastNames[] = {
    "rivera", "chen", "patel", "smith", "nguyen", "garcia", "kim", "johnson", "martin", "lopez",
    "brown", "wilson", "singh", "okafor", "muller", "rossi", "dubois", "tanaka", "novak",
    "kowalski", "haddad", "silva", "andersen", "murphy", "cohen", "ali", "park",
};

constexpr std::string_view kShortReplies[] = {
    "ok", "okay", "yes", "no", "sure", "k", "yep", "nope", "on my way", "omw", "same", "true", "ty",
    "thanks!", "np", "sounds good", "yesss", "nooo", "wait what", "fair", "agreed", "lmk", "idk",
    "maybe", "for sure", "100%", "bet", "got it", "coming", "here", "brb", "gn", "good morning",
    "love you", "miss you", "congrats!!", "happy birthday!!", "cool",
};

constexpr std::string_view kLaughs[] = {
    "haha", "hahaha", "lol", "lmao", "hahahaha", "LOL", "ha", "lolol", "HAHAHA", "I'm crying",
    "dead", "stoppp", "😂", "😂😂😂", "🤣", "haha yes", "lmaooo", "💀💀",
};

constexpr std::string_view kEmoji[] = {
    "😂", "❤️", "😍", "👍", "🙏", "😭", "🔥", "🎉", "😅", "🙌", "💀", "😊", "🥲", "🤣", "✨", "👀", "🍕", "🍻", "😬",
    "🤔", "👍🏽", "🇺🇸", "❤", "🥳", "😎", "🤷‍♀️", "👏", "💯",
};

constexpr std::string_view kTapbackEmoji[] = {
    "🔥", "🙏", "😭", "💀", "🥹", "👀", "🫶", "🎉",
};

constexpr std::string_view kOpeners[] = {
    "ok so", "honestly", "wait", "omg", "yo", "so", "guys", "ngl", "tbh", "btw", "hey", "update:",
    "fyi", "also", "real talk", "lowkey", "ugh", "oh and",
};

// Each entry carries its own question mark, and messageText adds no further punctuation to it.
// Entries without a placeholder pass through expand unchanged.
constexpr std::string_view kQuestions[] = {
    "are you coming {t}?", "did you see {n}?", "what time is {n}?", "who's bringing {n}?",
    "can someone {v} {n}?", "how was {n}?", "is {n} still {a}?", "where are we meeting?",
    "should we {v} {n} {t}?", "anyone want to {v} {n}?", "did {s} {v} {n} {y}?", "wait, is it {t}?",
    "do you still have {n}?", "what did you think of {n}?", "can you {v} {n} {t}?",
    "is anyone at {p}?", "are we still on for {t}?", "who's driving?", "what's the plan for {t}?",
    "did you hear about {n}?", "how much was {n}?", "why is {n} so {a}?", "could you send me {n}?",
    "you up?", "has anyone talked to {x}?", "is {x} coming?",
};

constexpr std::string_view kExclamations[] = {
    "that's {a}!", "{n} was {a}!", "can't wait!", "omg yes!", "let's gooo!", "best day ever!",
    "you're {a}!", "see you {t}!", "so proud of you!", "{n} is {a}!", "we did it!", "I love {n}!",
    "this is {a}!", "happy friday!", "no way!", "thank you so much!", "miss you guys!",
    "{x} is here!", "finally!",
};

// Entries end without a full stop: messageText adds one only for a style with sentenceCase, and a
// statement that follows a laugh stays bare.
constexpr std::string_view kStatements[] = {
    "{s} {d} {n} {y}", "I'm at {p}", "just got {n}", "running late, be there {t}", "{n} is {a}",
    "I think {n} was {a}", "{s} {d} {n}", "let's {v} {n} {t}", "I can {v} {n}", "I'll {v} {n} {t}",
    "{s} said {n} is {a}", "heading to {p} {t}", "we should {v} {n} {t}",
    "I {d} {n} and it was {a}", "just {d} {n}", "{x} {d} {n} {y} lol", "not sure about {n}",
    "still thinking about {n}", "my vote is {n}", "parking at {p} is {a}", "{n} starts {t}",
    "I'm down for {n}", "can't make it {t}, sorry", "{n} was honestly {a}", "leaving {p} now",
    "just saw {x} at {p}", "{x} wants to {v} {n}", "remember {n}", "no rush on {n}",
    "I owe you for {n}", "I need to {v} {n} {t}", "{n} got moved to {t}",
};

constexpr std::string_view kGroupNames[] = {
    "Family", "Ski trip 2024", "Book Club", "Roommates", "Café Crew", "The Squad 🔥",
    "🎉 Birthday crew", "Soccer Sundays", "Work friends", "Cousins", "Brunch Club",
    "Wedding planning 💍", "Fantasy League", "Hiking 🥾", "Neighbors", "Band practice",
    "Trivia night", "Mom's 60th", "Study group", "Beach house 2023", "D&D Thursdays",
    "Road trip!!!", "Семья", "家族", "Übungsgruppe", "Les amis", "Los primos", "Class of 2012",
    "Pickleball 🏓", "Dog park friends",
};

constexpr std::string_view kOddGroupNames[] = {
    "   ", "12345", "🎉🎉", "\t", "2024", "😂😂😂", "+1 (555) 010-9999", "...", "❤️",
};

constexpr std::string_view kSpecials[] = {
    "https://example.com/watch?v=dQw4w9WgXcQ",
    "check this out https://example.org/articles/2023/best-tacos-in-town",
    "my new number is (555) 010-2345", "call me at +1 555 010 7788 when you land",
    "send it to jamie.rivera@example.com", "Your verification code is 482913. Do not share it.",
    "the door code is 4471#", "¿Qué tal? ¿Vienes mañana?", "Ça va? On se voit ce soir ?",
    "Danke! Bis später 😊", "おはよう！今日はよろしく",
    "café? naïve question but where's the crème brûlée place", "Давай завтра", "👍", "❤️❤️❤️", "🎂🎉🥳",
    "🇯🇵🇰🇷🇹🇼", "👋🏾", "k.", "?", "!!!", "...", "Happy New Year!!! 🎆🎆🎆",
    "Merry Christmas everyone 🎄❤️", "Address is 1600 Example Ave, Apt 4B, Springfield",
    "Wifi: HomeNet5G / pw: correcthorsebattery",
};

// Adjacent literals join into one paragraph and only a comma ends an entry, so dropping a comma
// would silently merge two paragraphs.
constexpr std::string_view kLongParagraphs[] = {
    "Okay so long story short the flight got delayed twice and then they changed the gate "
    "without telling anyone, so we ran across the whole terminal with the kids and the "
    "stroller and made it with about two minutes to spare.",
    "I've been thinking about what you said last week and honestly you're right, I need to "
    "stop saying yes to everything and actually take a weekend off for once.",
    "Quick recap for anyone who missed it: we're meeting at the trailhead at 8, bring water, "
    "snacks and layers because it gets cold at the top, and carpool if you can.",
    "Thank you all so much for coming yesterday, it meant the world to me. The food was "
    "amazing, the speeches made me cry and I still can't believe you pulled off the surprise.",
    "Not to be dramatic but this has been the longest week of my life and if one more person "
    "schedules a meeting that could have been an email I am moving to a cabin in the woods.",
};
// clang-format on

List list(const auto& array) {
    // Gives tables of different lengths one span type without copying them. The tables have static
    // storage, so a view of an entry stays valid after the function that picked it returns.
    return List(array);
}

// ASCII only and independent of the C locale: UTF-8 bytes stay untouched.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Looks from the given position for the first ASCII letter, passing over digits, spaces and
// punctuation. If that letter is already a capital, or there is none, the text stays as it is.
void capitalizeFirst(std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            s[i] = upper(c);
            return;
        }
        // A sentence that opens with a non-ASCII letter or an emoji is left alone. Without this
        // stop the search would go on into the word and turn "été" into "éTé".
        if (static_cast<unsigned char>(c) >= 0x80) {
            return;
        }
    }
}

void upperAscii(std::string& s) {
    for (char& c : s) {
        c = upper(c);
    }
}

// Appends to out instead of replacing it, so a message can be built from several patterns. Only
// the pattern is scanned; inserted words are not expanded again. For example, "{s} {d} {n} {y}"
// may become "my dad booked the flight last week".
void expand(std::string& out, std::string_view pattern, const WritingStyle& style, Random& random) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is exactly three characters: brace, letter, brace. The length test comes
        // before pattern[i + 2] is read, so a brace too near the end is copied as plain text
        // instead of causing a read past the view. A "{n}" at the very end still counts, since i +
        // 2 is then the last valid index.
        if (pattern[i] != '{' || i + 2 >= pattern.size() || pattern[i + 2] != '}') {
            out += pattern[i];
            continue;
        }
        switch (pattern[i + 1]) {
            case 'n': {
                // A narrow vocabulary repeats the same few topics.
                const uint64_t span = std::min<uint64_t>(std::size(kNouns), style.vocabulary);
                // The span counts from the front of kNouns, so the order of that table matters: a
                // vocabulary of 12 reaches only "the concert" through "the new place". Taking the
                // minimum keeps the index inside the table when vocabulary exceeds its size.
                out += kNouns[random.below(span)];
                break;
            }
            case 'a':
                // positivity is the chance of a favourable word: at 0.9, about nine in ten {a}
                // slots draw from kPositive.
                out += random.chance(style.positivity) ? random.pick(list(kPositive))
                                                       : random.pick(list(kNegative));
                break;
            case 'v':
                out += random.pick(list(kVerbs));
                break;
            case 'd':
                out += random.pick(list(kPast));
                break;
            case 't':
                out += random.pick(list(kTimes));
                break;
            case 'y':
                out += random.pick(list(kPastTimes));
                break;
            case 's':
                out += random.pick(list(kSubjects));
                break;
            case 'p':
                out += random.pick(list(kPlaces));
                break;
            case 'x':
                out += random.pick(list(kFirstNames));
                break;
            default:
                // An unknown letter keeps its braces, so a mistyped placeholder shows up in the
                // text instead of vanishing.
                out.append(pattern.substr(i, 3));
                break;
        }
        // Together with the loop's own increment this steps over all three characters of the
        // placeholder.
        i += 2;
    }
}

void appendEmoji(std::string& out, Random& random) {
    out += ' ';
    const std::string_view emoji = random.pick(list(kEmoji));
    // The same emoji is repeated, not several mixed. A quarter of the calls draw one to three
    // copies, and one of those three outcomes is a single copy, so about one call in six shows two
    // or three.
    const int repeats = random.chance(0.25) ? 1 + static_cast<int>(random.below(3)) : 1;
    for (int i = 0; i < repeats; ++i) {
        out += emoji;
    }
}

}  // namespace

// Draws the habits of one writer. The fields are filled by separate statements in a fixed
// sequence: moving, adding or removing a draw changes the later fields for the same seed, and
// shortReplyRate needs typicalWords to be set already.
WritingStyle randomWritingStyle(Random& random) {
    WritingStyle s;
    // Mostly brief writers, a few who write paragraphs.
    const uint64_t bucket = random.below(10);
    // Four writers in ten land in the shortest range, four in the middle one and two in the
    // longest.
    s.typicalWords = bucket < 4   ? static_cast<int>(random.between(2, 6))
                     : bucket < 8 ? static_cast<int>(random.between(6, 14))
                                  : static_cast<int>(random.between(14, 40));
    // Writers below six words get a stock-reply rate between 0.15 and 0.40, the others at most
    // 0.12. With laughRate capped at 0.35, the two rates add up to no more than 0.75, so at least
    // a quarter of a writer's messages are composed from sentences.
    s.shortReplyRate = s.typicalWords < 6 ? 0.15 + random.unit() * 0.25 : random.unit() * 0.12;
    // Multiplying two draws pulls the rate towards zero, so low rates are common and high ones
    // rare. Draws of 0.5 and 0.4 give 0.07, against a ceiling of 0.35. emojiRate uses the same
    // method.
    s.laughRate = random.unit() * random.unit() * 0.35;
    // The question rate stays within 0.38 and the exclamation rate within 0.47, 0.85 together,
    // which leaves at least 15 percent of composed sentences for statements.
    s.questionRate = 0.03 + random.unit() * 0.35;
    s.exclaimRate = 0.02 + random.unit() * 0.45;
    s.emojiRate = random.unit() * random.unit() * 0.6;
    s.positivity = 0.25 + random.unit() * 0.72;
    s.multiLineRate = random.chance(0.3) ? random.unit() * 0.2 : 0.01;
    s.shoutRate = random.chance(0.1) ? 0.05 : 0.003;
    s.vocabulary = static_cast<int>(random.between(12, std::size(kNouns)));
    s.sentenceCase = random.chance(0.45);
    return s;
}

// Stock replies and laughs return early, so sentence case, line breaks and shouting touch only
// composed messages. A stock reply can still gain emoji.
std::string messageText(const WritingStyle& style, Random& random) {
    std::string out;
    const double r = random.unit();
    // One draw is split into adjacent bands, which makes the kinds exclusive. With a
    // shortReplyRate of 0.2 and a laughRate of 0.1, a draw of 0.15 gives a stock reply, 0.25 a
    // laugh and 0.6 composed sentences.
    if (r < style.shortReplyRate) {
        out = random.pick(list(kShortReplies));
        if (random.chance(style.emojiRate)) {
            appendEmoji(out, random);
        }
        return out;
    }
    if (r < style.shortReplyRate + style.laughRate) {
        out = random.pick(list(kLaughs));
        if (random.chance(0.3)) {
            out += ' ';
            expand(out, random.pick(list(kStatements)), style, random);
        }
        return out;
    }

    // Turns a word count into a number of sentences, at roughly six words each. Integer division
    // makes 3 words 0, so the floor of 1 keeps the range below from being empty. The count then
    // runs from 1 to twice the target: 14 words give a target of 2 and one to four sentences, 40
    // words a target of 6 and up to twelve.
    const int target = std::max(1, style.typicalWords / 6);
    const auto sentences = static_cast<int>(1 + random.below(static_cast<uint64_t>(2 * target)));
    if (random.chance(0.12)) {
        out += random.pick(list(kOpeners));
        out += ' ';
    }
    for (int i = 0; i < sentences; ++i) {
        if (i > 0) {
            // Each gap between sentences is decided anew, so one message can mix spaces, single
            // breaks and blank lines.
            if (random.chance(style.multiLineRate)) {
                out += random.chance(0.3) ? "\n\n" : "\n";
            } else {
                out += ' ';
            }
        }
        // Recorded after the opener and the separator, so that capitalizeFirst begins at this
        // sentence and the opener keeps its own case.
        const size_t start = out.size();
        const double kind = random.unit();
        if (kind < style.questionRate) {
            expand(out, random.pick(list(kQuestions)), style, random);
        } else if (kind < style.questionRate + style.exclaimRate) {
            expand(out, random.pick(list(kExclamations)), style, random);
            // The patterns already end in an exclamation mark, so this makes it two or three in a
            // row.
            if (random.chance(0.3)) {
                out += random.chance(0.5) ? "!" : "!!";
            }
        } else {
            expand(out, random.pick(list(kStatements)), style, random);
            if (style.sentenceCase) {
                out += '.';
            }
        }
        if (style.sentenceCase) {
            capitalizeFirst(out, start);
        }
    }
    if (random.chance(style.emojiRate)) {
        appendEmoji(out, random);
    }
    // Shouting comes last so that it covers the opener and every sentence. Emoji survive it,
    // because upperAscii changes only the letters a to z and leaves multi-byte sequences intact.
    if (random.chance(style.shoutRate)) {
        upperAscii(out);
    }
    return out;
}

std::string specialMessageText(Random& random) {
    // About 15 texts in 100 are long ones of two to four paragraphs. Each paragraph is drawn
    // independently, so the same one may occur twice. The rest come straight from kSpecials
    // without passing through expand.
    if (random.chance(0.15)) {
        std::string out;
        const auto paragraphs = 2 + random.below(3);
        for (uint64_t i = 0; i < paragraphs; ++i) {
            if (i > 0) {
                out += "\n\n";
            }
            out += random.pick(list(kLongParagraphs));
        }
        return out;
    }
    return std::string(random.pick(list(kSpecials)));
}

std::string invalidUtf8Text(Random& random) {
    // Each entry breaks UTF-8 in its own way: a lead byte with a wrong follower, a byte that never
    // occurs, sequences cut short, an overlong form and an encoded surrogate. The cut-off ones
    // stay malformed because a space or the end of the string comes next, never a continuation
    // byte.
    static constexpr std::string_view kBad[] = {
        "\xC3\x28", "\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80",
    };
    std::string out = "caf";
    out += random.pick(list(kBad));
    out += " tonight? ";
    out += random.pick(list(kBad));
    return out;
}

// Builds the sentence in two steps: the type chooses the opening words, then the target decides
// what they refer to. Type 2000 with the target "see you at 8" gives "Loved “see you at 8”", and
// 3000 gives "Removed a heart from “see you at 8”". The emoji argument is used only for 2006 and
// 3006.
std::string tapbackText(int associatedType, std::string_view target, std::string_view emoji) {
    std::string out;
    switch (associatedType) {
        case 2000:
            out = "Loved ";
            break;
        case 2001:
            out = "Liked ";
            break;
        case 2002:
            out = "Disliked ";
            break;
        case 2003:
            out = "Laughed at ";
            break;
        case 2004:
            out = "Emphasized ";
            break;
        case 2005:
            out = "Questioned ";
            break;
        case 2006:
            out = "Reacted " + std::string(emoji) + " to ";
            break;
        case 3000:
            out = "Removed a heart from ";
            break;
        case 3001:
            out = "Removed a like from ";
            break;
        case 3002:
            out = "Removed a dislike from ";
            break;
        case 3003:
            out = "Removed a laugh from ";
            break;
        case 3004:
            out = "Removed an exclamation from ";
            break;
        case 3005:
            out = "Removed a question mark from ";
            break;
        case 3006:
            out = "Removed " + std::string(emoji) + " from ";
            break;
        case 3007:
            out = "Removed a sticker from ";
            break;
        default:
            // Types not listed, 2007 among them, give an empty string before the target is looked
            // at. A caller can recognise the case by that, since each listed type yields some
            // text.
            return {};
    }
    if (target.empty()) {
        out += "a message";
    } else if (target.starts_with("\xEF\xBF\xBC")) {
        // U+FFFC, the attachment placeholder, decides this by itself at the start of the target:
        // text that follows it is not quoted.
        out += "an image";
    } else {
        // Messages quotes at most a short prefix; keep whole UTF-8 sequences.
        constexpr size_t kMaxQuote = 60;
        out += "\xE2\x80\x9C";  // “
        // The limit counts bytes, not characters, so Cyrillic text, at two bytes a letter, reaches
        // it after 30 letters. A target of exactly 60 bytes is quoted whole, without an ellipsis.
        if (target.size() <= kMaxQuote) {
            out += target;
        } else {
            size_t cut = kMaxQuote;
            // Steps back while the first byte to be dropped is a continuation byte, so the cut
            // falls before a lead byte. With a four-byte emoji at bytes 58 to 61, cut goes from 60
            // to 58 and the whole emoji is left out. Reading target[cut] is within bounds because
            // the target is longer than 60 bytes here, and the test for 0 ends the loop on text
            // made up only of continuation bytes.
            while (cut > 0 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            out += target.substr(0, cut);
            out += "\xE2\x80\xA6";  // …
        }
        out += "\xE2\x80\x9D";  // ”
    }
    return out;
}

std::string_view randomTapbackEmoji(Random& random) {
    return random.pick(list(kTapbackEmoji));
}

std::string oddGroupDisplayName(size_t ordinal) {
    // Uses the ordinal instead of a random draw, so consecutive ordinals go through the whole
    // table before a name repeats. With nine entries, ordinal 9 gives the first name again and
    // ordinal 10 gives "12345".
    return std::string(kOddGroupNames[ordinal % std::size(kOddGroupNames)]);
}

std::string groupDisplayName(Random& random) {
    std::string name(random.pick(list(kGroupNames)));
    // One name in ten gets two spaces in front and one behind, so code that reads the names meets
    // untrimmed ones as well.
    if (random.chance(0.1)) {
        name = "  " + name + " ";
    }
    return name;
}

// Returns a changed copy of the same length. Bytes outside A to Z are kept, so accented or
// Cyrillic capitals are not lowered, and the result does not depend on the locale.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// The name comes back in lower case, as the table holds it. The view refers to static text, so the
// caller may keep it without copying.
std::string_view randomFirstName(Random& random) {
    return random.pick(list(kFirstNames));
}
std::string_view randomLastName(Random& random) {
    return random.pick(list(kLastNames));
}

}  // namespace vibeloom::history
