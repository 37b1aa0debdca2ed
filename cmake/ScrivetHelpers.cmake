# Small helpers so every folder declares its library and tests the same way.

# scrivet_add_library(NAME <target> SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# A static library whose headers are included as "<folder>/<Header>.h" from src/.
function(scrivet_add_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_precompile_headers(${ARG_NAME} REUSE_FROM scrivet_pch)
endfunction()

# scrivet_add_test(NAME <name> SOURCES <files...> LIBS <libs...>)
# One QtTest executable registered with CTest; runs headless and marks the
# process as a test host.
function(scrivet_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target tst_${ARG_NAME})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_precompile_headers(${target} REUSE_FROM scrivet_pch)
  add_test(NAME ${ARG_NAME} COMMAND ${target})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SCRIVET_TEST_HOST=1;QT_LOGGING_RULES=*.debug=false;SCRIVET_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures"
    TIMEOUT 300)
endfunction()

# scrivet_add_test_folder(PREFIX <prefix> LIBS <libs...> [SOURCES <shared files...>])
# The one way a test folder registers its tests: one test per tst_<unit>.cpp in
# the current folder, named <prefix>_<unit>, each built with the shared files.
# A test that needs more (another library, a definition) gets it afterwards
# on its target, tst_<prefix>_<unit>.
function(scrivet_add_test_folder)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;SOURCES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source ${test_sources})
    get_filename_component(unit ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" unit ${unit})
    scrivet_add_test(NAME ${ARG_PREFIX}_${unit} SOURCES ${source} ${ARG_SOURCES} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# scrivet_add_folder(<path>)
# Adds <path> below the current folder once it holds a CMakeLists.txt, so the
# folder lists name every library in order before its code arrives.
function(scrivet_add_folder path)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${path}/CMakeLists.txt)
    add_subdirectory(${path})
  endif()
endfunction()
