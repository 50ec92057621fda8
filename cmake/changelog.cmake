# The project's one changelog, CHANGELOG.md, read at configure time. Its
# entries ("## VERSION (YYYY-MM-DD)", then items "- ..." continued on lines
# indented by two spaces) make
#   POINTCHIP_RELEASE_DATE    the newest entry's date, YYYY-MM-DD (the manual
#                             pages' date)
#   POINTCHIP_RELEASES_XML    the metainfo's <release> elements, newest first
#   debian/changelog          in the build folder: the Debian package's
#                             changelog, compressed into changelog.gz at build
#                             time (cmake/debian_package.cmake installs it)
# The newest entry must be the project's version: a release says what it is.
set(changelog_file ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file})
file(READ ${changelog_file} changelog_text)
if(changelog_text MATCHES "[][;]")
  message(FATAL_ERROR "CHANGELOG.md holds a semicolon or a square bracket, which its readers here cannot "
                      "take: write its entries in plain text")
endif()
string(REPLACE "\n" ";" changelog_lines "${changelog_text}")

# The weekday of a date, as RFC 5322 names it (the Debian changelog's dates).
function(pointchip_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# XML's special characters in text.
function(pointchip_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(changelog_versions)
set(debian_changelog "")
set(POINTCHIP_RELEASES_XML "")
set(entry_version "")
set(item "")
# One pass over the lines, and a last heading of no entry ("## end") that
# ends the last entry. An entry's items are gathered, then written out when
# the next heading ends it.
list(APPEND changelog_lines "## end")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## " OR line MATCHES "^- ")
    if(NOT item STREQUAL "")
      list(APPEND entry_items "${item}")
      set(item "")
    endif()
  endif()
  if(line MATCHES "^## ")
    if(NOT entry_version STREQUAL "")
      if(NOT entry_items)
        message(FATAL_ERROR "CHANGELOG.md: the entry of ${entry_version} has no items")
      endif()
      pointchip_weekday(${entry_year} ${entry_month} ${entry_day} weekday)
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      math(EXPR month_index "${entry_month} - 1")
      list(GET months ${month_index} month_name)
      string(APPEND debian_changelog "pointchip (${entry_version}) unstable; urgency=medium\n\n")
      string(APPEND POINTCHIP_RELEASES_XML
             "    <release version=\"${entry_version}\" date=\"${entry_year}-${entry_month}-${entry_day}\">\n"
             "      <description>\n        <ul>\n")
      foreach(entry_item IN LISTS entry_items)
        string(REPLACE "\n" "\n    " debian_item "${entry_item}")
        string(APPEND debian_changelog "  * ${debian_item}\n")
        string(REPLACE "\n" " " xml_item "${entry_item}")
        pointchip_xml_text("${xml_item}" xml_item)
        string(APPEND POINTCHIP_RELEASES_XML "          <li>${xml_item}</li>\n")
      endforeach()
      string(APPEND debian_changelog
             "\n -- ${POINTCHIP_CONTACT}  ${weekday}, ${entry_day} ${month_name} ${entry_year} 00:00:00 +0000\n\n")
      string(APPEND POINTCHIP_RELEASES_XML "        </ul>\n      </description>\n    </release>\n")
    endif()
    if(line STREQUAL "## end")
      break()
    endif()
    if(NOT line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not an entry's heading, \"## VERSION (YYYY-MM-DD)\"")
    endif()
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_year ${CMAKE_MATCH_2})
    set(entry_month ${CMAKE_MATCH_3})
    set(entry_day ${CMAKE_MATCH_4})
    if(NOT changelog_versions)
      set(POINTCHIP_RELEASE_DATE ${entry_year}-${entry_month}-${entry_day})
    endif()
    list(APPEND changelog_versions ${entry_version})
    set(entry_items)
  elseif(entry_version STREQUAL "")
    # The text before the first entry says what the file is.
  elseif(line MATCHES "^- (.+)$")
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ].*)$" AND NOT item STREQUAL "")
    string(APPEND item "\n${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is neither an item (\"- ...\") nor its continuation "
                        "(indented by two spaces)")
  endif()
  string(LENGTH "${line}" line_length)
  if(NOT entry_version STREQUAL "" AND line_length GREATER 76)
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is longer than 76 characters (the Debian changelog's "
                        "lines are at most 80)")
  endif()
endforeach()

list(GET changelog_versions 0 newest_version)
if(NOT newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest entry is ${newest_version}, the project's version ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION} (or set the version in CMakeLists.txt)")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog CONTENT "${debian_changelog}" @ONLY)
