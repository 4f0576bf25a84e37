// Office settings of the main menu that need no table of their own: saving mode, fee
// settings, update check, screen adjustments, postal-code switch, income-entry choice,
// lines per page, sending options and the archiver build.
#include "shell/menu/office_commands.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <vector>

#include "shell/screen/globals.h"
#include "shell/menu/menu_records.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/startup/update_check.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

namespace shell {
namespace {

// Right-aligns `n` in two columns, so 5 gives " 5". A number wider than two, such as 123, comes
// out whole as "123", because the width is a minimum.
std::string two_wide(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

// A numeric ('N') input field with the given starting value, width, decimals and picture, placed
// nowhere yet.
GetField number_field(double value, int width, int decimals, const std::string& picture) {
  GetField f;
  f.type = 'N';
  f.number = value;
  f.width = width;
  f.decimals = decimals;
  f.picture = picture;
  return f;
}

// A two-digit status code asked until it is in the status list; Esc keeps `current`.
int ask_status_code(const std::string& prompt, int current) {
  // Each pass offers `current` again, not the rejected code. Asking for 7 when 7 is not in the
  // status list warns with " 7" and asks again until an existing code, zero or an empty answer
  // comes back.
  while (true) {
    GetField code = number_field(current, 2, 0, "99");
    MensOptions o;
    o.variable = &code;
    o.width = 2;
    std::string answer = MENS(4, prompt, o);
    // An empty answer or a zero both keep `current`, so zero can never become a status code here.
    if (answer.empty() || code.number == 0) return current;
    int value = static_cast<int>(code.number);
    if (status_code_exists(value)) return value;
    // Warning code 8 is followed by a new pass of the loop, not by a return.
    AVISOSN(u8"Código de status não cadastrado: "_cp + two_wide(value), 8);
  }
}

// Reads SOESTE when it runs, so callers must store the new status code first, as `sending_options`
// does for 64/1.
void only_status_message() {
  AVISOSN(std::vector<std::string>{u8"A partir de agora somente as declarações com o Status "_cp + two_wide(G().SOESTE),
                                   u8"serão transferidas para o IRPF ao terminar a declaração"_cp},
          0);
}

void none_message() {
  AVISOSN(std::vector<std::string>{u8"A partir de agora nenhuma declaração será transferida"_cp,
                                   u8" para o IRPF ao terminar a declaração"_cp},
          0);
}

// A number into a setting, whether that is kept as a number or as text.
template <typename Setting>
void set_number(Setting& setting, int value) {
  // The `if constexpr` picks the branch at compile time. Numeric settings take the int as it is;
  // text settings get its decimal text, so 2 becomes "2".
  if constexpr (std::is_arithmetic_v<Setting>) setting = value;
  else setting = std::to_string(value);
}

}  // namespace

// Keeps 50 to 66 inclusive. Anything else becomes 60 and sets the flag, so 45 gives 60 (flag true)
// and 66 gives 66. A null flag pointer is allowed.
int lines_within_limits(int asked, bool* out_of_limits) {
  bool out = asked < 50 || asked > 66;
  if (out_of_limits) *out_of_limits = out;
  return out ? 60 : asked;
}

// Only NROLINHAS in memory changes here; no store call saves it.
void number_of_lines() {
  auto& g = G();
  GetField lines = number_field(g.NROLINHAS, 2, 0, "99");
  MensOptions o;
  o.variable = &lines;
  o.width = 2;
  o.title = u8"Número entre 50 a 66"_cp;
  MENS(4, "Informe nro. de linhas da folha a ser impressa:", o);
  bool out = false;
  // A zero or empty entry is out of limits too, so it also ends up as 60 with the warning.
  g.NROLINHAS = lines_within_limits(static_cast<int>(lines.number), &out);
  if (out) AVISOSN(u8"Número esta fora dos limites. Assumido 60"_cp, 8);
}

// Sub 1 asks for a number of minutes, sub 2 sets TEMP_SAL to 0 and sub 3 sets it to 99. Any other
// sub returns before anything is changed or stored.
void saving_mode(int sub) {
  auto& g = G();
  if (sub == 1) {
    // 0 and 99 are the markers that subs 2 and 3 write, not minute counts, so 15 is offered in
    // their place.
    int offered = (g.TEMP_SAL == 0 || g.TEMP_SAL == 99) ? 15 : g.TEMP_SAL;
    GetField minutes = number_field(offered, 2, 0, "99");
    MensOptions o;
    o.variable = &minutes;
    o.width = 2;
    o.title = u8"Tempo de gravação "_cp;
    // The validator turns down values below 1, so the check after MENS catches only an entry that
    // was left.
    o.valid = [](GetField& f) { return f.number >= 1; };
    MENS(4, "Tempo para gravar em minutos", o);
    if (minutes.number < 1) return;  // Esc: the mode stays as it was
    g.TEMP_SAL = static_cast<int>(minutes.number);
  } else if (sub == 2) {
    g.TEMP_SAL = 0;
  } else if (sub == 3) {
    g.TEMP_SAL = 99;
  } else {
    return;
  }
  // COMO_SAL records which sub was chosen (1, 2 or 3). TEMP_DES is stored with it but left
  // unchanged.
  set_number(g.COMO_SAL, sub);
  store_office_settings({"COMO_SAL", "TEMP_SAL", "TEMP_DES"});
}

// Draws a seven-line box in window 3 inside a dialog and reads four fields in one modal form. It
// then copies every field back into the globals, stores them, and closes the window before the
// dialog.
void fee_settings() {
  auto& g = G();
  LDLGSHOW(0, 0, 6, 25, "Valor a cobrar");
  // The status line starts blank, 100 spaces wide, until a field's `when` draws its hint.
  LSBDRAW({std::string(100, ' ')});
  DEFINEJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL2, 0, 0, 8, 25, 0);
  ABREJAN(3);
  const std::string bar = u8"─"_cp, v = u8"│"_cp;
  auto rule = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bar;
    return s;
  };
  ESCRLCOL(3, 1, 1, u8"┌"_cp + rule(24) + u8"┐"_cp);
  ESCRLCOL(3, 2, 1, v + "Por Minuto              " + v);
  ESCRLCOL(3, 3, 1, v + "Por KByte               " + v);
  ESCRLCOL(3, 4, 1, v + u8"Mínimo                  "_cp + v);
  ESCRLCOL(3, 5, 1, u8"├ Contador do tempo ─────┤"_cp);
  ESCRLCOL(3, 6, 1, v + u8"Desligar após      min. "_cp + v);
  ESCRLCOL(3, 7, 1, u8"└"_cp + rule(24) + u8"┘"_cp);
  // Each field gets a `when` hook that draws its own hint on the status line on entry. Returning
  // true lets the cursor in.
  auto with_status = [](GetField f, std::string status) {
    f.when = [status](GetField&) {
      LSBDRAW({status});
      return true;
    };
    return f;
  };
  std::vector<GetField> fields{
      with_status(number_field(g.VAL_SEG, 10, 2, "@EZ 999,999.99"), "Informe o valor a cobrar por minuto"),
      with_status(number_field(g.VAL_BYTE, 10, 2, "@EZ 999,999.99"),
                  u8"Informe o valor a cobrar por KByte de memória usada"_cp),
      with_status(number_field(g.VAL_MIN, 10, 2, "@EZ 999,999.99"), u8"Informe o valor mínimo a cobrar."_cp),
      with_status(number_field(g.TEMP_DES, 2, 0, "@ez 99"), "Informe o tempo sem teclar para desligar o relógio"_cp),
  };
  // Field i goes to rows[i], cols[i]. The step from 3 to 5 skips the "Contador do tempo"
  // separator, and column 16 puts the minutes after "Desligar após".
  const int rows[] = {1, 2, 3, 5}, cols[] = {14, 14, 14, 16};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].row = rows[i];
    fields[i].col = cols[i];
  }
  LREADMODAL(fields);
  // Leaving the form, also with Esc, keeps what was typed.
  g.VAL_SEG = fields[0].number;
  g.VAL_BYTE = fields[1].number;
  g.VAL_MIN = fields[2].number;
  // The minutes field has no decimals, so the cast only drops a fraction the picture never allows.
  g.TEMP_DES = static_cast<int>(fields[3].number);
  store_office_settings({"VAL_SEG", "VAL_BYTE", "VAL_MIN", "TEMP_DES"});
  FECHAJAN(3);
  LDLGCLOSE();
}

