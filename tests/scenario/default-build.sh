#!/bin/sh
# default-build.sh SOURCE TOOLCHAIN DIR: configures SOURCE in DIR with the
# default options, as a build that ships is made, and fails when its
# assistant would get the page-call door (ZP_PAGE_CALL_STANDIN) of the test
# variant.
set -eu
rm -rf "$3"
cmake -S "$1" -B "$3" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$2" >/dev/null
ui="$3/assistant/CMakeFiles/zpassistant_ui.dir"
[ -f "$ui/flags.make" ] && [ -f "$ui/build.make" ] || { echo "no assistant in the default build"; exit 1; }
if grep -l -e ZP_PAGE_CALL_STANDIN -e PageCallStandIn "$ui/flags.make" "$ui/build.make"; then
    echo "the default build has the page-call door"
    exit 1
fi
rm -rf "$3"
