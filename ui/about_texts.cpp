// The about box's texts. Every page is one text, a line per memo line.

#include "ui/about_texts.h"

#include "quarn_version.h"

namespace quarn {

namespace {

// Each page opens with a line break after its delimiter, for readability here.
constexpr std::string_view Page(std::string_view text) {
    // Drops exactly one character without checking that it is a line break, so a page whose text
    // starts right after the delimiter would lose its first letter. The text must hold at least
    // one character: substr(1) on an empty view throws std::out_of_range, while a lone line break
    // gives an empty page. Only the first break goes: AboutHelp's "\nQUARN HELP" starts at the Q,
    // but AboutBanner opens with two breaks and so keeps one blank line on top. Nothing is copied;
    // the result points into the caller's characters, which must outlive it, as the string
    // literals passed here do.
    return text.substr(1);
}

}  // namespace

// Tests pin indices 0, 1, 42, 105 and 106; keep those entries where they are.
const std::array<std::string_view, DisclaimerCount> Disclaimers = {
    "Add toner.",
    "All models over 18 years of age.",
    "Apples may look golden only in certain light.",
    "Batteries not included, nor the clock they would go in.",
    "Best viewed with both eyes open.",
    "Calendar may run a day late if bug compatible.",
    "Chaos is a standard feature and cannot be removed.",
    "Check local listings for the end of the world.",
    "Contents may settle during the Aftermath.",
    "Contains no artificial seconds.",
    "Do not fold, spindle or hot-dog.",
    "Do not operate heavy machinery while reading this line.",
    "Do not stare directly into THUD.",
    "Dogma sold separately.",
    "Minutes are sold by weight, not by volume.",
    "Enlightenment not guaranteed.",
    "Eris accepts no returns.",
    "Hours are rounded to the nearest five minutes.",
    "Every Sweetmorn is subject to change without notice.",
    "Fnords have been removed for your convenience.",
    "Not for use on Sundays, which do not exist here.",
    "Handle with tongs.",
    "No hot dogs on Fridays.",
    "If symptoms persist, consult a pope.",
    "Keep out of reach of Greyfaces.",
    "This side up, unless the other side is up.",
    "Limit one apple per goddess.",
    "Local time may vary.",
    "May contain nuts, or be contained by them.",
    "May cause drowsiness during Bureaucracy.",
    "Minutes are not refundable.",
    "No purchase necessary; none possible.",
    "No parts inside that you should not touch, which is all of them.",
    "Not affiliated with any calendar you have heard of.",
    "Not valid on St. Tib's Day.",
    "Objects in the calendar are closer than they appear.",
    "Offer expires at 05:22 UTC.",
    "Only genuine if this line is missing.",
    "Past chaos is no guarantee of future chaos.",
    "Please remain seated until the hour has come to a full stop.",
    "Pope cards are valid only when signed by yourself.",
    "Prices slightly higher in the Aftermath.",
    "Warning: NO DOGMA!",
    "Read all other notices before reading this one.",
    "Reality not drawn to scale.",
    "Results may differ between flavors.",
    "Seconds are about twelve seconds long.",
    "Stir well before believing.",
    "Some assembly of the universe required.",
    "Sold by the hour, not by the minute.",
    "Subject to the Law of Fives.",
    "Substantial penalty for early enlightenment.",
    "Suitable for all ages, including those not yet invented.",
    "Supplies of THUD are limited.",
    "Tampering with the date voids the warranty.",
    "The management accepts no responsibility for the weekday.",
    "The opinions of this clock are its own.",
    "The apple shown is for illustration only.",
    "The time shown is the time shown.",
    "Provided as is, as was and as will be.",
    "This clock has not been evaluated by any authority.",
    "This notice is intentionally vague.",
    "Point away from face.",
    "Not to be taken seriously, nor lightly.",
    "Time is not responsible for lost objects.",
    "To be used only as directed by a pope.",
    "Twenty-three is not a guarantee.",
    "Use only in a well-ventilated universe.",
    "Void if the seal reads \"Greyface\".",
    "Warranty covers the first five minutes of THUD.",
    "Watch out for falling apples.",
    "Weekdays are counted in fives for your safety.",
    "Wheels may come off at any time.",
    "Your mileage will vary.",
    "Your pope may differ.",
    "All hours are equal, but THUD is longer.",
    "Any likeness to a real calendar is a coincidence.",
    "Apostles not included.",
    "Ask your doctor whether chaos is right for you.",
    "Beware the Curse of Greyface.",
    "Bureaucracy is seasonal.",
    "Caution: contents under Discord.",
    "Certain restrictions apply, and uncertain ones too.",
    "Do not use the same day twice.",
    "Does not apply to the sixth day of the week.",
    "Fnord.",
    "Grain of salt not included.",
    "Holydays may fall on any day.",
    "Illumination at your own risk.",
    "Keep away from sharp logic.",
    "Leap days are the buyer's responsibility.",
    "Minute five of THUD lasts one minute only.",
    "Not for resale in linear time.",
    "Hang up and try again tomorrow.",
    "One size fits all seasons.",
    "Parental discretion advised, if available.",
    "Perform all rituals at your own pace.",
    "Printed on recycled hours.",
    "Professional pope on a closed course.",
    "Quantities of time are limited.",
    "Set your zone before the end of the world.",
    "Sanity sold separately.",
    "Some seconds may be shorter than others.",
    "Store in a cool, dry, chaotic place.",
    "Unlawful where the law is lawful.",
    "Void where prohibited.",
    "This supersedes all previous notices.",
};

// A one-line literal with no opening line break, so it doesn't go through Page, which would cut it
// to "ne planet, one time, five of everything."
const std::string_view AboutMotto = "One planet, one time, five of everything.";

// The banner of the first page, shown centred.
const std::string_view AboutBanner = Page(R"quarn(

Q U A R N
a clock for the whole planet at once

)quarn"
                                          "Version " QUARN_VERSION R"quarn(

Written by the Quarn developers
Made by the Quarn Collective, 3192 YOLD
Nobody is in charge of it; everybody may fix it.

http://quarn.example.org/
)quarn");

