#pragma once
// The keys that act in every form, browse and grid while a declaration is open, and the
// save they reach.
//
//   Tab, Shift-Tab                 end the form or browse with TECLAMUDA set (MUDATAB)
//   F1-F12, Alt-F1, Alt-F2, Alt-F3, Alt-F7, Alt-Z, Alt-X
//                                  end the screen and select another (MUDATEL)
//   Alt-W  save (SAL_DEC)   Alt-T  leave the declaration   Alt-K  system calculator
//   Alt-H  clock of the time counter on/off
// Alt-S (calculator on the field) and the lookup key belong to the field being edited
// (field_edit.h). Every timer tick runs the automatic saving.
#include <vector>

#include "entry/entry_context.h"
#include "shell/screen/context.h"

namespace entry {

// CHAMA_SET: installs the screen keys and the autosave tick while it lives; the earlier
// bindings come back when it ends.
class ScreenKeys {
 public:
  ScreenKeys();
  ~ScreenKeys();
  ScreenKeys(const ScreenKeys&) = delete;
  ScreenKeys& operator=(const ScreenKeys&) = delete;

 private:
  void bind(int key, shell::KeyAction action);
  std::vector<std::pair<int, shell::KeyAction>> earlier_;
  shell::KeyAction earlier_tick_;
};

// MUDATEL: the action of a screen key in the running context (nothing for a key that
// selects no screen).
void MUDATEL(int key);
// MUDATAB: Tab or Shift-Tab ends the form or browse with TECLAMUDA set.
void MUDATAB(int key);

// SAL_DEC: saves the open declaration (mode 2) when TEMP_SAL is below 98; a declaration
// whose status is the protection status asks first, and is saved only when the user
// agrees to move it back to status 2. The selected table and its record are kept.
void SAL_DEC(EntryContext& context);

// Whether the automatic saving is due: 0 < TEMP_SAL < 98 and at least TEMP_SAL whole
// minutes since the last save (SEM_SALV, which SAL_DEC sets).
bool autosave_due(const EntryContext& context);
// Saves when due (the screen cycle between screens, and every timer tick).
void autosave(EntryContext& context);

// Whether a screen key or LSAI ended what is running.
inline bool screen_ended(const EntryContext& context) {
  return context.declaration.nav.TECLAMUDA || context.declaration.session.LSAI;
}

}  // namespace entry