// Any answer other than "S", including leaving the box, stores "N" in VER_ATUAL.
void update_check_command() {
  auto& g = G();
  INTER(1);
  std::string answer = AVISOSN(std::vector<std::string>{u8"Mantem a verificação da versão na entrada?"_cp,
                                                        u8"Obs. Retirando essa verificação estará também"_cp,
                                                        "retirando a busca do CEP pela internet"},
                               2, {}, u8"Verificar atualizacão"_cp);
  g.VER_ATUAL = answer == "S" ? "S" : "N";
  store_office_settings({"VER_ATUAL"});
}

// Both subs store terminal settings, not office settings. Any sub other than 1 or 2 does nothing.
void screen_adjustments(int sub) {
  auto& g = G();
  if (sub == 1) {
    // OPCIRPF "J" is the new menu and "N" the old one. The second line tests for "N" itself, so a
    // value that is neither shows "Muda" on both lines.
    bool now_new = g.OPCIRPF == "J";
    std::string answer = AVISOSN(
        std::vector<std::string>{
            "Sim - " + std::string(now_new ? u8"Mantém a Tela com "_cp : "Muda a tela para ") + " menu Novo",
            u8"Não - "_cp + std::string(g.OPCIRPF == "N" ? u8"Mantém a Tela com "_cp : "Muda a tela para ") +
                " menu Antigo"},
        2, {}, now_new ? "Tela Atual com menu Novo" : "Tela Atual com menu Antigo");
    // The answer decides the value outright: "S" gives "J" and anything else gives "N".
    g.OPCIRPF = answer == "S" ? "J" : "N";
    store_terminal_settings({"OPCIRPF"});
  } else if (sub == 2) {
    std::string answer = AVISOSN(
        std::vector<std::string>{
            "Sim - " + std::string(g.OPCFIM == 1 ? u8"Mantém "_cp : "Muda para ") + " ao terminar vai para o menu inicial",
            u8"Não - "_cp + std::string(g.OPCFIM == 0 ? u8"Mantém "_cp : "Muda para ") + u8" ao terminar fica na seleção"_cp},
        2, {},
        u8"Configurado: Declaração ao terminar "_cp +
            std::string(g.OPCFIM == 1 ? " vai para o menu inicial" : u8" fica na seleção"_cp));
    // OPCFIM 1 returns to the first menu when a declaration ends; 0 stays on the selection.
    g.OPCFIM = answer == "S" ? 1 : 0;
    store_terminal_settings({"OPCFIM"});
  }
}

