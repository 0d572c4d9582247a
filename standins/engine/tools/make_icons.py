#!/usr/bin/env python3
# Draws the 16x16 icons of the engine's components folder files (toolbox items, templates,
# the example): a coloured square with a letter. Run: make_icons.py <components folder> [<examples folder>].
import struct, zlib, sys, os
# 5x7 glyphs for the letters the icons use.
G = {
 'G':["01110","10001","10000","10111","10001","10001","01110"],
 'R':["11110","10001","10001","11110","10100","10010","10001"],
 'L':["10000","10000","10000","10000","10000","10000","11111"],
 'T':["11111","00100","00100","00100","00100","00100","00100"],
 'A':["01110","10001","10001","11111","10001","10001","10001"],
 'S':["01111","10000","10000","01110","00001","00001","11110"],
 'C':["01110","10001","10000","10000","10000","10001","01110"],
 'B':["11110","10001","10001","11110","10001","10001","11110"],
 'K':["10001","10010","10100","11000","10100","10010","10001"],
 'I':["01110","00100","00100","00100","00100","00100","01110"],
 'H':["10001","10001","10001","11111","10001","10001","10001"],
 'P':["11110","10001","10001","11110","10000","10000","10000"],
 'D':["11110","10001","10001","10001","10001","10001","11110"],
 'E':["11111","10000","10000","11110","10000","10000","11111"],
 'N':["10001","11001","10101","10011","10001","10001","10001"],
 'F':["11111","10000","10000","11110","10000","10000","10000"],
 'W':["10001","10001","10001","10101","10101","10101","01010"],
 'X':["10001","10001","01010","00100","01010","10001","10001"],
 'Q':["01110","10001","10001","10001","10101","10010","01101"],
 'M':["10001","11011","10101","10101","10001","10001","10001"],
}
def png(path, letter, rgb):
    W=H=16
    px=[[(0,0,0,0)]*W for _ in range(H)]
    r,g,b=rgb
    for y in range(1,15):
        for x in range(1,15):
            edge = x in (1,14) or y in (1,14)
            px[y][x]=(max(r-60,0),max(g-60,0),max(b-60,0),255) if edge else (r,g,b,255)
    glyph=G[letter]
    for gy,row in enumerate(glyph):
        for gx,ch in enumerate(row):
            if ch=='1':
                for dy in range(1):
                    px[4+gy][5+gx+0]=(255,255,255,255)
    raw=b''.join(b'\x00'+b''.join(struct.pack('BBBB',*p) for p in row) for row in px)
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    data=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',W,H,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
    os.makedirs(os.path.dirname(path),exist_ok=True)
    open(path,'wb').write(data)
base=sys.argv[1]
tb=base+'/ToolBox/Icons/'
for name,letter,col in [('Grid','G',(52,101,164)),('Record','R',(78,154,6)),('Label','L',(117,80,123)),('TextBox','T',(193,125,17)),
    ('TextArea','A',(193,125,17)),('ListBox','S',(196,160,0)),('CheckBox','C',(206,92,0)),('Button','B',(204,0,0)),
    ('Link','K',(32,74,135)),('Image','I',(92,53,102)),('Hidden','H',(85,87,83)),('Panel','P',(143,89,2)),
    ('Page','P',(46,52,54)),('Site','W',(32,74,135)),('Connection','D',(78,154,6)),('Table','T',(85,87,83)),
    ('Form','F',(85,87,83)),('Paragraph','Q',(85,87,83)),('Heading','H',(85,87,83)),('Horizontal','E',(85,87,83))]:
    png(tb+name+'.png',letter,col)
wz=base+'/Wizards/Icons/'
for name,letter,col in [('BlankProject','N',(52,101,164)),('SimpleSite','S',(78,154,6)),('BlankPage','N',(46,52,54)),('TwoColumns','M',(117,80,123))]:
    png(wz+name+'.png',letter,col)
png(base+'/Examples/Welcome/Welcome.png','W',(206,92,0))
# The sample project's own icon, when the examples folder is given too.
if len(sys.argv) > 2:
    png(sys.argv[2]+'/Demo/Demo.png','D',(52,101,164))
