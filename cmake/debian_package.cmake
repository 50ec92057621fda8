# The Debian package, made by CPack from this build:
#   cpack --config build/CPackConfig.cmake -B build
# makes build/pointchip_VERSION_ARCH.deb of what `cmake --install` installs,
# under /usr whatever the build's own prefix (the installed program finds
# its card relative to its own folder, so the same build serves both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pointchip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "the pointchip developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CHIP-8 and SUPER-CHIP interpreter played with a pointer and an on-screen keypad")
set(CPACK_PACKAGE_DESCRIPTION
    "pointchip runs CHIP-8 and SUPER-CHIP programs in a window, played with the mouse
on an on-screen hexadecimal keypad, the keyboard or a game controller, as the
Wii program of the same source is played with the Wii Remote's pointer. It
comes with a demo card of four programs and opens .ch8 and .sc8 files from
the desktop. pointchip-card puts programs on a Wii's SD card, or on a FAT
image file, in the order the console lists them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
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
include(CPack)
