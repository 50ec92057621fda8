# The Debian package, made by CPack from a build configured for Debian's
# games layout (the binaries in /usr/games, the card in /usr/share/games):
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
#   cpack --config build-deb/CPackConfig.cmake -B build-deb
# makes build-deb/pointchip_VERSION_ARCH.deb of what `cmake --install`
# installs, under /usr whatever the build's own prefix (the installed
# program finds its card relative to its own folder, so the same build
# serves both). scripts/release.sh makes the release's so.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pointchip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${POINTCHIP_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CHIP-8 and SUPER-CHIP interpreter played with a pointer and an on-screen keypad")
# Lines of at most 80 columns, as Debian's tools show them, none starting
# with a dot (a control line there).
set(CPACK_PACKAGE_DESCRIPTION
    "pointchip runs CHIP-8 and SUPER-CHIP programs in a window, played with
the mouse on an on-screen hexadecimal keypad, the keyboard or a game
controller, as the Wii program of the same source is played with the Wii
Remote's pointer. It comes with a demo card of four programs and opens the
desktop's .ch8 and .sc8 files. pointchip-card puts programs on a Wii's SD
card, or on a FAT image file, in the order the console lists them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A game: section games, its binaries in /usr/games (Debian's policy).
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link, worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The card tool runs mtools on a FAT image file, and mkfs.fat to make one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mtools, dosfstools")
set(CPACK_STRIP_FILES ON)
# CPack stages the install under DESTDIR, so the install's own update of
# the desktop's databases is left out of the package: on the system it is
# installed on, the databases' own triggers bring them up to date.

# Only a build in the games layout makes the package: cpack of another
# says how to configure one, where it would make a package whose game is
# not where the section says.
set(POINTCHIP_PACKAGE_BINDIR ${CMAKE_INSTALL_BINDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_layout.cmake.in ${CMAKE_BINARY_DIR}/package_layout.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_layout.cmake)
include(CPack)

# The copyright file, in Debian's machine-readable format: the project,
# its font and the card tool's catalogue, each with its licence, and the
# licence's text from LICENSE (and the catalogue's LICENSE.md, the same
# text under its own copyright).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
string(FIND "${licence_text}" "Permission is hereby granted" licence_start)
string(SUBSTRING "${licence_text}" ${licence_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog, from CHANGELOG.md (cmake/changelog.cmake), compressed as
# Debian's policy has it.
pointchip_gzip(${CMAKE_BINARY_DIR}/debian/changelog changelog)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
