# The tests of the Windows build (cmake/mingw-w64.cmake), run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR: those of everything below the dialogs that need no more than
# Windows has. Left out: the fake media and loop devices (FUSE, loop devices and mounts are
# Linux's), the free space of root and quotas, the layers beneath a Linux file system, the
# Debian package and the manual pages as man shows them, and the dialogs (Qt, tests/ui/). Run them through
# scripts/build-windows.sh: it starts Wine's server and services apart from the tests first, since
# a service that a test's Wine started would hold the test's output open.

# The JSON reader of the tests is a header library of the host; its directory is lent alone,
# never the host's other headers.
find_path(KESTRUM_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-headers)
file(CREATE_LINK ${KESTRUM_JSON_HEADERS}/nlohmann ${CMAKE_BINARY_DIR}/json-headers/nlohmann
  SYMBOLIC)

target_sources(kestrum_test_support PRIVATE
  support/child_process_win32.cpp
  support/file_holder_win32.cpp
  support/memory_file_system_win32.cpp
)

# The test cases are found when the tests run (under Wine), not when they are built.
set(kestrum_test_discovery DISCOVERY_MODE PRE_TEST)

foreach(name text_test session_test pattern_test pattern_kernels_test alias_map_test
    sector_check_test engine_error_test failure_test write_size_test capacity_test format_test
    line_breaks_test
    progress_report_test run_map_test run_chart_test)
  kestrum_test(${name} unit)
endforeach()
foreach(name file_test transfer_queue_test kst_files_test write_pass_test sample_check_test
    verify_pass_test run_driver_test target_status_test completion_test start_run_test
    storage_layers_win32_test sleep_inhibitor_test)
  kestrum_test(${name} io)
endforeach()

# A volume that fills up: a small file system that scripts/build-windows.sh maps as a drive,
# one test at a time.
kestrum_test(full_volume_win32_test io RESOURCE_LOCK small_volume)

# kestrum-cli.exe's parts, and kestrum-cli.exe started as a Windows program.
kestrum_test(several_media_test unit)
target_link_libraries(several_media_test PRIVATE kestrum_cli)
target_include_directories(several_media_test PRIVATE ${CMAKE_BINARY_DIR}/json-headers)
kestrum_test(cli_test io)
target_include_directories(cli_test PRIVATE ${CMAKE_BINARY_DIR}/json-headers)
target_compile_definitions(cli_test PRIVATE
  KESTRUM_CLI="${kestrum_build_root}$<TARGET_FILE:kestrum-cli>")
add_dependencies(cli_test kestrum-cli)

# The quick probe of an image file standing in for a device, by a kestrum-cli.exe started as
# the desktop program starts it, and put back after a kill.
kestrum_test(probe_image_test io)
target_compile_definitions(probe_image_test PRIVATE
  KESTRUM_CLI="${kestrum_build_root}$<TARGET_FILE:kestrum-cli>")
add_dependencies(probe_image_test kestrum-cli)

add_executable(sector_check_fuzz_replay fuzz/sector_check_fuzz.cpp fuzz/replay_main.cpp)
target_link_libraries(sector_check_fuzz_replay PRIVATE kestrum_test_support)
add_test(NAME sector_check_fuzz_replay
  COMMAND sector_check_fuzz_replay ${kestrum_build_root}${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
set_tests_properties(sector_check_fuzz_replay PROPERTIES LABELS unit TIMEOUT 900)

# The downloads (cmake/windows-package.cmake): the zip unpacked and the installer installed, run
# and removed under Wine, in a prefix of the test's own.
add_test(NAME windows_package_test
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/windows_package_test.sh ${KESTRUM_SETUP}
    ${KESTRUM_ZIP} ${PROJECT_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/windows_package)
set_tests_properties(windows_package_test PROPERTIES LABELS package TIMEOUT 600)

# The dialogs: kestrum.exe driven by a program of its own on a virtual X display.
add_subdirectory(win32_ui)
