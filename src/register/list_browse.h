#pragma once
// The list engine moved to the window layer; this name stays for the files that use it.
#include "shell/screen/list_browse.h"
