/*
 * Writes the lines of "aapt dump badging" from a parsed manifest and an optional resource table.
 * write() walks the children of the root in document order and leaves the larger elements to
 * helpers, which mostly get their values through text(), where references are resolved for a
 * configuration. Lines are appended as they are found, so the order of the calls is the order of
 * the output. A failed result travels up as false and ends the dump, except that a label or icon
 * may be missing for a single locale or density.
 */
#include "tools/aapt/Badging.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zpaapt {

namespace {

// Resource ids of the framework attributes the badging reads.
const uint32_t kLabel = 0x01010001;
const uint32_t kIcon = 0x01010002;
const uint32_t kName = 0x01010003;
const uint32_t kDebuggable = 0x0101000f;
const uint32_t kMinSdkVersion = 0x0101020c;
const uint32_t kVersionCode = 0x0101021b;
const uint32_t kVersionName = 0x0101021c;
const uint32_t kTargetSdkVersion = 0x01010270;
const uint32_t kMaxSdkVersion = 0x01010271;
const uint32_t kCompileSdkVersion = 0x01010572;
const uint32_t kCompileSdkVersionCodename = 0x01010573;
// For attributes that have no resource id. XmlElement::attribute() compares names only for those,
// so passing 0 amounts to a lookup by name.
const uint32_t kNoId = 0;

std::string quoted(const std::string& text) {
    return "'" + escapeValue(text) + "'";
}

// Splits a locale at its hyphens: the first piece is the language, a later piece of four
// characters the script, any other the region. "zh-Hant-TW" gives zh, Hant and TW. An empty locale
// skips the loop and yields the default configuration.
ResConfig localeConfig(const std::string& locale) {
    ResConfig config;
    size_t start = 0;
    for (int part = 0; start <= locale.size() && !locale.empty(); ++part) {
        size_t end = locale.find('-', start);
        std::string piece = locale.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == 0)
            config.language = piece;
        else if (piece.size() == 4)
            config.script = piece;
        else
            config.region = piece;
        // After the last piece end is npos; adding 1 to it would wrap start round to 0 and the
        // loop would begin again.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return config;
}

// Tag and name have to match on the same child. The name is compared as it stands in the manifest,
// without following a reference.
bool hasChild(const BinaryXml& xml, const XmlElement& element, const char* tag, const char* name) {
    for (size_t index : element.children) {
        const XmlElement& child = xml.element(index);
        const XmlAttribute* attribute = child.attribute(kName, "name");
        if (child.name == tag && attribute && attribute->value.string == name)
            return true;
    }
    return false;
}

}  // namespace

// Works byte by byte, which leaves UTF-8 text whole: the bytes of its multi-byte characters are
// all above the ASCII range and cannot equal the three characters escaped here.
std::string escapeValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// value is emptied before anything else, so a caller that does not tell kAbsent from kOk prints ''
// and never a value left from an earlier call.
Badging::Result Badging::text(const XmlElement& element, uint32_t id, const char* name, const ResConfig& config,
                              std::string& value, std::string& error) const {
    value.clear();
    const XmlAttribute* attribute = element.attribute(id, name);
    if (!attribute)
        return kAbsent;
    Value resolved = attribute->value;
    if (resolved.type == kTypeReference || resolved.type == kTypeDynamicReference) {
        // This wording stands when there is no table, because resolve(), which is handed why, is
        // then not called and the reference counts as missing.
        std::string why = "attribute value reference does not exist";
        ResourceTable::Lookup found =
            table_ ? table_->resolve(attribute->value, config, resolved, why) : ResourceTable::kMissing;
        if (found != ResourceTable::kFound) {
            error = "AndroidManifest.xml:" + std::to_string(element.line) + ": error: ERROR getting '" +
                    (attribute->ns.empty() ? "" : "android:") + attribute->name + "' attribute: " + why;
            // The two failures are kept apart because writeApplication() passes over a missing
            // value for one locale or density but stops at a damaged table.
            return found == ResourceTable::kMissing ? kMissing : kFailed;
        }
    }
    switch (resolved.type) {
    case kTypeString:
        value = resolved.string;
        break;
    case kTypeIntDec:
    case kTypeIntHex:
        // Hexadecimal values are printed in decimal too, and as signed numbers: 0x10 becomes 16
        // and 0xffffffff becomes -1.
        value = std::to_string(static_cast<int32_t>(resolved.data));
        break;
    case kTypeIntBoolean:
        value = resolved.data ? "true" : "false";
        break;
    // Other types have no text here. They still answer kOk with an empty value, so field() prints
    // the key with ''.
    default:
        break;
    }
    return kOk;
}

