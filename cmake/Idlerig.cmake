# Shared build settings and the small functions every folder uses.

add_library(idlerig_options INTERFACE)
target_compile_features(idlerig_options INTERFACE cxx_std_20)
target_compile_options(idlerig_options INTERFACE -Wall -Wextra -Wpedantic)
if(IDLERIG_WERROR)
  target_compile_options(idlerig_options INTERFACE -Werror)
endif()
if(IDLERIG_SANITIZE)
  target_compile_options(idlerig_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(idlerig_options INTERFACE -fsanitize=address,undefined)
endif()

# idlerig_library(<name> [DEPS targets...])
# A static library of every .cpp in the calling folder, headers included from src/.
function(idlerig_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC idlerig_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE idlerig_options ${ARG_DEPS})
  endif()
endfunction()

# idlerig_test(<name> [DEPS targets...])
# A GoogleTest program of every .cpp in the calling folder; each test case becomes a CTest test.
function(idlerig_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE idlerig_options idlerig_test_paths ${ARG_DEPS} GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# Adds every direct subfolder of <dir> that has a CMakeLists.txt.
function(idlerig_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Libraries every folder may use; found once here so their targets are visible everywhere.
find_package(Threads REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# idlerig_test_paths(): the library behind tests/TestPaths.h, one generated file that holds every
# path of this checkout and build the tests need. Called last, when every program is a target.
function(idlerig_test_paths)
  set(programs "")
  foreach(pair "DevServerProgram;idlerig-devserver" "GameProgram;idlerig" "SaveLoopProgram;persistence_save_loop"
               "EconomyReportProgram;idlerig-economy-report")
    list(GET pair 0 function)
    list(GET pair 1 target)
    set(path "")
    if(TARGET ${target})
      set(path "$<TARGET_FILE:${target}>")
    endif()
    string(APPEND programs "const char* ${function}() { return \"${path}\"; }\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp CONTENT
"#include \"TestPaths.h\"\n\nnamespace idlerig {\n\n\
const char* SourceDir() { return \"${PROJECT_SOURCE_DIR}\"; }\n\
const char* BuildDir() { return \"${CMAKE_BINARY_DIR}\"; }\n\
const char* CMakeProgram() { return \"${CMAKE_COMMAND}\"; }\n\
${programs}\n} // namespace idlerig\n")
  add_library(idlerig_test_paths STATIC ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp)
  target_include_directories(idlerig_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(idlerig_test_paths PRIVATE idlerig_options)
endfunction()
