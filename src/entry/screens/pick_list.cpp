/*
 * pick_from_list saves the screen under a fixed frame and then loops. Each turn it scrolls the
 * window so the current row shows, redraws through draw and reads one key. Typed printable
 * characters build a prefix that is matched with comparable. Enter or Esc ends the loop, and the
 * saved area is restored. reference_rows reads the undeleted records of a store table by slot
 * number. It opens the table only when the slot is empty, closes it again afterwards, and puts
 * back the previously selected area.
 */
#include "entry/screens/pick_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "util/accent_folding.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// The frame spans rows 3 to 21, so kVisible = 21 - 3 - 1 = 17 list rows and kWidth = 78 - 1 - 1 =
// 76 columns between the borders.
constexpr int kTop = 3, kLeft = 1, kBottom = 21, kRight = 78;
constexpr int kVisible = kBottom - kTop - 1;  // rows between the frame lines
constexpr int kWidth = kRight - kLeft - 1;

void draw(const std::string& title, const std::vector<std::string>& rows, std::size_t first, std::size_t current) {
  auto& screen = shell::console().screen();
  const auto normal = shell::attribute_of(shell::G().COR_CLI_HE);
  const auto highlight = shell::attribute_of(shell::G().COR_ESC_CL);
  screen.fill(platform::Rect{kTop, kLeft, kBottom, kRight}, ' ', normal);
  std::string line(static_cast<std::size_t>(kWidth), '\xC4');
  screen.write(kTop, kLeft, "\xDA" + line + "\xBF", normal);
  screen.write(kBottom, kLeft, "\xC0" + line + "\xD9", normal);
  std::string caption = title.substr(0, static_cast<std::size_t>(kWidth - 2));
  // The caption is cut to kWidth - 2 characters and centred. A 10-character title starts at column
  // 1 + (76 - 10) / 2 + 1 = 35.
  screen.write(kTop, kLeft + (kWidth - static_cast<int>(caption.size())) / 2 + 1, caption, normal);
  for (int r = 0; r < kVisible; ++r) {
    screen.write(kTop + 1 + r, kLeft, "\xB3", normal);
    screen.write(kTop + 1 + r, kRight, "\xB3", normal);
    std::size_t i = first + static_cast<std::size_t>(r);
    // Window rows past the end of the list get only their side borders and stay blank.
    if (i >= rows.size()) continue;
    screen.write(kTop + 1 + r, kLeft + 1, util::pad_right(rows[i].substr(0, kWidth), kWidth),
                 i == current ? highlight : normal);
  }
  // The cursor sits on the highlighted row; current - first stays below kVisible because
  // pick_from_list scrolls before each draw.
  screen.set_cursor(kTop + 1 + static_cast<int>(current - first), kLeft + 1);
  shell::console().present();
}

}  // namespace

std::string comparable(std::string_view text) {
  // Blanks are trimmed both before and after CONVCAR, so folding cannot leave edge blanks that
  // would break prefix matching.
  std::string folded = util::CONVCAR(util::trim(text));
  return util::upper_cp850(util::trim(folded));
}

std::optional<std::size_t> pick_from_list(const std::string& title, const std::vector<std::string>& rows,
                                          std::size_t start) {
  if (rows.empty()) return std::nullopt;
  auto& screen = shell::console().screen();
  const platform::Rect area{kTop, kLeft, kBottom, kRight};
  const auto under = screen.save(area);
  // An out-of-range start lands on the last row; start 50 with 10 rows highlights row 9.
  std::size_t current = std::min(start, rows.size() - 1), first = 0;
  std::string typed;
  std::optional<std::size_t> chosen;
  const std::size_t page = kVisible;
  while (true) {
    if (current < first) first = current;
    // This scrolls just enough to show current. With current 20, first 0 and page 17, first
    // becomes 4.
    if (current >= first + page) first = current - page + 1;
    draw(title, rows, first, current);
    int key = shell::read_key(-1);
    // A zero key redraws without moving or clearing the typed prefix.
    if (key == 0) continue;
    if (key == k::kEnter) {
      chosen = current;
      break;
    }
    if (key == k::kEsc) break;
    const std::size_t last = rows.size() - 1;
    switch (key) {
      case k::kUp: if (current > 0) --current; break;
      case k::kDown: if (current < last) ++current; break;
      // PgUp from any row at or above page 17 goes to row 0 rather than wrapping the unsigned
      // index.
      case k::kPgUp: current = current > page ? current - page : 0; break;
      case k::kPgDn: current = std::min(last, current + page); break;
      case k::kHome: case k::kCtrlPgUp: current = 0; break;
      case k::kEnd: case k::kCtrlPgDn: current = last; break;
      default:
        if (key >= 32 && key < 256) {
          // Letters typed one after the other narrow the search; a miss starts again.
          typed += static_cast<char>(key);
          // A row matches when its comparable form starts with the comparable form of the whole
          // typed prefix.
          auto starts = [&](const std::string& row) { return comparable(row).rfind(comparable(typed), 0) == 0; };
          auto it = std::find_if(rows.begin(), rows.end(), starts);
          if (it == rows.end()) {
            // On a miss, the search restarts with the latest character alone. If that also misses,
            // current stays where it was.
            typed = std::string(1, static_cast<char>(key));
            it = std::find_if(rows.begin(), rows.end(), starts);
          }
          if (it != rows.end()) current = static_cast<std::size_t>(it - rows.begin());
          // Skipping typed.clear lets successive characters extend the prefix; every navigation or
          // other key clears it.
          continue;
        }
    }
    typed.clear();
  }
  screen.restore(area, under);
  shell::console().present();
  return chosen;
}

std::vector<ReferenceRow> reference_rows(int table, const std::vector<std::string>& fields,
                                         const std::function<bool(const ReferenceRow&)>& keep) {
  std::vector<ReferenceRow> out;
  const bool opened_here = store::slot(table) == nullptr;
  const int previous = store::selected();
  // A table that cannot be opened yields an empty list.
  if (opened_here && !store::ABERTURA(table)) return out;
  store::Table& t = store::area(table);
  const std::uint32_t count = t.record_count();
  std::vector<int> index;
  // field_index is negative for a field the table lacks. That position gets an empty string, so
  // every row still has fields.size() entries.
  for (const auto& f : fields) index.push_back(t.field_index(f));
  // Records are numbered from 1 to record_count.
  for (std::uint32_t r = 1; r <= count; ++r) {
    t.go_to(r);
    if (t.deleted()) continue;
    ReferenceRow row;
    for (int i : index) row.push_back(i < 0 ? std::string() : std::string(util::trim(t.get_text(i))));
    if (!keep || keep(row)) out.push_back(std::move(row));
  }
  if (opened_here) store::close_slot(table);
  store::select(previous);
  return out;
}

}  // namespace entry::screens
