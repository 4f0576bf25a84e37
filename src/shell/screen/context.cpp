/*
 * Holds the program's single console pointer and the singletons for key bindings, the timer action
 * and the last mouse position. console() throws logic_error until set_console has stored a
 * pointer. Each KeyBindings::set republishes the bound key codes to the console, and that step is
 * skipped while no console is set. Function-local statics create each singleton on first use.
 */
#include "shell/screen/context.h"

#include <stdexcept>

namespace shell {
namespace {
platform::Console* g_console = nullptr;
}

platform::Console& console() {
  if (!g_console) throw std::logic_error("no console: set_console() was not called");
  return *g_console;
}

void set_console(platform::Console* c) { g_console = c; }
bool has_console() { return g_console != nullptr; }

KeyAction KeyBindings::set(int key, KeyAction action) {
  KeyAction earlier;
  // The earlier action is copied before being overwritten so the caller can restore it later.
  if (auto it = actions_.find(key); it != actions_.end()) earlier = it->second;
  if (action) actions_[key] = std::move(action);
  else actions_.erase(key);
  publish();
  return earlier;
}

void KeyBindings::publish() const {
  if (!has_console()) return;
  std::vector<int> keys;
  for (const auto& [key, action] : actions_) keys.push_back(key);
  console().set_bound_keys(keys);
}

KeyAction KeyBindings::get(int key) const {
  // Suspension only hides bindings: set still changes them, and they return when the count drops
  // back to 0.
  if (suspended_ > 0) return {};
  auto it = actions_.find(key);
  return it == actions_.end() ? KeyAction{} : it->second;
}

KeyBindings& key_bindings() {
  static KeyBindings bindings;
  return bindings;
}

namespace {
KeyAction& timer_action_slot() {
  static KeyAction action;
  return action;
}
}  // namespace

KeyAction set_timer_action(KeyAction action) {
  // The old action is moved out first, so the slot holds only the new one afterwards.
  KeyAction earlier = std::move(timer_action_slot());
  timer_action_slot() = std::move(action);
  return earlier;
}

const KeyAction& timer_action() { return timer_action_slot(); }

MousePosition& last_mouse() {
  static MousePosition position;
  return position;
}

}  // namespace shell
