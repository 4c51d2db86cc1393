# Assembles our own test programs into flat binary images inside the build
# tree. Nothing assembled is committed.
find_program(M68K_AS m68k-linux-gnu-as)
find_program(M68K_LD m68k-linux-gnu-ld)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy)
find_program(Z80_AS z80-unknown-coff-as)
find_program(Z80_LD z80-unknown-coff-ld)
find_program(Z80_OBJCOPY z80-unknown-coff-objcopy)

set(QC_FIXTURE_DIR ${CMAKE_BINARY_DIR}/fixtures)
file(MAKE_DIRECTORY ${QC_FIXTURE_DIR})
set_property(GLOBAL PROPERTY QC_FIXTURE_FILES "")

# qc_m68k_fixture(<source.s>): produces fixtures/<name>.bin, a ROM image whose
# first byte is the first byte of the source's text section (loaded at 0).
# A program may `.incbin "<z80 name>.z80"` to carry its own Z80 program; the
# image it names is assembled first.
function(qc_m68k_fixture source)
  get_filename_component(name ${source} NAME_WE)
  set(obj ${QC_FIXTURE_DIR}/${name}.o)
  set(elf ${QC_FIXTURE_DIR}/${name}.elf)
  set(bin ${QC_FIXTURE_DIR}/${name}.bin)
  get_filename_component(src_dir ${source} DIRECTORY)
  file(GLOB includes ${src_dir}/*.inc)
  file(STRINGS ${source} incbin_lines REGEX "^[ \t]*[.]incbin[ \t]+\"[^\"]+[.]z80\"")
  set(z80_images "")
  foreach(line ${incbin_lines})
    string(REGEX REPLACE "^[ \t]*[.]incbin[ \t]+\"([^\"]+)\".*$" "\\1" image "${line}")
    list(APPEND z80_images ${QC_FIXTURE_DIR}/${image})
  endforeach()
  add_custom_command(
    OUTPUT ${bin}
    COMMAND ${M68K_AS} -m68000 --register-prefix-optional -I ${src_dir} -I ${QC_FIXTURE_DIR} -o ${obj} ${source}
    COMMAND ${M68K_LD} -Ttext=0 -e 0 -o ${elf} ${obj}
    COMMAND ${M68K_OBJCOPY} -O binary -j .text ${elf} ${bin}
    DEPENDS ${source} ${includes} ${z80_images}
    COMMENT "Assembling 68000 fixture ${name}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QC_FIXTURE_FILES ${bin})
endfunction()

# qc_z80_fixture(<source.s>): produces fixtures/<name>.z80, a Z80 program
# image loaded at Z80 address 0. The object is linked, not copied straight
# out, because the assembler takes a misspelt label for an external symbol and
# only the linker reports it instead of leaving a zero address in the image.
function(qc_z80_fixture source)
  get_filename_component(name ${source} NAME_WE)
  set(obj ${QC_FIXTURE_DIR}/${name}.z80.o)
  set(linked ${QC_FIXTURE_DIR}/${name}.z80.out)
  set(bin ${QC_FIXTURE_DIR}/${name}.z80)
  get_filename_component(src_dir ${source} DIRECTORY)
  file(GLOB includes ${src_dir}/*.inc)
  add_custom_command(
    OUTPUT ${bin}
    COMMAND ${Z80_AS} -I ${src_dir} -o ${obj} ${source}
    COMMAND ${Z80_LD} -Ttext=0 -o ${linked} ${obj}
    COMMAND ${Z80_OBJCOPY} -O binary -j .text ${linked} ${bin}
    DEPENDS ${source} ${includes}
    COMMENT "Assembling Z80 fixture ${name}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QC_FIXTURE_FILES ${bin})
endfunction()
