# Makes debsig-verify's policy and keyring for one release key from its OpenPGP public key file
# (ASCII-armored or binary), with gpg in a throw-away home:
#   <OUT>/policies/<FINGERPRINT>/<PACKAGE>.pol
#   <OUT>/keyrings/<FINGERPRINT>/<PACKAGE>.pgp
# debsig-verify names both folders by the signer's fingerprint. In Debian 12 it accepts only a
# signature made by the primary key (a signing subkey's signature finds no policy), so the key must be
# one whose primary key signs; it is refused here otherwise, rather than on the first update.
#
# Included: velquor_make_debsig_trust(KEY OUT PACKAGE FINGERPRINT_VAR).
# As a script: cmake -DKEY=FILE -DOUT=DIR [-DPACKAGE=velquor] -P DebsigTrust.cmake (prints the fingerprint).

set(_velquor_debsig_dir ${CMAKE_CURRENT_LIST_DIR})

function(velquor_make_debsig_trust key out package fingerprint_var)
    find_program(VELQUOR_GPG gpg)
    if(NOT VELQUOR_GPG)
        message(FATAL_ERROR "gpg is needed to make the update signing key's keyring (apt install gpg)")
    endif()
    if(NOT EXISTS "${key}")
        message(FATAL_ERROR "The update signing key ${key} does not exist")
    endif()
    set(home "${out}/gnupg-home")
    file(REMOVE_RECURSE "${out}")
    file(MAKE_DIRECTORY "${home}")
    file(CHMOD "${home}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(gpg "${VELQUOR_GPG}" --batch --no-tty --no-options --homedir "${home}")

    execute_process(COMMAND ${gpg} --with-colons --fixed-list-mode --show-keys "${key}"
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX MATCHALL "(^|\n)pub:[^\n]*" primaries "${listing}")
    list(LENGTH primaries count)
    if(NOT status EQUAL 0 OR count EQUAL 0)
        message(FATAL_ERROR "The update signing key ${key} holds no OpenPGP public key: ${errors}")
    endif()
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "The update signing key ${key} holds ${count} keys: give the one that signs releases")
    endif()
    # pub:validity:length:algorithm:keyid:created:expires:...:capabilities (field 12)
    string(STRIP "${primaries}" primary)
    string(REGEX MATCH "^pub:([^:]*):[^:]*:[^:]*:[^:]*:[^:]*:([^:]*):[^:]*:[^:]*:[^:]*:[^:]*:([^:]*)" found
                 "${primary}")
    set(validity "${CMAKE_MATCH_1}")
    set(expires "${CMAKE_MATCH_2}")
    set(capabilities "${CMAKE_MATCH_3}")
    string(REGEX MATCH "\npub:[^\n]*\nfpr:::::::::([0-9A-F]+):" found "\n${listing}")
    set(fingerprint "${CMAKE_MATCH_1}")
    string(LENGTH "${fingerprint}" length)
    if(NOT (length EQUAL 40 OR length EQUAL 64))
        message(FATAL_ERROR "No fingerprint found for the update signing key ${key}")
    endif()
    if(validity STREQUAL "r")
        message(FATAL_ERROR "The update signing key ${fingerprint} is revoked")
    endif()
    if(validity STREQUAL "e")
        message(FATAL_ERROR "The update signing key ${fingerprint} has expired")
    endif()
    if(NOT capabilities MATCHES "s")
        message(FATAL_ERROR "The primary key of ${fingerprint} cannot sign: debsig-verify accepts only \
signatures by the primary key, not by a signing subkey")
    endif()
    string(REGEX MATCHALL "\nsub:[^\n]*" subkeys "\n${listing}")
    foreach(subkey IN LISTS subkeys)
        string(STRIP "${subkey}" subkey)
        if(subkey MATCHES "^sub:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*:[^:]*s")
            message(WARNING "The update signing key ${fingerprint} has a signing subkey, which gpg prefers: \
sign with the primary key (debsigs --sign=origin -k '${fingerprint}!')")
            break()
        endif()
    endforeach()
    if(NOT expires STREQUAL "")
        message(WARNING "The update signing key ${fingerprint} expires (${expires}, seconds since 1970): \
displays refuse every update signed with it from then on")
    endif()

    execute_process(COMMAND ${gpg} --import "${key}" OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gpg cannot read the update signing key ${key}: ${errors}")
    endif()
    set(keyring_name "${package}.pgp")
    file(MAKE_DIRECTORY "${out}/keyrings/${fingerprint}")
    execute_process(COMMAND ${gpg} --export --export-options export-minimal "${fingerprint}"
                    OUTPUT_FILE "${out}/keyrings/${fingerprint}/${keyring_name}"
                    ERROR_VARIABLE errors RESULT_VARIABLE status)
    file(SIZE "${out}/keyrings/${fingerprint}/${keyring_name}" size)
    if(NOT status EQUAL 0 OR size EQUAL 0)
        message(FATAL_ERROR "gpg cannot export the update signing key ${fingerprint}: ${errors}")
    endif()
    file(REMOVE_RECURSE "${home}")

    set(DEBSIG_PACKAGE "${package}")
    set(DEBSIG_FINGERPRINT "${fingerprint}")
    set(DEBSIG_KEYRING "${keyring_name}")
    configure_file("${_velquor_debsig_dir}/../packaging/debsig/velquor.pol.in"
                   "${out}/policies/${fingerprint}/${package}.pol" @ONLY)
    set(${fingerprint_var} "${fingerprint}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED PACKAGE)
        set(PACKAGE velquor)
    endif()
    velquor_make_debsig_trust("${KEY}" "${OUT}" "${PACKAGE}" fingerprint)
    message("${fingerprint}")
endif()
