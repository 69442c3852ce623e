# The coverage-guided fuzz targets (libFuzzer, with AddressSanitizer and UndefinedBehaviorSanitizer):
# a build of its own, with Clang, of just the parsers of outside input and the targets beside them.
# Each target is also a CTest test that fuzzes for QF_FUZZ_SECONDS from the seeds FuzzSeeds writes.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need Clang: configure with CC=clang CXX=clang++")
endif()
set(QF_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
set(qf_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${qf_sanitizers})
add_link_options(${qf_sanitizers})

add_subdirectory(core)
add_subdirectory(platform/image)
# The network layer that the web API client and the preset pack download read through: the
# size-bounded reply and the base-address check, the whole folder so that a new file comes along.
file(GLOB qf_fuzz_network_sources CONFIGURE_DEPENDS platform/network/*.cpp)
add_library(qf_fuzz_network STATIC ${qf_fuzz_network_sources})
target_include_directories(qf_fuzz_network PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qf_fuzz_network PUBLIC Qt6::Network)

# The web API decoder, the page-link check and the tokens file, without the player and audio layers;
# the client withdraws a refused sign-in, so the authorization and its sign-in server come along.
add_library(
  qf_fuzz_musickit STATIC
  platform/musickit/MusicItemDecoder.cpp platform/musickit/MusicKitError.cpp platform/musickit/Artwork.cpp
  platform/musickit/MusicTokens.cpp platform/musickit/MusicAPIClient.cpp platform/musickit/MusicAPIClientPaging.cpp
  platform/musickit/RequestSlots.cpp platform/musickit/MusicAuthorization.cpp platform/musickit/MusicSignInServer.cpp
  platform/musickit/MusicSignInPage.cpp platform/musickit/HttpRequestReader.cpp
  platform/musickit/MusicSignInHandOff.cpp platform/musickit/LoopbackConnectionOwner.cpp)
# The fuzz build carries no developer token.
configure_file(platform/musickit/MusicKitBuildConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/platform/musickit/MusicKitBuildConfig.h @ONLY)
target_include_directories(qf_fuzz_musickit PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(qf_fuzz_musickit PUBLIC qf_core qf_fuzz_network Qt6::Gui Qt6::Network QCoro::Core QCoro::Network)

# The MilkDrop ring reader and the preset pack unpacker.
add_library(qf_fuzz_milkdrop STATIC app/engine/MilkdropRing.cpp app/milkdrop/MilkdropPresetPack.cpp)
target_include_directories(qf_fuzz_milkdrop PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qf_fuzz_milkdrop PUBLIC qf_core qf_fuzz_network Qt6::Network QCoro::Core QCoro::Network)
# Clang 14 cannot build coroutines with coverage and UndefinedBehaviorSanitizer together; these files'
# parsing code keeps AddressSanitizer and coverage.
set_source_files_properties(app/milkdrop/MilkdropPresetPack.cpp platform/musickit/MusicAPIClient.cpp
                            platform/musickit/MusicAuthorization.cpp
                            platform/musickit/MusicAPIClientPaging.cpp
                            PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)

add_executable(FuzzSeeds core/fuzz/FuzzSeeds.cpp)
target_link_libraries(FuzzSeeds PRIVATE qf_core Qt6::Gui)
target_include_directories(FuzzSeeds PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME fuzz_seeds COMMAND FuzzSeeds ${CMAKE_BINARY_DIR}/seeds)
set_tests_properties(fuzz_seeds PROPERTIES FIXTURES_SETUP fuzz_seeds)

# qf_fuzzer(<name> <source> <dictionary or ""> <library>...)
function(qf_fuzzer name source dictionary)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(arguments -max_total_time=${QF_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=60 -max_len=65536
                -artifact_prefix=${CMAKE_BINARY_DIR}/findings/${name}-)
  if(dictionary)
    list(APPEND arguments -dict=${PROJECT_SOURCE_DIR}/${dictionary})
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/corpus/${name} ${CMAKE_BINARY_DIR}/findings)
  add_test(NAME ${name} COMMAND ${name} ${arguments} ${CMAKE_BINARY_DIR}/corpus/${name} ${CMAKE_BINARY_DIR}/seeds/${name})
  # A slow input fails only past a minute, far beyond any input here even on a busy machine; the
  # test itself may run as long as it was asked to fuzz, plus time to start and to write its corpus.
  math(EXPR test_timeout "${QF_FUZZ_SECONDS} + 900")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED fuzz_seeds LABELS fuzz TIMEOUT ${test_timeout})
endfunction()

qf_fuzzer(BinaryPlistFuzz core/fuzz/BinaryPlistFuzz.cpp core/fuzz/plist.dict qf_core)
qf_fuzzer(SnapshotFuzz core/fuzz/SnapshotFuzz.cpp core/fuzz/plist.dict qf_core)
qf_fuzzer(SkinArchiveFuzz core/fuzz/SkinArchiveFuzz.cpp core/fuzz/zip.dict qf_core)
qf_fuzzer(SkinFuzz core/fuzz/SkinFuzz.cpp core/fuzz/zip.dict qf_core)
qf_fuzzer(SkinTextFuzz core/fuzz/SkinTextFuzz.cpp core/fuzz/skintext.dict qf_core)
qf_fuzzer(SkinImageFuzz platform/image/fuzz/SkinImageFuzz.cpp core/fuzz/zip.dict qf_platform_image)
qf_fuzzer(MusicTokensFuzz platform/musickit/fuzz/MusicTokensFuzz.cpp platform/musickit/fuzz/json.dict
          qf_fuzz_musickit)
qf_fuzzer(MusicItemFuzz platform/musickit/fuzz/MusicItemFuzz.cpp platform/musickit/fuzz/json.dict
          qf_fuzz_musickit)
qf_fuzzer(MilkdropRingFuzz app/engine/fuzz/MilkdropRingFuzz.cpp "" qf_fuzz_milkdrop)
qf_fuzzer(MilkdropPresetPackFuzz app/milkdrop/fuzz/MilkdropPresetPackFuzz.cpp core/fuzz/zip.dict qf_fuzz_milkdrop)
qf_fuzzer(MusicPageLinkFuzz platform/musickit/fuzz/MusicPageLinkFuzz.cpp platform/musickit/fuzz/json.dict qf_fuzz_musickit)
