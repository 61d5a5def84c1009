/*
 * Talks to the stub web service through files in its state folder. The port is read from a file,
 * served content is written to or deleted from the root folder, and two tab-separated logs tell
 * what was requested. No result is kept between calls, so each one reads the files as they are at
 * that moment.
 */
#include "tests/support/WebStub.h"

#include <windows.h>

#include <stdlib.h>

#include "tests/support/TestSupport.h"
#include "utility/system/ustring.h"

namespace test {

namespace {
std::wstring stateDir() {
    return linuxDirOf("ZP_WEBSTUB_DIR");
}
}  // namespace

int WebStub::port() {
    return atoi(readFile(stateDir() + L"\\port").c_str());
}

std::wstring WebStub::url(const std::wstring& pathAndQuery) {
    return L"http://127.0.0.1:" + std::to_wstring(port()) + pathAndQuery;
}

bool WebStub::publish(const std::string& name, const std::string& bytes) {
    std::wstring path = stateDir() + L"\\root\\" + utility::ustring::toWString(name);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // A name with folders ("update/reply") gets them.
    for (size_t at = path.find(L'\\', stateDir().size() + 6); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    return writeFile(path, bytes);
}

bool WebStub::unpublish(const std::string& name) {
    const std::wstring path = stateDir() + L"\\root\\" + utility::ustring::toWString(name);
    // A file that was already absent counts as removed.
    return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> WebStub::rangesOf(const std::string& name) {
    std::vector<std::string> lines;
    utility::ustring::split(lines, readFile(stateDir() + L"\\requests.log"), "\n");
    std::vector<std::string> ranges;
    std::string prefix = "/" + name;
    for (const std::string& line : lines) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string path = line.substr(0, tab);
        // The name has to end where the path or its query does: for "a.zip", "/a.zip?x=1" counts
        // and "/a.zip.bak" does not.
        if (path.compare(0, prefix.size(), prefix) == 0 &&
            (path.size() == prefix.size() || path[prefix.size()] == '?'))
            ranges.push_back(line.substr(tab + 1));
    }
    return ranges;
}

int WebStub::mostInFlight(const std::string& group) {
    return atoi(readFile(stateDir() + L"\\root\\mostInFlight-" + utility::ustring::toWString(group)).c_str());
}

std::vector<WebStub::Received> WebStub::receivedBy(const std::string& name) {
    std::vector<std::string> lines;
    utility::ustring::split(lines, readFile(stateDir() + L"\\received.log"), "\n");
    std::vector<Received> found;
    // The question mark belongs to the prefix, so a request without a query is not found.
    std::string prefix = "/" + name + "?";
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        utility::ustring::split(fields, line, "\t");
        if (fields.size() == 3 && fields[0].compare(0, prefix.size(), prefix) == 0)
            found.push_back(Received{fields[0], fields[1], fields[2]});
    }
    return found;
}

std::string patternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        // Unsigned overflow wraps by definition, so a size and seed give the same bytes in every
        // run. The byte comes from bits 16 to 23 because the lowest bits of such a generator
        // repeat after a few steps.
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace test
