/*
 * Draws the taxpayer prompt, binds function keys for its lifetime and reads a CPF or, when the CPF
 * is blank, a name. read_taxpayer publishes its two fields through g_fields so the validators and
 * key actions (DIRETO, the lists, BNOME2) can overwrite them while the read runs, and it restores
 * any enclosing read's pointer afterwards. The chosen CPF and name end up in prompt_cpf() and
 * prompt_name(), which MOSTR_PAG redraws. PromptKeys keeps every binding it replaces and puts them
 * back when it is destroyed.
 */
#include "register/taxpayer_prompt.h"

#include "platform/keys.h"
#include "register/corrected_tax_screen.h"
#include "register/details.h"
#include "register/folders.h"
#include "register/pending.h"
#include "register/register_list.h"
#include "register/register_table.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "store/os_file.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

namespace k = platform::keys;

constexpr int kPromptWindow = 3;
constexpr int kTop = 16, kLeft = 1, kBottom = 23, kRight = 72;
// 72 - 1 + 1 = 72 columns, the full frame width including both border characters.
constexpr int kWidth = kRight - kLeft + 1;

// The fields being read by read_taxpayer (CPF, name), for the keys that fill them.
std::vector<shell::GetField>* g_fields = nullptr;

// Builds one 72-character border row: first, first_part fills, middle, the rest filled, last; with
// first_part 16 that is 1 + 16 + 1 + (72 - 16 - 3 = 53) + 1 = 72.
std::string line(char first, char fill, int first_part, char middle, char last) {
  return std::string(1, first) + std::string(static_cast<std::size_t>(first_part), fill) + middle +
         std::string(static_cast<std::size_t>(kWidth - first_part - 3), fill) + last;
}

void write(int row, int col, const std::string& text) {
  auto& g = shell::G();
  shell::console().screen().write(row, col, text, shell::attribute_of(shell::ACHACOR(g.COR_TEL1)));
}

// Every notice the check gathered is shown, also when the CPF passes.
void show_cpf_check(const util::Check& c) {
  for (const auto& n : c.notices) shell::AVISOSN(n.lines, n.mode);
}

bool cpf_valid(shell::GetField& f) {
  util::Check c = util::VAL_CPF(f.text, true, util::kCpfOrName);
  show_cpf_check(c);
  if (!c.ok) return false;
  // VAL_CPF in kCpfOrName mode lets a blank CPF through; the name is then blanked in the prompt
  // and in the name field, whose when condition opens it for typing.
  if (util::trim(f.text).empty()) {
    // An empty CPF lets a name be typed instead.
    prompt_name() = std::string(53, ' ');
    if (g_fields && g_fields->size() > 1) (*g_fields)[1].text = prompt_name();
  }
  return true;
}

}  // namespace

const char* const kPromptHint = "F1=Nome F2=CPF F3=Stat F4=Rec F5=Corr F6=Det F7=Pasta F8=Agrix F11=Pen";

void draw_prompt_frame() {
  auto& g = shell::G();
  shell::DEFINEJAN(kPromptWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 0);
  shell::ABREJAN(kPromptWindow);
  // Every frame row is 72 characters: border, 16-column CPF cell, joint, 53-column name cell,
  // border, so the joints of rows 16 to 18 stand in one column.
  std::string top = "\xDA\xC4 C P F " + std::string(8, '\xC4') + "\xC2\xC4 Nome " + std::string(46, '\xC4') + "\xBF";
  write(kTop, kLeft, top);
  write(kTop + 1, kLeft, "\xB3" + std::string(16, ' ') + "\xB3" + std::string(53, ' ') + "\xB3");
  write(kTop + 2, kLeft, line('\xC3', '\xC4', 16, '\xC1', '\xB4'));
  // The label takes 16 columns and the 54 blanks fill up to the right border: 1 + 16 + 54 + 1 =
  // 72.
  write(kTop + 3, kLeft, "\xB3 Pasta atual...." + std::string(54, ' ') + "\xB3");
  write(kTop + 4, kLeft, "\xB3" + std::string(kWidth - 2, ' ') + "\xB3");
  write(kTop + 5, kLeft, "\xB3" + std::string(kWidth - 2, ' ') + "\xB3");
  write(kTop + 6, kLeft, "\xC0" + std::string(kWidth - 2, '\xC4') + "\xD9");
  shell::console().present();
}

