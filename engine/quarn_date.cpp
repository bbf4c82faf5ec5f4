/*
 * Turns a Gregorian month and day into a Discordian date by table lookup, and formats the result
 * as text. ConvertDate refuses impossible dates, sets 29 February apart, and reduces other days to
 * their number in a 365-day year, from which weekday, season, day of season, word and greeting
 * follow. The record it returns holds views into constant texts, so it owns no characters and is
 * cheap to copy. DiscordianDateLine, WindowDateLine and TrayHint only read such a record, so a
 * date converted once can be shown in several forms.
 */
#include "engine/quarn_date.h"

#include <cstddef>

namespace quarn {

// The greetings are Quarn's own texts, each exactly as shown, day-50 wordplay included.
const std::array<SeasonRow, 5> SeasonTable = {{
    {"Chaos", "Apostle Hung Mung", "Today is MungDay, for HungMung, inventor of the Sacred Chao!",
     "Chaoflux is today... Escalate! Promulgate! Percolate!"},
    {"Discord", "Apostle Dr. Van Van Mojo",
     "Today, it is the Mojoday, for the Doctor Van Van Mojo. Dance ye.",
     "Discoflux is today! OUYNofjghg%nrgaLKBJo%lisexnxnrbbd"},
    {"Confusion", "Apostle Sri Syadasti",
     "Today is guliday, for st. gulik, roach messenger to the divine.",
     "Confuflux is today! !@#$%%LKJH%^&*():LKJ_+WEOIIBBBBBBB"},
    {"Bureaucracy", "Apostle Zarathud",
     "O MAN OF FAITH! CELEBRATE ZARATHUD FOR IT IS VERILY ZARADAY!",
     "Bureflux is today! Use only no 8 pencil ........................"},
    {"The Aftermath", "Apostle The Elder Malaclypse",
     "Maladay, it is, for Malaclypse the Elder.  DUM! DUM! DUM!",
     "Afflux is todafkerbbwoisnxcvkjdaoowomvbsnnanaanraaaaaeweocswdk"},
}};

// Indexed by the day of the year modulo five. As 365 is a multiple of five, the count starting at
// 0 begins each year on Sweetmorn and ends it on Setting Orange. Prickle-Prickle has exactly the
// 15 characters of NameLimit; a longer name would lose its end.
const std::array<std::string_view, 5> WeekdayNames = {"Sweetmorn", "BoomTime", "Pungenday",
                                                      "Prickle-Prickle", "Setting Orange"};

// One word per day in Discordian order. Discord 41 carries the code page 437 byte 0x82 (e acute).
const std::array<std::string_view, 365> DayWords = {
    // Chaos 1-10
    "Paris",
    "shoreless",
    "acuity",
    "self-flattering",
    "confuse",
    "elevation",
    "maledict",
    "Clytemnestra",
    "temple",
    "unambiguous",
    // Chaos 11-20
    "coercive",
    "Incoherence",
    "insusceptible",
    "coed",
    "partake",
    "address",
    "touchstone",
    "racketing",
    "distinctness",
    "teichopsia",
    // Chaos 21-30
    "disinfect",
    "adage",
    "trinity",
    "conformity",
    "leaflet",
    "exprobration",
    "Attack",
    "bland",
    "guideless",
    "Tories",
    // Chaos 31-40
    "Caliban",
    "perpetually",
    "hypothecate",
    "shotgun",
    "squalid",
    "keen-eyed",
    "tug",
    "consult",
    "manomotor",
    "rareness",
    // Chaos 41-50
    "odometer",
    "roster",
    "engagement",
    "annoying",
    "portrait",
    "Disreeli",
    "capo",
    "entozoon",
    "crane",
    "hurt",
    // Chaos 51-60
    "Faintness",
    "capriccioso",
    "unmoral",
    "alto",
    "expound",
    "libertas",
    "quartered",
    "arm",
    "merrymaking",
    "ashes",
    // Chaos 61-70
    "shockingly",
    "chouse",
    "falsus",
    "misapply",
    "prowl",
    "orderly",
    "lozenge",
    "pikeman",
    "erewhile",
    "jasper",
    // Chaos 71-73
    "anarchism",
    "unswerving",
    "bandit",
    // Discord 1-10
    "tabby",
    "lower",
    "Unconformity",
    "scathe",
    "merci",
    "paleontology",
    "unarmed",
    "unreserve",
    "swop",
    "gaseity",
    // Discord 11-20
    "colorless",
    "graveolent",
    "lunation",
    "sophie",
    "savanna",
    "sophistical",
    "nuzzle",
    "Cambridge",
    "furlong",
    "hatches",
    // Discord 21-30
    "nominis",
    "professional",
    "hyperdulia",
    "circle",
    "fuss",
    "accentuation",
    "unquenched",
    "consilience",
    "liquidator",
    "temporis",
    // Discord 31-40
    "mountaineer",
    "uniflorous",
    "estranged",
    "stringent",
    "ductility",
    "onset",
    "mansard",
    "Motion",
    "sooner",
    "kriegspiel",
    // Discord 41-50
    "m\x82"
    "priser",
    "Neptune",
    "dock",
    "thirst",
    "overhanging",
    "carting",
    "lucent",
    "camp",
    "chauntress",
    "deleterious",
    // Discord 51-60
    "regional",
    "Error",
    "torus",
    "frumenty",
    "tediousness",
    "unpassionate",
    "trebuket",
    "tacky",
    "canterbury",
    "Fuel",
    // Discord 61-70
    "shinplaster",
    "bob",
    "bank",
    "earthenware",
    "pack",
    "glib",
    "indolence",
    "turvy",
    "narrative",
    "saucebox",
    // Discord 71-73
    "foin",
    "bumbledom",
    "castle",
    // Confusion 1-10
    "subscribe",
    "frosty",
    "Maker",
    "Gluck",
    "unresented",
    "disputation",
    "capsize",
    "sustained",
    "inexplicable",
    "peremptorily",
    // Confusion 11-20
    "cryptography",
    "foreshorten",
    "lull'd",
    "captain",
    "caveat",
    "geognosy",
    "originate",
    "overlying",
    "Return",
    "lactation",
    // Confusion 21-30
    "cuticle",
    "chancery",
    "brittleness",
    "revealed",
    "countinghouse",
    "gimcrack",
    "taradiddle",
    "impulsive",
    "revengeful",
    "module",
    // Confusion 31-40
    "overtask",
    "acroamatics",
    "square",
    "viscount",
    "derby",
    "thinly",
    "characteristic",
    "calabash",
    "summon",
    "pulchritude",
    // Confusion 41-50
    "caoutchouc",
    "encyclical",
    "leech",
    "gum",
    "acquittance",
    "urinalysis",
    "reenter",
    "galiot",
    "superfluence",
    "rickety",
    // Confusion 51-60
    "sozzly",
    "superimpose",
    "depending",
    "surprisingly",
    "unskillful",
    "percolate",
    "Future",
    "jobbery",
    "manger",
    "knuckles",
    // Confusion 61-70
    "panache",
    "Hinduism",
    "motive",
    "gardens",
    "evident",
    "galloon",
    "conjunctive",
    "imponderous",
    "chasseur",
    "unacquired",
    // Confusion 71-73
    "inherence",
    "survival",
    "Various",
    // Bureaucracy 1-10
    "suspicious",
    "intellectual",
    "lucida",
    "modal",
    "toilet",
    "toothsome",
    "argot",
    "cannoneer",
    "mural",
    "subsidiary",
    // Bureaucracy 11-20
    "disinclined",
    "Ushas",
    "larynx",
    "rhymes",
    "pantologist",
    "intervenient",
    "disjecta",
    "epigrammatist",
    "fascicle",
    "tuck",
    // Bureaucracy 21-30
    "Secret",
    "Contingent",
    "dissimilitude",
    "merestead",
    "cling",
    "opposite",
    "forensics",
    "Spider",
    "teacher",
    "cassino",
    // Bureaucracy 31-40
    "tantrums",
    "suppute",
    "carroty",
    "ill-contrived",
    "dona",
    "triplopia",
    "unjustifiable",
    "restriction",
    "possessed",
    "dissipation",
    // Bureaucracy 41-50
    "far",
    "attaintment",
    "outtrance",
    "consanguineous",
    "tricks",
    "cara",
    "gasification",
    "anagogical",
    "atole",
    "apish",
    // Bureaucracy 51-60
    "housewifery",
    "barytone",
    "unapprized",
    "uhlan",
    "lasciviency",
    "formed",
    "troglodyte",
    "ultimo",
    "misdeed",
    "lyrist",
    // Bureaucracy 61-70
    "Cassiopea's",
    "basset",
    "tony",
    "disturb",
    "bought",
    "pairs",
    "execrate",
    "synoptic",
    "poppy-cock",
    "paenitentiae",
    // Bureaucracy 71-73
    "bridesman",
    "potwalloper",
    "drink",
    // The Aftermath 1-10
    "gleaning",
    "entangled",
    "thirds",
    "unapproached",
    "Thompson",
    "undisposed",
    "violently",
    "synchronize",
    "confiture",
    "tension",
    // The Aftermath 11-20
    "inflammability",
    "posse",
    "palpitation",
    "grout",
    "gasp",
    "perpetual",
    "parabola",
    "athleticism",
    "differentia",
    "chateaux",
    // The Aftermath 21-30
    "uncooked",
    "antitussive",
    "narrows",
    "augur",
    "nonpayment",
    "postliminious",
    "Cross",
    "premium",
    "sylvic",
    "theories",
    // The Aftermath 31-40
    "sacris",
    "Brittleness",
    "secular",
    "proficiency",
    "blemish",
    "impecuniosity",
    "dishearten",
    "ballot",
    "causality",
    "despisal",
    // The Aftermath 41-50
    "Tempest",
    "atonement",
    "debacle",
    "vai",
    "carnality",
    "calvados",
    "tempestas",
    "faerie",
    "hydrophobia",
    "retiring",
    // The Aftermath 51-60
    "hydrology",
    "semiology",
    "fatter",
    "parish",
    "causeway",
    "moralize",
    "jamais",
    "unship",
    "candle-holder",
    "movement",
    // The Aftermath 61-70
    "tobogganing",
    "pensionary",
    "Beginning",
    "somehow",
    "mouthy",
    "Sanctus",
    "Path",
    "futile",
    "garnet",
    "disinfectant",
    // The Aftermath 71-73
    "correctitude",
    "truth",
    "Napoleon",
};

namespace {

// Returns a view of the same characters, not a copy, so the text passed in must outlive the
// result. A text shorter than the limit comes back whole, since a substr from 0 is never out of
// range.
constexpr std::string_view Cut(std::string_view text, std::size_t limit) {
    return text.substr(0, limit);
}

// Months outside 1..12 and days beyond their month never come from the clock or the pickers;
// they are refused. 29 February passes in every year, as St. Tib's Day. A day of 0 is let
// through: it counts as the last day of the month before, and only in January does it fail.
constexpr bool IsPlaceable(unsigned month, unsigned day) {
    // Must come before the table lookup: the months are unsigned, so month 0 would wrap to a huge
    // index, and month 13 would read past the end.
    if (month < 1 || month > 12) {
        return false;
    }
    // MonthLengths gives February 28 days, so the leap day is added here: 30 February is refused
    // because 30 > 29, 31 April because 31 > 30.
    const auto length = static_cast<unsigned>(MonthLengths[month - 1]) + (month == 2 ? 1U : 0U);
    return day <= length;
}

}  // namespace

// Works from the day's number in the year. 23 May 2024 is day 120 + 23 = 143: season 142 / 73 = 1
// (Discord), day 142 % 73 + 1 = 70, weekday 142 % 5 = 2 (Pungenday), word DayWords[142]
// (saucebox). The year only sets Yold, and the time of day is not used.
DiscordianDate ConvertDate(const Moment& moment, bool bugCompatible) {
    const unsigned month = moment.month;
    const unsigned day = moment.day;

    // A non-date leaves the texts empty, which callers can still show.
    DiscordianDate result;
    // Set before the checks, so a refused date carries its year too, and callers have to look at
    // Valid rather than Yold. The sum is made in 32 bits because a 16-bit year near its maximum
    // would overflow.
    result.Yold = static_cast<std::int32_t>(moment.year) + YoldAhead;

    if (!IsPlaceable(month, day)) {
        return result;
    }
    // Has to be settled before the day count: 31 + 29 = 60 is also the number of 1 March (59 + 1),
    // so the leap day would come out as Chaos 60. The day word, season and apostle stay empty, and
    // SeasonIndex stays 0, which is also the index of Chaos, so StTibs is what tells the two
    // apart. Holyday stays false even though there is a greeting.
    if (month == 2 && day == 29) {
        result.Valid = true;
        result.WeekdayName = Cut(StTibsWeekday, NameLimit);
        result.HolydayText = Cut(StTibsText, TextLimit);
        result.StTibs = true;
        return result;
    }

    // MonthStarts leaves out the leap day, so 1 March is day 60 in every year and 31 December is
    // 334 + 31 = 365. IsPlaceable has bounded the day, which keeps the season and word lookups
    // below inside their tables.
    const auto n = static_cast<std::size_t>(MonthStarts[month - 1]) + day;  // 0..365
    // Only day 0 of January gets here with 0. It has to leave now, because n - 1 is unsigned and
    // would wrap to an index far outside the tables.
    if (n == 0) {
        return result;
    }
    // With bugCompatible the weekday runs one ahead: 1 January is BoomTime instead of Sweetmorn,
    // and 31 December is 365 % 5 = 0, Sweetmorn instead of Setting Orange. No other field depends
    // on the flag.
    const std::size_t weekday = (bugCompatible ? n : n - 1) % WeekdayNames.size();
    // Counting from 0 keeps the last day of a season in it: day 73 gives 72 / 73 = 0 and 72 % 73 +
    // 1 = 73, Chaos 73, while day 74 gives season 1 and day 1, Discord 1.
    const std::size_t season = (n - 1) / std::size_t{DaysPerSeason};
    const std::size_t dayOfSeason = (n - 1) % std::size_t{DaysPerSeason} + 1;
    const SeasonRow& row = SeasonTable[season];

    result.Valid = true;
    result.DayWord = Cut(DayWords[n - 1], WordLimit);
    result.DayOfSeason = static_cast<std::int32_t>(dayOfSeason);
    result.SeasonIndex = static_cast<std::int32_t>(season);
    result.WeekdayName = Cut(WeekdayNames[weekday], NameLimit);
    result.SeasonName = Cut(row.name, NameLimit);
    result.ApostleName = Cut(row.apostle, WordLimit);
    // Each season has two holydays, its 5th and its 50th day: in Chaos these are 5 January and 19
    // February (31 + 19 = 50). On other days the greeting stays empty and Holyday false.
    if (dayOfSeason == 5) {
        result.HolydayText = Cut(row.day5, TextLimit);
        result.Holyday = true;
    } else if (dayOfSeason == 50) {
        result.HolydayText = Cut(row.day50, TextLimit);
        result.Holyday = true;
    }
    return result;
}

BoundedText<TextLimit> DiscordianDateLine(const DiscordianDate& date) {
    BoundedText<TextLimit> line;
    // A refused date has a year but no names, so the fixed error text stands in for the whole
    // line.
    if (!date.Valid) {
        return line.Append(DateErrorText);
    }
    // At most 15 + 6 + 11 + 4 + 15 + 8 + 11 + 2 + 30 + 1 = 103 characters: nothing is cut.
    return line.Append(date.WeekdayName)
        .Append(", day ")
        .Append(DecimalText(date.DayOfSeason).view())
        .Append(" of ")
        .Append(date.SeasonName)
        .Append(", YOLD: ")
        .Append(DecimalText(date.Yold).view())
        .Append(" (")
        .Append(date.DayWord)
        .Append(")");
}

// Adds at most two spaces to the 103 characters of the date line, 105 in all, which still fits
// TextLimit (112). The error text gets the leading space only.
BoundedText<TextLimit> WindowDateLine(const DiscordianDate& date) {
    BoundedText<TextLimit> line(" ");
    line.Append(DiscordianDateLine(date).view());
    return date.Valid ? line.Append(" ") : line;
}

// Fits its 64 characters: at most 15 + 2 + 15 + 1 + 11 + 2 + 11 = 57, with names cut to NameLimit
// and 32-bit numbers of up to 11 characters, sign included. Longer separators or a further field
// would have to stay within the 7 left over.
BoundedText<64> TrayHint(const DiscordianDate& date) {
    BoundedText<64> hint;
    return hint.Append(date.WeekdayName)
        .Append(", ")
        .Append(date.SeasonName)
        .Append(" ")
        .Append(DecimalText(date.DayOfSeason).view())
        .Append(", ")
        .Append(DecimalText(date.Yold).view());
}

}  // namespace quarn
