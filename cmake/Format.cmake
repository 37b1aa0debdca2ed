# `format` applies .clang-format to every C++ file the project keeps;
# `check-format` fails when any of them differs from it.
find_program(CLANG_FORMAT_EXECUTABLE NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT_EXECUTABLE)
  return()
endif()

file(GLOB_RECURSE scrivet_format_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
  ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
  ${PROJECT_SOURCE_DIR}/fuzz/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.h)

add_custom_target(format
  COMMAND ${CLANG_FORMAT_EXECUTABLE} -i ${scrivet_format_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Formatting the C++ sources"
  VERBATIM)

add_custom_target(check-format
  COMMAND ${CLANG_FORMAT_EXECUTABLE} --dry-run --Werror ${scrivet_format_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the C++ sources against .clang-format"
  VERBATIM)
