# The release key that updates must be signed with: a deployment setting, never built in. The build
# makes from it the debsig-verify policy and keyring that the package installs (below
# ${CMAKE_BINARY_DIR}/debsig, so a signed package can be checked here as a display will check it), and
# the install helper trusts that key and no other. Without one the helper refuses every update.
include(${CMAKE_CURRENT_LIST_DIR}/DebsigTrust.cmake)

set(VELQUOR_UPDATE_SIGNING_KEY "" CACHE FILEPATH
    "OpenPGP public key file (armored or binary) whose origin signature updates must carry; empty: none")

set(VELQUOR_DEBSIG_DIR ${CMAKE_BINARY_DIR}/debsig)
set(VELQUOR_UPDATE_SIGNING_FINGERPRINT "")
if(VELQUOR_UPDATE_SIGNING_KEY)
    get_filename_component(_velquor_signing_key "${VELQUOR_UPDATE_SIGNING_KEY}" ABSOLUTE)
    velquor_make_debsig_trust("${_velquor_signing_key}" "${VELQUOR_DEBSIG_DIR}" ${VELQUOR_SYSTEM_PACKAGE}
                              VELQUOR_UPDATE_SIGNING_FINGERPRINT)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_velquor_signing_key}")
    message(STATUS "Updates must be signed by the release key ${VELQUOR_UPDATE_SIGNING_FINGERPRINT}")
else()
    # A key removed from the settings leaves nothing of it behind.
    file(REMOVE_RECURSE ${VELQUOR_DEBSIG_DIR})
    message(STATUS "No update signing key (VELQUOR_UPDATE_SIGNING_KEY): the install helper refuses every \
update (NO_TRUSTED_KEY)")
endif()
