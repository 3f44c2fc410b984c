/* VISTADOR.COM: one flat image loaded at offset 100h of its segment; code, data and
   .bss share the segment with the stack, which DOS starts at its top. */
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame*) *(.fini_array*) }
}

/* A 4 KiB stack below the top of the segment. */
ASSERT(__bss_end <= 0xF000, "VISTADOR.COM: the program leaves no room for its stack")
