#!/bin/sh
# release-config.sh SOURCE TOOLCHAIN DIR: configures SOURCE in DIR (configure
# only, no build) as a release, with the example release configuration and
# with copies of it that each spoil one value. The example configures and
# its values reach the programs' compile definitions; every spoiled copy is
# refused with a message that names the fault.
set -eu
src=$1 toolchain=$2 dir=$3
example="$src/cmake/release-example.txt"
rm -rf "$dir"
mkdir -p "$dir"
configure() {
    cmake -S "$src" -B "$dir/build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DZP_BUILD_TESTS=OFF -DZP_RELEASE_CONFIG="$1" >"$dir/out.txt" 2>&1
}

if ! configure "$example"; then
    cat "$dir/out.txt"
    echo "FAIL: the example release configuration is refused"
    exit 1
fi
flags="$dir/build/assistant/CMakeFiles/zpassistant_core.dir/flags.make"
for value in https://api.example.com https://www.example.com https://feed.example.com https://bbs.example.com \
             'ZP_SITE_DOMAIN=L\"example.com\"' 3A7F21C4095BE2118D6F4093AC1E77D05C28B6E9; do
    if ! grep -qF -- "$value" "$flags"; then
        echo "FAIL: $value is not among the assistant's definitions:"
        grep CXX_DEFINES "$flags"
        exit 1
    fi
done
if grep -q 127.0.0.1 "$flags" "$dir/build/installer/CMakeFiles/zpinstaller_core.dir/flags.make"; then
    echo "FAIL: a stand-in address is left in the release build"
    exit 1
fi

zeros=0000000000000000000000000000000000000000
good=3A7F21C4095BE2118D6F4093AC1E77D05C28B6E9
# key | its new line ("-" removes it) | what the refusal says (CMake wraps
# the message: it is read with its line ends as blanks)
failures=0
while IFS='|' read -r key line expected; do
    [ -n "$key" ] || continue
    bad="$dir/$key.txt"
    grep -v "^$key=" "$example" >"$bad"
    if [ "$line" = "-" ]; then
        line="(no $key)"
    else
        echo "$line" >>"$bad"
    fi
    if configure "$bad"; then
        echo "FAIL: accepted: ${line}"
        failures=$((failures + 1))
    elif ! tr '\n' ' ' <"$dir/out.txt" | tr -s ' ' | grep -qF -- "$expected"; then
        echo "FAIL: refused without \"$expected\": ${line}"
        cat "$dir/out.txt"
        failures=$((failures + 1))
    else
        echo "refused: ${line}"
    fi
done <<CASES
ZP_API_SERVER|ZP_API_SERVER=http://127.0.0.1:18080|ZP_API_SERVER = http://127.0.0.1:18080 is not an https address
ZP_PAGE_SERVER|ZP_PAGE_SERVER=https://127.0.0.1:18080|ZP_PAGE_SERVER = https://127.0.0.1:18080 is a loopback address
ZP_FEED_SERVER|ZP_FEED_SERVER=https://LocalHost/feed|ZP_FEED_SERVER = https://LocalHost/feed is a loopback address
ZP_FORUM_SERVER|ZP_FORUM_SERVER=http://bbs.chengfeng.com|ZP_FORUM_SERVER = http://bbs.chengfeng.com is not an https address
ZP_API_SERVER|ZP_API_SERVER=https://api.example.com/"x|is not a plain https://host[:port][/path] address
ZP_API_SERVER|-|ZP_API_SERVER is missing
ZP_SITE_DOMAIN|ZP_SITE_DOMAIN=127.0.0.1|ZP_SITE_DOMAIN = 127.0.0.1 is not a domain name
ZP_PUBLISHERS|ZP_PUBLISHERS=$zeros|the all-zero thumbprint is a placeholder
ZP_PUBLISHERS|ZP_PUBLISHERS=$good, 00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00|the all-zero thumbprint is a placeholder
ZP_PUBLISHERS|ZP_PUBLISHERS=|ZP_PUBLISHERS is missing
ZP_PUBLISHERS|-|ZP_PUBLISHERS is missing
ZP_PUBLISHERS|ZP_PUBLISHERS=${good}00|is not a certificate thumbprint
ZP_SITE_DOMAIN|ZP_SITE_DOMIAN=example.com|unknown key ZP_SITE_DOMIAN
CASES
[ "$failures" -eq 0 ] || exit 1
rm -rf "$dir"
