/*
 * Helpers for the list screens: showing a check's non-empty notices and returning its verdict,
 * trimming text, collecting live record numbers, and changing or deleting one record of a work
 * copy under a record lock, followed by a commit and unlock.
 */
#include "entry/screens/list_rows.h"

#include "shell/screen/messages.h"
#include "store/catalog.h"

namespace entry::screens {

void show_notices(const std::vector<util::Notice>& notices) {
  for (const util::Notice& n : notices)
    if (!n.empty()) shell::AVISOSN(n.lines, n.mode);
}

bool show_check(const util::Check& check) {
  show_notices(check.notices);
  return check.ok;
}

std::string trimmed(const std::string& text) {
  auto b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::vector<std::uint32_t> live_rows(int slot, const std::function<bool(const store::Table&)>& wanted) {
  std::vector<std::uint32_t> rows;
  store::Table* t = store::slot(slot);
  if (t == nullptr && store::ABERTURA(slot)) t = store::slot(slot);
  if (t == nullptr) return rows;
  const std::uint32_t count = t->record_count();
  for (std::uint32_t r = 1; r <= count; ++r) {
    t->go_to(r);
    if (!t->deleted() && (!wanted || wanted(*t))) rows.push_back(r);
  }
  return rows;
}

bool change_row(int slot, std::uint32_t recno, const std::function<void(store::Table&)>& change) {
  store::Table* t = store::slot(slot);
  if (t == nullptr) return false;
  // The record is made current and its slot selected before REC_LOCK, which works on the selected
  // table; when the lock fails, change is not run.
  t->go_to(recno);
  store::select(slot);
  if (!store::REC_LOCK(5)) return false;
  change(*t);
  t->commit();
  t->unlock_record(recno);
  return true;
}

bool delete_row(int slot, std::uint32_t recno) {
  return change_row(slot, recno, [](store::Table& t) { t.delete_record(); });
}

std::string column_total(Browse& browse, const char* field) {
  util::Decimal sum;
  store::Table& t = browse.table();
  for (std::uint32_t r : browse.view()) {
    t.go_to(r);
    sum += util::Decimal::from_field(t.get_decimal(field));
  }
  return sum.format_br(2);
}

}  // namespace entry::screens
