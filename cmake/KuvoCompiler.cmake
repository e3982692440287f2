# Compiler settings shared by every target of the project.

set(KUVO_WARNINGS
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  -Wold-style-cast -Wcast-align $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wformat=2
  -Wimplicit-fallthrough)

add_library(kuvo_compile_options INTERFACE)
target_compile_options(kuvo_compile_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:${KUVO_WARNINGS}>)
target_compile_definitions(kuvo_compile_options INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH)
if(KUVO_WERROR)
  target_compile_options(kuvo_compile_options INTERFACE -Werror)
endif()
if(KUVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KUVO_FUZZ needs clang and libFuzzer (scripts/fuzz.sh sets them up)")
  endif()
  # Every library carries libFuzzer's coverage; the targets link its main.
  # A sanitizer finding stops the run, so that libFuzzer keeps the input.
  target_compile_options(kuvo_compile_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(kuvo_compile_options INTERFACE -fsanitize=address,undefined)
elseif(KUVO_ASAN)
  target_compile_options(kuvo_compile_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kuvo_compile_options INTERFACE -fsanitize=address,undefined)
endif()

# A library below src/ui must stay free of Qt Widgets and Qt Print Support.
# The guard folder shadows the module headers that every widget header
# includes, so an accidental widget include stops the build with a clear
# message instead of compiling through the shared Qt include root.
function(kuvo_headless_library target)
  target_include_directories(${target} BEFORE PRIVATE
    "${PROJECT_SOURCE_DIR}/cmake/headless-guard")
  target_link_libraries(${target} PRIVATE kuvo_compile_options)
endfunction()

function(kuvo_widgets_target target)
  target_link_libraries(${target} PRIVATE kuvo_compile_options)
endfunction()
