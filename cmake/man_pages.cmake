# The manual pages, written in man(7)'s macros (docs/man/NAME.SECTION.in),
# which man-db and groff render and which need nothing but CMake to build:
# configure_file fills in the version, the release's date and what the
# calling folder sets (such as the installed card's place). Each is
# compressed as Debian's policy has it and installed into MANDIR.
find_program(POINTCHIP_GZIP gzip REQUIRED)

# pointchip_gzip(FILE): FILE.gz made at build time, by the target
# NAME_gz. -n leaves out the file's name and time, so the same text
# makes the same bytes.
function(pointchip_gzip file name)
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${POINTCHIP_GZIP} -9 -n -c ${file} > ${file}.gz
    DEPENDS ${file}
    COMMENT "Compressing ${name}")
  add_custom_target(${name}_gz ALL DEPENDS ${file}.gz)
endfunction()

# pointchip_man_page(NAME SECTION): the page NAME(SECTION).
function(pointchip_man_page name section)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.${section}.in ${page} @ONLY)
  pointchip_gzip(${page} ${name}.${section})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
