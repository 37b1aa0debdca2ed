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
# current folder is a unit with a target of its own, tst_<prefix>_<unit>, on
# which the unit's extras go (another library, an include folder, a
# definition). All units link once, with the shared files, into the folder's
# program tst_<prefix>, whose first argument names the class to run; each
# class stays its own CTest test, <prefix>_<unit>, run as
# `tst_<prefix> <unit>`. Units whose targets end up alike compile together
# as a unity build (SCRIVET_TEST_UNITY_BATCH_SIZE files per translation
# unit), so names at file scope must differ between a folder's test files.
function(scrivet_add_test_folder)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;SOURCES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(program tst_${ARG_PREFIX})
  add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/support/TestUnit.h ${ARG_SOURCES})
  set_target_properties(${program} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
  foreach(source ${ARG_SOURCES})
    file(STRINGS ${source} meta_objects REGEX "Q_OBJECT|Q_GADGET")
    if(meta_objects)
      set_target_properties(${program} PROPERTIES AUTOMOC ON)
    endif()
  endforeach()
  target_link_libraries(${program} PRIVATE ${ARG_LIBS} scrivet_test_unit)
  set(units "")
  foreach(source ${test_sources})
    get_filename_component(unit ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" unit ${unit})
    list(APPEND units ${unit})
    # The unit's target starts with only a header; its test file joins the
    # build once the folder's file is read (scrivet_compile_test_units).
    set(target tst_${ARG_PREFIX}_${unit})
    add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestUnit.h)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} scrivet_test_unit)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_precompile_headers(${target} REUSE_FROM scrivet_pch)
    target_link_libraries(${program} PRIVATE ${target})

    set(name ${ARG_PREFIX}_${unit})
    add_test(NAME ${name} COMMAND ${program} ${unit})
    # The program gives itself the test environment (tests/support/TestUnit.cpp).
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL scrivet_compile_test_units [[${ARG_PREFIX}]] [[${units}]])")
endfunction()

# scrivet_compile_test_units(<prefix> <units>)
# Runs at the end of a test folder's CMakeLists.txt, once every unit's extras
# are set: units whose targets carry the same libraries, include folders,
# definitions, options and dependencies compile as one unity build, the
# others each in their own target.
function(scrivet_compile_test_units prefix units)
  set(properties LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
    MANUALLY_ADDED_DEPENDENCIES SOURCES)
  set(kinds "")
  foreach(unit ${units})
    set(signature "")
    foreach(property ${properties})
      get_target_property(value tst_${prefix}_${unit} ${property})
      string(APPEND signature "${property}=${value};")
    endforeach()
    string(MD5 kind "${signature}")
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      set(units_${kind} "")
    endif()
    list(APPEND units_${kind} ${unit})
  endforeach()

  set(index 0)
  foreach(kind ${kinds})
    list(GET units_${kind} 0 first)
    list(LENGTH units_${kind} count)
    if(count EQUAL 1)
      set(target tst_${prefix}_${first})
    else()
      # Takes over the first unit's setup; the units keep their own targets,
      # which the program links, with only the header in them.
      set(target scrivet_tests_${prefix}_${index})
      math(EXPR index "${index} + 1")
      add_library(${target} OBJECT)
      foreach(property LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES SOURCES)
        get_target_property(value tst_${prefix}_${first} ${property})
        if(value)
          set_property(TARGET ${target} PROPERTY ${property} "${value}")
        endif()
      endforeach()
      get_target_property(dependencies tst_${prefix}_${first} MANUALLY_ADDED_DEPENDENCIES)
      if(dependencies)
        add_dependencies(${target} ${dependencies})
      endif()
      set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
      target_precompile_headers(${target} REUSE_FROM scrivet_pch)
      target_link_libraries(tst_${prefix} PRIVATE ${target})
      foreach(unit ${units_${kind}})
        set_target_properties(tst_${prefix}_${unit} PROPERTIES AUTOMOC OFF)
      endforeach()
    endif()
    set(sources "")
    foreach(unit ${units_${kind}})
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/tst_${unit}.cpp)
    endforeach()
    target_sources(${target} PRIVATE ${sources})
    # Test code only drives the libraries, which keep the build's own
    # optimisation; more than -O1 costs a third more compile time for it.
    target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU,Clang>>:-O1>)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SCRIVET_TEST_UNITY_BATCH_SIZE}
      UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"${PROJECT_SOURCE_DIR}/tests/support/TestUnit.h\"")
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
