; Shows the sixteen colours side by side in the display window, so that the
; test can learn which pixel colour the emulator gives each colour number
; and where the window lies in its snapshot: hires bitmap mode with an empty
; bitmap, where each cell shows the low half of its screen byte; every cell
; white on a black border but for cells 0 to 15 of row 12, which show the
; colours 0 to 15. It returns with the picture up.

dest = $fb

        * = $c000
        sei
        ; The bitmap at $2000, all clear.
        lda #$00
        tay
        ldx #$20
        stx dest + 1
        sty dest
-       sta (dest),y
        iny
        bne -
        inc dest + 1
        ldx dest + 1
        cpx #$40
        bne -
        ; The screen memory at $0400: white everywhere...
        lda #$01
        ldx #$00
-       sta $0400,x
        sta $0500,x
        sta $0600,x
        sta $06e8,x
        inx
        bne -
        ; ...but colour n in cell n of row 12.
        ldx #$0f
-       txa
        sta $0400 + 12 * 40 + 12,x
        dex
        bpl -
        ; Bitmap mode in bank 0: screen $0400, bitmap $2000, black border.
        lda #$3b
        sta $d011
        lda #$08
        sta $d016
        lda #$18
        sta $d018
        lda #$00
        sta $d020
        sta $d021
        rts