// How the calendar came about, older credits, and a listing that prints today's date.
const std::string_view AboutCalendar =
    Page(R"quarn(
HOW QUARN CAME ABOUT
====================

Quarn began with a question asked on a Sweetmorn: what time is it, really, if the
day does not begin at midnight and its hours are not all of one length? The answer
was a sheet of paper with the Erisian hours drawn on it and, underneath, the date in
the calendar of the Principia Discordia: an odd clock deserves an odd calendar.

The calendar came first, and it has lived in more places than the clock:

  - a program for a pocket calculator that knew the five seasons but not
    St. Tib's Day, and so lost a day every fourth year;
  - a page of BASIC, typed in twice because the first copy was saved over;
  - a spreadsheet whose weekday column was one day late for a whole season.
    Some people had learned those weekdays by heart and wanted to keep them:
    the "bug compatible" switch of Quarn's settings still gives them;
  - a Pascal unit that brought the 365 words of the day, one for each day;
  - the small C++ program at the end of this page, which prints today's date
    on a terminal and uses the same tables as Quarn itself.

The clock came later. The first Erisian time was a table on a wall: hour 0 was
THUD and lasted almost two hours, every other hour lasted five minutes, and the
day began at 05:23 UTC, at one and the same moment everywhere. Reading it off
the wall was tiresome, so the table became a program with a window; the window
got a tray icon, the tray icon a converter, and the converter this about box.

)quarn"
         "This is version " QUARN_VERSION
         R"quarn(. It runs on Linux with Qt, sits in the notification area
and keeps its few settings in a small file beside the program.

Sources
-------

  - The Principia Discordia: the seasons, the weekdays, the apostles, the
    holydays and St. Tib's Day.
  - The Gregorian calendar: everything Quarn converts from.
  - A dictionary opened at random 365 times: the words of the day.
  - Coordinated Universal Time: the one moment at which the Erisian day begins.

OLDER CREDITS
=============

  Calendar tables ............ the first Quarn calendar, on paper, 3163 YOLD
  Words of the day ........... chosen by chance, checked by nobody
  Weekday numbering .......... kept one day late at the users' request
  Erisian time, flavor 1 ..... the table on the wall, 3170 YOLD
  Testing .................... everybody who was ever late for anything
  Sound ...................... five small bells and a chord, made for this box
  Tray icon .................. a golden apple holding a clock face
  Fnord ...................... you did not see this line

THE CALENDAR ON ONE PAGE OF C++
===============================

Here is the whole source of the command-line program mentioned above. It prints
today's Discordian date with its word of the day, a holyday's greeting and the
season's patron. Save it as eristoday.cpp and build it as its first lines say.

