/*
 * Edits a vector of GetField values on the console screen. read_fields draws every non-button
 * field, then steps through them by index. Each field's value becomes a buffer display_width
 * characters wide, keys edit that buffer, and assign turns it back into the value when the field
 * is left. A file-level ReadState is saved and restored around each call so reads can nest. It
 * lets bound key actions reach the field being edited through current_field,
 * paste_into_current_field and end_current_read. when skips a field, valid holds the cursor in it,
 * and picture function letters change how keys are taken.
 */
#include "shell/screen/get_field.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/window_layer.h"

namespace shell {
namespace {

namespace k = platform::keys;

// State of the form being read, for end()/cancel() from key actions.
struct ReadState {
  // True only inside read_fields; current_field returns nullptr otherwise.
  bool active = false;
  bool end_requested = false;
  bool cancel_requested = false;
  GetField* current = nullptr;
};
ReadState g_read;

// The function letters are the ones between '@' and the first blank, so "@!K 999" has '!' and 'K'.
// f is compared upper-case.
bool has_function(const std::string& picture, char f) {
  if (picture.empty() || picture[0] != '@') return false;
  auto space = picture.find(' ');
  std::string funcs = picture.substr(1, space == std::string::npos ? std::string::npos : space - 1);
  for (char c : funcs)
    if (std::toupper(static_cast<unsigned char>(c)) == f) return true;
  return false;
}

// A picture without '@' is its own template; "@!" with no blank has none.
std::string template_of(const std::string& picture) {
  if (picture.empty()) return "";
  if (picture[0] != '@') return picture;
  auto space = picture.find(' ');
  return space == std::string::npos ? "" : picture.substr(space + 1);
}

std::string today_text() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[11];
  // Day/month/year in the D field's "dd/mm/yyyy" layout; 10 characters plus the terminating null
  // fill buf.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

// Whether character c may stand at position pos of the field.
bool accepts(const GetField& f, const std::string& tmpl, std::size_t pos, unsigned char c) {
  // Positions past the template act as 'X'. The N, D and L types are checked before the template
  // is consulted.
  char t = pos < tmpl.size() ? tmpl[pos] : 'X';
  if (f.type == 'N') return std::isdigit(c) || c == '-' || c == ',' || c == '.' || c == ' ';
  if (f.type == 'D') return std::isdigit(c);
  // Letters assign reads as true (S, T, Y) or false, in either case.
  if (f.type == 'L') return std::strchr("SsNnTtFfYy", c) != nullptr;
  switch (std::toupper(static_cast<unsigned char>(t))) {
    case '9': return std::isdigit(c) || c == ' ';
    // Bytes from 128 up count as letters, which lets CP850 accented letters in.
    case 'A': return std::isalpha(c) || c >= 128;
    default: return c >= 32;
  }
}

}  // namespace

int GetField::display_width() const {
  switch (type) {
    case 'N': {
      // Width order for numbers: an explicit width, then the template's length, else 10.
      if (width > 0) return width;
      std::string t = template_of(picture);
      return t.empty() ? 10 : static_cast<int>(t.size());
    }
    case 'D': return 10;
    case 'L': return 1;
    // A text field is as wide as its current text, so the text must already be padded.
    default: return static_cast<int>(text.size());
  }
}

std::string GetField::display() const {
  int w = display_width();
  switch (type) {
    case 'N': {
      if (number == 0 && has_function(picture, 'Z')) return std::string(w, ' ');
      char buf[64];
      // Example: w = 8, decimals = 2 and 1234.5 give " 1234.50", shown as " 1234,50"; a number too
      // wide for w becomes all '*'.
      std::snprintf(buf, sizeof buf, "%*.*f", w, decimals, number);
      std::string s = buf;
      if (decimals > 0)
        for (char& c : s)
          if (c == '.') c = ',';
      return s.size() > static_cast<std::size_t>(w) ? std::string(w, '*') : s;
    }
    case 'D': return text.empty() ? "  /  /    " : text;
    case 'L': return logical ? "S" : "N";
    default: return text;
  }
}

void GetField::assign(const std::string& buffer) {
  switch (type) {
    case 'N': {
      std::string digits;
      for (char c : buffer)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') digits += c;
        else if (c == ',' || (c == '.' && decimals > 0 && buffer.find(',') == std::string::npos)) digits += '.';
      // strtod stops at the first character it cannot use, such as a second '.'.
      number = digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
      break;
    }
    case 'D': text = buffer; break;
    case 'L': {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer.empty() ? 'N' : buffer[0])));
      // Only S, T or Y give true; an empty buffer counts as 'N'.
      logical = c == 'S' || c == 'T' || c == 'Y';
      break;
    }
    default: {
      std::string t = buffer;
      if (has_function(picture, '!'))
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      text = t;
    }
  }
}