void close_prompt_frame() {
  if (shell::text_window_open(10)) shell::FECHAJAN(10);
  if (shell::text_window_open(kPromptWindow)) shell::FECHAJAN(kPromptWindow);
}

void MOSTR_PAG(int mode) {
  if (mode == 1) {
    // Mode 1 reads the record only when the register is open and not at end of file; otherwise the
    // prompt's values are kept.
    if (store::Table* reg = store::slot(kRegisterSlot); reg && !reg->eof()) {
      prompt_cpf() = reg->get_text("CPF");
      prompt_name() = reg->get_text("NOMECONTR");
    }
  }
  write(kTop + 1, 3, util::TRANSFORM(prompt_cpf(), "@R 999.999.999-99"));
  write(kTop + 1, 19, util::pad_right(prompt_name(), 53));
  // Blanking the 53 columns first leaves no tail of a longer earlier folder name.
  write(kTop + 3, 19, std::string(53, ' '));
  write(kTop + 3, 19, shell::G().ROTADOANO.substr(0, 53));
  shell::console().present();
}

void show_prompt_hint(int row) {
  if (shell::text_window_open(10)) shell::FECHAJAN(10);
  shell::MensOptions o;
  o.row = row;
  o.column = 2;
  shell::MENS(3, kPromptHint, o);
}

PromptKeys::PromptKeys(int command) {
  auto bind = [this](int key, std::function<void()> action) {
    // What set returns is kept with its key so that the destructor can restore it.
    saved_.emplace_back(key, shell::key_bindings().set(key, std::move(action)));
  };
  bind(k::kF1, [] { GERAL5(); });
  bind(k::kF2, [] { GERAL1(); });
  bind(k::kF3, [] { GERAL4(); });
  bind(k::kF7, [] {
    MOS_DIR();
    // After the folder list the prompt is redrawn without reading the register, and the hint goes
    // to row 21.
    MOSTR_PAG(2);
    show_prompt_hint(21);
  });
  bind(k::kF8, [] { SO_AGRIX(); });
  // F4, F5, F6 and F11 exist only for command 11, and only then is the hint shown at the default
  // row 20.
  if (command == 11) {
    bind(k::kF4, [] { DIRETO(); });
    bind(k::kF5, [] { IMPCORRIG(); });
    bind(k::kF6, [] { MOS_DETAL(1); });
    bind(k::kF11, [] { MOS_PEND(); });
    show_prompt_hint();
  }
}

PromptKeys::~PromptKeys() {
  // Restoring newest first means that a key bound twice gets, last of all, the binding saved
  // first, the one in force before this object.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) shell::key_bindings().set(it->first, it->second);
  if (shell::text_window_open(10)) shell::FECHAJAN(10);
}

void take_prompt_cpf_into_field() {
  // Does nothing unless read_taxpayer is reading both fields.
  if (!g_fields || g_fields->size() < 2) return;
  (*g_fields)[0].text = prompt_cpf();
  (*g_fields)[1].text = prompt_name();
}

bool recovery_requested() { return shell::G().LRECUPERA; }
void clear_recovery() { shell::G().LRECUPERA = false; }

bool DIRETO() {
  auto& g = shell::G();
  std::string cpf, name;
  // The register's work copy for terminal NUSU; only its first record is read.
  store::CatalogEntry description = store::work_copy_entry(9, g.NUSU);
  std::string path = store::resolve_path_nocase(store::table_path(description));
  if (store::file_exists(path)) {
    try {
      store::Table copy(path, store::OpenMode::kReadOnly);
      copy.go_top();
      if (!copy.eof()) {
        cpf = copy.get_text("CPF");
        name = copy.get_text("NOMECONTR");
      }
    } catch (const store::StoreError&) {
      // A read failure counts as no CPF and leads to the notice below.
      cpf.clear();
    }
  }
  if (util::trim(cpf).empty()) {
    shell::AVISOSN(u8"Impossível recuperar o último CPF."_cp, 8);
    return false;
  }
  prompt_cpf() = cpf;
  prompt_name() = name;
  // The flag makes read_taxpayer keep this CPF and name instead of taking them from the typed
  // fields once end_current_read stops the read.
  g.LRECUPERA = true;
  take_prompt_cpf_into_field();
  MOSTR_PAG(2);
  shell::end_current_read(false);
  return true;
}