// An absent attribute is no failure: nothing is appended and the answer is true.
bool Badging::field(std::string& out, const XmlElement& element, uint32_t id, const char* name, const char* key,
                    std::string& error) const {
    std::string value;
    Result result = text(element, id, name, ResConfig(), value, error);
    if (result == kOk)
        out += std::string(" ") + key + "=" + quoted(value);
    return !failed(result);
}

bool Badging::write(std::string& out, std::string& error) {
    // Needs a manifest whose read() succeeded, since root() is null for an empty tree.
    const XmlElement& manifest = *manifest_.root();
    std::string value;
    // The keys name, versionCode and versionName are printed even when their attribute is absent,
    // then with an empty value, unlike the fields that go through field().
    if (failed(text(manifest, kNoId, "package", ResConfig(), value, error)))
        return false;
    out += "package: name=" + quoted(value);
    if (failed(text(manifest, kVersionCode, "versionCode", ResConfig(), value, error)))
        return false;
    out += " versionCode=" + quoted(value);
    if (failed(text(manifest, kVersionName, "versionName", ResConfig(), value, error)))
        return false;
    out += " versionName=" + quoted(value);
    // The build's platform is printed only where the packager wrote it as text.
    for (const char* name : {"platformBuildVersionName", "platformBuildVersionCode"}) {
        const XmlAttribute* attribute = manifest.attribute(kNoId, name);
        if (attribute && attribute->value.type == kTypeString)
            out += std::string(" ") + name + "=" + quoted(attribute->value.string);
    }
    if (!field(out, manifest, kCompileSdkVersion, "compileSdkVersion", "compileSdkVersion", error) ||
        !field(out, manifest, kCompileSdkVersionCodename, "compileSdkVersionCodename", "compileSdkVersionCodename",
               error))
        return false;
    out += "\n";

    std::map<std::string, std::string> permissions;  // name to its maxSdkVersion
    // Stays 0 when no uses-sdk element gives a version, which makes the app count as older than
    // every limit in writeImpliedPermissions().
    int targetSdk = 0;
    for (size_t index : manifest.children) {
        const XmlElement& element = manifest_.element(index);
        bool ok = true;
        if (element.name == "uses-sdk") {
            ok = writeUsesSdk(out, element, targetSdk, error);
        } else if (element.name == "uses-permission" || element.name == "uses-permission-sdk-23") {
            std::string name, maxSdk;
            // Both attributes are read before anything is printed, so a failure leaves no half
            // line for this permission.
            Result hasName = text(element, kName, "name", ResConfig(), name, error);
            Result hasMax = text(element, kMaxSdkVersion, "maxSdkVersion", ResConfig(), maxSdk, error);
            if (failed(hasName) || failed(hasMax))
                return false;
            out += element.name + ":" + (hasName == kOk ? " name=" + quoted(name) : "") +
                   (hasMax == kOk ? " maxSdkVersion=" + quoted(maxSdk) : "") + "\n";
            // emplace keeps the first entry: a permission requested with maxSdkVersion 18 and then
            // again without one stays at 18 for the implied permissions, though both requests are
            // printed.
            if (hasName == kOk)
                permissions.emplace(name, maxSdk);
        } else if (element.name == "application") {
            ok = writeApplication(out, element, error);
        }
        if (!ok)
            return false;
    }
    // Has to wait for the end of the loop, because uses-sdk may follow the permissions and any of
    // them may rule out an implied one.
    writeImpliedPermissions(out, permissions, targetSdk);

    // The headings of locales and densities are printed even without a table, whereas the
    // native-code line is left out when there are no ABIs.
    out += "locales:";
    if (table_) {
        for (const std::string& locale : table_->locales())
            out += " " + quoted(locale.empty() ? "--_--" : locale);
    }
    out += "\ndensities:";
    if (table_) {
        for (uint16_t density : table_->densities())
            out += " " + quoted(std::to_string(density));
    }
    out += "\n";
    if (!abis_.empty()) {
        out += "native-code:";
        for (const std::string& abi : abis_)
            out += " " + quoted(abi);
        out += "\n";
    }
    return true;
}