void GetField::reset_to_empty() {
  switch (type) {
    case 'N': number = 0; break;
    // An empty date becomes today's date, not blanks.
    case 'D': text = today_text(); break;
    case 'L': logical = false; break;
    default: text.clear();
  }
}

GetField* current_field() { return g_read.active ? g_read.current : nullptr; }

std::string trimmed_value(const GetField& f) {
  std::string v = f.display();
  auto b = v.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  // "  12,50 " gives "12,50"; all blanks give "".
  return v.substr(b, v.find_last_not_of(' ') - b + 1);
}

void paste_into_current_field(const std::string& text) {
  GetField* f = current_field();
  // Push buttons hold no value to paste into.
  if (!f || f->button) return;
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  if (t.find_first_not_of(' ') == std::string::npos) return;
  switch (f->type) {
    case 'C': {
      std::size_t width = f->text.size();
      // Text is padded or cut to the field's width, which is its current length.
      t.resize(width, ' ');
      f->text = t;
      break;
    }
    case 'D': {
      int d = 0, m = 0, y = 0;
      if (std::sscanf(t.c_str(), "%d/%d/%d", &d, &m, &y) != 3) return;
      // Two-digit years: below 50 are 20yy, the rest 19yy, so 5 gives 2005 and 87 gives 1987.
      if (y < 100) y += 1900 + (y < 50 ? 100 : 0);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
      f->text = buf;
      break;
    }
    default: f->assign(t);
  }
  f->changed = true;
}

// Only sets a request; read_fields acts on it at its next check.
void end_current_read(bool cancel) {
  if (!g_read.active) return;
  (cancel ? g_read.cancel_requested : g_read.end_requested) = true;
}

bool read_in_progress() { return g_read.active; }

