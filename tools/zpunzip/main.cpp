// zpunzip: unpacks entries of a zip archive (APK icons for the assistant).
//
//   zpunzip [-q] [-o] ARCHIVE [ENTRY ...] [-d FOLDER]
//
// -q prints nothing but errors, -o overwrites existing files (without it they
// are skipped), -d names the target folder (default: the current folder).
// Options may be combined ("-qo"). ENTRY names select entries, ignoring letter
// case and treating "/" and "\" alike; without any, every entry is unpacked,
// keeping its folders. Entries whose names could write outside the target
// folder are refused.
//
// Exit codes: 0 all done; 1 some entries refused or skipped; 2 an entry could
// not be written or was damaged; 9 the archive cannot be read; 10 bad usage;
// 11 a named entry is not in the archive.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/zpunzip/ZipExtractor.h"
#include "zip/ZipArchive.h"

namespace {

const int kOk = 0;
const int kWarning = 1;
const int kFailed = 2;
const int kBadArchive = 9;
const int kUsage = 10;
const int kNotFound = 11;

int usage() {
    fwprintf(stderr, L"usage: zpunzip [-q] [-o] ARCHIVE [ENTRY ...] [-d FOLDER]\n");
    return kUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool quiet = false;
    bool overwrite = false;
    std::wstring archive;
    std::wstring target = L".";
    std::vector<std::wstring> names;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"-d") {
            if (++i >= argc)
                return usage();
            target = argv[i];
        } else if (archive.empty() && arg.size() > 1 && arg[0] == L'-') {
            for (size_t k = 1; k < arg.size(); ++k) {
                if (arg[k] == L'q')
                    quiet = true;
                else if (arg[k] == L'o')
                    overwrite = true;
                else
                    return usage();
            }
        } else if (archive.empty()) {
            archive = arg;
        } else {
            names.push_back(arg);
        }
    }
    if (archive.empty())
        return usage();

    zpzip::ZipArchive zip;
    if (!zip.openFile(archive)) {
        fwprintf(stderr, L"zpunzip: %ls\n", zip.error().c_str());
        return kBadArchive;
    }

    std::vector<const zpzip::ZipEntry*> selected;
    bool missing = false;
    if (names.empty()) {
        for (const zpzip::ZipEntry& entry : zip.entries())
            selected.push_back(&entry);
    } else {
        for (const std::wstring& name : names) {
            const zpzip::ZipEntry* entry = zip.find(name);
            if (entry) {
                selected.push_back(entry);
            } else {
                fwprintf(stderr, L"zpunzip: not in the archive: %ls\n", name.c_str());
                missing = true;
            }
        }
    }

    ZipExtractor extractor(zip, target, overwrite, quiet);
    if (!extractor.prepare())
        return kFailed;
    int result = kOk;
    for (const zpzip::ZipEntry* entry : selected) {
        switch (extractor.extract(*entry)) {
        case ZipExtractor::kExtracted:
            break;
        case ZipExtractor::kSkipped:
        case ZipExtractor::kRefused:
            if (result == kOk)
                result = kWarning;
            break;
        case ZipExtractor::kFailed:
            result = kFailed;
            break;
        }
    }
    if (missing && result != kFailed)
        result = kNotFound;
    return result;
}
