#!/bin/sh
# Runs Debian's aapt (natively) and our aapt.exe (under Wine) on the same
# APKs and compares, line for line, every line of "dump badging" that ours
# prints: package, SDK versions, permissions, labels per locale, icons per
# density, the application and launchable activities, locales, densities and
# native code.
#
#   compare-badging.sh AAPT_EXE WINE_RUNNER FIXTURE_DIR
#
# The APKs: the real ones in FIXTURE_DIR/apk, Debian's framework-res.apk, and
# small apps that Debian's aapt packages here against framework-res.apk, made
# to show localized labels, icons at several densities with and without a
# density-free variant, reference chains and text aapt escapes.
set -u
AAPT_EXE="$1"
RUNNER="$2"
FIXTURES="$3"
FRAMEWORK=/usr/share/android-framework-res/framework-res.apk
LINES='^(package|sdkVersion|targetSdkVersion|maxSdkVersion|uses-permission|uses-implied-permission|application|launchable-activity|locales|densities|native-code)'

command -v aapt >/dev/null || { echo "Debian's aapt is missing (scripts/setup.sh installs it)"; exit 1; }
[ -f "$FRAMEWORK" ] || { echo "$FRAMEWORK is missing (scripts/setup.sh installs it)"; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
ICON="$FIXTURES/images/icon48x40.png"

# app NAME MANIFEST_BODY: starts an app folder with its manifest.
app() {
    mkdir -p "$WORK/$1/res/values"
    cat > "$WORK/$1/AndroidManifest.xml" <<XML
<manifest xmlns:android="http://schemas.android.com/apk/res/android" $2
</manifest>
XML
}
# strings APP QUALIFIERS NAME=TEXT...: a strings file in res/values[-QUALIFIERS].
strings() {
    dir="$WORK/$1/res/values${2:+-$2}"
    mkdir -p "$dir"
    shift 2
    {
        echo '<resources>'
        for pair in "$@"; do echo "<string name=\"${pair%%=*}\">${pair#*=}</string>"; done
        echo '</resources>'
    } > "$dir/strings.xml"
}
picture() {
    mkdir -p "$WORK/$1/res/$2"
    cp "$ICON" "$WORK/$1/res/$2/$3.png"
}
LAUNCHER='<intent-filter><action android:name="android.intent.action.MAIN"/><category android:name="android.intent.category.LAUNCHER"/></intent-filter>'

# Chinese and other localized labels, a label through two references,
# drawable icons at two densities, two launchable activities, relative
# class names, quotes and backslashes.
app labels "package=\"com.example.labels\" android:versionCode=\"7\" android:versionName=\"1.0 'beta'\">
  <uses-sdk android:minSdkVersion=\"9\" android:targetSdkVersion=\"21\"/>
  <uses-permission android:name=\"android.permission.INTERNET\"/>
  <uses-permission android:name=\"android.permission.WRITE_EXTERNAL_STORAGE\" android:maxSdkVersion=\"18\"/>
  <application android:label=\"@string/chain\" android:icon=\"@drawable/icon\">
    <activity android:name=\".Main\" android:label=\"Tom's \\\\\\\\ game\">$LAUNCHER</activity>
    <activity android:name=\"Second\" android:icon=\"@drawable/icon\" android:label=\"@string/app\">$LAUNCHER</activity>
    <activity android:name=\"com.example.labels.Other\"/>
  </application>"
strings labels "" "app=Star \\\"Game\\\"\\nTwo" "chain=@string/app" "other=x"
strings labels zh-rCN "app=星星游戏"
strings labels zh-rTW "app=星星遊戲"
strings labels zh "other=x"
strings labels en "other=x"
strings labels en-rGB "app=Star Game (GB)"
strings labels en-rUS "app=Star Game (US)"
strings labels de-rAT "app=Sterne"
strings labels ar-rXB "app=pseudo"
strings labels b+sr+Latn "other=x"
strings labels sr "app=Zvezda"
picture labels drawable-hdpi icon
picture labels drawable-xhdpi icon

# Mipmap icons at four densities and a density-free adaptive icon for newer
# systems, which wins at every density.
app mipmaps "package=\"com.example.mipmaps\" android:versionCode=\"2\">
  <uses-sdk android:minSdkVersion=\"21\" android:targetSdkVersion=\"28\"/>
  <application android:label=\"Mipmaps\" android:icon=\"@mipmap/ic_launcher\" android:debuggable=\"true\">
    <activity android:name=\"com.example.mipmaps.Main\" android:icon=\"@mipmap/round\">$LAUNCHER</activity>
  </application>"
for d in mdpi hdpi xhdpi xxxhdpi; do picture mipmaps "mipmap-$d" ic_launcher; done
picture mipmaps mipmap-ldpi round
picture mipmaps mipmap-xxhdpi round
picture mipmaps drawable fg
mkdir -p "$WORK/mipmaps/res/mipmap-anydpi-v26"
cat > "$WORK/mipmaps/res/mipmap-anydpi-v26/ic_launcher.xml" <<'XML'
<adaptive-icon xmlns:android="http://schemas.android.com/apk/res/android"><background android:drawable="@drawable/fg"/><foreground android:drawable="@drawable/fg"/></adaptive-icon>
XML
mkdir -p "$WORK/mipmaps/lib/arm64-v8a" "$WORK/mipmaps/lib/x86"
echo so > "$WORK/mipmaps/lib/arm64-v8a/libgame.so"
echo so > "$WORK/mipmaps/lib/x86/libgame.so"

# An old app without SDK versions and a label only in one locale, which
# aapt prints before it fails on the missing default label.
app old "package=\"com.example.old\">
  <uses-permission android:name=\"android.permission.READ_CONTACTS\"/>
  <application android:label=\"@string/app\"/>"
strings old "" "other=x"
strings old fr-rCA "app=Vieux"

failed=0
for name in labels mipmaps old; do
    (cd "$WORK/$name" && aapt package -f -M AndroidManifest.xml -S res -I "$FRAMEWORK" -F "../$name.apk" >/dev/null) ||
        { echo "aapt could not package $name"; failed=1; continue; }
    [ -d "$WORK/$name/lib" ] && (cd "$WORK/$name" && aapt add "../$name.apk" lib/*/* >/dev/null)
done

for apk in "$FIXTURES"/apk/*.apk "$FRAMEWORK" "$WORK"/*.apk; do
    aapt dump badging "$apk" > "$WORK/native.txt" 2>/dev/null
    expected=$?
    grep -E "$LINES" "$WORK/native.txt" > "$WORK/expected.txt"
    "$RUNNER" "$AAPT_EXE" dump badging "Z:$apk" > "$WORK/actual.txt" 2> "$WORK/errors.txt"
    code=$?
    if [ $code -ne $expected ] || ! diff "$WORK/expected.txt" "$WORK/actual.txt" > "$WORK/diff.txt"; then
        echo "MISMATCH $apk (exit $code, aapt's $expected)"
        cat "$WORK/errors.txt" "$WORK/diff.txt"
        failed=1
    else
        echo "same $(wc -l < "$WORK/actual.txt") lines, exit $code: $(basename "$apk")"
    fi
done
exit $failed
