# The RAM loader image: the committed binary is embedded into the library;
# where the Arm toolchain is installed, the firmware is rebuilt from source and
# a test checks that the committed binary is what the source builds to.
option(KELPIE_LOADER_IMAGE "Embed the RAM loader image into the library" ON)

set(LOADER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/loader)
set(LOADER_COMMITTED ${LOADER_DIR}/sram_boot.bin)

if(KELPIE_LOADER_IMAGE)
  set(LOADER_CPP ${CMAKE_BINARY_DIR}/generated/lib/loader/sram_boot_image.cpp)
  add_custom_command(
    OUTPUT ${LOADER_CPP}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${LOADER_COMMITTED} -DOUTPUT=${LOADER_CPP} -DNAME=kLoaderImage6000
            -P ${LOADER_DIR}/embed_image.cmake
    DEPENDS ${LOADER_COMMITTED} ${LOADER_DIR}/embed_image.cmake
    COMMENT "Embedding the RAM loader image")
  target_sources(KelpieCore PRIVATE ${LOADER_CPP})
  target_compile_definitions(KelpieCore PRIVATE KELPIE_HAVE_LOADER_IMAGE)
endif()

find_program(ARM_NONE_EABI_GCC arm-none-eabi-gcc)
find_program(ARM_NONE_EABI_OBJCOPY arm-none-eabi-objcopy)
# The Linux build checks the firmware; the Windows build embeds the same committed image.
if(ARM_NONE_EABI_GCC AND ARM_NONE_EABI_OBJCOPY AND NOT WIN32)
  set(FW ${LOADER_DIR}/firmware)
  set(FW_SOURCES ${FW}/vectors.c ${FW}/loader.c ${FW}/uart.c ${FW}/flash.c)
  set(FW_ELF ${CMAKE_BINARY_DIR}/loader/sram_boot.elf)
  set(FW_BIN ${CMAKE_BINARY_DIR}/loader/sram_boot.bin)
  add_custom_command(
    OUTPUT ${FW_BIN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/loader
    COMMAND ${ARM_NONE_EABI_GCC} -mcpu=cortex-m0 -mthumb -Os -ffreestanding -nostdlib -fno-builtin
            -fno-tree-loop-distribute-patterns -Wall -Wextra -Werror -I${LOADER_DIR} -T ${FW}/sram_boot.ld
            ${FW_SOURCES} -lgcc -o ${FW_ELF}
    COMMAND ${ARM_NONE_EABI_OBJCOPY} -O binary ${FW_ELF} ${FW_BIN}
    DEPENDS ${FW_SOURCES} ${FW}/chip.h ${FW}/uart.h ${FW}/flash.h ${FW}/sram_boot.ld ${LOADER_DIR}/rz510_memory_map.h
    COMMENT "Building the RAM loader firmware")
  add_custom_target(loader_firmware ALL DEPENDS ${FW_BIN})
  # After changing the firmware: cmake --build build --target update-loader-image, then commit the binary.
  add_custom_target(update-loader-image
    COMMAND ${CMAKE_COMMAND} -E copy ${FW_BIN} ${LOADER_COMMITTED}
    DEPENDS ${FW_BIN})
  if(KELPIE_BUILD_TESTS)
    add_test(NAME loader.committed_image_matches_source
             COMMAND ${CMAKE_COMMAND} -E compare_files ${FW_BIN} ${LOADER_COMMITTED})
  endif()
else()
  message(STATUS "arm-none-eabi-gcc not found: the committed RAM loader image is used as is")
endif()
