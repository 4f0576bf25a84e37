/*
 * Binds declaration variables to on-screen entry fields and reads them one after another.
 * variable_value turns a variable into an EditValue from its declared type and the schema's length
 * and decimals; edit_value changes it, and store_value writes it back before the field's check
 * runs. Because of that order, a check always reads the new value from the declaration. run_form
 * walks the fields in order, skips disabled ones and redraws the whole form after each store and
 * check. It also keeps the value a refused field held, so that Esc can give it back.
 */
#include "entry/form.h"

#include "declaration/variable_schema.h"
#include "entry/footer.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"

namespace entry {
namespace {

namespace k = platform::keys;

// Screens outside 0 to 23 have no origin entry, so their fields count from (0, 0).
int origin_row(const EntryContext& c, int screen) {
  return screen >= 0 && screen < 24 ? c.declaration.nav.ALJ[static_cast<std::size_t>(screen)] : 0;
}
int origin_col(const EntryContext& c, int screen) {
  return screen >= 0 && screen < 24 ? c.declaration.nav.ACJ[static_cast<std::size_t>(screen)] : 0;
}

std::uint8_t label_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
std::uint8_t field_colour() { return shell::attribute_of(shell::G().COR_SAY); }

void draw_field(EntryContext& c, const FormDesc& form, const FormField& f) {
  int row = origin_row(c, form.screen) + f.row, col = origin_col(c, form.screen) + f.col;
  auto& screen = shell::console().screen();
  // The label ends one blank before the field: a 10-character label for a field at column 30
  // starts at column 19.
  if (!f.label.empty()) screen.write(row, col - static_cast<int>(f.label.size()) - 1, f.label, label_colour());
  screen.write(row, col, shown_value(variable_value(c, f.variable), f.picture), field_colour());
}

}  // namespace

EditValue variable_value(const EntryContext& context, const std::string& variable) {
  const auto& vars = context.declaration.vars;
  const auto& schema = decl::VariableSchema::get();
  // The result of find is dereferenced without a test, so the variable must exist in the schema.
  const decl::VarDesc& description = schema.description(*schema.find(variable));
  EditValue v;
  switch (vars.type_of(variable)) {
    case decl::VarType::Number:
      v.type = 'N';
      v.number = vars.number(variable);
      v.length = description.length;
      v.decimals = description.decimals;
      break;
    case decl::VarType::Date:
      v.type = 'D';
      v.text = vars.date(variable);
      break;
    case decl::VarType::Logical:
      v.type = 'L';
      v.logical = vars.logical(variable);
      break;
    default:
      v.type = 'C';
      v.text = vars.text(variable);
      // A text with no schema length is edited at its current size.
      v.length = description.length > 0 ? description.length : static_cast<int>(v.text.size());
  }
  return v;
}

void store_value(EntryContext& context, const std::string& variable, const EditValue& value) {
  auto& vars = context.declaration.vars;
  switch (value.type) {
    case 'N': vars.set_number(variable, value.number); break;
    case 'D': vars.set_date(variable, value.text); break;
    case 'L': vars.set_logical(variable, value.logical); break;
    default: vars.set_text(variable, value.text);
  }
}

void draw_form(EntryContext& context, const FormDesc& form) {
  for (const FormField& f : form.fields) draw_field(context, form, f);
  shell::console().present();
}

int run_form(EntryContext& context, const FormDesc& form, std::size_t start) {
  auto& nav = context.nav();
  draw_form(context, form);
  auto enabled = [&](const FormField& f) { return !f.enable || f.enable(context); };
  std::size_t index = start;
  int key = 0;
  // A field whose check refused: the value it had before, given back when the form is
  // left with Esc from it, so that a refused value never stays in the declaration.
  std::size_t refused = form.fields.size();
  EditValue before_refusal;
  while (index < form.fields.size()) {
    const FormField& f = form.fields[index];
    if (!enabled(f)) {
      ++index;
      continue;
    }
    if (!f.hint.empty()) MRODA2(f.hint);
    EditValue value = variable_value(context, f.variable);
    const EditValue before_edit = value;
    EditOptions options;
    options.row = origin_row(context, form.screen) + f.row;
    options.col = origin_col(context, form.screen) + f.col;
    options.picture = f.picture;
    // The lambda captures f and context by reference. It is used only through options, which is
    // gone before the next field.
    if (f.lookup) options.lookup = [&](EditValue& v) { f.lookup(context, v); };
    // The navigation state is saved so that a screen key that ended a refused field can be undone
    // below.
    const decl::NavigationState before = nav;
    EditResult r = edit_value(value, options);
    key = r.key;
    // When the declaration is being left, the loop ends at once and the edited value is not
    // stored.
    if (context.leaving()) break;
    if (key == k::kEsc) {
      // Esc from the refused field puts back the value it had before its first refusal. Esc from
      // any other field stores nothing, since edit_value has left the value as it was.
      if (refused == index) {
        store_value(context, f.variable, before_refusal);
        draw_form(context, form);
      }
      break;
    }
    // The value is stored before the check runs, because checks read the declaration and not the
    // edit.
    store_value(context, f.variable, value);
    draw_form(context, form);
    const bool accepted = !f.check || f.check(context);
    if (f.check) draw_form(context, form);  // a check may have changed values on the form
    if (!accepted) {
      // Only the first refusal saves the old value, so repeated refusals of the same field still
      // restore what it held before any of them.
      if (refused != index) {
        refused = index;
        before_refusal = before_edit;
      }
      // The check refused: a screen key that ended the field does not act.
      if (r.by_screen_key) nav = before;
      continue;
    }
    // An accepted value clears the refusal marker.
    refused = form.fields.size();
    if (r.by_screen_key) break;
    if (key == k::kUp) {
      // Back to the previous field that may be entered (the first stays).
      std::size_t previous = index;
      while (previous > 0) {
        --previous;
        if (enabled(form.fields[previous])) {
          index = previous;
          break;
        }
      }
      continue;
    }
    if (key >= 1000) continue;  // a click stays on the field
    if (key == k::kPgDn || key == k::kPgUp || key == k::kCtrlW) break;
    ++index;
  }
  // When the form ends by passing the last field, the key reported is the one that ended that
  // field's edit, such as Enter or Down.
  if (!context.leaving()) nav.ULTTECLA = key;
  return key;
}

}  // namespace entry
