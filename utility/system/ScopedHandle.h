#pragma once

// The holders live in ScopedWin.h; this name stays for the files that still
// include it.
#include "utility/system/ScopedWin.h"
