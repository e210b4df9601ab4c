# yk_add_fuzz_libraries(<source top> [compile options...]): yk_engine_fuzz and yk_game_fuzz,
# the engine and the game compiled once more with libFuzzer's coverage instrumentation
# (-fsanitize=fuzzer-no-link, clang only), so a fuzzer is guided by the code it drives and
# not only by its own harness. Used by the in-tree fuzz build and the stand-alone one.
function(yk_add_fuzz_libraries top)
  yk_engine_sources(engine_sources)
  add_library(yk_engine_fuzz STATIC ${engine_sources})
  target_include_directories(yk_engine_fuzz PUBLIC "${top}")
  target_compile_options(yk_engine_fuzz PRIVATE ${ARGN} -fsanitize=fuzzer-no-link)
  target_link_libraries(yk_engine_fuzz PUBLIC ${YK_ENGINE_LIBRARIES})

  yk_game_sources(game_sources)
  add_library(yk_game_fuzz STATIC ${game_sources})
  target_compile_options(yk_game_fuzz PRIVATE ${ARGN} -fsanitize=fuzzer-no-link)
  if(DEFINED YK_INFO_BASE_URL)
    target_compile_definitions(yk_game_fuzz PRIVATE YK_INFO_BASE_URL="${YK_INFO_BASE_URL}")
  endif()
  target_link_libraries(yk_game_fuzz PUBLIC yk_engine_fuzz)
endfunction()
