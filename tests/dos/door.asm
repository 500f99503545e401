; A DOS door of the tests' own, as a .COM: it reads DOOR.SYS and
; DORINFO1.DEF in its current directory, changes into the folder that
; DOOR.SYS line 33 names, opens MARKER.TXT there, and writes what it found
; into RESULT.TXT in the directory it started in, a line each:
;   COM= NAME= SECONDS= MINUTES= FOLDER= (DOOR.SYS lines 1, 10, 18, 19, 33)
;   DCOM= DNAME= (DORINFO1.DEF lines 4 and 7)   CD=OK|FAILED   MARKER=YES|NO
; nasm -f bin door.asm -o DOOR.COM
        org 100h

start:  mov ah, 3Ch                 ; create RESULT.TXT
        xor cx, cx
        mov dx, result_name
        int 21h
        jc quit
        mov [result], ax

        mov dx, doorsys_name
        call read_file
        jc no_doorsys
        mov bp, 1
        mov si, l_com
        call emit_line
        mov bp, 10
        mov si, l_name
        call emit_line
        mov bp, 18
        mov si, l_seconds
        call emit_line
        mov bp, 19
        mov si, l_minutes
        call emit_line
        mov bp, 33
        mov si, l_folder
        call emit_line
        mov bp, 33                  ; keep line 33 as the folder to go to
        call find_line
        mov di, path
        rep movsb
        mov byte [di], 0
        mov [path_end], di
no_doorsys:
        mov dx, dorinfo_name
        call read_file
        jc no_dorinfo
        mov bp, 4
        mov si, l_dcom
        call emit_line
        mov bp, 7
        mov si, l_dname
        call emit_line
no_dorinfo:
        ; the folder without its final backslash, but for a drive's root
        mov di, [path_end]
        mov ax, di
        sub ax, path
        cmp ax, 3
        jbe go
        cmp byte [di - 1], '\'
        jne go
        mov byte [di - 1], 0
go:     mov dl, [path]
        and dl, 0DFh
        sub dl, 'A'
        mov ah, 0Eh                 ; select the folder's drive
        int 21h
        mov ah, 3Bh                 ; change into the folder
        mov dx, path
        int 21h
        mov si, cd_failed
        jc cd_done
        mov si, cd_ok
cd_done:
        call write_z
        mov ax, 3D00h               ; open MARKER.TXT there
        mov dx, marker_name
        int 21h
        mov si, marker_no
        jc marker_done
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov si, marker_yes
marker_done:
        call write_z
        mov ah, 3Eh
        mov bx, [result]
        int 21h
quit:   mov ax, 4C00h
        int 21h

; Reads the file named at DX into buf, its length into [flen]; CF when it
; cannot be opened.
read_file:
        mov ax, 3D00h
        int 21h
        jc .done
        mov bx, ax
        mov ah, 3Fh
        mov cx, 4000
        mov dx, buf
        int 21h
        mov [flen], ax
        mov ah, 3Eh
        int 21h
        clc
.done:  ret

; Line BP (from 1) of buf: SI its start, CX its length.
find_line:
        mov si, buf
        mov di, buf
        add di, [flen]
.skip:  dec bp
        jz .found
.scan:  cmp si, di
        jae .none
        lodsb
        cmp al, 10
        jne .scan
        jmp .skip
.found: mov bx, si
.len:   cmp si, di
        jae .end
        mov al, [si]
        cmp al, 13
        je .end
        cmp al, 10
        je .end
        inc si
        jmp .len
.end:   mov cx, si
        sub cx, bx
        mov si, bx
        ret
.none:  xor cx, cx
        ret

; The label at SI, then line BP of buf, then CR LF.
emit_line:
        call write_z
        call find_line
        call write_cx
        mov si, crlf
        jmp write_z

; Writes the NUL-ended text at SI to RESULT.TXT.
write_z:
        mov di, si
        xor cx, cx
.count: cmp byte [di], 0
        je write_cx
        inc di
        inc cx
        jmp .count
; Writes CX bytes from SI.
write_cx:
        mov dx, si
        mov bx, [result]
        mov ah, 40h
        int 21h
        ret

result_name  db 'RESULT.TXT', 0
doorsys_name db 'DOOR.SYS', 0
dorinfo_name db 'DORINFO1.DEF', 0
marker_name  db 'MARKER.TXT', 0
l_com        db 'COM=', 0
l_name       db 'NAME=', 0
l_seconds    db 'SECONDS=', 0
l_minutes    db 'MINUTES=', 0
l_folder     db 'FOLDER=', 0
l_dcom       db 'DCOM=', 0
l_dname      db 'DNAME=', 0
cd_ok        db 'CD=OK', 13, 10, 0
cd_failed    db 'CD=FAILED', 13, 10, 0
marker_yes   db 'MARKER=YES', 13, 10, 0
marker_no    db 'MARKER=NO', 13, 10, 0
crlf         db 13, 10, 0
result       dw 0
flen         dw 0
path_end     dw path
path         times 80 db 0
buf:
