/*
 * Runs aapt.exe on APK files built in memory and compares its output, errors and exit code. The
 * helpers work from the inside out: Bytes writes little-endian fields, chunk puts sizes around
 * them, manifest and table assemble the chunks, and apk packs both into a zip. Tests change the
 * parts before assembly or patch the finished bytes. The fixture then writes the archive to a
 * temporary folder, starts the tool and reads back what it printed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ZipBuilder.h"

namespace {

// Little-endian bytes of compiled XML files and resource tables.
struct Bytes {
    std::string b;
    // The writers return the object itself, so a record can be written as one chain in field
    // order.
    Bytes& u8(uint8_t v) {
        b += static_cast<char>(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& raw(const std::string& s) {
        b += s;
        return *this;
    }
};

// Puts the common 8 bytes in front: type, header size and total size. headerRest is the header
// after those bytes, so both sizes include them; an end element with 8 bytes of each records a
// header of 16 and a total of 24.
std::string chunk(uint16_t type, const std::string& headerRest, const std::string& body) {
    Bytes c;
    c.u16(type).u16(static_cast<uint16_t>(8 + headerRest.size()));
    c.u32(static_cast<uint32_t>(8 + headerRest.size() + body.size()));
    return c.raw(headerRest).raw(body).b;
}

// Strings are ASCII except in UTF-16 pools, where "\x01" stands for U+6807.
std::string stringPool(const std::vector<std::string>& strings, bool utf8) {
    Bytes offsets, data;
    for (const std::string& s : strings) {
        // Offsets count from the start of the string data, not from the start of the pool.
        offsets.u32(static_cast<uint32_t>(data.b.size()));
        if (utf8) {
            // The two lengths are characters and bytes, which are equal for ASCII. One byte each
            // is enough up to 127; longer strings would need the two-byte form.
            data.u8(static_cast<uint8_t>(s.size())).u8(static_cast<uint8_t>(s.size())).raw(s).u8(0);
        } else {
            data.u16(static_cast<uint16_t>(s.size()));
            for (char c : s)
                data.u16(c == '\x01' ? 0x6807 : static_cast<uint8_t>(c));
            data.u16(0);
        }
    }
    // Chunks have to end on a multiple of four; the padding counts towards the chunk size.
    while (data.b.size() % 4)
        data.u8(0);
    Bytes header;
    header.u32(static_cast<uint32_t>(strings.size())).u32(0).u32(utf8 ? 0x100 : 0);
    // The string data begins after the 28-byte header and the offsets, so a pool of two strings
    // records 28 + 8 = 36.
    header.u32(static_cast<uint32_t>(28 + offsets.b.size())).u32(0);
    return chunk(0x0001, header.b, offsets.b + data.b);
}

// Stands for "no string" where a string index is expected.
const uint32_t kNone = 0xFFFFFFFF;
// A resource id is package, type and entry: 0x7f, 01 and 0000 here, so the label is entry 0 of
// type 1 and the icon entry 0 of type 2.
const uint32_t kLabelId = 0x7f010000;
const uint32_t kIconId = 0x7f020000;

// String indices of the manifest below.
enum { sName, sLabel, sIcon, sPackage, sManifest, sApplication, sActivity, sIntentFilter, sAction,
       sCategory, sAndroidNs, sPackageName, sMain, sLauncher, sActivityName };

// For text, data and raw both hold the string index; for a reference, data is the resource id and
// raw stays kNone.
struct Attr {
    uint32_t name;
    uint8_t type;
    uint32_t data;
    uint32_t raw = kNone;
};

// A non-zero countOverride changes the recorded number of attributes but not the attributes
// written, so the count can promise more than the chunk holds.
std::string startElement(uint32_t name, const std::vector<Attr>& attributes, uint16_t countOverride = 0) {
    Bytes ext;
    // The two 20s are the size of this fixed part, after which the attributes start, and the size
    // of one attribute.
    ext.u32(kNone).u32(name).u16(20).u16(20);
    ext.u16(countOverride ? countOverride : static_cast<uint16_t>(attributes.size()));
    ext.u16(0).u16(0).u16(0);
    for (const Attr& a : attributes) {
        // The strings before sPackage are the Android attributes and get that namespace; "package"
        // has none.
        ext.u32(a.name < sPackage ? static_cast<uint32_t>(sAndroidNs) : kNone).u32(a.name).u32(a.raw);
        ext.u16(8).u8(0).u8(a.type).u32(a.data);
    }
    return chunk(0x0102, Bytes().u32(1).u32(kNone).b, ext.b);
}

std::string endElement(uint32_t name) {
    return chunk(0x0103, Bytes().u32(1).u32(kNone).b, Bytes().u32(kNone).u32(name).b);
}

// The defaults make a valid manifest, and a test overrides what it wants to vary. The meaning of
// label follows labelType: a resource id for 0x01, an index into pool for 0x03.
struct ManifestParts {
    std::string pool = stringPool({"name", "label", "icon", "package", "manifest", "application", "activity",
                                   "intent-filter", "action", "category",
                                   "http://schemas.android.com/apk/res/android", "com.example.game",
                                   "android.intent.action.MAIN", "android.intent.category.LAUNCHER", ".Play"},
                                  true);
    // Ids belong to strings by position, so the first three strings of the pool have to stay name,
    // label and icon.
    std::string map = chunk(0x0180, "", Bytes().u32(0x01010003).u32(0x01010001).u32(0x01010002).b);
    uint32_t labelType = 0x01;  // a reference
    uint32_t label = kLabelId;
    std::string extraBody;
};

std::string manifest(const ManifestParts& p) {
    // The damage tests compute the offset of the first element from this order of pool and map.
    std::string body = p.pool + p.map;
    body += startElement(sManifest, {{sPackage, 0x03, sPackageName, sPackageName}});
    body += startElement(sApplication, {{sLabel, static_cast<uint8_t>(p.labelType), p.label}, {sIcon, 0x01, kIconId}});
    body += startElement(sActivity, {{sName, 0x03, sActivityName, sActivityName}});
    body += startElement(sIntentFilter, {});
    body += startElement(sAction, {{sName, 0x03, sMain, sMain}}) + endElement(sAction);
    body += startElement(sCategory, {{sName, 0x03, sLauncher, sLauncher}}) + endElement(sCategory);
    body += endElement(sIntentFilter) + endElement(sActivity) + endElement(sApplication);
    // extraBody comes after the application has closed, when the manifest is the one element still
    // open.
    body += p.extraBody + endElement(sManifest);
    return chunk(0x0003, "", body);
}

std::string config(const char* language, const char* region, uint16_t density) {
    Bytes c;
    c.u32(64).u32(0);
    // The second letter is read only if there is a first; in an empty string it would lie past the
    // terminator.
    c.u8(language[0]).u8(language[0] ? language[1] : 0).u8(region[0]).u8(region[0] ? region[1] : 0);
    c.u8(0).u8(0).u16(density);
    // Fills up to the 64 bytes recorded in the first field.
    while (c.b.size() < 64)
        c.u8(0);
    return c.b;
}

// One entry per type chunk; a value of type 0x01 is a reference, 0x03 a
// string of the table's pool.
std::string typeChunk(uint8_t id, const std::string& cfg, uint8_t valueType, uint32_t data,
                      uint32_t entryCount = 1, uint32_t entryOffset = 0) {
    Bytes header;
    // The entries start after 8 bytes of chunk header, 12 of fields, 64 of configuration and 4 for
    // one offset. That stays so for any entryCount, which changes just the recorded number: one
    // offset and one entry are written.
    header.u8(id).u8(0).u16(0).u32(entryCount).u32(8 + 12 + 64 + 4);
    header.raw(cfg);
    Bytes body;
    body.u32(entryOffset);
    // An entry of 8 bytes with key 0, then its value of 8 bytes, together 16.
    body.u16(8).u16(0).u32(0).u16(8).u8(0).u8(valueType).u32(data);
    return chunk(0x0201, header.b, body.b);
}

struct TableParts {
    std::vector<std::string> values = {"Star Game", "\x01\x01", "res/drawable-hdpi-v4/icon.png",
                                       "res/drawable-xhdpi-v4/icon.png"};
    std::vector<std::string> types;
};

std::string table(const TableParts& p) {
    // Types given by a test replace the whole default set, so it has to supply the icon along with
    // the label. The defaults are a label in two languages and an icon in two densities, each
    // pointing at its index in values.
    std::string types = p.types.empty()
                            ? typeChunk(1, config("", "", 0), 0x03, 0) + typeChunk(1, config("zh", "CN", 0), 0x03, 1) +
                                  typeChunk(2, config("", "", 240), 0x03, 2) +
                                  typeChunk(2, config("", "", 320), 0x03, 3)
                            : "";
    for (const std::string& t : p.types)
        types += t;
    // Type ids count from one: 1 is "string" and 2 is "drawable".
    std::string typeStrings = stringPool({"string", "drawable"}, true);
    std::string keyStrings = stringPool({"app_name"}, true);
    // Pool offsets are from the package chunk's start.
    uint32_t typeOffset = 288;
    // The 288 are the package header: 8 for the chunk, 4 for the id, 256 for the name and 20 for
    // the five fields after it. The key pool follows the type pool directly.
    uint32_t keyOffset = typeOffset + static_cast<uint32_t>(typeStrings.size());
    Bytes fixed;
    fixed.u32(0x7f);
    for (int i = 0; i < 128; ++i)
        fixed.u16(0);
    fixed.u32(typeOffset).u32(0).u32(keyOffset).u32(0).u32(0);
    std::string package = chunk(0x0200, fixed.b, typeStrings + keyStrings + types);
    // The values need a UTF-16 pool, because "\x01" is not replaced in a UTF-8 one.
    return chunk(0x0002, Bytes().u32(1).b, stringPool(p.values, false) + package);
}

std::string apk(const std::string& manifestBytes, const std::string& tableBytes) {
    std::vector<test::ZipBuilderEntry> entries;
    test::ZipBuilderEntry m;
    m.name = "AndroidManifest.xml";
    m.data = manifestBytes;
    entries.push_back(m);
    // Empty table bytes leave resources.arsc out of the archive altogether.
    if (!tableBytes.empty()) {
        test::ZipBuilderEntry t;
        t.name = "resources.arsc";
        t.data = tableBytes;
        // Stored while the manifest is deflated, so the tool has to read both kinds of entry.
        t.method = 0;
        entries.push_back(t);
    }
    test::ZipBuilderEntry lib;
    lib.name = "lib/x86/libgame.so";
    lib.data = "ELF";
    entries.push_back(lib);
    return test::buildZip(entries);
}

// A code of -100 means the tool never started and -1 that it was stopped after the time limit;
// neither equals an exit code the tests expect.
struct Result {
    int code = -100;
    std::string out;
    std::string err;
    DWORD ms = 0;
};

class AaptTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(L"aapt"); }
    void TearDown() override { test::removeTree(dir_); }

    // Runs bin\aapt.exe with its output and errors in files.
    Result run(const std::wstring& arguments) {
        Result result;
        std::wstring outPath = dir_ + L"\\out.txt";
        std::wstring errPath = dir_ + L"\\err.txt";
        // The child can write to these files only if the handles are inheritable and
        // CreateProcessW is told to pass them on.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi = {};
        // CreateProcessW may write into the command line, so it gets the string's own buffer
        // rather than a constant. The quotes keep a program path with spaces in one piece.
        std::wstring commandLine = L"\"" + test::binDir() + L"aapt.exe\" " + arguments;
        DWORD start = GetTickCount();
        if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                result.code = static_cast<int>(code);
            } else {
                // A tool that hangs is ended after 30 seconds, so the test fails instead of
                // waiting for ever.
                TerminateProcess(pi.hProcess, 99);
                result.code = -1;
            }
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        result.ms = GetTickCount() - start;
        // Closed before reading, since a handle still open for writing can make opening the file
        // again fail.
        CloseHandle(out);
        CloseHandle(err);
        result.out = test::readFile(outPath);
        result.err = test::readFile(errPath);
        return result;
    }

    Result dump(const std::string& apkBytes) {
        std::wstring path = dir_ + L"\\test.apk";
        EXPECT_TRUE(test::writeFile(path, apkBytes));
        return run(L"dump badging \"" + path + L"\"");
    }

    std::wstring dir_;
};

TEST_F(AaptTest, BadgingOfACraftedApk) {
    // The manifest asks for no permissions and names no SDK version, so the permission lines
    // expected here are the implied ones. No icon exists for density 160, which is given the one
    // for 240, and ".Play" is completed with the package name.
    Result r = dump(apk(manifest(ManifestParts()), table(TableParts())));
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("package: name='com.example.game' versionCode='' versionName=''\n"
              "application-label:'Star Game'\n"
              "application-label-zh-CN:'\xE6\xA0\x87\xE6\xA0\x87'\n"
              "application-icon-160:'res/drawable-hdpi-v4/icon.png'\n"
              "application-icon-240:'res/drawable-hdpi-v4/icon.png'\n"
              "application-icon-320:'res/drawable-xhdpi-v4/icon.png'\n"
              "application: label='Star Game' icon='res/drawable-hdpi-v4/icon.png'\n"
              "launchable-activity: name='com.example.game.Play'  label='' icon=''\n"
              "uses-permission: name='android.permission.WRITE_EXTERNAL_STORAGE'\n"
              "uses-implied-permission: name='android.permission.WRITE_EXTERNAL_STORAGE' reason='targetSdkVersion < 4'\n"
              "uses-permission: name='android.permission.READ_PHONE_STATE'\n"
              "uses-implied-permission: name='android.permission.READ_PHONE_STATE' reason='targetSdkVersion < 4'\n"
              "uses-permission: name='android.permission.READ_EXTERNAL_STORAGE'\n"
              "uses-implied-permission: name='android.permission.READ_EXTERNAL_STORAGE' reason='requested WRITE_EXTERNAL_STORAGE'\n"
              "locales: '--_--' 'zh-CN'\n"
              "densities: '160' '240' '320'\n"
              "native-code: 'x86'\n",
              r.out);
}

TEST_F(AaptTest, ReferenceChainsAndPlainLabels) {
    // label -> @string/1 -> @string/2 -> "Star Game"
    TableParts chain;
    // Written by hand because typeChunk makes a single entry. All three entries share one type, so
    // their ids are kLabelId, kLabelId + 1 and kLabelId + 2.
    Bytes header;
    // Three entries in one type: two references and the string.
    header.u8(1).u8(0).u16(0).u32(3).u32(8 + 12 + 64 + 12).raw(config("", "", 0));
    Bytes body;
    // Each entry takes 16 bytes with its value, hence the offsets 0, 16 and 32.
    body.u32(0).u32(16).u32(32);
    body.u16(8).u16(0).u32(0).u16(8).u8(0).u8(0x01).u32(kLabelId + 1);
    body.u16(8).u16(0).u32(0).u16(8).u8(0).u8(0x01).u32(kLabelId + 2);
    body.u16(8).u16(0).u32(0).u16(8).u8(0).u8(0x03).u32(0);
    chain.types = {chunk(0x0201, header.b, body.b), typeChunk(2, config("", "", 0), 0x03, 2)};
    Result r = dump(apk(manifest(ManifestParts()), table(chain)));
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("application: label='Star Game' icon='res/drawable-hdpi-v4/icon.png'\n"))
        << r.out;

    // A label written into the manifest as text, with the characters aapt
    // escapes; no resource table at all.
    ManifestParts plain;
    // Repeats the default strings in the same order, so the enum's indices still fit, and appends
    // the label text as number 15.
    plain.pool = stringPool({"name", "label", "icon", "package", "manifest", "application", "activity",
                             "intent-filter", "action", "category", "http://schemas.android.com/apk/res/android",
                             "com.example.game", "android.intent.action.MAIN", "android.intent.category.LAUNCHER",
                             ".Play", "Tom's \"Best\"\\\nGame"},
                            false);
    plain.labelType = 0x03;
    plain.label = 15;
    // A label without a reference is still listed for each language in the table. The quotes,
    // backslash and newline come out escaped, the apostrophe does not.
    r = dump(apk(manifest(plain), table(TableParts())));
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("application-label-zh-CN:'Tom's \\\"Best\\\"\\\\\\nGame'\n")) << r.out;

    r = dump(apk(manifest(plain), ""));
    EXPECT_EQ(1, r.code) << "the icon refers to a table that is not there";
    EXPECT_NE(std::string::npos, r.err.find("ERROR getting 'android:icon' attribute")) << r.err;
}

// Every damaged input ends with aapt's message and exit code 1, quickly.
TEST_F(AaptTest, DamagedInputsFailCleanly) {
    const std::string noManifest = "ERROR: dump failed because no AndroidManifest.xml found";
    const std::string badManifest = "ERROR: AndroidManifest.xml is corrupt";
    const std::string badTable = "ERROR: dump failed because the resource table is invalid/corrupt.";
    std::string good = apk(manifest(ManifestParts()), table(TableParts()));

    // Each call edits a fresh set of default parts, so cases do not influence one another.
    auto manifestWith = [](const std::function<void(ManifestParts&)>& edit) {
        ManifestParts p;
        edit(p);
        return manifest(p);
    };
    // Overwrites four bytes of a copy, low byte first. The length stays the same, so the offsets
    // computed below hold for every patch.
    auto patched = [](std::string bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    std::string m = manifest(ManifestParts());
    std::string t = table(TableParts());
    size_t poolSize = ManifestParts().pool.size();
    size_t mapSize = ManifestParts().map.size();
    // The outer chunk header of 8 bytes comes before the pool.
    size_t firstElement = 8 + poolSize + mapSize;
    // The table header is 12 bytes: 8 for the chunk and 4 for the number of packages.
    size_t tablePackage = 12 + stringPool(TableParts().values, false).size();
    size_t firstType = tablePackage + 288 + stringPool({"string", "drawable"}, true).size() +
                       stringPool({"app_name"}, true).size();

    std::vector<test::ZipBuilderEntry> hugeManifest(1);
    hugeManifest[0].name = "AndroidManifest.xml";
    hugeManifest[0].data = m;
    // Claims almost 2 GB for a manifest of ordinary size.
    hugeManifest[0].recordedSize = 0x7FFFFFF0;
    test::ZipBuilderEntry other;
    other.name = "classes.dex";
    other.data = "dex";

    // The patched offsets follow the layouts above. Byte 4 of a chunk is its total size, and 8 + 8
    // is the pool's string count. 16 + 4 into an element skips its header and namespace to reach
    // the name, and 12 into a type chunk is the entry count. The string count 0x40000000 is chosen
    // at an edge: times four bytes per offset it gives 0 in 32-bit arithmetic.
    struct Case {
        const char* what;
        std::string apk;
        std::string message;
    } cases[] = {
        {"not a zip", std::string("just some text, no archive"), noManifest},
        {"truncated archive", good.substr(0, good.size() / 2), noManifest},
        {"no manifest", test::buildZip({other}), noManifest},
        {"manifest larger than it says", test::buildZip(hugeManifest), badManifest},
        {"manifest cut short", apk(m.substr(0, 40), t), badManifest},
        {"manifest is no compiled XML", apk("<manifest package='a.b'/>", t), badManifest},
        {"chunk longer than the file", apk(patched(m, 4, 0x7FFFFFFF), t), badManifest},
        {"string pool with a huge count", apk(patched(m, 8 + 8, 0x40000000), t), badManifest},
        {"element name out of range", apk(patched(m, firstElement + 16 + 4, 5000), t), badManifest},
        {"huge attribute count",
         apk(manifestWith([](ManifestParts& p) { p.extraBody = startElement(sActivity, {}, 0xFFFF); }), t),
         badManifest},
        {"end without a start",
         apk(manifestWith([](ManifestParts& p) { p.extraBody = endElement(sAction) + endElement(sAction); }), t),
         badManifest},
        {"table cut short", apk(m, t.substr(0, t.size() - 30)), badTable},
        {"table is no table", apk(m, std::string(100, 'y')), badTable},
        {"type with a huge entry count", apk(m, patched(t, firstType + 12, 0x3FFFFFFF)), badTable},
        {"label reference to nothing",
         apk(manifestWith([](ManifestParts& p) { p.label = 0x7f05ffff; }), t),
         "ERROR getting 'android:label' attribute: attribute value reference does not exist"},
        {"reference loop",
         apk(m, table([] {
                 TableParts p;
                 // Entry 0 of type 1 refers to its own id. The icon stays valid here and in the
                 // next two cases, so the label is what fails.
                 p.types = {typeChunk(1, config("", "", 0), 0x01, kLabelId),
                            typeChunk(2, config("", "", 0), 0x03, 2)};
                 return p;
             }())),
         "reference loop"},
        {"string value out of range",
         apk(m, table([] {
                 TableParts p;
                 // The pool has four strings, so index 4000 is far outside.
                 p.types = {typeChunk(1, config("", "", 0), 0x03, 4000), typeChunk(2, config("", "", 0), 0x03, 2)};
                 return p;
             }())),
         "string value out of range"},
        {"entry past its type",
         apk(m, table([] {
                 TableParts p;
                 // The offset 0x10000 points well past a body of 20 bytes.
                 p.types = {typeChunk(1, config("", "", 0), 0x03, 0, 1, 0x10000),
                            typeChunk(2, config("", "", 0), 0x03, 2)};
                 return p;
             }())),
         "entry past the end of its type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = dump(c.apk);
        EXPECT_EQ(1, r.code);
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
        // Far below the 30 seconds at which run() stops the tool, so a slow failure is noticed
        // too.
        EXPECT_LT(r.ms, 10000u);
    }

    Result missing = run(L"dump badging \"" + dir_ + L"\\absent.apk\"");
    EXPECT_EQ(1, missing.code);
    EXPECT_NE(std::string::npos, missing.err.find("ERROR: dump failed because assets could not be loaded"));
    // No arguments at all gives exit code 2, while a command without its file gives 1.
    EXPECT_EQ(2, run(L"").code);
    EXPECT_EQ(1, run(L"dump badging").code);
}

}  // namespace
