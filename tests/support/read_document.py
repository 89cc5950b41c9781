#!/usr/bin/python3
"""Prints what real readers find in an office file, as one JSON object on stdout.

  read_document.py FILE

DOCX (python-docx): {"kind": "docx", "title", "subject", "paragraphs": [{"style", "text"}]}.
PDF (poppler and qpdf): {"kind": "pdf", "info": {pdfinfo fields}, "pages", "text" (pdftotext
-layout off), "check" (qpdf --check output)}.

Any reader error ends with a non-zero status and the reader's words on stderr, so a test that
runs this script fails rather than skips when a file cannot be read.
"""
import json
import subprocess
import sys


def read_docx(path):
    import docx  # python3-docx

    document = docx.Document(path)
    core = document.core_properties
    return {
        "kind": "docx",
        "title": core.title or "",
        "subject": core.subject or "",
        "paragraphs": [
            {"style": p.style.name if p.style is not None else "", "text": p.text}
            for p in document.paragraphs
        ],
    }


def run(command):
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def read_pdf(path):
    info = {}
    for line in run(["pdfinfo", "-enc", "UTF-8", path]).splitlines():
        key, sep, value = line.partition(":")
        if sep:
            info[key.strip()] = value.strip()
    check = run(["qpdf", "--check", path])
    text = run(["pdftotext", "-enc", "UTF-8", path, "-"])
    return {
        "kind": "pdf",
        "info": info,
        "pages": int(info.get("Pages", "0")),
        "text": text,
        "check": check,
    }


def main():
    if len(sys.argv) != 2:
        print("usage: read_document.py FILE", file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as handle:
        head = handle.read(5)
    try:
        if head.startswith(b"%PDF-"):
            result = read_pdf(path)
        elif head.startswith(b"PK\x03\x04"):
            result = read_docx(path)
        else:
            raise RuntimeError(f"not a DOCX or PDF file (starts with {head!r})")
    except Exception as error:  # every reader failure is the test's failure
        print(f"read_document.py: {path}: {error}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
