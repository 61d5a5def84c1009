# What a build says to the world: the web services' addresses, the own-site
# marker of the browser-cache clean-up and the thumbprints of the publishers
# whose downloaded programs (updater, emulator installer) may run.
#
# A developer build takes the cache values below, which point at the local
# stand-in (tests/fakes/webstub.py) and trust no publisher. A release names
# one file at configure time, -DZP_RELEASE_CONFIG=path, which gives every
# value (cmake/release-example.txt shows the format); configuring fails when
# the file points at a loopback or plain-http address or pins no real
# publisher, so that no release can ship the stand-in's values. "service.ini"
# beside the installed assistant (administrators write it) still overrides
# either kind of build.

set(ZP_API_SERVER    "http://127.0.0.1:18080" CACHE STRING "API server base address")
set(ZP_PAGE_SERVER   "http://127.0.0.1:18080" CACHE STRING "Static-page server base address")
set(ZP_FEED_SERVER   "http://127.0.0.1:18080" CACHE STRING "Feed server base address")
set(ZP_FORUM_SERVER  "http://bbs.chengfeng.com" CACHE STRING "Users' forum base address")
set(ZP_SITE_DOMAIN   "127.0.0.1" CACHE STRING "Own-site domain whose browser-cache entries are cleared")
set(ZP_PUBLISHERS    "0000000000000000000000000000000000000000" CACHE STRING
    "Trusted publishers' certificate thumbprints (SHA-1, comma separated)")
set(ZP_RELEASE_CONFIG "" CACHE FILEPATH "Release configuration file; empty for a developer build")

set(ZP_RELEASE_KEYS ZP_API_SERVER ZP_PAGE_SERVER ZP_FEED_SERVER ZP_FORUM_SERVER ZP_SITE_DOMAIN ZP_PUBLISHERS)

function(zp_release_refuse text)
    message(FATAL_ERROR "Release configuration ${ZP_RELEASE_CONFIG}: ${text}")
endfunction()

# An https address of a host that is not this machine, with nothing in it
# that could leave the string literal it becomes.
function(zp_release_check_address key value)
    string(TOLOWER "${value}" address)
    if(NOT address MATCHES "^https://")
        zp_release_refuse("${key} = ${value} is not an https address")
    endif()
    if(NOT address MATCHES "^https://([a-z0-9.-]+)(:[0-9]+)?(/[a-z0-9._~/-]*)?$")
        zp_release_refuse("${key} = ${value} is not a plain https://host[:port][/path] address")
    endif()
    set(host "${CMAKE_MATCH_1}")
    if(host MATCHES "^(localhost|.*\\.localhost|127\\.[0-9.]*|0\\.0\\.0\\.0)$")
        zp_release_refuse("${key} = ${value} is a loopback address")
    endif()
endfunction()

# A domain name of at least two labels; no address of this machine.
function(zp_release_check_domain key value)
    string(TOLOWER "${value}" domain)
    if(NOT domain MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$" OR domain MATCHES "^[0-9.]+$"
       OR domain MATCHES "(^|\\.)localhost$")
        zp_release_refuse("${key} = ${value} is not a domain name such as example.com")
    endif()
endfunction()

# One or more SHA-1 thumbprints, written with or without blanks or colons
# between the bytes; returned upper case without them, comma separated.
function(zp_release_check_publishers key value out)
    string(REPLACE "," ";" items "${value}")
    set(pins)
    foreach(item IN LISTS items)
        string(REGEX REPLACE "[ :]" "" pin "${item}")
        string(TOUPPER "${pin}" pin)
        string(LENGTH "${pin}" digits)
        if(NOT pin MATCHES "^[0-9A-F]+$" OR NOT digits EQUAL 40)
            zp_release_refuse("${key}: \"${item}\" is not a certificate thumbprint (40 hex digits)")
        endif()
        if(pin MATCHES "^0+$")
            zp_release_refuse("${key}: the all-zero thumbprint is a placeholder, not a publisher")
        endif()
        list(APPEND pins "${pin}")
    endforeach()
    if(NOT pins)
        zp_release_refuse("${key} names no publisher")
    endif()
    list(JOIN pins "," joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()

if(ZP_RELEASE_CONFIG)
    if(NOT EXISTS "${ZP_RELEASE_CONFIG}")
        zp_release_refuse("no such file")
    endif()
    # KEY=VALUE lines; blank lines and lines starting with # are skipped.
    file(STRINGS "${ZP_RELEASE_CONFIG}" lines)
    foreach(key IN LISTS ZP_RELEASE_KEYS)
        unset(release_${key})
    endforeach()
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(NOT line MATCHES "^([A-Z_]+)[ \t]*=[ \t]*(.*)$")
            zp_release_refuse("\"${line}\" is no KEY=VALUE line")
        endif()
        set(key "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_2}")
        if(NOT key IN_LIST ZP_RELEASE_KEYS)
            list(JOIN ZP_RELEASE_KEYS ", " known)
            zp_release_refuse("unknown key ${key} (known: ${known})")
        endif()
        set(release_${key} "${value}")
    endforeach()
    foreach(key IN LISTS ZP_RELEASE_KEYS)
        if(NOT DEFINED release_${key} OR release_${key} STREQUAL "")
            zp_release_refuse("${key} is missing")
        endif()
    endforeach()
    foreach(key ZP_API_SERVER ZP_PAGE_SERVER ZP_FEED_SERVER ZP_FORUM_SERVER)
        zp_release_check_address(${key} "${release_${key}}")
        string(REGEX REPLACE "/+$" "" ${key} "${release_${key}}")
    endforeach()
    zp_release_check_domain(ZP_SITE_DOMAIN "${release_ZP_SITE_DOMAIN}")
    string(TOLOWER "${release_ZP_SITE_DOMAIN}" ZP_SITE_DOMAIN)
    zp_release_check_publishers(ZP_PUBLISHERS "${release_ZP_PUBLISHERS}" ZP_PUBLISHERS)
    message(STATUS "Release configuration ${ZP_RELEASE_CONFIG}: API ${ZP_API_SERVER}, publishers ${ZP_PUBLISHERS}")
endif()
