# Helpers that give every folder of the tree the same shape: one folder, one library target,
# and under tests/ one test program per library.
include(GoogleTest)

# zent_add_library(<target> [PUBLIC_DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Builds every .cpp of the calling folder into a static library.
function(zent_add_library Target)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB Headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A folder of declarations only is an interface library: it builds nothing and passes its
  # dependencies on to whoever links it.
  if(NOT Sources)
    add_library(${Target} INTERFACE ${Headers})
    target_include_directories(${Target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${Target} INTERFACE ${ARG_PUBLIC_DEPS})
    return()
  endif()
  add_library(${Target} STATIC ${Sources} ${Headers})
  target_include_directories(${Target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${Target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zent_add_test_program(<target> LIBS <targets>... [MAIN <test main target>] [TIMEOUT <s>]
#                       [COST <n>])
# Builds every .cpp of the calling folder into one GoogleTest program; a subfolder with a
# CMakeLists.txt of its own is another library's program. COST starts the program's tests
# before the others when CTest has no times of its own yet (a fresh build): tests that wait
# long then overlap the rest instead of running alone at the end.
function(zent_add_test_program Target)
  cmake_parse_arguments(ARG "" "MAIN;TIMEOUT;COST" "LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN zent_test_main)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The sanitizer defaults go into each program itself: nothing refers to them by name, so from
  # a static library the linker would leave them out.
  add_executable(${Target} ${Sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  target_link_libraries(${Target} PRIVATE ${ARG_LIBS} ${ARG_MAIN} zent_test_support)
  gtest_discover_tests(${Target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      COST ${ARG_COST}
      ENVIRONMENT QT_QPA_PLATFORM=offscreen
      FIXTURES_REQUIRED zent_processes)
endfunction()
