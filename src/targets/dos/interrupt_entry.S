// The entry through which a hardware interrupt reaches one of the program's own
// handlers (the keyboard's, interrupt 9).
//
// The interrupt can come while anything runs: the program, DOS, the BIOS, a
// driver, each with a stack and segments of its own. The entry saves every
// register, loads DS, ES and SS with the program's segment, moves to a stack of
// its own, calls the handler (compiled code: a 32-bit near call), puts everything
// back and returns with a 16-bit interrupt frame.
//
// The handler sets the interrupt flag again on its way out, so another interrupt
// may land between its last instructions and the return here; such an entry finds
// the entry busy and runs on the handler stack below the first one.
        .code16
        .text

        .globl  vistador_interrupt_entry
vistador_interrupt_entry:
        cmpb    $0, %cs:entry_busy
        jne     1f
        movb    $1, %cs:entry_busy
        movw    %ss, %cs:interrupted_ss
        movl    %esp, %cs:interrupted_esp
        movw    %cs:vistador_program_segment, %ss
        movl    $handler_stack_top, %esp
        call    run_handler
        movw    %cs:interrupted_ss, %ss
        movl    %cs:interrupted_esp, %esp
        movb    $0, %cs:entry_busy
        iretw
1:      call    run_handler
        iretw

run_handler:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs:vistador_program_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    $0xA000, %ax
        movw    %ax, %fs
        cld
        calll   *%cs:vistador_interrupt_handler
        cli
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        ret

        .data
        .globl  vistador_interrupt_handler
        .balign 4
vistador_interrupt_handler:
        .long   0
interrupted_esp:
        .long   0
interrupted_ss:
        .word   0
entry_busy:
        .byte   0

        .bss
        .balign 4
handler_stack:
        .skip   512
handler_stack_top:
