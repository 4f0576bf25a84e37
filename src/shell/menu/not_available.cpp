#include "shell/menu/not_available.h"

#include "shell/screen/unavailable.h"

namespace shell {
void not_available(Owner owner) {
  (void)owner;  // every owner answers the same until its subsystem is built
  show_not_available();
}

}  // namespace shell
