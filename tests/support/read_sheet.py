#!/usr/bin/python3
"""Prints what real readers find in a spreadsheet file, as one JSON object on stdout.

  read_sheet.py FILE

XLSX (python3-openpyxl): {"kind": "xlsx", "sheets": [{"name", "rows": [[value, ...]]}]}, each
value as openpyxl reads it (numbers stay numbers, empty cells are null). CSV (Python's csv):
{"kind": "csv", "sheets": [{"name": "", "rows": [[text, ...]]}]}.

Any reader error ends with a non-zero status and the reader's words on stderr, so a test that
runs this script fails rather than skips when a file cannot be read.
"""
import csv
import json
import sys


def read_xlsx(path):
    import openpyxl  # python3-openpyxl

    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    sheets = []
    for sheet in book.worksheets:
        sheets.append({"name": sheet.title, "rows": [list(row) for row in sheet.iter_rows(values_only=True)]})
    return {"kind": "xlsx", "sheets": sheets}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as handle:
        return {"kind": "csv", "sheets": [{"name": "", "rows": [row for row in csv.reader(handle)]}]}


def main():
    if len(sys.argv) != 2:
        print("usage: read_sheet.py FILE", file=sys.stderr)
        return 2
    path = sys.argv[1]
    try:
        with open(path, "rb") as handle:
            head = handle.read(4)
        result = read_xlsx(path) if head.startswith(b"PK\x03\x04") else read_csv(path)
    except Exception as error:  # every reader failure is the test's failure
        print(f"read_sheet.py: {path}: {error}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=False, default=str)
    return 0


if __name__ == "__main__":
    sys.exit(main())
