# Build options shared by every target.

option(NORVI_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NORVI_TSAN "Build with ThreadSanitizer" OFF)
option(NORVI_WERROR "Treat warnings as errors" OFF)
option(NORVI_BUILD_TESTS "Build the test suites" ON)
option(NORVI_BUILD_BENCH "Build the benchmarks" ON)
option(NORVI_BUILD_APP "Build the Qt program (needs Qt 6: qt6-base-dev)" ON)

if(NORVI_ASAN AND NORVI_TSAN)
  message(FATAL_ERROR "NORVI_ASAN and NORVI_TSAN cannot be combined")
endif()

add_compile_options(-Wall -Wextra)
if(NORVI_WERROR)
  add_compile_options(-Werror)
endif()

if(NORVI_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(NORVI_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