// Permissions an old or a storage-writing app gets without asking.
void Badging::writeImpliedPermissions(std::string& out, std::map<std::string, std::string> permissions,
                                      int targetSdk) {
    const std::string prefix = "android.permission.";
    auto imply = [&](const char* name, const std::string& reason, const std::string& maxSdk = std::string()) {
        // permissions is this function's own copy. Adding the name to it both suppresses
        // permissions the app requested itself and lets the rules further down see what was
        // implied before them.
        if (!permissions.emplace(prefix + name, maxSdk).second)
            return;
        std::string fields = "name='" + prefix + name + "'" + (maxSdk.empty() ? "" : " maxSdkVersion='" + maxSdk + "'");
        out += "uses-permission: " + fields + "\n";
        out += "uses-implied-permission: " + fields + " reason='" + reason + "'\n";
    };
    // Has to run before the storage rule: with a target of 3 and no requests,
    // WRITE_EXTERNAL_STORAGE is implied here and then brings READ_EXTERNAL_STORAGE with it.
    if (targetSdk < 4) {
        imply("WRITE_EXTERNAL_STORAGE", "targetSdkVersion < 4");
        imply("READ_PHONE_STATE", "targetSdkVersion < 4");
    }
    // Reading storage comes with writing it, for as long as writing does.
    auto write = permissions.find(prefix + "WRITE_EXTERNAL_STORAGE");
    // If writing is limited to maxSdkVersion 18, so is reading. The limit is passed by reference
    // into the map that imply() extends; that works because inserting into a std::map does not
    // move its elements.
    if (write != permissions.end())
        imply("READ_EXTERNAL_STORAGE", "requested WRITE_EXTERNAL_STORAGE", write->second);
    if (targetSdk < 16) {
        if (permissions.count(prefix + "READ_CONTACTS"))
            imply("READ_CALL_LOG", "targetSdkVersion < 16 and requested READ_CONTACTS");
        if (permissions.count(prefix + "WRITE_CONTACTS"))
            imply("WRITE_CALL_LOG", "targetSdkVersion < 16 and requested WRITE_CONTACTS");
    }
}

// A missing target SDK version is the minimum one.
bool Badging::writeUsesSdk(std::string& out, const XmlElement& element, int& targetSdk,
                           std::string& error) const {
    // The order matters for more than the output: the target comes after the minimum and so
    // overwrites it in targetSdk. A minimum of 9 with a target of 21 ends as 21, a minimum alone
    // as 9.
    const struct {
        uint32_t id;
        const char* name;
        const char* key;
    } versions[] = {{kMinSdkVersion, "minSdkVersion", "sdkVersion"},
                    {kTargetSdkVersion, "targetSdkVersion", "targetSdkVersion"},
                    {kMaxSdkVersion, "maxSdkVersion", "maxSdkVersion"}};
    for (const auto& version : versions) {
        std::string value;
        Result result = text(element, version.id, version.name, ResConfig(), value, error);
        if (failed(result))
            return false;
        if (result == kOk)
            out += std::string(version.key) + ":" + quoted(value) + "\n";
        // The maximum is printed but has no say in which permissions are implied.
        if (result == kOk && version.id != kMaxSdkVersion)
            targetSdk = atoi(value.c_str());
    }
    return true;
}

