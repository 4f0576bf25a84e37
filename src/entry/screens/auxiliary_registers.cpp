/*
 * Keeps four auxiliary registers (banks, payers, payees and asset descriptions), each a table
 * whose slot is the enum's value. `OpenRegister` opens a table only for the duration of a call
 * when it is not already open, and selects the previous slot again afterwards. `edit_register`
 * edits a whole register, `store_entry` adds an entry unless the same one is there, and
 * `pick_entry` lists one to choose from, starting near a given entry. The list key handlers bind
 * Ctrl-Enter to send the current row to a register and Alt plus a function key to pick an entry
 * and fill the row. `BankListKey` binds Alt-B during detail windows of kinds 5 to 7 to pick a bank
 * into the asset row.
 */
#include "entry/screens/auxiliary_registers.h"

#include <array>
#include <functional>
#include <vector>

#include "entry/screens/asset_detail.h"
#include "entry/screens/asset_income.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/pick_list.h"
#include "platform/keys.h"
#include "shell/screen/list_browse.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using registry::ListColumn;

constexpr int kAltB = k::alt_letter('B');
constexpr int kTop = 3, kLeft = 1, kBottom = 20, kRight = 78;

// What the code needs to know of each register.
struct RegisterDesc {
  AuxRegister which;
  const char* title;           // the list's caption (command 39 names the lists so)
  const char* name_field;      // the name, or the description
  const char* document_field;  // "" when the register keeps no document
  const char* code_field;      // "" when it keeps no code
};

// Linear search; a value not in the table falls back to the banks entry.
const RegisterDesc& desc_of(AuxRegister which) {
  static const std::array<RegisterDesc, 4> kRegisters{{
      {AuxRegister::kBanks, "AuxBanco", "NOME", "CNPJ", ""},
      {AuxRegister::kPayers, "AuxFon", "NOME", "CGCCPF", ""},
      {AuxRegister::kPayees, "AuxPag", "NOME", "CGCCPF", "CODIGO"},
      {AuxRegister::kAssetDescriptions, "AuxBens", "DESCRICAO", "", "CODIGO"},
  }};
  for (const RegisterDesc& d : kRegisters)
    if (d.which == which) return d;
  return kRegisters[0];
}

int table_of(AuxRegister which) { return static_cast<int>(which); }

// The register's table: the one already open in its slot, or opened for this use and closed
// again; the slot that was selected is selected again.
class OpenRegister {
 public:
  // The selected slot is saved before anything is opened. `opened_` records whether this object
  // opened the table, so only such a table is closed.
  explicit OpenRegister(AuxRegister which) : n_(table_of(which)), previous_(store::selected()) {
    if (store::slot(n_) == nullptr) opened_ = ok_ = store::ABERTURA(n_);
    else ok_ = true;
  }
  // The table is closed before the previous slot is selected again.
  ~OpenRegister() {
    if (opened_) store::close_slot(n_);
    store::select(previous_);
  }
  // A copy would close the same table twice.
  OpenRegister(const OpenRegister&) = delete;
  OpenRegister& operator=(const OpenRegister&) = delete;
  bool ok() const { return ok_; }
  store::Table& table() const { return store::area(n_); }
  int slot() const { return n_; }

 private:
  int n_, previous_;
  bool opened_ = false, ok_ = false;
};

// Both sides of a document comparison go through the same trimming and `TIRA_PONTO`.
std::string digits_of(const std::string& s) { return util::TIRA_PONTO(trimmed(s)); }

// Two entries are the same when they have the same document, or, without one, the same name.
bool same_entry(const RegisterDesc& d, store::Table& t, const RegisterEntry& e) {
  const std::string document = digits_of(e.document);
  if (*d.document_field != '\0' && !document.empty()) return digits_of(t.get_text(d.document_field)) == document;
  return comparable(t.get_text(d.name_field)) == comparable(e.name);
}

