# Installation layout and the Debian package.
#   cmake --install build --prefix /usr      (or DESTDIR=... for a staging root)
#   cd build && cpack                        -> velquor_<version>_<arch>.deb
#
# <prefix>/bin/velquor                          the executable, finding its library through its RUNPATH
# <prefix>/lib/velquor/libApp.so                the application library (QML, assets and fonts inside)
# <prefix>/lib/velquor/qml/Velquor/             the QML module (qmldir, type information, plugin, sources)
# <prefix>/share/velquor/velquor-window.json    the window description
# <prefix>/share/doc/velquor/                   README, the Cairo font licence, copyright, changelog.Debian.gz
# <prefix>/share/man/man1/velquor.1.gz          the manual page (docs/velquor.1.md)
# <prefix>/share/icons/hicolor/*/apps/velquor.* the icon, rendered from the logo
# <prefix>/lib/systemd/user/velquor.service     the user service
# <prefix>/lib/velquor/velquor-updater          the privileged install helper
# <prefix>/lib/systemd/system/velquor-updater.* its socket and service
# /etc/xdg/autostart/velquor.desktop            the autostart entry (VELQUOR_AUTOSTART_DIR), a conffile
# Relative to the prefix, so the same rules serve /usr (the package) and /usr/local (cmake --install).
set(VELQUOR_PRIVATE_LIBDIR lib/velquor)
# XDG looks in /etc/xdg only; a staging install puts it below DESTDIR.
set(VELQUOR_AUTOSTART_DIR /etc/xdg/autostart CACHE STRING "Where the XDG autostart entry is installed")

set_target_properties(velquor PROPERTIES INSTALL_RPATH "$ORIGIN/../${VELQUOR_PRIVATE_LIBDIR}")
install(TARGETS velquor RUNTIME DESTINATION bin)
install(TARGETS App LIBRARY DESTINATION ${VELQUOR_PRIVATE_LIBDIR})
if(TARGET Appplugin)
    set_target_properties(Appplugin PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
    install(TARGETS Appplugin LIBRARY DESTINATION ${VELQUOR_PRIVATE_LIBDIR}/qml/Velquor)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/qml/Velquor/ DESTINATION ${VELQUOR_PRIVATE_LIBDIR}/qml/Velquor
        FILES_MATCHING PATTERN "qmldir" PATTERN "*.qmltypes" PATTERN "*.qml")

install(FILES ${CMAKE_SOURCE_DIR}/host/velquor-window.json DESTINATION share/velquor)
install(FILES ${VELQUOR_MANUAL_PAGE}.gz DESTINATION share/man/man1)
install(DIRECTORY ${VELQUOR_ICON_DIR} DESTINATION share/icons)

