# Platform files carry their platform in the name: *_linux on Linux, *_unix
# on any Unix, *_mac on macOS, *_win on Windows. The list in list_var keeps
# only those of the platform being built, and every file without a suffix.
function(korvanite_platform_files list_var)
  set(files ${${list_var}})
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(FILTER files EXCLUDE REGEX "_linux\\.(cpp|h)$")
  endif()
  if(NOT UNIX)
    list(FILTER files EXCLUDE REGEX "_unix\\.(cpp|h)$")
  endif()
  if(NOT APPLE)
    list(FILTER files EXCLUDE REGEX "_mac\\.(cpp|h)$")
  endif()
  if(NOT WIN32)
    list(FILTER files EXCLUDE REGEX "_win\\.(cpp|h)$")
  endif()
  set(${list_var} ${files} PARENT_SCOPE)
endfunction()

# One static library per area folder; every .cpp in the folder belongs to
# it, platform files only on their platform.
function(korvanite_area name)
  cmake_parse_arguments(AREA "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  korvanite_platform_files(sources)
  add_library(korvanite_${name} STATIC ${sources})
  target_include_directories(korvanite_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(korvanite_${name} PUBLIC ${AREA_DEPENDS})
endfunction()

# One GoogleTest executable per test folder: every .cpp in the calling folder.
# Every suite runs each test process with a HOME and XDG folders of its own
# (tests/support/test_home.cpp); QT_CORE_APP gives the suite a
# QCoreApplication for all its tests; ENVIRONMENT is set for each of its
# tests when ctest runs them.
function(korvanite_test_suite name)
  cmake_parse_arguments(SUITE "QT_CORE_APP" "ENVIRONMENT" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/test_home.cpp)
  if(SUITE_QT_CORE_APP)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/qt_core_environment.cpp)
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${SUITE_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  set(properties TIMEOUT 300)
  if(SUITE_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${SUITE_ENVIRONMENT}")
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# Every sub-folder that has a CMakeLists.txt, so areas can be added without
# touching the parent.
function(korvanite_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# One benchmark executable per bench folder (every .cpp in it) and a target
# that runs it (through LAUNCHER when given) as part of `bench`.
function(korvanite_benchmark name)
  cmake_parse_arguments(BENCH "" "LAUNCHER" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE ${BENCH_DEPENDS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  add_custom_target(run_bench_${name} COMMAND ${BENCH_LAUNCHER} $<TARGET_FILE:bench_${name}> USES_TERMINAL)
  add_dependencies(bench run_bench_${name})
endfunction()
