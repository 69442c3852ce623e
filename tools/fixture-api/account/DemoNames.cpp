/*
 * Builds the demo account's invented names by drawing a pattern from the caller's SeededRandom and
 * filling it with words picked from WordLists. The generator is passed by reference and advanced
 * in place. Each method uses a varying number of draws, so the names a caller gets depend on the
 * order of calls. Adding, removing or reordering a draw here shifts every later name taken from
 * the same generator.
 */
#include "tools/fixture-api/account/DemoNames.h"

#include "tools/fixture-api/account/WordLists.h"

#include <iterator>

namespace qf::fixture {

namespace {

// Concatenates the parts in order with no separator, so callers put the spaces into the parts
// themselves; an empty list gives an empty string.
std::string join(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const auto part : parts) {
        text += part;
    }
    return text;
}

} // namespace

std::string DemoNames::artist(SeededRandom& random)
{
    // Cases 0 and 1 share the first-and-last-name pattern, so it comes up two times in six and
    // each other pattern one in six. The elements of a braced list are evaluated left to right, so
    // the first-name draw always comes before the last-name draw on every compiler.
    switch (random.below(6)) {
    case 0:
    case 1:
        return join({random.pick(WordLists::firstNames()), " ", random.pick(WordLists::lastNames())});
    case 2:
        return join({"The ", random.pick(WordLists::adjectives()), " ", random.pick(WordLists::pluralNouns())});
    case 3:
        return join({random.pick(WordLists::adjectives()), " ", random.pick(WordLists::nouns())});
    case 4:
        return join({random.pick(WordLists::firstNames()), " & the ", random.pick(WordLists::pluralNouns())});
    default:
        return join({random.pick(WordLists::nouns()), " ", random.pick(WordLists::nouns())});
    }
}

std::string DemoNames::album(SeededRandom& random)
{
    // Six patterns, each drawn one time in six.
    switch (random.below(6)) {
    case 0:
        return join({random.pick(WordLists::adjectives()), " ", random.pick(WordLists::nouns())});
    case 1:
        return join({random.pick(WordLists::nouns()), " of ", random.pick(WordLists::pluralNouns())});
    case 2:
        // pick returns a string_view, so the single-word title is copied into an owned string
        // here.
        return std::string(random.pick(WordLists::pluralNouns()));
    case 3:
        return join({"Songs from ", random.pick(WordLists::places())});
    case 4:
        return join({"The ", random.pick(WordLists::adjectives()), " ", random.pick(WordLists::nouns()), " Sessions"});
    default:
        return join({random.pick(WordLists::adjectives()), " ", random.pick(WordLists::pluralNouns())});
    }
}

std::string DemoNames::coinedAlbum(SeededRandom& random)
{
    // With 16 onsets and 5 vowels, the two syllables give 16·5·16·5 = 6,400 four-letter stems. Two
    // of the nine endings are empty, so an empty ending is drawn 2/9 of the time. For example,
    // onsets t and v, vowels a and e and the ending "lo" give "tavelo".
    static constexpr std::string_view onsets = "bdfghjklmnprstvz";
    static constexpr std::string_view vowels = "aeiou";
    static constexpr std::string_view endings[] = {"", "", "n", "l", "r", "lo", "na", "ra", "th"};
    std::string word;
    for (int syllable = 0; syllable < 2; ++syllable) {
        word += onsets[random.below(onsets.size())];
        word += vowels[random.below(vowels.size())];
    }
    word += endings[random.below(std::size(endings))];
    // Shifting by 'A' − 'a' uppercases the first letter, so "tavelo" becomes "Tavelo". This works
    // only because every onset is a lowercase ASCII letter.
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (random.chance(0.5)) {
        return word;
    }
    // The inner chance is drawn before pick, so on this path one draw chooses between nouns and
    // plural nouns and a second draw picks the word.
    return join({word, " ", random.pick(random.chance(0.5) ? WordLists::nouns() : WordLists::pluralNouns())});
}

std::string DemoNames::song(SeededRandom& random)
{
    std::string title;
    // Seven patterns, with adjective-noun taking cases 0 and 1, so it is drawn two times in seven.
    switch (random.below(7)) {
    case 0:
    case 1:
        title = join({random.pick(WordLists::adjectives()), " ", random.pick(WordLists::nouns())});
        break;
    case 2:
        title = join({random.pick(WordLists::verbs()), " Through ", random.pick(WordLists::places())});
        break;
    case 3:
        title = std::string(random.pick(WordLists::nouns()));
        break;
    case 4:
        title = join({"The ", random.pick(WordLists::nouns()), " Song"});
        break;
    case 5:
        title = join({random.pick(WordLists::verbs()), " ", random.pick(WordLists::adjectives())});
        break;
    default:
        title = join({"Under ", random.pick(WordLists::places())});
        break;
    }
    // Every song spends one draw here. About 6% of titles get a suffix, and the second draw splits
    // those evenly, so each suffix lands on roughly 3% of titles.
    if (random.chance(0.06)) {
        title += random.chance(0.5) ? " (Acoustic)" : " (Reprise)";
    }
    return title;
}

std::string DemoNames::shortPiece(SeededRandom& random, bool opensAlbum)
{
    // Opening tracks get "Intro" or "Prelude to …" and later ones get an interlude name. A word is
    // drawn only when the longer form is chosen.
    if (opensAlbum) {
        return random.chance(0.5) ? "Intro" : join({"Prelude to ", random.pick(WordLists::places())});
    }
    return random.chance(0.5) ? "Interlude" : join({random.pick(WordLists::nouns()), " (Interlude)"});
}

std::string DemoNames::playlist(SeededRandom& random)
{
    // Four patterns, each drawn one time in four.
    switch (random.below(4)) {
    case 0:
        return join({random.pick(WordLists::moods()), " Essentials"});
    case 1:
        return join({random.pick(WordLists::genres()), " Now"});
    case 2:
        return join({"The ", random.pick(WordLists::adjectives()), " Hour"});
    default:
        return join({random.pick(WordLists::moods()), " ", random.pick(WordLists::genres())});
    }
}

std::string DemoNames::libraryPlaylist(SeededRandom& random)
{
    // Four patterns, each drawn one time in four.
    switch (random.below(4)) {
    case 0:
        return join({random.pick(WordLists::adjectives()), " ", random.pick(WordLists::nouns())});
    case 1:
        return join({random.pick(WordLists::moods()), " Songs"});
    case 2:
        return join({random.pick(WordLists::verbs()), " Through ", random.pick(WordLists::places())});
    default:
        return join({"My ", random.pick(WordLists::nouns()), " Mix"});
    }
}

} // namespace qf::fixture
