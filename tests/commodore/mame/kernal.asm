; A KERNAL of the tests' own for the emulator's C64, in place of the
; machine's: it brings the machine to the state a program finds after the
; real one has started BASIC (processor port, CIAs quiet, VIC-II in its
; start-up mode, zero page and the system area cleared, the interrupt
; vectors in RAM), then idles with interrupts off until the test's script
; gives it a program to run: the script puts the program into RAM, its
; start address into start_address and 1 into start_flag, and the KERNAL
; calls it (and idles again if it returns). The processor is never stopped
; in the middle of an instruction to be sent elsewhere. The routines of the
; jump table return at once with nothing done: "no key", "no error".

;
; The code sits in the upper 4 KiB: MAME holds the processor port's lines
; low until the port is first written, and the test's PLA shows that part
; of the KERNAL then, so that the reset finds its vector.

; In the free bytes at the end of page 2, which no program here uses.
start_flag      = $02f8
start_address   = $02f9

        * = $e000
        !fill $1000, $00

        * = $f000
reset:
        sei
        cld
        ldx #$ff
        txs
        ; The processor port: bits 0 to 2 outputs, BASIC, KERNAL and I/O in.
        lda #$2f
        sta $00
        lda #$37
        sta $01
        ; No interrupts from either CIA, and none pending.
        lda #$7f
        sta $dc0d
        sta $dd0d
        lda $dc0d
        lda $dd0d
        ; CIA 1 port A drives the keyboard columns, port B reads the rows.
        lda #$ff
        sta $dc02
        lda #$00
        sta $dc03
        ; CIA 2 port A: the VIC-II's bank, bank 0 ($0000 to $3FFF).
        lda #$3f
        sta $dd02
        lda #$03
        sta $dd00
        ; Zero page (the port aside) and pages 2 and 3 cleared.
        lda #$00
        ldx #$02
-       sta $00,x
        inx
        bne -
-       sta $0200,x
        sta $0300,x
        inx
        bne -
        ; The VIC-II's registers as the machine starts them: text mode,
        ; 25 rows and 40 columns, screen at $0400, characters at $1000,
        ; light blue border on blue, no sprites, no raster interrupt.
        ldx #vic_end - vic_start - 1
-       lda vic_start,x
        sta $d000,x
        dex
        bpl -
        lda #$0f
        sta $d019
        ; The interrupt vectors in RAM, as programs expect to find them.
        lda #<default_irq
        sta $0314
        lda #>default_irq
        sta $0315
        lda #<default_nmi
        sta $0318
        lda #>default_nmi
        sta $0319
idle:
        lda start_flag
        beq idle
        lda #$00
        sta start_flag
        jsr call
        jmp idle
call:   jmp (start_address)

; The VIC-II's registers $D000 to $D02E.
vic_start:
        !fill 16, $00           ; $D000-$D00F: sprite positions
        !byte $00               ; $D010: sprite X high bits
        !byte $1b               ; $D011: text mode, display on, 25 rows, scroll 3
        !byte $00               ; $D012: raster compare
        !byte $00, $00          ; $D013-$D014: light pen
        !byte $00               ; $D015: sprites off
        !byte $c8               ; $D016: 40 columns, no multicolour
        !byte $00               ; $D017: sprite Y expansion
        !byte $15               ; $D018: screen $0400, characters $1000
        !byte $00               ; $D019: interrupt latch (cleared below)
        !byte $00               ; $D01A: no interrupts
        !fill 5, $00            ; $D01B-$D01F: sprite priority, modes, collisions
        !byte $0e               ; $D020: border light blue
        !byte $06               ; $D021: background blue
        !byte $01, $02, $03     ; $D022-$D024: the other backgrounds
        !byte $04, $00          ; $D025-$D026: sprite multicolours
        !fill 8, $01            ; $D027-$D02E: sprite colours
vic_end:

; The processor's interrupt: the registers saved as the machine saves them,
; then through the vector in RAM (BRK as an interrupt too).
irq:
        pha
        txa
        pha
        tya
        pha
        jmp ($0314)
default_irq:
        lda $dc0d
        lda #$0f
        sta $d019
        pla
        tay
        pla
        tax
        pla
nmi_return:
        rti
nmi:
        jmp ($0318)
default_nmi:
        rti

; A routine of the jump table: nothing done, no error, no key.
nothing:
        lda #$00
        clc
        rts

; The jump table from $FF81 (CINT) to $FFF3 (IOBASE), three bytes each.
        * = $ff81
        !for entry, 0, 38 {
        jmp nothing
        }

        * = $fffa
        !word nmi, reset, irq
