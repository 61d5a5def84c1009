// aapt: prints what the assistant needs to know about an APK.
//
//   aapt dump badging APK
//
// Output and messages follow the Android Asset Packaging Tool's "dump
// badging" line for line. Exit codes: 0 done; 1 the APK cannot be read or
// no APK was named; 2 bad usage.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/aapt/DumpBadging.h"

namespace {

void print(FILE* stream, const std::string& text) {
    fwrite(text.data(), 1, text.size(), stream);
    fflush(stream);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Labels are UTF-8 bytes and lines end in "\n", as aapt writes them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 3 || (wcscmp(argv[1], L"dump") != 0 && wcscmp(argv[1], L"d") != 0) ||
        wcscmp(argv[2], L"badging") != 0) {
        print(stderr, "Usage: aapt dump badging file.apk\n");
        return 2;
    }
    if (argc < 4) {
        print(stderr, "ERROR: no dump file specified\n");
        return 1;
    }
    std::string out, errors;
    int code = zpaapt::dumpBadging(argv[3], out, errors);
    print(stdout, out);
    print(stderr, errors);
    return code;
}