bool BNOME2(shell::GetField& name_field) {
  store::Table* reg = open_register();
  // A blank name or a register that cannot be opened is accepted as it stands.
  std::string wanted = util::upper_cp850(util::rtrim(name_field.text));
  if (!reg || wanted.empty()) return true;
  reg->set_order(kOrderName);
  bool exact = reg->seek(wanted, true);
  // A soft seek past every name, such as "ZZZ", leaves end of file; the last record stands in so
  // the list opens there.
  if (reg->eof()) reg->go_bottom();
  if (!exact) {
    // Order 0 keeps the name order set above; a taxpayer picked there sets the prompt, and on Esc
    // the prompt keeps its earlier values.
    register_list(0);
  } else {
    prompt_cpf() = reg->get_text("CPF");
    prompt_name() = reg->get_text("NOMECONTR");
  }
  name_field.text = prompt_name();
  if (g_fields && !g_fields->empty()) (*g_fields)[0].text = prompt_cpf();
  // The record number carries the position across the order change; at end of file it is 0 and no
  // go_to is made.
  std::uint32_t here = reg->eof() ? 0 : reg->recno();
  reg->set_order(kOrderCpf);
  if (here) reg->go_to(here);
  MOSTR_PAG(2);
  return true;
}

TaxpayerChoice read_taxpayer(int command) {
  auto& g = shell::G();
  g.LRECUPERA = false;
  // Padding to 11 and 53 gives the fields their full widths.
  prompt_cpf() = util::pad_right(prompt_cpf(), 11);
  prompt_name() = util::pad_right(prompt_name(), 53);
  PromptKeys keys(command);
  std::vector<shell::GetField> fields(2);
  shell::GetField& cpf = fields[0];
  cpf.row = kTop + 1;
  cpf.col = 3;
  cpf.text = prompt_cpf();
  cpf.picture = "99999999999";
  cpf.valid = cpf_valid;
  shell::GetField& name = fields[1];
  name.row = kTop + 1;
  name.col = 19;
  name.text = prompt_name();
  name.picture = "@!";
  // The name can be edited only while the CPF field is blank.
  name.when = [&fields](shell::GetField&) { return util::trim(fields[0].text).empty(); };
  name.valid = [](shell::GetField& f) { return BNOME2(f); };
  // The enclosing read's fields, put back as soon as read_fields returns.
  std::vector<shell::GetField>* outer = g_fields;
  g_fields = &fields;
  shell::ReadOptions o;
  o.colour = shell::attribute_of(shell::ACHACOR(g.COR_TEL1));
  o.active_colour = shell::attribute_of(shell::ACHACOR(g.COR_PEGA));
  shell::ReadEnd end = shell::read_fields(fields, o);
  g_fields = outer;
  TaxpayerChoice choice;
  // On Esc or cancel chosen stays false, though key actions may already have changed the prompt's
  // CPF and name.
  if (end == shell::ReadEnd::Escaped || end == shell::ReadEnd::Cancelled) return choice;
  // With a blank CPF the name is the one BNOME2 left in prompt_name(), not the field's own text.
  if (!g.LRECUPERA) {
    prompt_cpf() = util::pad_right(fields[0].text, 11);
    if (!util::trim(fields[0].text).empty()) {
      // A CPF typed: the name is the register's when it is there.
      if (store::Table* reg = open_register()) {
        reg->set_order(kOrderCpf);
        // A CPF missing from the register keeps whatever name the prompt already held.
        if (reg->seek(prompt_cpf())) prompt_name() = reg->get_text("NOMECONTR");
      }
    }
  }
  MOSTR_PAG(2);
  choice.chosen = true;
  choice.recover = g.LRECUPERA;
  choice.cpf = prompt_cpf();
  choice.name = prompt_name();
  return choice;
}

}  // namespace registry
