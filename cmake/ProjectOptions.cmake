# Compiler settings shared by every target of the project.
add_library(tspot_options INTERFACE)
target_compile_options(tspot_options INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                       -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(TSPOT_WERROR)
  target_compile_options(tspot_options INTERFACE -Werror)
endif()
if(TSPOT_SANITIZE)
  target_compile_options(tspot_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tspot_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(tspot_options INTERFACE ${PROJECT_SOURCE_DIR}
                           ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(tspot_options INTERFACE _FILE_OFFSET_BITS=64 _GNU_SOURCE)

# tspot_gcc12_string_warning_off(FILES...) : turns off -Wrestrict for whole test sources under
# GCC 12, which warns falsely inside std::string when a literal is put in front of a string
# ("f" + std::to_string(i)) at -O2 and above; platform/Gcc12StringWarning.h says why it is
# false. The program's own sources silence it around the line instead; test sources build
# names that way throughout.
function(tspot_gcc12_string_warning_off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-restrict)
  endif()
endfunction()

# tspot_add_tests(NAME SOURCES... LIBS ...) : one GoogleTest executable registered with CTest.
function(tspot_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if("tspot_ui" IN_LIST T_LIBS OR "tspot_preview" IN_LIST T_LIBS)
    tspot_precompile(${name} <gtest/gtest.h> ${TSPOT_PCH_STD} ${TSPOT_PCH_QT})
  else()
    tspot_precompile(${name} <gtest/gtest.h> ${TSPOT_PCH_STD})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tspot_options GTest::gtest GTest::gtest_main)
  # Sample files kept with the tests, inside the project.
  target_compile_definitions(${name} PRIVATE TSPOT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache"
                       TIMEOUT 240)
endfunction()

# tspot_precompile(TARGET HEADERS...) : precompiles the third-party headers a target's sources
# all include (Qt, GoogleTest, JSON, the command-line parser). Parsing them took about a third
# of each compile; a header is parsed once per target instead.
option(TSPOT_PCH "Precompile the heavy third-party headers" ON)
# Debug builds only (the test builds): in the optimised build GCC 12 gave a false
# -Wstringop-overflow inside std::string (actions/Batch.cpp) with the headers precompiled and
# none without, and that build is made to check the warnings of the code as it ships.
function(tspot_precompile target)
  if(TSPOT_PCH AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
set(TSPOT_PCH_STD <string> <vector> <functional> <memory> <filesystem> <map> <unordered_map>
    <algorithm>)
set(TSPOT_PCH_QT <QAction> <QApplication> <QComboBox> <QLineEdit> <QCheckBox> <QTreeView>
    <QMainWindow> <QString> <QLabel> <QMenu> <QHeaderView> <QStyle> <QTimer>)
