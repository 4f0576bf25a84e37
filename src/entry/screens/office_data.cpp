/*
 * Draws and reads the office's client-data form on screen 11: the labels come from a fixed table,
 * each field is added with its row, column and picture, and run_form reads them in order. Each
 * field's enable callback records its name, so the temporary Ctrl-Enter binding knows which field
 * is active and either opens a messaging page for the phone or calls the context's tax portal
 * hook. The status field's check also redraws the status description beside it.
 */
#include "entry/screens/office_data.h"

#include <cstdlib>

#include "entry/footer.h"
#include "entry/form.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/identification_lookups.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

constexpr int kScreen = 11;
constexpr const char* kDefaultMessaging = "https://api.whatsapp.com/send";

struct Label {
  int row, col;
  const char* text;
};
constexpr Label kLabels[] = {
    {0, 0, "Estatus"},           {0, 33, "Empresa"},          {1, 0, "Celular"},
    {1, 23, "Tel.escritório"},  {1, 50, "Tel.secretária"},  {2, 0, "Última restituição"},
    {2, 32, "Última alteração"}, {3, 0, "Senha e-CAC"},      {3, 33, "Cód.acesso"},
    {3, 58, "Validade"},         {4, 0, "Benefício INSS 1"}, {4, 30, "Benefício INSS 2"},
    {5, 0, "Senha gov.br"},
};

void show_status(EntryContext& c) {
  // The description is cut or padded to exactly 20 columns so a shorter one overwrites the
  // previous text; present pushes it to the console at once, since this also runs from the field
  // check.
  std::string description = status_description(static_cast<int>(c.vars().number("ESTATUS").to_int()));
  say_label(c, kScreen, 0, 11, util::pad_right(description.substr(0, 20), 20));
  shell::console().present();
}

// Ctrl-Enter on the field being read.
void ctrl_enter(EntryContext& c, const std::string& field) {
  if (field == "DDDFAX" || field == "TELCELU") {
    // Both phone fields need the area code; without it only a refusal is shown.
    if (trimmed(c, "DDDFAX").empty()) {
      refuse({u8"Preencha o número do DDD"_cp});
      return;
    }
    c.open_address(messaging_address(trimmed(c, "DDDFAX"), trimmed(c, "TELCELU")));
  } else if (field == "SENACESSO" && c.tax_portal) {
    c.tax_portal();
  }
}

}  // namespace

std::string messaging_address(const std::string& area_code, const std::string& number) {
  const char* configured = std::getenv("RENDAX_MESSAGING_URL");
  // A set, non-empty environment variable overrides the built-in address; an empty value counts as
  // unset.
  std::string base = configured && *configured ? configured : kDefaultMessaging;
  std::string digits = util::TIRA_PONTO(area_code + number);
  return base + "?phone=" + std::string(util::trim(digits));
}

void draw_office_data(EntryContext& context) {
  for (const Label& l : kLabels) say_label(context, kScreen, l.row, l.col, util::utf8_to_cp850(l.text));
  say_label(context, kScreen, kOfficeDataRows - 1, 0, std::string(77, '\xC4'));
  show_status(context);
}

int run_office_data(EntryContext& context) {
  std::string current;  // the field being read, for Ctrl-Enter
  // Each enable callback stores the field name and always allows the field, which is how
  // ctrl_enter learns which field is being read.
  auto here = [&current](const char* field) {
    return [&current, field](EntryContext&) {
      current = field;
      return true;
    };
  };
  FormDesc form{.screen = kScreen};
  auto add = [&](const char* variable, int row, int col, const char* picture,
                 std::function<bool(EntryContext&)> check = {}) {
    form.fields.push_back({.variable = variable, .row = row, .col = col, .picture = picture, .check = std::move(check),
                           .enable = here(variable)});
  };
  add("ESTATUS", 0, 8, "99", [](EntryContext& e) {
    bool ok = status_check(e);
    show_status(e);
    return ok;
  });
  add("EMPRESA", 0, 41, "@S35");
  add("DDDFAX", 1, 8, "@R 99");
  add("TELCELU", 1, 11, "@R #9999-9999");
  add("TELESCR", 1, 38, "@R #9999-9999");
  add("TELSECR", 1, 65, "@R #9999-9999");
  add("ULTRESI", 2, 19, "@D");
  add("ULTIMOV", 2, 49, "@D");
  add("SENACESSO", 3, 12, "");
  add("CODACESSO", 3, 44, "@ 999999999999");
  add("VALIDSENA", 3, 67, "@D");
  add("NROBEN1", 4, 17, "@ 99999999999");
  add("NROBEN2", 4, 47, "@ 99999999999");
  add("SENGOV", 5, 13, "@S30");
  MRODAPE(20);
  auto& bindings = shell::key_bindings();
  // The earlier Ctrl-Enter action is restored after the form, so the binding lasts only while this
  // form runs.
  shell::KeyAction earlier = bindings.set(k::kCtrlEnter, [&] { ctrl_enter(context, current); });
  int key = run_form(context, form);
  bindings.set(k::kCtrlEnter, earlier);
  return key;
}

}  // namespace entry::screens
