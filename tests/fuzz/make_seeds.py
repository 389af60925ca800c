#!/usr/bin/env python3
"""Writes small seed images for image_fuzz into the directory given: a FAT12 volume cut short, D88 images with mixed sector sizes and statuses, an
FDI image, a partition table in front of a FAT volume, and an ISO 9660 mark."""
import os
import struct
import sys


def boot_sector(bytes_per_sector=512, per_cluster=1, reserved=1, fats=2, root=16,
                total=64, per_fat=1):
    b = bytearray(512)
    b[0:3] = b'\xEB\x3C\x90'
    struct.pack_into('<HBHBHHBH', b, 0x0B, bytes_per_sector, per_cluster, reserved, fats,
                     root, total, 0xF8, per_fat)
    b[510:512] = b'\x55\xAA'
    return bytes(b)


def fat_volume(**kw):
    boot = boot_sector(**kw)
    size = kw.get('bytes_per_sector', 512)
    fat = bytes([0xF8, 0xFF, 0xFF, 0x03, 0x40, 0x00]).ljust(size, b'\0')
    return (boot.ljust(size, b'\0') + fat + fat).ljust(size * 8, b'\0')


def d88(tracks, table=164):
    """tracks: a list of tracks, each a list of (R, size, status) sectors; table: the
    entries of the track table (some writers keep 160)."""
    header_size = 0x20 + 4 * table
    body = bytearray()
    offsets = [0] * table
    for t, sectors in enumerate(tracks):
        offsets[t] = header_size + len(body)
        for r, size, status in sectors:
            n = max(0, (size - 1).bit_length() - 7)
            body += struct.pack('<BBBBHBBB5xH', t // 2, t % 2, r, n, len(sectors), 0, 0,
                                status, size)
            body += bytes([r]) * size
    header = bytearray(header_size)
    header[0:4] = b'SEED'
    struct.pack_into('<I', header, 0x1C, header_size + len(body))
    struct.pack_into('<%dI' % table, header, 0x20, *offsets)
    return bytes(header) + bytes(body)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_seeds.py DIRECTORY')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    fat = fat_volume()
    boot0 = fat_volume(bytes_per_sector=128, reserved=1, per_fat=1, total=32)
    mbr = bytearray(512)
    struct.pack_into('<B3sB3sII', mbr, 446, 0x80, b'\0\0\0', 0x01, b'\0\0\0', 1, 8)
    struct.pack_into('<B3sB3sII', mbr, 462, 0x00, b'\0\0\0', 0x83, b'\0\0\0', 9, 4)
    mbr[510:512] = b'\x55\xAA'
    boot_first = boot_sector(total=8)
    seeds = {
        'fat12.img': fat,
        'fat12_128.img': boot0,
        'fat12_short.img': fat[:700],
        'boot_only.img': boot_first,
        'mbr.img': bytes(mbr) + fat + bytes(2048),
        'd88_mixed.d88': d88([[(2, 256, 0), (1, 512, 0), (3, 128, 0xB0)],
                              [(1, 1024, 0xE0), (2, 0, 0)]]),
        'd88_short_table.d88': d88([[(1, 256, 0), (2, 256, 0)], [(1, 128, 0)]], table=160),
        'd88_boot.d88': d88([[(1, 512, 0)]])[:0x2B0 + 16] + fat[:512],
        'fdi.fdi': struct.pack('<8I', 0, 0x30, 32, len(fat), 512, 2, 2, 2) + fat,
        'iso.iso': bytes(32769) + b'CD001' + bytes(2043),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


main()
