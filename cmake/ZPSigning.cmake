# Authenticode signatures of what we ship. Given a certificate and its key
# (ZP_SIGN_CERT: PEM with the signing certificate first, then the rest of its
# chain; ZP_SIGN_KEY: its private key), every shipped program and DLL is signed
# after stripping, before it is packed, and so is the installer. A build with
# tests has two test publishers of its own, made once per build tree in
# <build>/signing-publishers/, and signs with the first when no certificate is
# given. The signing time is the
# build's ZP_SOURCE_DATE_EPOCH (cmake/ZPReproducible.cmake) and no
# time-stamping service is asked: the same image and key give the same bytes.
set(ZP_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate chain (PEM); empty: not signed")
set(ZP_SIGN_KEY "" CACHE FILEPATH "Private key of ZP_SIGN_CERT")

set(ZP_TEST_PUBLISHERS ${CMAKE_BINARY_DIR}/signing-publishers)
if(ZP_BUILD_TESTS AND NOT EXISTS ${ZP_TEST_PUBLISHERS}/publisher.sha1)
    execute_process(COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fixtures/signing/make-test-signing.sh
                            --publishers ${ZP_TEST_PUBLISHERS}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Making the test publishers failed")
    endif()
endif()
if(ZP_BUILD_TESTS AND NOT ZP_SIGN_CERT AND NOT ZP_SIGN_KEY)
    set(ZP_SIGN_CERT ${ZP_TEST_PUBLISHERS}/publisher-chain.pem)
    set(ZP_SIGN_KEY ${ZP_TEST_PUBLISHERS}/publisher.key)
endif()
if(ZP_SIGN_CERT AND NOT ZP_SIGN_KEY OR ZP_SIGN_KEY AND NOT ZP_SIGN_CERT)
    message(FATAL_ERROR "ZP_SIGN_CERT and ZP_SIGN_KEY go together")
endif()
if(NOT ZP_SIGN_CERT)
    message(STATUS "Shipped programs are not signed (no ZP_SIGN_CERT)")
endif()

# zp_sign_commands(<var> <file>...): the COMMAND arguments for a custom command
# that signs the files in place; none when the build does not sign.
function(zp_sign_commands var)
    set(commands)
    if(ZP_SIGN_CERT)
        set(commands COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/zp-sign.sh ${ZP_SIGN_CERT} ${ZP_SIGN_KEY}
                             ${ZP_SOURCE_DATE_EPOCH} ${ARGN})
    endif()
    set(${var} ${commands} PARENT_SCOPE)
endfunction()

# zp_sign_image(<target>): signs the target's image after each link, after the
# steps added to it before.
function(zp_sign_image target)
    zp_sign_commands(commands $<TARGET_FILE:${target}>)
    if(commands)
        add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
    endif()
endfunction()
