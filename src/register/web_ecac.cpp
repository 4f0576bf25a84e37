/*
 * Decides which page of the tax authority's site to open for a taxpayer, asks what the stored
 * access data require, and drives a browser to that page with CPF, birth date or access data
 * filled in. The decision is pure: ecac_question picks a question, choose_ecac_mode maps its
 * answer to a choice, and mode_after_typing settles typed data. WEB_ECAC then runs ask, optionally
 * type_access_data and store_access_data, show_summary, and finally start, navigate, wait and
 * fill_page, stopping at the first failure. store_access_data writes the typed data to the
 * register under a record lock and restores the selected area.
 */
#include "register/web_ecac.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "declaration/work_copies.h"
#include "shell/screen/get_field.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

// Slot of the register table; store_access_data opens it there when it is closed.
constexpr int kRegisterSlot = 9;
constexpr int kWindow = 5;
// Names the routine in the title of the missing-form box.
constexpr const char* kRoutine = "WEB_ECAC";

bool filled(const std::string& text) { return !util::trim(text).empty(); }

std::string trimmed(const std::string& text) { return std::string(util::trim(text)); }

// Browser texts are UTF-8; the program's are CP850.
std::string to_page(const std::string& cp850) { return util::cp850_to_utf8(cp850); }

// Cut to 10 and padded to 10: a 13-character receipt gives its first 10, a 4-character one gets 6
// trailing blanks.
std::string first_ten(const std::string& receipt) { return util::pad_right(receipt.substr(0, 10), 10); }

// The asking window of text window 5 (rows 11 to 15, columns 4 to 28, framed outside):
// the password, the access code and its expiry date. False on Esc.
bool type_access_data(EcacAccess& access) {
  auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL2, 11, 4, 15, 28, 1);
  shell::ABREJAN(kWindow);
  shell::ESCRJAN(kWindow, "Senha :                Codigo:                Vencimento:            ");
  std::vector<shell::GetField> fields(3);
  fields[0].row = 11;
  fields[0].col = 12;
  fields[0].text = util::pad_right(access.password, 15);
  fields[1].row = 12;
  fields[1].col = 12;
  fields[1].text = util::pad_right(access.access_code, 12);
  fields[2].row = 13;
  fields[2].col = 16;
  fields[2].type = 'D';
  fields[2].picture = "@D";
  fields[2].text = util::DTOC(access.expiry);
  shell::ReadEnd end = shell::read_fields(fields, shell::ReadOptions{});
  // On Esc the access data stay untouched, because the fields are copied back only after a
  // confirmed read.
  if (end == shell::ReadEnd::Escaped || end == shell::ReadEnd::Cancelled) return false;
  access.password = fields[0].text;
  access.access_code = fields[1].text;
  access.expiry = util::CTOD(fields[2].text);
  return true;
}

// kNone yields an empty answer, which choose_ecac_mode never consults for that question.
std::string ask(EcacQuestion question, const EcacModeInput& input) {
  switch (question) {
    case EcacQuestion::kNoAccessData:
      return shell::AVISOSN({u8"Contribuinte sem a senha e o código de acesso!"_cp, u8"Sim = Criar a senha e o código."_cp,
                             u8"Não = Digitar a senha e o código já existentes"_cp,
                             "Cancelar = Sair sem acessar Ecac"},
                            3, {}, "Senha do E-cac");
    case EcacQuestion::kGenerateCode:
      return shell::AVISOSN(u8"Deseja gerar um código de acesso no E-cac?"_cp, 2);
    case EcacQuestion::kCodeExpired:
      return shell::AVISOSN({u8"A código de acesso está vencido desde "_cp + util::DTOC(input.access.expiry),
                             u8"Deseja criar um novo código? "_cp},
                            2);
    case EcacQuestion::kNone: break;
  }
  return "";
}

// Text window 5 (rows 11 to 16, columns 4 to 27): what the access-code page will ask for.
void show_summary(const EcacRequest& request) {
  auto& g = shell::G();
  bool current_known = filled(request.receipt_current);
  // The receipt_before lookup is called only when its line is shown, that is when this year's
  // receipt is blank, and only if it is set.
  std::string before = !current_known && request.receipt_before ? request.receipt_before() : std::string();
  auto lines = ecac_summary_lines(request.cpf, request.birth_date, request.receipt_current, request.receipt_previous,
                                  before, EcacYears{g.CANOANTES, g.CANOANTER, g.CANOATUAL});
  std::string text;
  // The lines are joined with no separator and written as one text.
  for (const auto& line : lines) text += line;
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL2, 11, 4, 16, 27, 1);
  shell::ABREJAN(kWindow);
  shell::ESCRJAN(kWindow, text);
}

