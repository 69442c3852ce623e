/*
 * Maps any character onto a cell of the text sheet. fold() reduces a character to one the sheet
 * rows list, trying in turn fullwidth forms, spaces, case, the three Nordic capitals, accented
 * Latin letters and look-alike punctuation. cell() then looks the folded character up row by row
 * and falls back to the cell of '?'.
 */
#include "core/SkinFont.h"

namespace qf {

namespace {

// Latin letters with marks and their base capital; Ä, Å and Ö have glyphs of their own.
char32_t baseLetter(char32_t c)
{
    static constexpr std::array<std::pair<std::u32string_view, char32_t>, 10> families{{
        {U"ÀÁÂÃÆàáâãæ", U'A'},
        {U"Çç", U'C'},
        {U"Ðð", U'D'},
        {U"ÈÉÊËèéêë", U'E'},
        {U"ÌÍÎÏìíîï", U'I'},
        {U"Ññ", U'N'},
        {U"ÒÓÔÕØòóôõø", U'O'},
        {U"ÙÚÛÜùúûü", U'U'},
        {U"Ýýÿ", U'Y'},
        {U"ß", U'S'},
    }};
    for (const auto& [letters, base] : families) {
        if (letters.find(c) != std::u32string_view::npos) {
            return base;
        }
    }
    // 0 means no family matched, which fold treats as false.
    return 0;
}

char32_t nearPunctuation(char32_t c)
{
    switch (c) {
    case U';':
        return U',';
    case U'<':
    case U'{':
        return U'[';
    case U'>':
    case U'}':
        return U']';
    case U'`':
    case 0x2018:
    case 0x2019:
        return U'\'';
    case U'|':
        return U'/';
    case U'~':
    case 0x2013:
    case 0x2014:
    case 0x2212:
        return U'-';
    case 0x201C:
    case 0x201D:
        return U'"';
    default:
        return 0;
    }
}

} // namespace

char32_t SkinFont::fold(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E) {
        // Fullwidth ASCII forms shift onto ASCII first, so U+FF41 becomes 0x61, 'a', which the
        // next steps fold to 'A'.
        c -= 0xFEE0;
    }
    if (c == U'\t' || c == 0x00A0 || c == 0x3000) {
        return U' ';
    }
    if (c >= U'a' && c <= U'z') {
        return c - U'a' + U'A';
    }
    // These three map to their own capitals, which the third row has cells for, instead of to a
    // base letter.
    switch (c) {
    case U'ä':
        return U'Ä';
    case U'å':
        return U'Å';
    case U'ö':
        return U'Ö';
    default:
        break;
    }
    if (const char32_t base = baseLetter(c)) {
        return base;
    }
    if (const char32_t near = nearPunctuation(c)) {
        return near;
    }
    return c;
}

char32_t SkinFont::fold(std::u32string_view character)
{
    return character.empty() ? U'?' : fold(character.front());
}

SkinFont::Cell SkinFont::cell(char32_t character)
{
    const char32_t folded = fold(character);
    if (folded == U' ') {
        // Beyond the listed characters of the first row, where sheets leave the cell blank.
        return {0, 30};
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // For example, 'é' folds to 'E' and lands at row 0, column 4.
        if (const auto column = rows[row].find(folded); column != std::u32string_view::npos) {
            return {static_cast<int>(row), static_cast<int>(column)};
        }
    }
    // Anything not listed takes the cell of '?', column 3 of the third row.
    return {2, 3};
}

} // namespace qf
