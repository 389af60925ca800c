#!/usr/bin/env python3
"""Writes small seed images for image_fuzz into the directory given: a FAT12 volume cut
short, D88 images with mixed sector sizes and statuses, an FDI image, a partition table in
front of a FAT volume, an ISO 9660 mark; NFD r0 and r1 and DIM floppies, NHD, HDI and THD
hard disks with a PC-98 table, and an MBR whose extended partition holds a chain of
logical drives that loops. With a second argument (nfd0, nfd1, dim, nhd, hdi, thd,
logical) only the seeds of that kind are written."""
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


def nfd_r0(fat):
    """Track 0: R 1 of 512 bytes, R 2 of 256 with a data CRC status; track 1: R 1 of 128
    with no address mark. The data is the FAT volume's first bytes."""
    tracks = [[(1, 2, 0x00), (2, 1, 0xB0)], [(1, 0, 0xE0)]]
    header_size = 0x120 + 163 * 26 * 16 + 16
    head = bytearray(header_size)
    head[0:15] = b'T98FDDIMAGE.R0\0'
    struct.pack_into('<IBB', head, 0x110, header_size, 0, 2)
    table = bytearray(b'\xFF' + bytes(15)) * (163 * 26)
    size = 0
    for t, sectors in enumerate(tracks):
        for k, (r, n, status) in enumerate(sectors):
            struct.pack_into('<7B', table, (t * 26 + k) * 16, t // 2, t % 2, r, n, 1, 0,
                             status)
            size += 128 << n
    head[0x120:0x120 + len(table)] = table
    return bytes(head) + fat[:size]


def nfd_r1(fat):
    """Track 0: two sectors, the second stored twice, and a special read of 20 bytes;
    track 2: one sector with a data CRC status."""
    blocks = [
        (0, [(1, 2, 0x00, 0), (2, 1, 0x00, 1)], [(20, 0)]),
        (2, [(1, 2, 0xB0, 0)], []),
    ]
    offsets = [0] * 164
    table = bytearray()
    data = bytearray()
    start = 0x3C0
    for track, sectors, specials in blocks:
        offsets[track] = start + len(table)
        table += struct.pack('<HH12x', len(sectors), len(specials))
        for r, n, status, retry in sectors:
            table += struct.pack('<12B4x', track // 2, track % 2, r, n, 1, 0, status, 0, 0, 0,
                                 retry, 0x90)
            data += fat[len(data):len(data) + (128 << n)] * (retry + 1)
        for length, retry in specials:
            table += struct.pack('<10BIBx', 2, 0, 0, 1, 2, 0, 0, 0, 0, retry, length, 0x90)
            data += b'\xD5' * length * (retry + 1)
    head = bytearray(0x120)
    head[0:15] = b'T98FDDIMAGE.R1\0'
    struct.pack_into('<IBB', head, 0x110, start + len(table), 0, 2)
    head += struct.pack('<164I', *offsets) + bytes(16)
    return bytes(head) + bytes(table) + bytes(data)


def dim(fat):
    """2HD: track 0 stored, 1 not, 2 stored but cut short by the end of the file."""
    head = bytearray(256)
    head[0] = 0
    head[1], head[2], head[3] = 1, 0, 1
    head[0xAB:0xAB + 11] = b'DIFC HEADER'
    return bytes(head) + fat.ljust(8 * 1024, b'\0') + fat[:1000]


def pc98_disk(fat, sector_size, heads, spt, cylinders, parts):
    """An IPL, a PC-98 table of parts (sid, start cylinder, start head, end cylinder) and
    the FAT volume at the start of the last part."""
    disk = bytearray(sector_size * heads * spt * cylinders)
    disk[0:8] = b'\xEB\x06\x90IPL1\0'
    for i, (sid, cylinder, head, end) in enumerate(parts):
        struct.pack_into('<BB2xBBHBBHBBH16s', disk, sector_size + 32 * i, 0xA0, sid, 0, head,
                         cylinder, 0, head, cylinder, spt - 1, heads - 1, end,
                         b'SEED'.ljust(16))
    sid, cylinder, head, end = parts[-1]
    at = ((cylinder * heads + head) * spt) * sector_size
    disk[at:at + len(fat)] = fat[:len(disk) - at]
    return bytes(disk)


def nhd(fat):
    disk = pc98_disk(fat, 256, 2, 4, 4, [(0x84, 1, 0, 1), (0xA1, 2, 0, 3)])
    head = bytearray(512)
    head[0:15] = b'T98HDDIMAGE.R0\0'
    struct.pack_into('<IIHHH', head, 0x110, 512, 4, 2, 4, 256)
    return bytes(head) + disk


def hdi(fat):
    disk = pc98_disk(fat, 512, 3, 2, 3, [(0x81, 1, 0, 2)])
    return struct.pack('<8I', 0, 0, 32, len(disk), 512, 2, 3, 3) + disk


def thd(fat):
    disk = pc98_disk(fat, 256, 8, 33, 1, [(0x21, 0, 1, 0)])
    return struct.pack('<H', 1).ljust(256, b'\0') + disk


def logical(fat):
    """An extended partition from sector 1: records at 1 and 11, each with a FAT drive in
    the sector after it; the second links back to the first's drive."""
    disk = bytearray(512 * 24)

    def record(at, entries):
        for i, (kind, start, count) in enumerate(entries):
            struct.pack_into('<B3sB3sII', disk, at * 512 + 446 + 16 * i, 0, b'\0\0\0', kind,
                             b'\0\0\0', start, count)
        disk[at * 512 + 510:at * 512 + 512] = b'\x55\xAA'

    record(0, [(0x05, 1, 22)])
    record(1, [(0x01, 1, 8), (0x05, 10, 10)])
    record(11, [(0x06, 1, 8), (0x05, 1, 10)])
    disk[2 * 512:2 * 512 + 4096] = fat
    disk[12 * 512:12 * 512 + 4096] = fat
    return bytes(disk)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: make_seeds.py DIRECTORY [KIND]')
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
    pc98 = {
        'nfd0': nfd_r0(fat), 'nfd1': nfd_r1(fat), 'dim': dim(fat), 'nhd': nhd(fat),
        'hdi': hdi(fat), 'thd': thd(fat), 'logical': logical(fat),
    }
    if len(sys.argv) == 3:
        seeds = {sys.argv[2] + '.seed': pc98[sys.argv[2]]}
    else:
        seeds.update({kind + '.seed': data for kind, data in pc98.items()})
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


main()
