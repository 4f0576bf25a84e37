/*
 * A one-line field editor. edit_value draws a value at the row and column it is given, then reads
 * keys until one ends the edit. Numbers are edited as a typed string shown right-aligned. Texts,
 * dates and logicals are edited in a fixed buffer whose typeable positions come from the picture.
 * confirm turns the buffer back into the value and refuses input that overflows the field or is an
 * invalid date. Screen keys from the shared bindings run in the middle of an edit; when they end
 * the screen, the value must still be accepted, or the navigation they changed is put back.
 */
#include "entry/field_edit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "entry/entry_context.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/calculator_window.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/picture.h"

namespace entry {
namespace {

namespace k = platform::keys;
using util::Decimal;
using util::Picture;

// Mouse events arrive as key codes 1000..1023 and end the edit the way Enter does.
bool is_mouse(int key) { return key >= 1000 && key < 1024; }

// Esc is listed here so that own_key keeps it away from the bindings; edit_value handles Esc
// before this check, without confirming the value.
bool ends_edit(int key) {
  switch (key) {
    case k::kEnter: case k::kUp: case k::kDown: case k::kPgUp: case k::kPgDn: case k::kCtrlW: case k::kEsc:
      return true;
    default: return is_mouse(key);
  }
}

// Keys the editor acts on itself, before any binding (PgDn and Ins share their codes with
// the window layer's clipboard keys).
bool own_key(int key) {
  // Printable bytes 32..255 also count as the editor's own keys, so no binding can take over
  // typing.
  switch (key) {
    case k::kLeft: case k::kRight: case k::kHome: case k::kEnd: case k::kBackspace: case k::kDel: return true;
    default: return ends_edit(key) || (key >= 32 && key < 256);
  }
}

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The editable positions of a buffer and what each accepts.
struct Layout {
  std::vector<std::size_t> positions;  // buffer indexes the user types into
  std::string accepts;                 // per buffer index: template character ('X' any)
};

// The edit buffer of a text, date or logical value, with its layout.
struct TextBuffer {
  std::string buffer;
  Layout layout;
  int window = 0;  // visible columns (scrolling texts)
};

// A date is edited as its 10-character DTOC form with the slashes at indexes 2 and 5 skipped. A
// picture template keeps only its position characters typeable. A plain text is padded to its
// length and scrolls in a window of p.scroll columns: length 40 with scroll 20 shows 20 columns.
TextBuffer text_buffer(const EditValue& v, const Picture& p, const std::string& picture) {
  TextBuffer b;
  if (v.type == 'D') {
    b.buffer = util::DTOC(util::STOD(v.text));
    for (std::size_t i = 0; i < b.buffer.size(); ++i)
      if (i != 2 && i != 5) b.layout.positions.push_back(i);
    b.layout.accepts = "99/99/9999";
    b.window = 10;
    return b;
  }
  if (v.type == 'L') {
    b.buffer = v.logical ? "S" : "N";
    b.layout.positions = {0};
    b.layout.accepts = "L";
    b.window = 1;
    return b;
  }
  if (!p.tmpl.empty()) {
    b.buffer = util::TRANSFORM(v.text, picture);
    b.layout.accepts = p.tmpl;
    for (std::size_t i = 0; i < p.tmpl.size(); ++i)
      if (Picture::is_position(p.tmpl[i])) b.layout.positions.push_back(i);
    b.window = static_cast<int>(b.buffer.size());
    return b;
  }
  b.buffer = v.text;
  if (b.buffer.size() < static_cast<std::size_t>(v.length)) b.buffer.resize(static_cast<std::size_t>(v.length), ' ');
  b.layout.accepts.assign(b.buffer.size(), p.upper ? '!' : 'X');
  for (std::size_t i = 0; i < b.buffer.size(); ++i) b.layout.positions.push_back(i);
  b.window = p.scroll > 0 ? std::min<int>(p.scroll, static_cast<int>(b.buffer.size())) : static_cast<int>(b.buffer.size());
  return b;
}

// The check `c != 0` is needed because strchr would find the string's terminator for a zero byte.
bool accepts(char slot, unsigned char c) {
  switch (upper(slot)) {
    case '9': case '#': return std::isdigit(c) || c == ' ';
    case 'A': return std::isalpha(c) || c >= 128;
    case 'L': return std::strchr("SsNn", c) != nullptr && c != 0;
    default: return c >= 32 && c != 127;
  }
}

// The buffer's value back into the edited value; false when it is not a valid value.
bool take_text(EditValue& v, const TextBuffer& b, const Picture& p) {
  // A date left as only blanks and slashes becomes an empty text, which is accepted. Anything that
  // CTOD cannot read is refused.
  if (v.type == 'D') {
    if (b.buffer.find_first_not_of(" /") == std::string::npos) {
      v.text.clear();
      return true;
    }
    util::Date d = util::CTOD(b.buffer);
    if (d.empty()) return false;
    v.text = util::DTOS(d);
    return true;
  }
  if (v.type == 'L') {
    v.logical = upper(b.buffer[0]) == 'S';
    return true;
  }
  std::string out;
  // With the R flag only the typed positions are kept, so the template's other characters are not
  // stored in the text.
  if (!p.tmpl.empty() && p.r) {
    for (std::size_t i : b.layout.positions) out += b.buffer[i];
  } else {
    out = b.buffer;
  }
  if (p.upper)
    for (char& c : out) c = upper(c);
  // The result is padded or cut to exactly the field length.
  if (v.length > 0) out.resize(static_cast<std::size_t>(v.length), ' ');
  v.text = out;
  return true;
}

// A typed number: digits, one decimal comma, a leading minus.
Decimal typed_number(const std::string& typed) {
  std::string plain;
  for (char c : typed) plain += c == ',' ? '.' : c;
  if (plain.empty() || plain == "-" || plain == "." || plain == "-.") return Decimal();
  return Decimal::parse(plain).value_or(Decimal());
}

std::string number_buffer(const EditValue& v) {
  // Zero starts as an empty buffer. Otherwise the number is written with a comma: 1234.5 with 2
  // decimals becomes "1234,50".
  if (v.number.is_zero()) return "";
  std::string s = v.number.round(v.decimals).fixed(v.decimals);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::uint8_t edit_colour(const EditOptions& o) {
  return o.colour != 0 ? o.colour : shell::attribute_of(shell::G().COR_GET);
}

void refuse(const std::string& text) { shell::AVISOSN(text, 8); }

}  // namespace

// An asterisk in either formatted form means the number did not fit, so the check covers both the
// field length and any picture template.
bool number_fits(Decimal number, int length, int decimals, const std::string& picture) {
  if (length > 0 && util::STR(number, length, decimals).find('*') != std::string::npos) return false;
  if (!Picture::parse(picture).tmpl.empty() && util::TRANSFORM(number, picture).find('*') != std::string::npos)
    return false;
  return true;
}

std::string shown_value(const EditValue& v, const std::string& picture) {
  switch (v.type) {
    case 'N': {
      Picture p = Picture::parse(picture);
      if (p.tmpl.empty()) {
        // With no template the width is the field length, or 10 when the length is 0. The Z flag
        // blanks a zero, and the E flag shows the decimal point as a comma.
        std::string s = v.number.is_zero() && p.z ? "" : util::STR(v.number, v.length > 0 ? v.length : 10, v.decimals);
        if (p.e)
          for (char& c : s)
            if (c == '.') c = ',';
        return s;
      }
      return util::TRANSFORM(v.number, picture);
    }
    case 'D': return util::DTOC(util::STOD(v.text));
    case 'L': return v.logical ? "S" : "N";
    default: {
      Picture p = Picture::parse(picture);
      std::string s = util::TRANSFORM(v.text, picture);
      // Only a plain scrolling text is cut to its visible width; templated text keeps the
      // TRANSFORM length.
      if (p.tmpl.empty() && p.scroll > 0 && s.size() > static_cast<std::size_t>(p.scroll)) s.resize(p.scroll);
      return s;
    }
  }
}

int shown_width(const EditValue& v, const std::string& picture) {
  Picture p = Picture::parse(picture);
  switch (v.type) {
    case 'N': return p.tmpl.empty() ? (v.length > 0 ? v.length : 10) : static_cast<int>(p.tmpl.size());
    case 'D': return 10;
    case 'L': return 1;
    default:
      if (!p.tmpl.empty()) return static_cast<int>(util::TRANSFORM(v.text, picture).size());
      return p.scroll > 0 ? std::min(p.scroll, std::max<int>(v.length, static_cast<int>(v.text.size())))
                          : std::max<int>(v.length, static_cast<int>(v.text.size()));
  }
}

// Returns the key that ended the edit and whether anything was changed. The third flag is set only
// when a screen key began leaving the declaration. `value` changes only through confirm, lookup or
// the calculator.
EditResult edit_value(EditValue& value, const EditOptions& o) {
  auto& screen = shell::console().screen();
  const Picture p = Picture::parse(o.picture);
  const std::uint8_t colour = edit_colour(o);
  const bool number = value.type == 'N';
  const int width = shown_width(value, o.picture);
  // Outside a screen cycle this is null; the calculator, last_key and screen-ending checks are
  // then skipped.
  EntryContext* context = current_entry();

  TextBuffer text;
  std::string typed;  // numbers
  std::size_t slot = 0;  // index into text.layout.positions
  int offset = 0;        // first shown column of a scrolling text
  bool first_key = true;
  bool dirty = false;
  // reload rebuilds the buffer after the calculator or a lookup changed `value`. It keeps the
  // cursor slot within the new positions.
  auto reload = [&] {
    if (number) typed = number_buffer(value);
    else text = text_buffer(value, p, o.picture);
    slot = std::min(slot, text.layout.positions.empty() ? 0 : text.layout.positions.size() - 1);
  };
  reload();

  auto draw = [&] {
    std::string shown;
    int cursor = 0;
    if (number) {
      // A typed number longer than the field shows its last `width` characters; the cursor always
      // sits on the rightmost column.
      shown = typed.size() > static_cast<std::size_t>(width) ? typed.substr(typed.size() - width) : typed;
      shown = std::string(static_cast<std::size_t>(width) - shown.size(), ' ') + shown;
      cursor = width - 1;
    } else {
      std::size_t at = text.layout.positions.empty() ? 0 : text.layout.positions[slot];
      // The window scrolls only enough to keep the cursor visible: window 20 with the cursor at
      // index 25 gives offset 25 - 20 + 1 = 6.
      if (static_cast<int>(at) < offset) offset = static_cast<int>(at);
      if (static_cast<int>(at) >= offset + text.window) offset = static_cast<int>(at) - text.window + 1;
      shown = text.buffer.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(text.window));
      cursor = static_cast<int>(at) - offset;
    }
    screen.write(o.row, o.col, shown, colour);
    screen.set_cursor(o.row, o.col + cursor);
    screen.set_cursor_shape(platform::CursorShape::Underline);
    shell::console().present();
  };