// Where a pick list starts: on the entry of `near` (same document or name), else on the
// first name at or after its name in the name order, else at the top (0).
std::uint32_t nearest_entry(const RegisterDesc& d, store::Table& t, const RegisterEntry& near) {
  // Nothing to look for: start at the top.
  if (trimmed(near.name).empty() && digits_of(near.document).empty()) return 0;
  // A full scan first, skipping deleted rows, for an exact entry by `same_entry`.
  for (t.go_top(); !t.eof(); t.skip())
    if (!t.deleted() && same_entry(d, t, near)) return t.recno();
  std::uint32_t found = 0;
  // The index whose key expression is exactly the name field gives the 1-based order number. The
  // current order is restored after the seek, and the table is left at the top.
  const int order = t.order();
  int name_order = 0;
  const std::vector<store::OrderInfo> orders = t.orders();
  for (std::size_t i = 0; i < orders.size(); ++i)
    if (orders[i].key_expression == d.name_field) name_order = static_cast<int>(i) + 1;
  if (name_order > 0 && !trimmed(near.name).empty()) {
    t.set_order(name_order);
    t.seek(trimmed(near.name), true);
    // `found` stays 0 when the seek runs past the end.
    if (!t.eof()) found = t.recno();
    t.set_order(order);
  }
  t.go_top();
  return found;
}

RegisterEntry entry_of(const RegisterDesc& d, store::Table& t) {
  RegisterEntry e;
  e.name = trimmed(t.get_text(d.name_field));
  if (*d.document_field != '\0') e.document = trimmed(t.get_text(d.document_field));
  if (*d.code_field != '\0') e.code = static_cast<int>(t.get_number(d.code_field));
  // Only bank entries carry the listed mark (`DVBAN`) and the share code (`CONTABAN`).
  if (d.which == AuxRegister::kBanks) {
    e.listed = trimmed(t.get_text("DVBAN"));
    e.share_code = trimmed(t.get_text("CONTABAN"));
  }
  return e;
}

std::vector<ListColumn> edit_columns(AuxRegister which) {
  using registry::edit_column;
  switch (which) {
    case AuxRegister::kBanks:
      return {edit_column("CNPJ", "CNPJ", 18), edit_column("Nome", "NOME", 30), edit_column("DV", "DVBAN", 2),
              edit_column("Conta", "CONTABAN", 13)};
    case AuxRegister::kPayers: return {edit_column("CNPJ/CPF", "CGCCPF", 18), edit_column("Nome", "NOME", 50)};
    case AuxRegister::kPayees:
      return {edit_column("Nome", "NOME", 40), edit_column("CNPJ/CPF", "CGCCPF", 18),
              edit_column("Cod", "CODIGO", 3, "999")};
    case AuxRegister::kAssetDescriptions:
      return {edit_column(u8"Descrição"_cp, "DESCRICAO", 60), edit_column("Cod", "CODIGO", 3, "999")};
  }
  return {};
}

// The asset codes whose institution may be listed on the exchange.
bool exchange_code(const std::string& asset_code) {
  for (const char* c : {"0301", "0404", "0702", "0703", "0706", "0707", "0708", "0709", "0710", "0799"})
    if (asset_code == c) return true;
  return false;
}

// The columns of a list to pick from, and the index order each of F1, F2, F3 sets (0: none).
struct PickColumns {
  std::vector<ListColumn> columns;
  std::array<int, 3> orders{};
};

// For exchange codes the bank list adds the listing and code columns, and F1, F2 and F3 set orders
// 2, 1 and 3. Other asset codes leave F3 at 0, a key that does nothing. Payers and descriptions
// have all three at 0.
PickColumns pick_columns(AuxRegister which, const std::string& asset_code) {
  using registry::field_column;
  switch (which) {
    case AuxRegister::kBanks:
      if (exchange_code(asset_code))
        return {{field_column("Banco F1", "NOME", "", 30), field_column("CNPJ F2", "CNPJ", "", 18),
                 field_column("BOLSA", "DVBAN", "", 5), field_column("Codigo F3", "CONTABAN", "", 13)},
                {2, 1, 3}};
      return {{field_column("Banco / Empresa", "NOME", "", 30), field_column("CNPJ", "CNPJ", "", 18)}, {2, 1, 0}};
    case AuxRegister::kPayers:
      return {{field_column("Fonte Pagadora", "NOME", "", 50), field_column("CPF/CNPJ", "CGCCPF", "", 18)}, {}};
    case AuxRegister::kPayees:
      return {{field_column(u8"Descrição F1"_cp, "NOME", "", 40), field_column("CPF/CNPJ F2", "CGCCPF", "", 18),
               field_column("Codigo F3", "CODIGO", "999", 9)},
              {1, 2, 3}};
    case AuxRegister::kAssetDescriptions:
      return {{field_column(u8"Descrição"_cp, "DESCRICAO", "", 60), field_column("Cod", "CODIGO", "999", 3)}, {}};
  }
  return {};
}

