# Helpers that keep each folder's CMakeLists.txt down to a declaration.
#
# vk_cc_library(NAME target SRCS ... DEPS ... [PUBLIC_DEPS ...])
#   A static library whose public headers are included by path from src/.
# vk_cc_test(NAME target SRCS ... DEPS ...)
#   A GoogleTest executable registered with CTest.

function(vk_cc_library)
  cmake_parse_arguments(VK "" "NAME" "SRCS;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${VK_NAME} STATIC ${VK_SRCS})
  target_include_directories(${VK_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${VK_NAME} PUBLIC ${VK_PUBLIC_DEPS} PRIVATE ${VK_DEPS})
  target_compile_options(${VK_NAME} PRIVATE -Wall -Wextra)
endfunction()

function(vk_cc_test)
  cmake_parse_arguments(VK "" "NAME" "SRCS;DEPS" ${ARGN})
  add_executable(${VK_NAME} ${VK_SRCS})
  target_include_directories(${VK_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${VK_NAME} PRIVATE ${VK_DEPS} vk_testing GTest::gtest_main GTest::gmock)
  target_compile_options(${VK_NAME} PRIVATE -Wall -Wextra)
  add_dependencies(${VK_NAME} vk_resources)
  gtest_discover_tests(${VK_NAME} DISCOVERY_TIMEOUT 30)
endfunction()