  // The buffer into the value; false (with the reason shown) when the value is refused.
  auto confirm = [&]() -> bool {
    if (number) {
      Decimal n = typed_number(typed);
      if (!number_fits(n, value.length, value.decimals, o.picture)) {
        refuse(u8"Valor maior que o campo permite."_cp);
        return false;
      }
      value.number = n.round(value.decimals);
      return true;
    }
    // Works on a copy, so a refused date leaves `value` as it was. Only the date branch of
    // take_text can fail, hence the date message.
    EditValue attempt = value;
    if (!take_text(attempt, text, p)) {
      refuse(u8"Data inválida."_cp);
      return false;
    }
    value = attempt;
    return true;
  };
  auto finish = [&](int key) {
    screen.write(o.row, o.col, shown_value(value, o.picture), colour);
    return EditResult{key, dirty, false};
  };

  // A number never reports passing the end, so it never finishes by itself. A text returns true
  // once its last position is filled, and the caller then confirms and leaves.
  auto type_char = [&](int key) -> bool {  // true when typing passed the end
    unsigned char c = static_cast<unsigned char>(key);
    if (number) {
      // The first key of a number replaces the old value instead of appending to it.
      if (first_key) typed.clear();
      if (std::isdigit(c)) typed += static_cast<char>(c);
      else if ((c == ',' || c == '.') && typed.find(',') == std::string::npos && value.decimals > 0) typed += ',';
      else if (c == '-' && typed.empty()) typed += '-';
      else return false;
      dirty = true;
      return false;
    }
    if (text.layout.positions.empty()) return false;
    std::size_t at = text.layout.positions[slot];
    char rule = text.layout.accepts[at];
    if (!accepts(rule, c)) return false;
    // With the K flag the first typed character blanks every typeable position first.
    if (first_key && p.k) {
      for (std::size_t i : text.layout.positions) text.buffer[i] = ' ';
    }
    char ch = static_cast<char>(c);
    if (rule == '!' || p.upper || value.type == 'L') ch = upper(ch);
    text.buffer[at] = ch;
    dirty = true;
    if (slot + 1 < text.layout.positions.size()) {
      ++slot;
      return false;
    }
    return true;
  };