--------------------------------------------------------------------------------
// eristoday.cpp: prints today's date in the Discordian calendar, with the word of the day
// and the greeting of a holyday. Plain C++17 and its standard library, nothing else.
//
//     c++ -std=c++17 -O2 -o eristoday eristoday.cpp
//     ./eristoday                 today, from the local clock
//     ./eristoday 2024-05-23      any date of the Gregorian calendar

#include <cstdio>
#include <ctime>

namespace {

struct Season {
    const char* name;
    const char* apostle;
    const char* day5;   // greeting on the season's fifth day
    const char* day50;  // and on its fiftieth
};

// The day-50 greetings are meant to look like that.
const Season seasons[5] = {
    {"Chaos", "Apostle Hung Mung",
     "Today is MungDay, for HungMung, inventor of the Sacred Chao!",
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
};

const char* const weekdays[5] = {"Sweetmorn", "BoomTime", "Pungenday", "Prickle-Prickle",
                                 "Setting Orange"};

// A common year: the leap day is St. Tib's Day and stands outside the count.
const int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int monthStarts[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// One word for each day of the year, Chaos 1 first. Discord 41 holds the byte 0x82,
// an e with acute accent in the old PC character set.
const char* const dayWords[365] = {
    // Chaos
    "Paris", "shoreless", "acuity", "self-flattering", "confuse", "elevation", "maledict",
    "Clytemnestra", "temple", "unambiguous", "coercive", "Incoherence", "insusceptible",
    "coed", "partake", "address", "touchstone", "racketing", "distinctness", "teichopsia",
    "disinfect", "adage", "trinity", "conformity", "leaflet", "exprobration", "Attack",
    "bland", "guideless", "Tories", "Caliban", "perpetually", "hypothecate", "shotgun",
    "squalid", "keen-eyed", "tug", "consult", "manomotor", "rareness", "odometer", "roster",
    "engagement", "annoying", "portrait", "Disreeli", "capo", "entozoon", "crane", "hurt",
    "Faintness", "capriccioso", "unmoral", "alto", "expound", "libertas", "quartered",
    "arm", "merrymaking", "ashes", "shockingly", "chouse", "falsus", "misapply", "prowl",
    "orderly", "lozenge", "pikeman", "erewhile", "jasper", "anarchism", "unswerving",
    "bandit",
    // Discord
    "tabby", "lower", "Unconformity", "scathe", "merci", "paleontology", "unarmed",
    "unreserve", "swop", "gaseity", "colorless", "graveolent", "lunation", "sophie",
    "savanna", "sophistical", "nuzzle", "Cambridge", "furlong", "hatches", "nominis",
    "professional", "hyperdulia", "circle", "fuss", "accentuation", "unquenched",
    "consilience", "liquidator", "temporis", "mountaineer", "uniflorous", "estranged",
    "stringent", "ductility", "onset", "mansard", "Motion", "sooner", "kriegspiel",
    "m\x82priser", "Neptune", "dock", "thirst", "overhanging", "carting", "lucent", "camp",
    "chauntress", "deleterious", "regional", "Error", "torus", "frumenty", "tediousness",
    "unpassionate", "trebuket", "tacky", "canterbury", "Fuel", "shinplaster", "bob", "bank",
    "earthenware", "pack", "glib", "indolence", "turvy", "narrative", "saucebox", "foin",
    "bumbledom", "castle",
    // Confusion
    "subscribe", "frosty", "Maker", "Gluck", "unresented", "disputation", "capsize",
    "sustained", "inexplicable", "peremptorily", "cryptography", "foreshorten", "lull'd",
    "captain", "caveat", "geognosy", "originate", "overlying", "Return", "lactation",
    "cuticle", "chancery", "brittleness", "revealed", "countinghouse", "gimcrack",
    "taradiddle", "impulsive", "revengeful", "module", "overtask", "acroamatics", "square",
    "viscount", "derby", "thinly", "characteristic", "calabash", "summon", "pulchritude",
    "caoutchouc", "encyclical", "leech", "gum", "acquittance", "urinalysis", "reenter",
    "galiot", "superfluence", "rickety", "sozzly", "superimpose", "depending",
    "surprisingly", "unskillful", "percolate", "Future", "jobbery", "manger", "knuckles",
    "panache", "Hinduism", "motive", "gardens", "evident", "galloon", "conjunctive",
    "imponderous", "chasseur", "unacquired", "inherence", "survival", "Various",
    // Bureaucracy
    "suspicious", "intellectual", "lucida", "modal", "toilet", "toothsome", "argot",
    "cannoneer", "mural", "subsidiary", "disinclined", "Ushas", "larynx", "rhymes",
    "pantologist", "intervenient", "disjecta", "epigrammatist", "fascicle", "tuck",
    "Secret", "Contingent", "dissimilitude", "merestead", "cling", "opposite", "forensics",
    "Spider", "teacher", "cassino", "tantrums", "suppute", "carroty", "ill-contrived",
    "dona", "triplopia", "unjustifiable", "restriction", "possessed", "dissipation", "far",
    "attaintment", "outtrance", "consanguineous", "tricks", "cara", "gasification",
    "anagogical", "atole", "apish", "housewifery", "barytone", "unapprized", "uhlan",
    "lasciviency", "formed", "troglodyte", "ultimo", "misdeed", "lyrist", "Cassiopea's",
    "basset", "tony", "disturb", "bought", "pairs", "execrate", "synoptic", "poppy-cock",
    "paenitentiae", "bridesman", "potwalloper", "drink",
    // The Aftermath
    "gleaning", "entangled", "thirds", "unapproached", "Thompson", "undisposed",
    "violently", "synchronize", "confiture", "tension", "inflammability", "posse",
    "palpitation", "grout", "gasp", "perpetual", "parabola", "athleticism", "differentia",
    "chateaux", "uncooked", "antitussive", "narrows", "augur", "nonpayment",
    "postliminious", "Cross", "premium", "sylvic", "theories", "sacris", "Brittleness",
    "secular", "proficiency", "blemish", "impecuniosity", "dishearten", "ballot",
    "causality", "despisal", "Tempest", "atonement", "debacle", "vai", "carnality",
    "calvados", "tempestas", "faerie", "hydrophobia", "retiring", "hydrology", "semiology",
    "fatter", "parish", "causeway", "moralize", "jamais", "unship", "candle-holder",
    "movement", "tobogganing", "pensionary", "Beginning", "somehow", "mouthy", "Sanctus",
    "Path", "futile", "garnet", "disinfectant", "correctitude", "truth", "Napoleon",
};

}  // namespace

int main(int argc, char** argv) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (argc > 1) {
        const bool read = std::sscanf(argv[1], "%d-%d-%d", &year, &month, &day) == 3;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (!read || month < 1 || month > 12 || day < 1 ||
            day > monthLengths[month - 1] + (month == 2 && leap ? 1 : 0)) {
            std::fprintf(stderr, "usage: %s [YYYY-MM-DD]\n", argv[0]);
            return 2;
        }
    } else {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        year = local->tm_year + 1900;
        month = local->tm_mon + 1;
        day = local->tm_mday;
    }
    const int yold = year + 1166;

    if (month == 2 && day == 29) {
        std::printf("St. Tibs' Day, YOLD %d\n", yold);
        std::printf("Today is Saint Tib's Day!  Yeeeeehaa!\n");
        return 0;
    }

    const int n = monthStarts[month - 1] + day;  // 1 to 365
    const Season& season = seasons[(n - 1) / 73];
    const int dayOfSeason = (n - 1) % 73 + 1;
    std::printf("%s, day %d of %s, YOLD %d (%s)\n", weekdays[(n - 1) % 5], dayOfSeason,
                season.name, yold, dayWords[n - 1]);
    if (dayOfSeason == 5) {
        std::printf("%s\n", season.day5);
    } else if (dayOfSeason == 50) {
        std::printf("%s\n", season.day50);
    }
    std::printf("The season's patron: %s\n", season.apostle);
    return 0;
})quarn");

