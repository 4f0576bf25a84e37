#pragma once
// The taxpayer prompt: the frame in text window 3 (rows 16 to 23) where the CPF and the
// name of the taxpayer are asked, the function keys bound while it waits, and the
// reading of CPF and name.
//
// The opening routine uses it like this:
//
//   registry::draw_prompt_frame();
//   registry::MOSTR_PAG(2);
//   registry::TaxpayerChoice c = registry::read_taxpayer(command);  // keys bound inside
//   if (!c.chosen) ...                   // Esc
//   if (c.recover) ...                   // F4: take up the interrupted declaration
//   // c.cpf / c.name (also in prompt_cpf() / prompt_name()); the register (slot 09)
//   // stands on the taxpayer when it is registered in the folder in use.
//   registry::close_prompt_frame();
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/screen/get_field.h"

namespace registry {

// Text window 3 as the prompt uses it (rows 16 to 23, columns 1 to 72, plain), opened
// and drawn: "┌─ C P F ─…┬─ Nome ─…┐", the CPF and name line, a separator,
// " Pasta atual....", two blank lines and the bottom line.
void draw_prompt_frame();
void close_prompt_frame();

// MOSTR_PAG: 1 takes CPF and name from the register's current record, 2 keeps them;
// writes the CPF ("@R 999.999.999-99") at row 17 column 3, the name at column 19 and
// the first 53 characters of the folder in use at row 19 column 19.
void MOSTR_PAG(int mode);

// The hint of the prompt keys: "F1=Nome F2=CPF F3=Stat F4=Rec F5=Corr F6=Det F7=Pasta
// F8=Agrix F11=Pen" (message kind 3 at row 20, column 2).
extern const char* const kPromptHint;
void show_prompt_hint(int row = 20);

// The keys of the prompt while this object lives: F1 register list by name, F2 by CPF,
// F3 by status, F7 folder list, F8 rural filter; for the declaration command (11) also F4
// recover, F5 corrected tax, F6 details, F11 pending problems (and the hint is shown).
// The bindings in force before are put back when it goes.
class PromptKeys {
 public:
  explicit PromptKeys(int command);
  ~PromptKeys();
  PromptKeys(const PromptKeys&) = delete;
  PromptKeys& operator=(const PromptKeys&) = delete;

 private:
  std::vector<std::pair<int, std::function<void()>>> saved_;
};

struct TaxpayerChoice {
  bool chosen = false;   // false: the user gave up (Esc)
  bool recover = false;  // F4: take up the declaration interrupted on this terminal
  std::string cpf;       // 11 characters (blank when a name of no registered taxpayer)
  std::string name;      // 53 characters
};

// Reads the CPF (checked as a CPF, or empty to type a name) and, while the CPF is empty,
// the name (searched with BNOME2) in the frame, with the prompt keys of `command` live.
TaxpayerChoice read_taxpayer(int command);

// BNOME2: the name typed is sought in the register's name order (soft seek); without an
// exact match the register list opens at the nearest name to pick from. The prompt's CPF
// and name become the record's. Always true. The register returns to its CPF order.
bool BNOME2(shell::GetField& name_field);

// DIRETO (F4): the CPF of the declaration last open on this terminal (its work copy
// "TMP_09" + terminal) becomes the prompt's, the recovery flag (LRECUPERA) is set and the
// prompt ends as if confirmed. Without one: "Impossível recuperar o último CPF.". True
// when the declaration can be taken up again.
bool DIRETO();
// The recovery flag F4 sets; the opening routine clears it when it has used it.
bool recovery_requested();
void clear_recovery();

// The prompt's CPF into the CPF field being read (after a list chose a taxpayer).
void take_prompt_cpf_into_field();

}  // namespace registry
