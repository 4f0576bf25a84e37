/*
 * Shows one taxpayer's register record in the "Detalhes" dialog, along with the taxpayer's age.
 * MOS_DETAL opens the register and, in mode 1, seeks the prompt's CPF under CPF order first. It
 * then writes each Shown entry as a label followed by its formatted value, calls DIZANOS for the
 * age line and waits for a key. When it leaves, the dialog is closed and mode 1 puts the register
 * back on the record it stood on before. DIZANOS takes today from the global HOJE and has
 * age_and_birthday compute the years, the months and any birthday notice.
 */
#include "register/details.h"

#include <string>
#include <vector>

#include "register/birthday.h"
#include "register/register_table.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

// One value of the dialog, written at row/col; the label ends one column before col, and an empty
// picture means the text is written unformatted.
struct Shown {
  int row, col;
  std::string label;  // written just before the field
  const char* field;
  const char* picture;
};

void put(int row, int col, const std::string& text, const std::string& colour) {
  shell::console().screen().write(row, col, text, shell::attribute_of(colour));
}

// NASCIMENTO is read as a date and passed through STOD and DTOC to get its displayed form; any
// other field goes through TRANSFORM only when a picture is given.
std::string value_of(store::Table& t, const Shown& s) {
  if (std::string(s.field) == "NASCIMENTO") return util::DTOC(util::STOD(t.get_date("NASCIMENTO")));
  std::string v = t.get_text(s.field);
  return *s.picture ? util::TRANSFORM(v, s.picture) : v;
}

}  // namespace

bool DIZANOS(util::Date birth) {
  auto& g = shell::G();
  // If HOJE gives an empty date, the system clock's date is used instead.
  util::Date today = util::Date::from_ymd(static_cast<int>(g.HOJE.year()), static_cast<int>(unsigned(g.HOJE.month())),
                                          static_cast<int>(unsigned(g.HOJE.day())));
  if (today.empty()) today = util::Date::today();
  AgeNotice a = age_and_birthday(birth, today, g.NANOANTER);
  // When no age is shown, blanks of the same widths (3 and 2) are written so an earlier taxpayer's
  // age does not stay on screen.
  put(2, 63, a.shown ? util::pad_left(std::to_string(a.years), 3) : "   ", g.COR_2_CLI);
  put(2, 71, a.shown ? util::pad_left(std::to_string(a.months), 2) : "  ", g.COR_2_CLI);
  if (!a.notice.empty()) put(1, 54, a.notice, shell::colour_list_item(g.CORATEN, 0));
  shell::console().present();
  return true;
}

bool MOS_DETAL(int mode) {
  store::Table* reg = open_register();
  if (!reg) return true;
  // The record to return to; 0 means the register was at eof and there is nothing to restore.
  std::uint32_t here = reg->eof() ? 0 : reg->recno();
  if (mode == 1) {
    // The previous index order is restored right after the seek so callers keep theirs; a failed
    // seek sends the register back to `here`.
    int order = reg->order();
    reg->set_order(kOrderCpf);
    bool found = reg->seek(prompt_cpf());
    reg->set_order(order);
    if (!found) {
      if (here) reg->go_to(here);
      return true;
    }
  }
  // Without a current record (empty register, or eof in other modes) no dialog opens.
  if (reg->eof()) return true;
  auto& g = shell::G();
  shell::LDLGSHOW(0, 0, 12, 78, "Detalhes");
  std::string label_colour = g.COR_1_CLI, field_colour = g.COR_2_CLI;
  shell::console().screen().fill(platform::Rect{0, 0, 12, 78}, ' ', shell::attribute_of(label_colour));
  const std::string recibo_atu = u8"Último recibo de 20"_cp + g.CANOATUAL;
  const std::string recibo_ant = u8"Último recibo em 20"_cp + g.CANOANTER;
  const std::vector<Shown> shown{
      {1, 5, "CPF", "CPF", "@r 999.999.999-99"},
      {1, 32, "DIRPF Senha", "SENACESSO", ""},
      {1, 55, u8"Código"_cp, "CODACESSO", ""},
      {1, 77, "Tem Rural", "TEMRURAL", ""},
      {2, 5, "Nome", "NOMECONTR", ""},
      {3, 12, "Nascimento", "NASCIMENTO", ""},
      {3, 35, "Tit.Eleitor", "TITULO", "@r 99999999999-99"},
      {3, 64, "CPF do conjuge", "CPFCONJU", ""},
      {4, 8, "Brasil", "EBRASIL", ""},
      {4, 19, "Exterior", "EXTERIOR", ""},
      {4, 38, "Retificadora?", "RETIFICA", ""},
      {4, 66, u8"Número do Recibo Anterior"_cp, "NRORECIBO", ""},
      {5, 25, recibo_atu, "RECIBOATU", ""},
      {5, 66, recibo_ant, "RECIBOANT", ""},
      {6, 29, "", "BANCO", "@r ###"},
      {6, 42, "", "AGENCIA", "@r !!!!!-!"},
      {6, 56, "", "CONTACO", "@r !!!!!!!!!!!!!-!!"},
      {7, 6, "Tipo", "TIPOEND", ""},
      {7, 28, "Logradouro", "ENDERECO", ""},
      {7, 76, "Novo End.", "NOVOEND", ""},
      {8, 8, u8"Número"_cp, "NUMERO", ""},
      {8, 28, "Complemento", "COMPLEM", ""},
      {8, 57, "Bairro", "BAIRRO", ""},
      {9, 5, "CEP", "CEP", "@r 99999-999"},
      {9, 18, "UF", "UF", ""},
      {9, 33, u8"Município"_cp, "MUNICIPIO", ""},
      {10, 6, u8"País"_cp, "CODPAIS", ""},
      {10, 20, "Embaixada", "CODEMB", ""},
      {10, 28, "DDD", "DDDTEL", "@R #999"},
      {10, 42, "Telefone", "TELEFO", "@R 99999-9999"},
      {10, 57, "FAX", "NROFAX", ""},
      {11, 29, u8"Correio Eletrônico (Email)"_cp, "EMAIL", ""},
  };
  put(6, 1, u8"No caso de Devolução  Banco      Agência         Conta"_cp, label_colour);
  put(2, 58, "Idade   anos   meses", label_colour);
  put(9, 66, u8"Código"_cp, label_colour);
  for (const auto& s : shown) {
    if (!s.label.empty())
      put(s.row, std::max(0, s.col - static_cast<int>(s.label.size()) - 1), s.label, label_colour);
    std::string value = value_of(*reg, s);
    // Values are clipped at column 78, e.g. EMAIL at column 29 keeps at most 50 characters.
    int room = 79 - s.col;
    put(s.row, s.col, value.substr(0, static_cast<std::size_t>(std::max(0, room))), field_colour);
  }
  // CODMUNI has no Shown entry; its label "Código" is the one written at row 9, column 66.
  put(9, 73, reg->get_text("CODMUNI"), field_colour);
  DIZANOS(util::STOD(reg->get_date("NASCIMENTO")));
  // read_key(-1) gives 0 until a key arrives, so any key ends the wait.
  while (shell::read_key(-1) == 0) {
  }
  shell::LDLGCLOSE();
  // Only mode 1 moved the register, so only mode 1 goes back to `here`.
  if (mode == 1 && here) reg->go_to(here);
  return true;
}

}  // namespace registry
