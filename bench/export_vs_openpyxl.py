#!/usr/bin/python3
"""Export of N records to a workbook and to text by bench_export, side by side with openpyxl writing
the same rows in its write-only mode: wall time and peak memory (max RSS) of each, in one run.

Run with Debian's interpreter (python3-openpyxl lives there):
    /usr/bin/python3 bench/export_vs_openpyxl.py build/bin/bench_export [RECORDS]
"""
import os, subprocess, sys, tempfile, time

OPENPYXL_WRITER = r'''
import sys, time, openpyxl
rows = []
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for line in f.read().split("\r\n")[:-1]:
        rows.append(line.split("\t"))
def cell(v):
    try:
        return float(v) if "." in v or "E" in v else int(v)
    except ValueError:
        return v if v else None
start = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Overview")
ws.append(rows[0])
for r in rows[1:]:
    ws.append([cell(v) for v in r])
wb.save(sys.argv[2])
print(int((time.perf_counter() - start) * 1000))
'''


def measure(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    out = proc.stdout.read().decode().strip()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return int(out), wall, usage.ru_maxrss / 1024.0


def main():
    bench = sys.argv[1]
    records = sys.argv[2] if len(sys.argv) > 2 else "10000"
    with tempfile.TemporaryDirectory() as d:
        text = os.path.join(d, "export.txt")
        ours_text = measure([bench, "text", records, text])
        ours_book = measure([bench, "xlsx", records, os.path.join(d, "export.xlsx")])
        theirs = measure(["/usr/bin/python3", "-c", OPENPYXL_WRITER, text, os.path.join(d, "openpyxl.xlsx")])
    print(f"{records} records        write ms   process s   peak RSS MiB")
    for name, (ms, wall, rss) in (("text (ours)", ours_text), ("workbook (ours)", ours_book),
                                  ("workbook (openpyxl)", theirs)):
        print(f"{name:22} {ms:9d} {wall:11.2f} {rss:14.1f}")
    print(f"workbook time ratio ours/openpyxl: {ours_book[0] / max(theirs[0], 1):.2f}")
    print(f"workbook peak memory ratio ours/openpyxl: {ours_book[2] / theirs[2]:.2f}")


if __name__ == "__main__":
    main()
