// The uninstaller compiles in the utility library's helpers but not its
// logger: this definition takes the place of the library's own, so the lines
// of removeDir, execute and the others land in the uninstaller's log. Linked
// into the program only; tests keep the library's logger.
#include <stdarg.h>

#include "uninstaller/UninstallLog.h"
#include "utility/log/logger.h"

namespace utility {

void logger::doLog(int, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    uninstlog::logV(format, args);
    va_end(args);
}

}  // namespace utility
