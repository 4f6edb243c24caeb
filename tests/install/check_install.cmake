# Installs the build, stripped, into a fresh prefix and checks what a desktop
# needs: the program without its debugging information, a valid desktop entry
# that starts it, the icon it names and a valid AppStream description.
# Run with -DBUILD_DIR=<build folder> -DPREFIX=<folder to install into>.
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "give -DBUILD_DIR=... and -DPREFIX=...")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program "${PREFIX}/bin/moxel")
set(entry "${PREFIX}/share/applications/moxel.desktop")
set(icon "${PREFIX}/share/icons/hicolor/scalable/apps/moxel.svg")
set(metainfo "${PREFIX}/share/metainfo/fr.moxel.Moxel.metainfo.xml")
foreach(installed IN ITEMS "${program}" "${entry}" "${icon}" "${metainfo}")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
if(IS_DIRECTORY "${program}")
  message(FATAL_ERROR "${program} is a folder, not the program")
endif()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} cannot be run")
endif()

# --strip strips what is installed as a target; the build has debugging
# information to lose.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND "${READELF}" -S -W "${program}" RESULT_VARIABLE status OUTPUT_VARIABLE sections)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${program}")
endif()
if(sections MATCHES "\\.debug_|\\.symtab")
  message(FATAL_ERROR "${program} was installed unstripped by --install --strip")
endif()

find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate ${metainfo}:\n${output}")
endif()

find_program(VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${entry}:\n${output}")
endif()

# The entry starts the installed program and names the installed icon.
file(STRINGS "${entry}" exec_line REGEX "^Exec=")
file(STRINGS "${entry}" icon_line REGEX "^Icon=")
if(NOT exec_line STREQUAL "Exec=moxel")
  message(FATAL_ERROR "the entry runs '${exec_line}', not the installed bin/moxel")
endif()
if(NOT icon_line STREQUAL "Icon=moxel")
  message(FATAL_ERROR "the entry names '${icon_line}', not the installed moxel icon")
endif()
message(STATUS "installed into ${PREFIX}: stripped program, valid desktop entry, icon and AppStream description")