// The program as it is.
const std::string_view AboutHelp = Page(R"quarn(
QUARN HELP
==========

THE WINDOW
  The upper line is today's date in the Discordian calendar: the weekday, the
  day of the season, the season, the year (YOLD, Gregorian year + 1166) and, in
  brackets, the word of the day. The date turns at your local midnight.
  The lower line is the Erisian time: hour, minute and second, then the number
  of the counting method, "(1)". It is the same everywhere on the planet. The
  status bar shows your zone, "THUD" during the long first hour, and on a
  holyday its greeting. The tray icon's tooltip repeats the date.
  St. Tib's Day, 29 February of a leap year, belongs to no week and no season:
  on that day the date line names it alone.

COMMANDS (toolbar from left to right, as their tooltips name them)
  Set the Quarn ............. the settings: time zone, the two switches below,
                              and "Start with the desktop".
  Reset the Quarn ........... after asking, puts the settings back to their
                              defaults and ends Quarn; the next start asks anew.
  Save date and time to file  writes both lines to quarn.now and copies them.
  Copy date, Copy time, Copy date and time: that line, or both, to the clipboard.
  Convert date and time ..... the converter: a time of day into Erisian time for
                              any zone, a date into its Discordian date; arrows
                              step a second or a day, Now goes back to the
                              present, Copy and Save take the result (*.sav).
  Fnord ..................... this box.
  Exit ...................... ends Quarn, and so does Esc in the main window.

KEYBOARD, in the main window
  Ctrl+,        Set the Quarn
  Ctrl+Shift+R  Reset the Quarn
  Ctrl+S        Save date and time to file
  Ctrl+D        Copy date
  Ctrl+T        Copy time
  Ctrl+C        Copy date and time
  Ctrl+K        Convert date and time
  F1            Fnord (this box)
  Ctrl+Q, Esc   Exit
  Tab moves into the toolbar and the arrow keys along it; Enter or Space
  presses the button. Esc closes every box and dialog.

THE TRAY ICON
  A click or a double click brings the window back; its menu (right button)
  holds Restore, Copy Date, Copy Quarn, Copy Both, Save, Set, Convert and Exit.
  Minimizing the window leaves only the tray icon (where the desktop has a tray).

CHOOSING THE TIME ZONE
  Erisian time is counted from UTC, so Quarn has to know how far your clock
  is ahead of UTC, in whole hours. Tick "Time zone from Machine" and Quarn
  takes it from the system: the whole hours your clock is ahead of UTC right
  now, daylight saving time included (Berlin +1 in winter and +2 in summer,
  India +5). When the clocks change, or the system is given another zone,
  Quarn follows within a second and the status bar shows the new zone; the
  settings file keeps what you saved.
  Or set the zone by hand: drag the slider of the settings to that number.
  It then stays as you set it, so move the slider again when the clocks
  change.

BUG COMPATIBILITY
  "Calendar is Bug Compatible" names every day by the following weekday, so
  that Sweetmorn becomes BoomTime. It keeps Quarn in step with older Discordian
  calendars that counted the weekdays one day late. Dates, seasons, words and
  holydays stay as they are.

WHY THE DISPLAY WAITS
  Without a zone Quarn cannot tell where UTC is, and a wrong Erisian time is
  worse than none. So the display stays still until a zone has been set.

FILES, beside the program, or in ~/.config/quarn where it may not write
  quarn.cfg   the settings (28 bytes), written by the settings dialog and Reset
  quarn.now   the last Save of the main window
  *.sav       the converter's results: HH_MM_SS.sav or YYYY-MM-DD.sav
  "Start with the desktop" in the settings keeps a desktop entry,
  ~/.config/autostart/io.github.quarn.Quarn.desktop, while it is ticked: the
  desktop then starts Quarn in the tray when you log in.
  When a file cannot be written, Quarn shows the system's reason and goes on;
  nothing is written at exit.
  Quarn reads no environment variables of its own; quarn --help lists options.

LICENCE
  This program is yours the moment you look at it. You may copy it, change
  it, give it away and sell it by the pound, provided that you do not take it
  seriously. It comes with no warranty: if it tells the wrong time, it is the
  right time somewhere else. Void where prohibited, and where permitted.

  Hail Eris!  Quarn Collective, 3192 YOLD)quarn");

