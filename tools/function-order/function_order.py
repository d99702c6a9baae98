#!/usr/bin/env python3
"""The steps of scripts/function-order that read programs and their runs.

  function_order.py name INSTRUMENTED OPTIMISED OUT RECORD...
      Names the first calls recorded by the instrumented program (FunctionOrderRecorder.cpp) and
      writes to OUT those the optimised program has, each followed by the copies the compiler made
      of it there (NAME.constprop.0, NAME.isra.0, ...), in the order of their first call; the
      records are read in the order given, each adding the functions the earlier ones lacked.

  function_order.py watch PROGRAM OUT
      Waits for a process of PROGRAM, then reads which pages of PROGRAM's file are mapped in it
      every tenth of a second until it ends, and writes their union to OUT.

  function_order.py touched OPTIMISED PAGES ORDER
      Appends to ORDER, in address order, the functions of OPTIMISED's code that lie on a page of
      PAGES and that ORDER lacks.
"""

import json
import os
import struct
import subprocess
import sys
import time

PAGE = 4096


def functions(program):
    """(address, size, name) of each function of `program`'s symbol table."""
    listing = subprocess.run(["nm", "--defined-only", "-S", "-n", program],
                             capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            yield int(fields[0], 16), int(fields[1], 16), fields[3]


def name(instrumented, optimised, out, records):
    at = {}
    for address, _, symbol in functions(instrumented):
        at.setdefault(address, symbol)
    present = set()
    copies = {}
    for _, _, symbol in functions(optimised):
        present.add(symbol)
        base, dot, _ = symbol.partition(".")
        if dot and not symbol.endswith(".cold"):
            copies.setdefault(base, []).append(symbol)
    order, seen, unnamed = [], set(), 0
    for record in records:
        with open(record) as lines:
            for line in lines:
                symbol = at.get(int(line, 16))
                if symbol is None:
                    unnamed += 1
                    continue
                if symbol in seen:
                    continue
                seen.add(symbol)
                if symbol in present:
                    order.append(symbol)
                order.extend(copy for copy in copies.get(symbol, []) if copy not in seen)
                seen.update(copies.get(symbol, []))
    with open(out, "w") as file:
        file.writelines(symbol + "\n" for symbol in order)
    print(f"{len(order)} functions in first-call order ({unnamed} recorded addresses had no name)")


def mapped_pages(pid, program):
    pages = set()
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for line in maps:
            fields = line.split()
            if len(fields) < 6 or fields[5] != program:
                continue
            low, high = (int(x, 16) for x in fields[0].split("-"))
            offset = int(fields[2], 16)
            pagemap.seek(low // PAGE * 8)
            entries = pagemap.read((high - low) // PAGE * 8)
            for i in range(len(entries) // 8):
                if struct.unpack_from("<Q", entries, i * 8)[0] >> 63:
                    pages.add(offset // PAGE + i)
    return pages


def watch(program, out):
    program = os.path.realpath(program)
    pid, pages = None, set()
    deadline = time.time() + 600
    while pid is None and time.time() < deadline:
        for entry in os.listdir("/proc"):
            try:
                if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == program:
                    pid = int(entry)
                    break
            except OSError:
                pass
        time.sleep(0.02)
    while pid is not None:
        try:
            pages |= mapped_pages(pid, program)
        except OSError:
            break
        time.sleep(0.1)
    with open(out, "w") as file:
        json.dump(sorted(pages), file)
    print(f"{len(pages)} pages of {program} were mapped")


def touched(optimised, pages_file, order_file):
    with open(pages_file) as file:
        pages = set(json.load(file))
    with open(order_file) as file:
        order = set(line.strip() for line in file)
    # The file offset of an address: the loadable segments say where each lies in the file.
    headers = subprocess.run(["readelf", "-lW", optimised], capture_output=True, text=True,
                             check=True).stdout
    segments = []
    for line in headers.splitlines():
        fields = line.split()
        if fields and fields[0] == "LOAD":
            segments.append((int(fields[2], 16), int(fields[1], 16), int(fields[4], 16)))
    added = []
    for address, size, symbol in functions(optimised):
        if symbol in order or symbol.endswith(".cold"):
            continue
        for start, offset, length in segments:
            if start <= address < start + length:
                first = (address - start + offset) // PAGE
                last = (address + max(size, 1) - 1 - start + offset) // PAGE
                if any(page in pages for page in range(first, last + 1)):
                    added.append(symbol)
                break
    with open(order_file, "a") as file:
        file.writelines(symbol + "\n" for symbol in added)
    print(f"{len(added)} functions on pages the run touched were added")


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "name":
        name(arguments[0], arguments[1], arguments[2], arguments[3:])
    elif command == "watch":
        watch(arguments[0], arguments[1])
    elif command == "touched":
        touched(*arguments)
    else:
        sys.exit(__doc__)