// The screen's width and its height less 30 pixels, at the top-left corner.
bool fit_window(platform::Browser& browser) {
  auto screen = browser.screen_size();
  // An unknown screen size fails the step; a 1920 x 1080 screen gives a 1920 x 1050 window.
  return screen && browser.set_window_rect(0, 0, screen->width, screen->height - 30);
}

// A form the page must have; its absence is told in a box titled after the routine.
bool require_form(platform::Browser& browser, const std::string& form) {
  std::optional<bool> found = browser.has_form(form);
  if (found == false) shell::AVISOSN("Form nao encontrado", 1, {}, std::string("Erro em ") + kRoutine);
  // A nullopt answer fails without a box; only a definite absence shows "Form nao encontrado".
  return found == true;
}

// The form's field for the picture's letters (its name or id holds "captcha").
std::string captcha_field(platform::Browser& browser, const std::string& form) {
  auto names = browser.field_names(form);
  if (!names) return "";
  // The first name containing "captcha" in any case wins, for example "txtCaptcha", whose
  // lowercase form is "txtcaptcha".
  for (const auto& name : *names) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("captcha") != std::string::npos) return name;
  }
  return "";
}

bool fill_page(const EcacRequest& request, const EcacAccess& access, EcacMode mode, platform::Browser& browser) {
  const std::string birth = util::DTOC(request.birth_date);
  // Each mode chains its steps with && and stops at the first browser step that fails; the login
  // fields are set with no form name.
  switch (mode) {
    case EcacMode::kLogin:
      return browser.set_field("", "NI", request.cpf) &&
             browser.set_field("", "CodigoAcesso", to_page(trimmed(access.access_code))) &&
             browser.set_field("", "Senha", to_page(trimmed(access.password))) && browser.wait_while_busy();
    case EcacMode::kCreateCode:
      return require_form(browser, "frmPrincipal") && browser.set_field("frmPrincipal", "txtCPF", request.cpf) &&
             browser.set_field("frmPrincipal", "txtDtNascimento", birth) && fit_window(browser) &&
             browser.focus_field("frmPrincipal", "txtCaptcha");
    case EcacMode::kRefund: {
      if (!require_form(browser, "Situacao") || !browser.set_field("Situacao", "CPF", request.cpf) ||
          !browser.set_field("Situacao", "data_nascimento", birth) || !fit_window(browser))
        return false;
      std::string captcha = captcha_field(browser, "Situacao");
      // The refund page gets Enter typed once the picture field has focus.
      return !captcha.empty() && browser.focus_field("Situacao", captcha) && browser.type_enter();
    }
  }
  return false;
}

}  // namespace

EcacQuestion ecac_question(const EcacModeInput& input) {
  // A refund row skips every question, whatever the access data hold.
  if (input.refund_row) return EcacQuestion::kNone;
  if (!filled(input.access.access_code) || !filled(input.access.password))
    return input.command == 9 ? EcacQuestion::kNoAccessData : EcacQuestion::kGenerateCode;
  // The comparison is strict: an expiry equal to today is still valid, one day earlier is expired,
  // and an empty date never expires.
  if (!input.access.expiry.empty() && input.access.expiry < input.today) return EcacQuestion::kCodeExpired;
  return EcacQuestion::kNone;
}

EcacChoice choose_ecac_mode(const EcacModeInput& input, std::string_view answer) {
  switch (ecac_question(input)) {
    case EcacQuestion::kNone: return input.refund_row ? EcacChoice::kRefund : EcacChoice::kLogin;
    case EcacQuestion::kNoAccessData:
      // With no access data, "S" creates a code, "N" types the existing data, and anything else,
      // "I" included, gives up.
      if (answer == "S") return EcacChoice::kCreateCode;
      if (answer == "N") return EcacChoice::kTypeAccessData;
      return EcacChoice::kGiveUp;
    case EcacQuestion::kGenerateCode:
    // Here only "N" gives up; any other answer, even an empty one, creates a code.
    case EcacQuestion::kCodeExpired: return answer == "N" ? EcacChoice::kGiveUp : EcacChoice::kCreateCode;
  }
  return EcacChoice::kGiveUp;
}

EcacMode mode_after_typing(const EcacAccess& typed) {
  return filled(typed.access_code) && filled(typed.password) ? EcacMode::kLogin : EcacMode::kCreateCode;
}

