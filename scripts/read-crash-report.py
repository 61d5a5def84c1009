#!/usr/bin/env python3
"""Reads a crash report's minidump: the exception and where each thread stood.

    scripts/read-crash-report.py REPORT.dmp [build/ARCH/symbols]

Addresses are shown as module+offset; with the build's symbols folder (the
<image>.debug files of the same build) they are resolved to function, file
and line with mingw's addr2line.
"""
import os
import struct
import subprocess
import sys

EXCEPTION_STREAM, MODULE_LIST_STREAM, THREAD_LIST_STREAM, SYSTEM_INFO_STREAM = 6, 4, 3, 7


def main(dump_path, symbols=None):
    data = open(dump_path, 'rb').read()
    signature, version, count, directory = struct.unpack_from('<4I', data, 0)
    if signature != 0x504D444D or version & 0xFFFF != 0xA793:
        sys.exit(f'{dump_path}: not a minidump')
    streams = {}
    for i in range(count):
        kind, _, rva = struct.unpack_from('<3I', data, directory + 12 * i)
        streams[kind] = rva

    x64 = struct.unpack_from('<H', data, streams[SYSTEM_INFO_STREAM])[0] == 9
    prefix = 'x86_64-w64-mingw32-' if x64 else 'i686-w64-mingw32-'
    # The instruction pointer's place in a CONTEXT record.
    ip_offset, ip_format = (0xF8, '<Q') if x64 else (0xB8, '<I')

    modules = []
    at = streams[MODULE_LIST_STREAM]
    for i in range(struct.unpack_from('<I', data, at)[0]):
        base, size, _, _, name_rva = struct.unpack_from('<QIIII', data, at + 4 + 108 * i)
        length = struct.unpack_from('<I', data, name_rva)[0]
        path = data[name_rva + 4:name_rva + 4 + length].decode('utf-16-le')
        modules.append((base, size, path.replace('\\', '/').split('/')[-1]))

    def place(address):
        for base, size, name in modules:
            if base <= address < base + size:
                text = f'{name}+{address - base:#x}'
                debug = symbols and os.path.join(symbols, name + '.debug')
                if debug and os.path.exists(debug):
                    image_base = next(int(line.split()[1], 16) for line in subprocess.run(
                        [prefix + 'objdump', '-p', debug], capture_output=True, text=True).stdout.splitlines()
                        if line.startswith('ImageBase'))
                    text += '  ' + subprocess.run(
                        [prefix + 'addr2line', '-f', '-C', '-i', '-p', '-e', debug, hex(image_base + address - base)],
                        capture_output=True, text=True).stdout.strip().replace('\n', '\n    ')
                return text
        return f'{address:#x} (no module)'

    at = streams[EXCEPTION_STREAM]
    thread, _, code, _, _, address, parameters = struct.unpack_from('<IIIIQQI', data, at)
    info = struct.unpack_from(f'<{parameters}Q', data, at + 40)
    print(f'exception {code:#010x} in thread {thread} at {place(address)}')
    if code == 0xC0000005 and parameters >= 2:
        access = {0: 'read of', 1: 'write to', 8: 'execution at'}.get(info[0], 'access to')
        print(f'  {access} address {info[1]:#x}')

    at = streams[THREAD_LIST_STREAM]
    for i in range(struct.unpack_from('<I', data, at)[0]):
        tid, = struct.unpack_from('<I', data, at + 4 + 48 * i)
        context = struct.unpack_from('<I', data, at + 4 + 48 * i + 44)[0]
        ip, = struct.unpack_from(ip_format, data, context + ip_offset)
        print(f'thread {tid}: {place(ip)}')
    print('modules:')
    for base, size, name in modules:
        print(f'  {base:#018x} {size:#10x} {name}')


if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(*sys.argv[1:])