// Sub 1 toggles the postal-code lookup for this session only, sub 2 hands over to
// `fill_city_codes`, and sub 3 stores PROGCOMP.
void postal_and_city(int sub) {
  auto& g = G();
  if (sub == 1) {
    bool on = g.LBUSCACEP;
    std::string answer =
        AVISOSN(std::vector<std::string>{u8"A busca do CEP está "_cp + (on ? "ativada" : "desativada"),
                                         "Deseja " + std::string(on ? "desativar" : "ativar") + u8" nessa sessão a busca?"_cp},
                2, {}, std::string(on ? "desativar" : "ativar") + " a busca pelo CEP");
    // LBUSCACEP flips only on "S" and is never stored, so the next start reads it again.
    if (answer == "S") g.LBUSCACEP = !g.LBUSCACEP;
  } else if (sub == 2) {
    fill_city_codes();
  } else if (sub == 3) {
    std::string answer = AVISOSN(std::vector<std::string>{u8"Informe se deseja com (S)im ou (N)ão   "_cp,
                                                          u8"o lançamento dos rendimentos na Tela F1"_cp},
                                 2);
    g.PROGCOMP = answer == "S" ? "S" : "N";
    store_office_settings({"PROGCOMP"});
  }
}

// OPTTRAN 0 sends nothing, 1 sends every declaration and 2 sends only those with status SOESTE.
// Code 66 sets ENV_STAT and OPC_TRAN. None of these calls stores the settings.
void sending_options(int code, int sub) {
  auto& g = G();
  if (code == 64 && sub == 1) {
    // The status code is read before the message, because `only_status_message` shows SOESTE.
    g.SOESTE = ask_status_code(u8"Informe o código do Estatus para declaração transferida! "_cp, g.SOESTE);
    only_status_message();
    g.OPTTRAN = 2;
  } else if (code == 64 && sub == 2) {
    none_message();
    g.OPTTRAN = 0;
  } else if (code == 65 && sub == 1) {
    AVISOSN(std::vector<std::string>{u8"A partir de agora todas as declarações independente do status"_cp,
                                     u8"serão transferidas para o IRPF ao terminar a declaração"_cp},
            0);
    g.OPTTRAN = 1;
  } else if (code == 65 && sub == 2) {
    // When only one status is being sent, OPTTRAN stays 2 and the message says so. Otherwise
    // OPTTRAN drops to 0.
    if (g.OPTTRAN == 2) {
      only_status_message();
    } else {
      g.OPTTRAN = 0;
      none_message();
    }
  } else if (code == 66) {
    // "S" sets ENV_STAT and asks for OPC_TRAN, offering the current one. Any other answer clears
    // ENV_STAT and leaves OPC_TRAN as it was.
    if (AVISOSN(u8"Após o envio deseja que o Estatus passe para transmitidas?"_cp, 2) == "S") {
      g.ENV_STAT = 1;
      g.OPC_TRAN = ask_status_code(u8"Informe o código do Estatus de declaração transmitidas? "_cp, g.OPC_TRAN);
    } else {
      g.ENV_STAT = 0;
    }
  }
}

void processor_choice() {
  auto& g = G();
  // PROCESSA "S" means the 32-bit build. Any other value is treated as 64 bits and becomes "S" on
  // a yes.
  bool is32 = g.PROCESSA == "S";
  std::string answer = AVISOSN(std::vector<std::string>{"O programa para compactar esta configurado para ser ",
                                                        "usado em processador de " + std::string(is32 ? "32" : "64") +
                                                            " bits. Troca para " + (is32 ? "64" : "32") + " bits?"},
                               2);
  if (answer == "S") g.PROCESSA = is32 ? "N" : "S";
  // PROCESSA and PROGCOMP are stored even when the answer kept the build as it was.
  store_office_settings({"PROCESSA", "PROGCOMP"});
}

}  // namespace shell