void tell(Stored stored, const RegisterDesc& d) {
  const std::string file = d.title;
  switch (stored) {
    case Stored::kAdded: shell::AVISOSN("Gravado no arquivo auxiliar " + file, 0); break;
    case Stored::kAlreadyThere: shell::AVISOSN(u8"Já existe no arquivo auxiliar "_cp + file, 0); break;
    case Stored::kNothingToStore: shell::AVISOSN(u8"Não há o que gravar nessa linha."_cp, 0); break;
    // `kNotOpened` shows nothing here; `kAlreadyThere` names the register by its title.
    case Stored::kNotOpened: break;  // the catalogue told why
  }
}

// The row a pick fills: the current one, or a new one when the list stands on its empty
// append row. The values are written under the row's lock, then the list recomputes.
void fill_row(Browse& browse, const std::function<void(store::Table&)>& write) {
  std::uint32_t recno = browse.current_recno();
  if (recno == 0) {
    if (!browse.appending()) return;
    recno = browse.ADIC_REG();
    if (recno == 0) return;
  }
  if (!change_row(browse.description().table, recno, write)) return;
  if (browse.description().after_change) browse.description().after_change(browse);
  browse.FRESHORDER(recno);
}

// Ctrl-Enter: the current row's entry into the register (nothing on the append row).
void send_row(Browse& browse, AuxRegister which, const std::function<RegisterEntry(const store::Table&)>& entry) {
  // The empty append row has nothing to send.
  if (browse.on_phantom()) return;
  store::Table& t = browse.table();
  const std::uint32_t recno = browse.current_recno();
  // The table is put on the row before the entry is read and again after the message, so the list
  // stays where it was.
  t.go_to(recno);
  const RegisterEntry e = entry(t);
  tell(store_entry(which, e), desc_of(which));
  t.go_to(recno);
}

// Writes into an asset row the detail window may hold locked: under that lock when it is
// held, else under a lock of its own.
void write_asset_row(std::uint32_t recno, const std::function<void(store::Table&)>& write) {
  store::Table* t = store::slot(kAssetsSlot);
  if (t == nullptr) return;
  // The detail window may hold this row's lock. When it does, the write goes straight in and is
  // committed, because `change_row` would try to take a lock of its own.
  if (!t->record_locked(recno)) {
    change_row(kAssetsSlot, recno, write);
    return;
  }
  t->go_to(recno);
  write(*t);
  t->commit();
}

void pick_bank(std::uint32_t asset_recno) {
  store::Table* t = store::slot(kAssetsSlot);
  if (t == nullptr) return;
  t->go_to(asset_recno);
  // The four-character code decides which bank columns are shown and whether the listing is
  // copied.
  const std::string asset_code = trimmed(t->get_text("GRPO")) + trimmed(t->get_text("CODB"));
  const bool abroad = trimmed(t->get_text("I7_7")) == "S";
  const RegisterEntry current{.name = trimmed(t->get_text("REG_AVI")), .document = trimmed(t->get_text("CPF_CNPJ"))};
  std::optional<RegisterEntry> bank = pick_entry(AuxRegister::kBanks, asset_code, current);
  if (!bank) return;
  write_asset_row(asset_recno, [&](store::Table& row) {
    row.put_text("REG_AVI", bank->name);
    // For an asset abroad the bank name is written but the asset's CNPJ is kept.
    if (!abroad) row.put_text("CPF_CNPJ", bank->document);
    // Listing mark and share code are copied only for exchange codes and a bank marked "S".
    if (exchange_code(asset_code) && bank->listed == "S") {
      row.put_text("BOLSA", bank->listed);
      row.put_text("CODNEGO", bank->share_code);
    }
  });
}

}  // namespace

void edit_register(AuxRegister which) {
  OpenRegister open(which);
  if (!open.ok()) return;
  registry::ListOptions o;
  o.top = kTop;
  o.left = kLeft;
  o.bottom = kBottom;
  o.right = kRight;
  o.title = desc_of(which).title;
  // The whole register can be edited, extended and trimmed in this list.
  o.editable = o.can_append = o.can_delete = true;
  o.slot = open.slot();
  registry::HBROWSE(open.table(), edit_columns(which), o);
}