bool Badging::writeApplication(std::string& out, const XmlElement& element, std::string& error) const {
    std::string label, icon, value;
    // A locale or density without a value gets no line; the application line
    // needs the default ones.
    if (table_) {
        for (const std::string& locale : table_->locales()) {
            Result result = text(element, kLabel, "label", localeConfig(locale), value, error);
            // Not failed(), which would count kMissing as well and end the dump at the first
            // locale that has no label.
            if (result == kFailed)
                return false;
            if (result == kOk && !value.empty())
                out += "application-label" + (locale.empty() ? "" : "-" + locale) + ":" + quoted(value) + "\n";
        }
        for (uint16_t density : table_->densities()) {
            // Apart from the density the configuration keeps its defaults, so the icons are looked
            // up for no particular locale.
            ResConfig config;
            config.density = density;
            Result result = text(element, kIcon, "icon", config, value, error);
            if (result == kFailed)
                return false;
            if (result == kOk && !value.empty())
                out += "application-icon-" + std::to_string(density) + ":" + quoted(value) + "\n";
        }
    }
    // Here a reference that leads nowhere is an error, while an absent label or icon prints as ''.
    if (failed(text(element, kLabel, "label", ResConfig(), label, error)) ||
        failed(text(element, kIcon, "icon", ResConfig(), icon, error)))
        return false;
    out += "application: label=" + quoted(label) + " icon=" + quoted(icon) + "\n";
    // value may still hold an icon from the loop above; text() clears it, so an absent attribute
    // does not count as debuggable.
    if (failed(text(element, kDebuggable, "debuggable", ResConfig(), value, error)))
        return false;
    if (value == "true")
        out += "application-debuggable\n";

    // Only the direct children of the application are looked at, and their lines follow the
    // application's own in manifest order.
    for (size_t index : element.children) {
        const XmlElement& child = manifest_.element(index);
        if ((child.name == "activity" || child.name == "activity-alias") && !writeLaunchable(out, child, error))
            return false;
    }
    return true;
}

// An activity is launchable when one of its intent filters has the main
// action and the launcher category.
bool Badging::writeLaunchable(std::string& out, const XmlElement& activity, std::string& error) const {
    // Action and category must sit in the same filter; spread over two filters they do not count.
    // The flag also keeps an activity with several matching filters to one line.
    bool launchable = false;
    for (size_t index : activity.children) {
        const XmlElement& filter = manifest_.element(index);
        if (filter.name == "intent-filter" &&
            hasChild(manifest_, filter, "action", "android.intent.action.MAIN") &&
            hasChild(manifest_, filter, "category", "android.intent.category.LAUNCHER"))
            launchable = true;
    }
    if (!launchable)
        return true;
    // aapt reads an activity's label and icon as an American English device.
    ResConfig english = localeConfig("en-US");
    std::string name, label, icon, package;
    // Unlike the label lines per locale, a label or icon reference that cannot be resolved for
    // this configuration ends the dump.
    if (failed(text(*manifest_.root(), kNoId, "package", ResConfig(), package, error)) ||
        failed(text(activity, kName, "name", ResConfig(), name, error)) ||
        failed(text(activity, kLabel, "label", english, label, error)) ||
        failed(text(activity, kIcon, "icon", english, icon, error)))
        return false;
    // Class names may be written relative to the package.
    if (!name.empty() && name[0] == '.')
        name = package + name;
    else if (!name.empty() && name.find('.') == std::string::npos)
        name = package + "." + name;
    // With package com.a, both ".Main" and "Main" have become com.a.Main by now, while com.b.Main
    // is printed as written.
    out += "launchable-activity: name=" + quoted(name) + "  label=" + quoted(label) + " icon=" + quoted(icon) + "\n";
    return true;
}

}  // namespace zpaapt
