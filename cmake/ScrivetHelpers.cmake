# Small helpers so every folder declares its library and tests the same way.

# scrivet_add_library(NAME <target> SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# A static library whose headers are included as "<folder>/<Header>.h" from src/.
# It compiles as a unity build, a batch of its sources per translation unit, so
# names local to a source file (anonymous namespace, static) must differ
# between the files of one library.
function(scrivet_add_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SCRIVET_UNITY_BATCH_SIZE})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_precompile_headers(${ARG_NAME} REUSE_FROM scrivet_pch)
endfunction()

# scrivet_add_test_folder(PREFIX <prefix> LIBS <libs...> [SOURCES <shared files...>])
# The one way a test folder registers its tests. Each tst_<unit>.cpp in the
# current folder is compiled as the object library tst_<prefix>_<unit>, its
# QTEST_MAIN turned into the function scrivet_test_main_<unit>; all of them
# link once, with the shared files, into the folder's program tst_<prefix>,
# whose first argument names the class to run. Each class stays its own
# CTest test, <prefix>_<unit>, run as `tst_<prefix> <unit>`. A test that
# needs more (another library, a definition) gets it afterwards on its object
# library, tst_<prefix>_<unit>.
function(scrivet_add_test_folder)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;SOURCES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(program tst_${ARG_PREFIX})
  set(units "")
  foreach(source ${test_sources})
    get_filename_component(unit ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" unit ${unit})
    list(APPEND units ${unit})
  endforeach()
  scrivet_write_test_dispatcher(${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp "${units}")

  add_executable(${program} ${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_precompile_headers(${program} REUSE_FROM scrivet_pch)
  foreach(unit ${units})
    set(target tst_${ARG_PREFIX}_${unit})
    add_library(${target} OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/tst_${unit}.cpp)
    scrivet_rename_test_main(${target} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${unit}.cpp scrivet_test_main_${unit})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_precompile_headers(${target} REUSE_FROM scrivet_pch)
    target_link_libraries(${program} PRIVATE ${target})

    set(name ${ARG_PREFIX}_${unit})
    add_test(NAME ${name} COMMAND ${program} ${unit})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SCRIVET_TEST_HOST=1;QT_LOGGING_RULES=*.debug=false;SCRIVET_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures"
      TIMEOUT 300)
  endforeach()
endfunction()

# scrivet_rename_test_main(<target> <source> <name>)
# Compiles <source>'s main as the function <name>. With GCC the shared
# precompiled header is included first and the renaming after it, since a
# precompiled header is refused once `main` is defined before it; other
# compilers and multi-config generators compile the test without it.
function(scrivet_rename_test_main target source name)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR multi_config)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
      SKIP_PRECOMPILE_HEADERS ON COMPILE_DEFINITIONS main=${name})
    return()
  endif()
  get_target_property(pch_folder scrivet_pch BINARY_DIR)
  set(pch ${pch_folder}/CMakeFiles/scrivet_pch.dir/cmake_pch.hxx)
  set(renaming ${CMAKE_CURRENT_BINARY_DIR}/${name}.h)
  file(CONFIGURE OUTPUT ${renaming} CONTENT "#define main ${name}\n")
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON OBJECT_DEPENDS ${pch}.gch
    COMPILE_OPTIONS "-Winvalid-pch;-include;${pch};-include;${renaming}")
endfunction()

# scrivet_write_test_dispatcher(<file> <units>)
# The main of a folder's test program: runs scrivet_test_main_<unit> for the
# unit named by the first argument, with that argument taken out, under the
# application name the class had as a program of its own.
function(scrivet_write_test_dispatcher file units)
  get_filename_component(program ${file} NAME_WE)
  string(REGEX REPLACE "_main$" "" program ${program})
  set(declarations "")
  set(entries "")
  foreach(unit ${units})
    string(APPEND declarations "int scrivet_test_main_${unit}(int, char **);\n")
    string(APPEND entries "    {\"${unit}\", scrivet_test_main_${unit}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT [=[
// Generated by scrivet_add_test_folder: the test program of one folder.
#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>

@declarations@
namespace {
struct Unit {
    const char *name;
    int (*run)(int, char **);
};
const Unit units[] = {
@entries@};
}

int main(int argc, char **argv)
{
    for (const Unit &unit : units) {
        if (argc > 1 && std::strcmp(argv[1], unit.name) == 0) {
            QCoreApplication::setApplicationName(QStringLiteral("@program@_") + QLatin1String(unit.name));
            argv[1] = argv[0];
            return unit.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "Usage: %s <test> [QtTest options]\nTests:\n", argv[0]);
    for (const Unit &unit : units)
        std::fprintf(stderr, "  %s\n", unit.name);
    return 2;
}
]=])
endfunction()

# scrivet_add_folder(<path>)
# Adds <path> below the current folder once it holds a CMakeLists.txt, so the
# folder lists name every library in order before its code arrives.
function(scrivet_add_folder path)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${path}/CMakeLists.txt)
    add_subdirectory(${path})
  endif()
endfunction()
