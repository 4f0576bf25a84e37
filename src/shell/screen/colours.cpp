/*
 * Converts between attribute numbers (background*16 + foreground) and colour-pair text. ACHACOR
 * spells each half with kLetters, adding "+" for values 8 to 15. attribute_of goes the other way:
 * it trims the pair, then parses each side of the slash with colour_number. colour_list_item picks
 * one comma-separated item, and a comma inside quotes does not split it. palette_index reuses
 * colour_number on a name cut at its first comma or slash.
 */
#include "shell/screen/colours.h"

#include <array>
#include <cctype>

namespace shell {
namespace {

// Palette order: a base colour's index is 0..7, and its bright form adds 8.
constexpr std::array<std::string_view, 8> kLetters = {"N", "B", "G", "BG", "R", "BR", "GR", "W"};

// Strips blanks and both kinds of quote from both ends, so "\"GR+/B\"" becomes GR+/B.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '"' || s[b] == '\'')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '"' || s[e - 1] == '\'')) --e;
  return std::string(s.substr(b, e - b));
}

// One side of a pair: letters then "+" / "*" marks. -1 when unknown.
int colour_number(std::string_view side) {
  std::string letters;
  bool bright = false;
  for (char c : side) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A mark anywhere in the side makes it bright: "GR+" gives letters "GR" and 6 + 8 = 14.
    if (u == '+' || u == '*' || u == '$') bright = true;
    else if (u != ' ') letters += u;
  }
  if (letters.empty()) return 0;  // "" is black, as "N"
  for (int i = 0; i < 8; ++i)
    if (letters == kLetters[i]) return i + (bright ? 8 : 0);
  // Reversed letter order is accepted ("GB" for "BG", "RB" for "BR", "RG" for "GR").
  if (letters.size() == 2) {
    // Only two-letter names are tried reversed.
    std::string rev{letters[1], letters[0]};
    for (int i = 0; i < 8; ++i)
      if (rev == kLetters[i]) return i + (bright ? 8 : 0);
  }
  return -1;
}

}  // namespace

std::string ACHACOR(int attribute) {
  // Example: 30 gives f = 14 and b = 1, so "GR" + "+" + "/" + "B" = "GR+/B".
  int f = attribute % 16, b = (attribute / 16) % 16;
  std::string out(kLetters[f % 8]);
  if (f >= 8) out += "+";
  out += "/";
  out += kLetters[b % 8];
  if (b >= 8) out += "+";
  return out;
}

std::uint8_t attribute_of(std::string_view pair) {
  std::string p = trim(pair.substr(0, pair.find(',')));
  auto slash = p.find('/');
  int fg = colour_number(std::string_view(p).substr(0, slash));
  // A pair with no slash gets a black background: "W+" gives 15.
  int bg = slash == std::string::npos ? 0 : colour_number(std::string_view(p).substr(slash + 1));
  if (fg < 0 || bg < 0) return 7;
  return static_cast<std::uint8_t>(bg * 16 + fg);
}

std::string colour_list_item(std::string_view list, int index) {
  int current = 0;
  std::size_t start = 0;
  bool quoted = false;
  // Runs to i == size so the last item also closes; "A,\"B,C\",D" with index 1 gives "B,C" once
  // trim drops the quotes.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] == '"') quoted = !quoted;
    if (i == list.size() || (list[i] == ',' && !quoted)) {
      if (current == index) return trim(list.substr(start, i - start));
      ++current;
      start = i + 1;
    }
  }
  return "";
}

int palette_index(std::string_view name) {
  // find gives npos when a character is absent, so min cuts at whichever of ',' or '/' comes
  // first; with neither, the whole name is used.
  std::string_view n = name.substr(0, std::min(name.find(','), name.find('/')));
  int c = colour_number(n);
  return c;
}

}  // namespace shell