# The Debian changelog names the version being built: a build whose version has no entry of its own
# (another build number) gets one on top, dated by SOURCE_DATE_EPOCH when set.
set(VELQUOR_DEBIAN_VERSION ${PROJECT_VERSION}-${VELQUOR_BUILD_NUMBER})
set(VELQUOR_MAINTAINER "Velquor maintainers <maintainers@velquor.example>")
file(READ ${CMAKE_SOURCE_DIR}/packaging/debian/changelog debian_changelog)
string(REGEX MATCH "^velquor \\(([^)]+)\\)" _ "${debian_changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL VELQUOR_DEBIAN_VERSION)
    string(TIMESTAMP build_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    string(PREPEND debian_changelog "velquor (${VELQUOR_DEBIAN_VERSION}) bookworm; urgency=medium\n\n"
           "  * Build ${VELQUOR_BUILD_NUMBER} of ${PROJECT_VERSION}.\n\n -- ${VELQUOR_MAINTAINER}  ${build_date}\n\n")
endif()
# Written only when it changed, so the compressed one is not made again for nothing.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.new "${debian_changelog}")
configure_file(${CMAKE_BINARY_DIR}/packaging/changelog.Debian.new ${CMAKE_BINARY_DIR}/packaging/changelog.Debian COPYONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
    COMMENT "Compressing the Debian changelog")
add_custom_target(velquor_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VELQUOR_FONT_DIR}/OFL.txt ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION share/doc/velquor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
        RENAME velquor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velquor.service DESTINATION lib/systemd/user)
# The install helper runs as root beside the player's private library, out of everyone's PATH.
install(TARGETS velquor-updater RUNTIME DESTINATION ${VELQUOR_PRIVATE_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velquor-updater.socket
              ${CMAKE_SOURCE_DIR}/packaging/velquor-updater.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velquor-autostart.desktop DESTINATION ${VELQUOR_AUTOSTART_DIR}
        RENAME velquor.desktop)
# The release key's debsig-verify policy and keyring (cmake/UpdateSigningKey.cmake):
# /etc/debsig/policies/<FPR>/velquor.pol and /usr/share/debsig/keyrings/<FPR>/velquor.pgp, where
# debsig-verify looks whatever the prefix. Without a key there are none: the helper refuses every update.
if(VELQUOR_UPDATE_SIGNING_FINGERPRINT)
    install(FILES ${VELQUOR_DEBSIG_DIR}/policies/${VELQUOR_UPDATE_SIGNING_FINGERPRINT}/${VELQUOR_SYSTEM_PACKAGE}.pol
            DESTINATION /etc/debsig/policies/${VELQUOR_UPDATE_SIGNING_FINGERPRINT})
    install(FILES ${VELQUOR_DEBSIG_DIR}/keyrings/${VELQUOR_UPDATE_SIGNING_FINGERPRINT}/${VELQUOR_SYSTEM_PACKAGE}.pgp
            DESTINATION /usr/share/debsig/keyrings/${VELQUOR_UPDATE_SIGNING_FINGERPRINT})
endif()
# Every file the package puts under /etc is a configuration file: the autostart entry, and the release
# key's policy when there is one.
file(READ ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles debian_conffiles)
if(VELQUOR_UPDATE_SIGNING_FINGERPRINT)
    string(APPEND debian_conffiles
           "/etc/debsig/policies/${VELQUOR_UPDATE_SIGNING_FINGERPRINT}/${VELQUOR_SYSTEM_PACKAGE}.pol\n")
endif()
set(VELQUOR_DEBIAN_CONFFILES ${CMAKE_BINARY_DIR}/packaging/conffiles)
file(WRITE ${VELQUOR_DEBIAN_CONFFILES} "${debian_conffiles}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELQUOR_SYSTEM_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Velquor")
set(CPACK_PACKAGE_CONTACT "${VELQUOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# One line each, within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Full-screen player for digital signage displays. It pairs once with a
management server, follows its configuration and plays a looping playlist of
pictures, videos, web pages, YouTube videos, announcements and split screens,
or a live stream, with clock, ticker and emergency alerts. Every picture and
video is cached on disk, so the screen keeps playing when the network is gone.
The interface is Arabic, right to left. It runs as a systemd user service of
the display's graphical session, with a watchdog.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stages with DESTDIR, so the absolute autostart folder lands inside the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
# The debugging information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELQUOR_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Libraries found by dpkg-shlibdeps, plus what is only loaded at run time: QML modules, Qt plug-ins,
# GStreamer elements (H.264/AAC, HLS, GL upload, PulseAudio output) and the TLS library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# init-system-helpers 1.61: deb-systemd-invoke --user, which the maintainer scripts use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "init-system-helpers (>= 1.61~), qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, \
qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtmultimedia, qml6-module-qtwebengine, \
qt6-qpa-plugins, qt6-wayland, qt6-image-formats-plugins, libqt6svg6, libssl3, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, \
gstreamer1.0-gl, gstreamer1.0-pulseaudio, debsig-verify")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, gnome-keyring, xdg-utils")
# Our own postrm also keeps CPack from adding one that runs ldconfig: the library is private.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm ${VELQUOR_DEBIAN_CONFFILES})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