  // The key that opened the edit is typed at once; if it fills the field and is accepted, the edit
  // ends without waiting for another key.
  if (o.first_key != 0) {
    bool passed = type_char(o.first_key);
    first_key = false;
    if (passed && confirm()) return finish(o.first_key);
  }

  while (true) {
    draw();
    int key = shell::read_key(-1);
    // A key code of 0 is ignored and the field is drawn again.
    if (key == 0) continue;
    if (context != nullptr) context->last_key = key;

    if (key == k::kAltS && context != nullptr && context->calculator) {
      if (auto result = context->calculator()) {
        // A number replaces a numeric field; a text field gets the result after a blank.
        if (number) {
          typed = number_buffer(EditValue{'N', "", result->value, false, 0, value.decimals});
        } else if (value.type == 'C' && confirm()) {
          value.text = shell::calculator_text_for_field(value.text, static_cast<int>(value.text.size()),
                                                        result->value, result->mask);
          reload();
        }
        dirty = true;
        first_key = false;
      }
      continue;
    }
    if (key == kLookupKey && o.lookup) {
      // The buffer is confirmed first so the lookup sees what was typed; a refused value skips the
      // lookup.
      if (confirm()) {
        EditValue before = value;
        o.lookup(value);
        if (value.text != before.text || value.number != before.number) dirty = true;
        reload();
      }
      continue;
    }
    // The editor's own keys are never looked up in the bindings. Any other bound key runs its
    // action, and editing goes on unless the action ended the screen.
    if (auto action = own_key(key) ? shell::KeyAction{} : shell::key_bindings().get(key)) {
      decl::NavigationState before = context != nullptr ? context->nav() : decl::NavigationState{};
      action();
      if (context == nullptr || !screen_ended(*context)) continue;
      if (context->leaving()) return EditResult{key, false, true};
      // If the value is refused, the navigation state saved before the action is restored, so the
      // screen key has no effect.
      if (!confirm()) {  // the value is refused: the screen key does not act
        context->nav() = before;
        continue;
      }
      EditResult r = finish(key);
      r.by_screen_key = true;
      return r;
    }
    // Esc redraws the last accepted value and reports no change, so keys typed since then are
    // dropped.
    if (key == k::kEsc) {
      screen.write(o.row, o.col, shown_value(value, o.picture), colour);
      return EditResult{key, false, false};
    }
    if (ends_edit(key)) {
      if (!confirm()) continue;
      return finish(key);
    }
    switch (key) {
      case k::kLeft:
        // At the left edge, or in a number, Left leaves the field only when leave_at_edges is set
        // and the value is accepted; otherwise the cursor stays put.
        if (number || slot == 0) {
          if (o.leave_at_edges) {
            if (!confirm()) break;
            return finish(key);
          }
          break;
        }
        --slot;
        break;
      case k::kRight:
        if (number || slot + 1 >= text.layout.positions.size()) {
          if (o.leave_at_edges) {
            if (!confirm()) break;
            return finish(key);
          }
          break;
        }
        ++slot;
        break;
      case k::kHome: slot = 0; break;
      // Moves the cursor just after the last non-blank position, limited to the final one. With 10
      // positions holding "AB" and then blanks, the cursor goes to slot 2.
      case k::kEnd: {
        if (number) break;
        std::size_t last = 0;
        for (std::size_t i = 0; i < text.layout.positions.size(); ++i)
          if (text.buffer[text.layout.positions[i]] != ' ') last = std::min(i + 1, text.layout.positions.size() - 1);
        slot = last;
        break;
      }
      case k::kBackspace:
        if (number) {
          if (!typed.empty()) typed.pop_back();
          dirty = true;
        } else if (slot > 0) {
          --slot;
          text.buffer[text.layout.positions[slot]] = ' ';
          dirty = true;
        }
        break;
      case k::kDel:
        if (number) {
          typed.clear();
        } else {
          // Closes up the positions after the cursor.
          auto& pos = text.layout.positions;
          // Each later position moves one place left, and the last position is blanked.
          for (std::size_t i = slot; i + 1 < pos.size(); ++i) text.buffer[pos[i]] = text.buffer[pos[i + 1]];
          if (!pos.empty()) text.buffer[pos.back()] = ' ';
        }
        dirty = true;
        break;
      default:
        // Printable bytes are typed at the cursor; keys that are neither bound nor handled above
        // are ignored.
        if (key >= 32 && key < 256) {
          bool passed = type_char(key);
          first_key = false;
          if (passed) {
            if (!confirm()) break;
            return finish(key);
          }
          continue;
        }
        break;
    }
    // Once any key has been handled, later typing no longer counts as a first key, so it appends
    // instead of clearing the field.
    first_key = false;
  }
}

}  // namespace entry
