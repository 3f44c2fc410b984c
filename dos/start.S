// The start-up of VISTADOR.COM. DOS loads the file at offset 100h of a segment
// that begins with the PSP, with CS = DS = ES = SS on it and SP at its top. The
// compiled code runs in that one segment with 32-bit registers (it needs a 386):
// the upper half of ESP must be zero, DS = ES = SS, the direction flag clear, and
// FS holds display memory (A000h) for the whole run.
        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss

        // A 386 or later? Up to here and in this test, 8086 instructions only.
        // Flags bits 12-15 cannot be cleared on an 8086 or 80186 and cannot be
        // set on a 286 in real mode; a 386 takes both.
        pushfw
        popw    %cx
        movw    %cx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        testw   $0xF000, %ax
        jz      no_386

        movzwl  %sp, %esp

        // .bss: zero, as DOS leaves it whatever the memory held before.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %ds, vistador_program_segment

        movw    $0xA000, %ax
        movw    %ax, %fs

        // The global constructors, in order.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b

2:      calll   main
        // Function 4Ch with main's result as the exit status.
        movb    $0x4C, %ah
        int     $0x21

        // Function 09h writes the text up to its '$'; then status 1.
no_386: movw    $no_386_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
no_386_text:
        .ascii  "VISTADOR.COM needs a 386 or later.\r\n$"

        .bss
        .globl  vistador_program_segment
        .balign 2
vistador_program_segment:
        .skip   2