ReadEnd read_fields(std::vector<GetField>& fields, const ReadOptions& options) {
  auto& screen = console().screen();
  // Saving and restoring lets a bound action open a dialog with its own read_fields; Restore's
  // destructor puts the outer state back on every return.
  ReadState saved = g_read;
  g_read = ReadState{true, false, false};
  struct Restore {
    ReadState s;
    ~Restore() { g_read = s; }
  } restore{saved};

  auto draw = [&](const GetField& f, const std::string& buffer, bool active) {
    screen.write(f.row, f.col, buffer, active ? options.active_colour : options.colour);
  };
  for (auto& f : fields)
    if (!f.button) draw(f, f.display(), false);

  // A negative start counts as 0; a start past the last field returns Confirmed with nothing
  // edited.
  std::size_t index = static_cast<std::size_t>(std::max(0, options.start));
  while (index < fields.size()) {
    if (g_read.cancel_requested) return ReadEnd::Cancelled;
    if (g_read.end_requested) return ReadEnd::Ended;
    GetField& f = fields[index];
    g_read.current = &f;
    if (f.when && !f.when(f)) {
      ++index;
      continue;
    }
    std::string tmpl = template_of(f.picture);
    std::string buffer = f.display();
    int width = f.display_width();
    if (static_cast<int>(buffer.size()) < width) buffer.resize(width, ' ');
    std::size_t pos = 0;
    // For 'K' pictures and numbers, the first accepted character blanks the buffer before it is
    // typed.
    bool first_key = true;
    enum { Stay, Next, Prev, EndForm, Escape } move = Stay;
    if (f.button) f.button->setFocus();
    screen.set_cursor_shape(f.button ? platform::CursorShape::Hidden : platform::CursorShape::Underline);
    while (move == Stay) {
      if (g_read.cancel_requested) return ReadEnd::Cancelled;
      if (g_read.end_requested) {
        if (!f.button) f.assign(buffer);
        return ReadEnd::Ended;
      }
      if (!f.button) {
        draw(f, buffer, true);
        screen.set_cursor(f.row, f.col + static_cast<int>(pos));
      }
      console().present();
      int key = read_key(-1);
      // A 0 key is ignored, and the field is redrawn.
      if (key == 0) continue;
      if (auto action = key_bindings().get(key)) {
        // The action sees the field as typed so far, and may change it.
        if (!f.button) f.assign(buffer);
        action();
        if (!f.button) {
          buffer = f.display();
          if (static_cast<int>(buffer.size()) < width) buffer.resize(width, ' ');
          pos = buffer.empty() ? 0 : std::min(pos, buffer.size() - 1);
        }
        if (g_read.cancel_requested) return ReadEnd::Cancelled;
        if (g_read.end_requested) {
          f.assign(buffer);
          return ReadEnd::Ended;
        }
        continue;
      }
      if (f.button) {
        // A push button's hidden field: Left/Right move like Up/Down, Enter presses it.
        if (key == k::kEnter) {
          f.button->action();
          // If the button ended or cancelled the read, the loop's first checks return.
          if (g_read.end_requested || g_read.cancel_requested) continue;
        }
        if (key == k::kLeft || key == k::kUp || key == k::kShiftTab) move = Prev;
        else if (key == k::kRight || key == k::kDown || key == k::kTab) move = Next;
        else if (key == k::kEsc) move = Escape;
        else if (key == k::kCtrlW || key == k::kPgDn) move = EndForm;
        // Other keys do nothing on a button.
        continue;
      }
      switch (key) {
        case k::kEnter: case k::kDown: case k::kTab: move = Next; break;
        case k::kUp: case k::kShiftTab: move = Prev; break;
        case k::kCtrlW: case k::kPgDn: move = EndForm; break;
        case k::kEsc: move = Escape; break;
        case k::kLeft: if (pos > 0) --pos; first_key = false; break;
        case k::kRight: if (pos + 1 < buffer.size()) ++pos; first_key = false; break;
        case k::kHome: pos = 0; first_key = false; break;
        case k::kEnd: {
          auto last = buffer.find_last_not_of(' ');
          // End goes just past the last non-blank, but no further than the last cell.
          pos = last == std::string::npos ? 0 : std::min(last + 1, buffer.size() - 1);
          first_key = false;
          break;
        }
        case k::kBackspace:
          if (pos > 0) {
            --pos;
            // Backspace and Del shift the rest left and add a blank, so the buffer keeps its
            // width.
            buffer.erase(pos, 1);
            buffer += ' ';
          }
          break;
        case k::kDel: buffer.erase(pos, 1); buffer += ' '; break;
        default:
          if (key >= 32 && key < 256 && accepts(f, tmpl, pos, static_cast<unsigned char>(key))) {
            if (first_key && (has_function(f.picture, 'K') || f.type == 'N')) buffer.assign(buffer.size(), ' ');
            char c = static_cast<char>(key);
            bool upper = has_function(f.picture, '!') ||
                         (pos < tmpl.size() && tmpl[pos] == '!');
            if (upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Positions 2 and 5 of a date hold '/', so typing there writes past it.
            if (f.type == 'D' && (pos == 2 || pos == 5)) ++pos;
            if (pos < buffer.size()) buffer[pos] = c;
            f.changed = true;
            if (pos + 1 < buffer.size()) ++pos;
            else move = Next;  // typing past the end leaves the field
            if (f.type == 'D' && (pos == 2 || pos == 5) && buffer[pos] == '/') ++pos;
          }
          // Moves and rejected keys also stop the first-key clearing.
          first_key = false;
      }
    }
    if (!f.button) {
      // Every exit from the key loop that is not a return converts the buffer and redraws the
      // field inactive.
      f.assign(buffer);
      draw(f, f.display(), false);
    }
    if (move == Escape) {
      if (options.exit_on_esc) return ReadEnd::Escaped;
      // Without exit_on_esc the same field is read again, since index is unchanged.
      continue;
    }
    // Moving back skips the check; on any other move a failed check reads the same field again.
    if (f.valid && move != Prev && !f.valid(f)) continue;  // stays in the field
    if (move == EndForm) return ReadEnd::Confirmed;
    if (move == Prev) {
      index = index == 0 ? 0 : index - 1;
      while (index > 0 && fields[index].when && !fields[index].when(fields[index])) --index;
    } else {
      ++index;
    }
  }
  // Leaving the last field forwards confirms the form.
  return ReadEnd::Confirmed;
}

}  // namespace shell
