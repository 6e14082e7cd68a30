# What a Windows user downloads (scripts/package-windows.sh copies both to dist/windows/):
#   kestrum-VERSION-setup.exe, the installer (resources/kestrum-setup.nsi, made by makensis);
#   kestrum-VERSION-windows-x64.zip, the same files to run from where they are unpacked.
# Both hold the programs without their debugging symbols, the manual pages as HTML and
# README.txt, laid out first in package/stage/ as the zip holds them. VERSION is project()'s.
set(package ${CMAKE_BINARY_DIR}/package)
set(stage ${package}/stage)
set(KESTRUM_SETUP ${package}/kestrum-${PROJECT_VERSION}-setup.exe)
set(KESTRUM_ZIP ${package}/kestrum-${PROJECT_VERSION}-windows-x64.zip)
set(staged kestrum.exe kestrum-cli.exe README.txt manual/kestrum.html manual/kestrum-cli.html)
list(TRANSFORM staged PREPEND ${stage}/ OUTPUT_VARIABLE stage_files)

add_custom_command(OUTPUT ${stage_files}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/manual
  COMMAND ${CMAKE_STRIP} -o ${stage}/kestrum.exe $<TARGET_FILE:kestrum>
  COMMAND ${CMAKE_STRIP} -o ${stage}/kestrum-cli.exe $<TARGET_FILE:kestrum-cli>
  COMMAND ${CMAKE_COMMAND} -E copy ${KESTRUM_MANUAL_HTML} ${stage}/manual
  # Its lines as Notepad and any Windows editor show them.
  COMMAND sed "s/$/\\r/" ${PROJECT_SOURCE_DIR}/README.md > ${stage}/README.txt
  DEPENDS kestrum kestrum-cli ${KESTRUM_MANUAL_HTML} ${PROJECT_SOURCE_DIR}/README.md
  VERBATIM)

add_custom_command(OUTPUT ${KESTRUM_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KESTRUM_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${KESTRUM_ZIP} --format=zip ${staged}
  WORKING_DIRECTORY ${stage}
  DEPENDS ${stage_files}
  VERBATIM)

find_program(MAKENSIS makensis REQUIRED)
set(nsi ${PROJECT_SOURCE_DIR}/resources/kestrum-setup.nsi)
add_custom_command(OUTPUT ${KESTRUM_SETUP}
  COMMAND ${MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION}
    -DVERSION_NUMBERS=${KESTRUM_VERSION_NUMBERS} -DPUBLISHER=${KESTRUM_PUBLISHER}
    -DCOPYRIGHT=${KESTRUM_COPYRIGHT} -DSTAGE=${stage} -DICON=${KESTRUM_ICON}
    -DOUTFILE=${KESTRUM_SETUP} ${nsi}
  DEPENDS ${stage_files} ${KESTRUM_ICON} ${nsi}
  VERBATIM)

add_custom_target(windows_package ALL DEPENDS ${KESTRUM_SETUP} ${KESTRUM_ZIP})
add_dependencies(windows_package man_pages_html kestrum_icon)