Stored store_entry(AuxRegister which, const RegisterEntry& entry) {
  const RegisterDesc& d = desc_of(which);
  // A blank name stores nothing, whatever the document.
  if (trimmed(entry.name).empty()) return Stored::kNothingToStore;
  OpenRegister open(which);
  if (!open.ok()) return Stored::kNotOpened;
  store::Table& t = open.table();
  // A duplicate under `same_entry` rules, deleted rows aside, is not added again.
  for (t.go_top(); !t.eof(); t.skip())
    if (!t.deleted() && same_entry(d, t, entry)) return Stored::kAlreadyThere;
  store::select(open.slot());
  // A failed append is reported as `kNotOpened`, so `tell` stays silent.
  if (!store::ADD_REC(5)) return Stored::kNotOpened;
  const std::uint32_t recno = t.recno();
  t.put_text(d.name_field, trimmed(entry.name));
  if (*d.document_field != '\0') t.put_text(d.document_field, trimmed(entry.document));
  // The code is written only in registers that keep one; the others ignore `entry.code`.
  if (*d.code_field != '\0') t.put_number(d.code_field, entry.code);
  t.commit();
  t.unlock_record(recno);
  return Stored::kAdded;
}

std::optional<RegisterEntry> pick_entry(AuxRegister which, const std::string& asset_code, const RegisterEntry& near) {
  const RegisterDesc& d = desc_of(which);
  OpenRegister open(which);
  if (!open.ok()) return std::nullopt;
  store::Table& t = open.table();
  PickColumns columns = pick_columns(which, asset_code);
  // The order before the list is restored on return, whatever F key was used.
  const int order_before = t.order();
  registry::ListOptions o;
  o.top = kTop;
  o.left = kLeft;
  o.bottom = kBottom;
  o.right = kRight;
  o.title = d.title;
  o.slot = open.slot();
  o.on_key = [&](int key, registry::ListBrowse& list) {
    // F1, F2 and F3 map to indexes 0 to 2; any other key is -1.
    const int f = key == k::kF1 ? 0 : key == k::kF2 ? 1 : key == k::kF3 ? 2 : -1;
    if (f >= 0) {
      // An F key with no order is swallowed without changing the order.
      if (columns.orders[static_cast<std::size_t>(f)] == 0) return registry::KeyOutcome::Handled;
      t.set_order(columns.orders[static_cast<std::size_t>(f)]);
      t.go_top();
      return registry::KeyOutcome::Moved;
    }
    // Delete works on every register but banks, and only on a real row after a "S". The row is
    // removed under `REC_LOCK`; if the lock fails, nothing is removed.
    if (key == k::kDel && which != AuxRegister::kBanks && list.current() != 0) {
      if (shell::AVISOSN("Exclui essa linha?", 2) != "S") return registry::KeyOutcome::Handled;
      t.go_to(list.current());
      store::select(open.slot());
      if (store::REC_LOCK(5)) {
        t.delete_record();
        t.commit();
        t.unlock_record(t.recno());
      }
      return registry::KeyOutcome::Moved;
    }
    // Other keys go back to the list's own handling.
    return registry::KeyOutcome::NotMine;
  };
  t.go_top();
  o.start_record = nearest_entry(d, t, near);
  // The screen under the list comes back when it closes.
  auto& screen = shell::console().screen();
  const platform::Rect area{kTop, kLeft, kBottom, kRight};
  // The screen area under the list is saved and put back once it closes.
  const auto under = screen.save(area);
  const registry::ListEnd end = registry::HBROWSE(t, columns.columns, o);
  screen.restore(area, under);
  shell::console().present();
  std::optional<RegisterEntry> chosen;
  // An entry is returned only when the list ended by choosing and stands on a live row. It is read
  // before the order is restored.
  if (end == registry::ListEnd::Chosen && !t.eof() && !t.deleted()) chosen = entry_of(d, t);
  t.set_order(order_before);
  return chosen;
}

// Only the group's second digit counts. For example "04" with "3" gives 403, and "99" with "05"
// gives 905. A code with a non-digit gives 0, and a code above 99 keeps its last two digits, so
// "123" counts as 23.
int description_code(const std::string& group, const std::string& code) {
  const std::string g = trimmed(group), c = trimmed(code);
  if (g.size() != 2 || c.empty() || g[1] < '0' || g[1] > '9') return 0;
  for (char ch : c)
    if (ch < '0' || ch > '9') return 0;
  return (g[1] - '0') * 100 + std::stoi(c) % 100;
}