EcacSites ecac_sites() {
  EcacSites sites;
  const char* base = std::getenv("RENDAX_ECAC_BASE_URL");
  if (base && *base) {
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    sites.login = sites.create_code = sites.refund = b;
  }
  return sites;
}

std::string ecac_page_url(const EcacSites& sites, EcacMode mode) {
  switch (mode) {
    case EcacMode::kLogin: return sites.login + "/autenticacao/login/";
    case EcacMode::kCreateCode: return sites.create_code + "/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx";
    case EcacMode::kRefund: return sites.refund + "/Servicos/ConsRest/Atual.app/paginas/index.asp";
  }
  return "";
}

std::vector<std::string> ecac_summary_lines(const std::string& cpf, util::Date birth_date,
                                            const std::string& receipt_current, const std::string& receipt_previous,
                                            const std::string& receipt_before, const EcacYears& years) {
  std::vector<std::string> lines = {"CPF:    " + util::TRANSFORM(cpf, "@r 999.999.999-99"),
                                    "Nascimento: " + util::DTOC(birth_date)};
  auto receipt = [](const std::string& year, const std::string& number) {
    return "Recibo 20" + year + ":" + first_ten(number);
  };
  // With this year's receipt blank and the default years, the lines read "Recibo 2021:" and
  // "Recibo 2022:"; with it filled, "Recibo 2022:" and "Recibo 2023:".
  if (!filled(receipt_current)) {
    lines.push_back(receipt(years.before, receipt_before));
    lines.push_back(receipt(years.previous, receipt_previous));
  } else {
    lines.push_back(receipt(years.previous, receipt_previous));
    lines.push_back(receipt(years.current, receipt_current));
  }
  return lines;
}

bool store_access_data(const std::string& cpf, const EcacAccess& access) {
  const int previous = store::selected();
  const bool opened_here = store::slot(kRegisterSlot) == nullptr;
  bool stored = false;
  try {
    // A failed open returns before the selected area is restored.
    if (opened_here && !store::ABERTURA(kRegisterSlot)) return false;
    store::Table& t = store::area(kRegisterSlot);
    store::select(kRegisterSlot);
    t.set_order(1);
    // The entry is sought in order 1 by decl::cpf_key; a missing entry or a lock not obtained
    // within the wait writes nothing and returns false.
    if (t.seek(decl::cpf_key(cpf)) && store::REC_LOCK(5)) {
      t.put_text("SENACESSO", access.password);
      t.put_text("CODACESSO", access.access_code);
      // An empty expiry is stored as an empty date.
      t.put_date("VALIDSENA", access.expiry.empty() ? "" : util::DTOS(access.expiry));
      t.commit();
      t.unlock_record(t.recno());
      stored = true;
    }
  } catch (const store::StoreError& e) {
    // A storage error is reported to the user and the slot is still closed and the selection
    // restored below.
    store::store_ui().report(e);
  }
  if (opened_here) store::close_slot(kRegisterSlot);
  store::select(previous);
  return stored;
}

bool WEB_ECAC(const EcacRequest& request, platform::Browser& browser) {
  EcacModeInput input{request.refund_row, request.command, request.access, request.today};
  // A copy, so that typed data never alter the request.
  EcacAccess access = request.access;
  EcacChoice choice = choose_ecac_mode(input, ask(ecac_question(input), input));
  EcacMode mode = EcacMode::kLogin;
  switch (choice) {
    case EcacChoice::kGiveUp: return false;
    case EcacChoice::kTypeAccessData:
      if (!type_access_data(access)) return false;
      // The result of the store is ignored; the mode follows the typed data even when they could
      // not be saved.
      store_access_data(request.cpf, access);
      mode = mode_after_typing(access);
      break;
    case EcacChoice::kLogin: mode = EcacMode::kLogin; break;
    case EcacChoice::kCreateCode: mode = EcacMode::kCreateCode; break;
    case EcacChoice::kRefund: mode = EcacMode::kRefund; break;
  }
  // Also after typing incomplete data; window 5 is left open for the caller.
  if (mode == EcacMode::kCreateCode) show_summary(request);

  // From here a failing browser ends the routine quietly; the reason stays in the browser.
  if (!browser.start() || !browser.navigate(ecac_page_url(request.sites, mode)) || !browser.wait_while_busy())
    return false;
  return fill_page(request, access, mode, browser);
}

}  // namespace registry