// The Erisian time of flavor 1, other flavors, and the names of the parts.
const std::string_view AboutQuarnwork = Page(R"quarn(
HOW QUARN COUNTS THE TIME
=========================

Erisian time is one time of day for the whole planet. When it is 0:00:00 in
one place, it is 0:00:00 everywhere; there are no zones and no summer time.
Your zone is needed only once, to find out where UTC is. The way of dividing
the day is called a flavor. Quarn knows one flavor, number 1, told here.


FLAVOR 1, STEP BY STEP
----------------------

1. Read the local clock: hour H, minute M, second S.

2. Find the UTC hour. With your zone Z (hours ahead of UTC, +1 for Berlin in
   winter, -5 for New York), the UTC hour is H - Z, brought back into 0 to 23
   by adding or taking away 24 once. Zones are whole hours, so the minute and
   the second stay as they are.

3. Count the minutes since the Erisian day began. It begins at 05:23 UTC and
   has 1440 minutes, like any day:

       n = (60 * UTC hour + M - 323), plus 1440 if that is below zero

   so n runs from 0 at 05:23 UTC to 1439 at 05:22 UTC the next day.

4. Is it THUD? The first hour of the Erisian day is called THUD and it is
   long: it holds the minutes n = 0 to 115, 116 real minutes, from 05:23 to
   07:18 UTC inclusive. During THUD

       hour   = 0
       minute = n div 23          (0 to 5)
       second = n mod 23          (0 to 22)

   A THUD minute lasts 23 real minutes and a THUD second one real minute;
   the real seconds do not count at all. Minute 5 is a short one: it exists
   for a single real minute, at 07:18 UTC, and then THUD is over.

5. After THUD come the short hours, each of five real minutes:

       hour   = (n - 115) div 5 + 1     (1 to 265)
       minute = (n - 115) mod 5         (0 to 4)
       second = S div 12                (0 to 4)

   An Erisian minute is one real minute and an Erisian second is twelve real
   seconds, five of them to the minute. Hour 1 is the short one here: THUD
   has taken its first minute, so it shows the minutes 1 to 4 only. Hour 265
   ends at 05:22:59 UTC, and at 05:23 THUD begins again.

6. Some moments, with zone 0:

       05:23:00 UTC     0:00:00   THUD begins
       06:40:10 UTC     0:03:08   THUD, minute 3, second 8
       07:18:00 UTC     0:05:00   the last minute of THUD
       07:19:30 UTC     1:01:02   the first short hour
       07:23:00 UTC     2:00:00
       00:00:00 UTC   201:02:00
       05:22:59 UTC   265:04:04   the last moment of the Erisian day

   In Berlin in winter (zone +1) at 08:47:35 local time, UTC is 07:47:35,
   n is 144 and the Erisian time is 6:04:02.


OTHER FLAVORS
-------------

Other ways of cutting up the day have been talked about for later versions.
None of them is built: asked for one, the converter says "Unsupported
flavor" with its number, and the main window asks to be turned off.

  Flavor 2  five watches of 288 minutes, each of five parts, each of those
            of five parts again, and so on until the parts get too small.
  Flavor 3  twenty-three hours of equal length, 62 minutes and a bit each,
            for those who find THUD unfair to the other hours.
  Flavor 5  THUD at the local 05:23 instead of UTC: one time for every zone,
            which rather misses the point, but was asked for twice.
  Flavor 23 left free, in case somebody has a good idea.


A FULL TIME STATEMENT
---------------------

An Erisian time is written as the hour, a colon, the minute in two digits,
a colon, the second in two digits, a blank and the flavor in parentheses:

       52:01:04 (1)

The hour is never padded with a zero. Without the flavor a time means
nothing, since the same numbers could be a different moment in another
flavor. The converter adds "(THUD!)" or "(no thud)" at the end, so that a
saved result says which kind of hour it was.


THE NAMES OF THE PARTS
----------------------

The minute and the second of the Erisian day are not the minute and the
second of the clock, and some think they deserve names of their own. This
mail reached us on a BoomTime in the season of Confusion:

  > From: Cordelia Wobble <wobble@example.org>
  > To: Quarn Collective <collective@quarn.example.org>
  > Subject: names for the minute and the second
  >
  > Dear Collective,
  >
  > a small matter of words, before it is too late.
  > Your clock calls its parts "minute" and "second", but they are neither:
  > a THUD minute lasts 23 real minutes and a short second lasts twelve
  > real seconds. People will get confused, and not in the good way.
  >
  > I propose that the Erisian minute be called a HODGE and the Erisian
  > second a PODGE, after the two halves of the Sacred Chao. Then the time
  > 52:01:04 (1) reads "hour fifty-two, one hodge, four podges, flavor one",
  > and nobody will mistake it for anything their watch says.
  >
  > For the hour I propose nothing. An hour is an hour, except THUD.
  >
  > Yours in Discord,
  > Cordelia
  > (Pope, like everybody else)

The proposal is still under consideration. It has been under consideration
since the mail arrived, which is the usual state of proposals here.

                                               Hail Eris! Fnord.)quarn");

}  // namespace quarn