// The inverse of `description_code`: 403 gives "04"/"03" and 905 gives "99"/"05". Zero, negatives
// and 1000 or more give blanks, which leave the row's group and code untouched.
std::pair<std::string, std::string> group_and_code(int n) {
  const int digit = n / 100, code = n % 100;
  if (n <= 0 || digit > 9) return {"", ""};
  const std::string group = digit == 9 ? "99" : "0" + std::to_string(digit);
  return {group, std::string(1, char('0' + code / 10)) + char('0' + code % 10)};
}

bool payer_register_keys(Browse& browse, int key) {
  // Ctrl-Enter sends the payer name (`I1_2`) and document (`I1_3`); Alt-F1 picks a payer into the
  // row. Other keys return false.
  if (key == k::kCtrlEnter) {
    send_row(browse, AuxRegister::kPayers, [](const store::Table& t) {
      return RegisterEntry{.name = t.get_text("I1_2"), .document = t.get_text("I1_3")};
    });
    return true;
  }
  if (key != k::alt_function_key(1)) return false;
  if (std::optional<RegisterEntry> payer = pick_entry(AuxRegister::kPayers))
    fill_row(browse, [&](store::Table& t) {
      t.put_text("I1_2", payer->name);
      t.put_text("I1_3", payer->document);
    });
  return true;
}

bool payee_register_keys(Browse& browse, int key) {
  // Same pattern with the payee fields and code (`I6_*`) and Alt-F4.
  if (key == k::kCtrlEnter) {
    send_row(browse, AuxRegister::kPayees, [](const store::Table& t) {
      return RegisterEntry{.name = t.get_text("I6_1"), .document = t.get_text("I6_2"),
                           .code = static_cast<int>(t.get_number("I6_3"))};
    });
    return true;
  }
  if (key != k::alt_function_key(4)) return false;
  if (std::optional<RegisterEntry> payee = pick_entry(AuxRegister::kPayees))
    fill_row(browse, [&](store::Table& t) {
      t.put_text("I6_1", payee->name);
      t.put_text("I6_2", payee->document);
      t.put_number("I6_3", payee->code);
    });
  return true;
}

bool description_register_keys(Browse& browse, int key) {
  if (key == k::kCtrlEnter) {
    const Column& column = browse.description().columns[static_cast<std::size_t>(browse.column())];
    // On the base-year value column of a real row, Ctrl-Enter offers the income entry instead of
    // storing the description.
    if (column.field == "I7_4" && !browse.on_phantom()) {
      const std::uint32_t recno = browse.current_recno();
      LANCA_REND(browse.context(), recno);
      browse.table().go_to(recno);
      return true;
    }
    send_row(browse, AuxRegister::kAssetDescriptions, [](const store::Table& t) {
      return RegisterEntry{.name = t.get_text("I7_2"),
                           .code = description_code(t.get_text("GRPO"), t.get_text("CODB"))};
    });
    return true;
  }
  if (key != k::alt_function_key(5)) return false;
  // Alt-F5 fills the description. Group and code are written too when the stored code converts to
  // a group.
  if (std::optional<RegisterEntry> description = pick_entry(AuxRegister::kAssetDescriptions)) {
    const auto [group, code] = group_and_code(description->code);
    fill_row(browse, [&](store::Table& t) {
      t.put_text("I7_2", description->name);
      if (!group.empty()) {
        t.put_text("GRPO", group);
        t.put_text("CODB", code);
      }
    });
  }
  return true;
}

BankListKey::BankListKey(std::uint32_t asset_recno, int detail_kind) {
  // Only detail kinds 5 to 7 bind Alt-B. The earlier binding is kept, and the destructor puts it
  // back.
  if (detail_kind < 5 || detail_kind > 7) return;
  earlier_ = shell::key_bindings().set(kAltB, [asset_recno] { pick_bank(asset_recno); });
  bound_ = true;
}

BankListKey::~BankListKey() {
  // An object that bound nothing leaves the binding alone.
  if (bound_) shell::key_bindings().set(kAltB, earlier_);
}

}  // namespace entry::screens
