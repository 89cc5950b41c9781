#!/usr/bin/python3
"""Prints what real readers find in an office file, as one JSON object on stdout.

  read_document.py FILE

DOCX (python-docx): {"kind": "docx", "title", "subject", "paragraphs": [{"style", "text"}], "tables":
[[[cell text, ...] per row] per table]}.
PDF (poppler and qpdf): {"kind": "pdf", "info": {pdfinfo fields}, "pages", "text" (pdftotext
-layout off), "check" (qpdf --check output)}.
PPTX (zipfile and ElementTree; no Debian package reads PowerPoint): {"kind": "pptx", "title",
"theme" (the theme's name), "masters", "layouts", "slides": [{"title", "texts" (the other
paragraphs, in order), "background" (RRGGBB or "")}]}. The package is checked first: every part
has a content type and every internal relationship names a part that exists.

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
        "tables": [[[cell.text for cell in row.cells] for row in table.rows] for table in document.tables],
    }


PPTX_NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "ct": "http://schemas.openxmlformats.org/package/2006/content-types",
    "dc": "http://purl.org/dc/elements/1.1/",
}
RELATIONSHIP_ID = "{%s}id" % PPTX_NS["r"]


def is_pptx(path):
    import zipfile

    with zipfile.ZipFile(path) as archive:
        return "ppt/presentation.xml" in archive.namelist()


def part_relationships(archive, part):
    """The relationships of `part` as {id: (type, resolved part name)}; internal ones only."""
    import posixpath
    from xml.etree import ElementTree

    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", name + ".rels")
    if rels not in archive.namelist():
        return {}
    out = {}
    for rel in ElementTree.fromstring(archive.read(rels)).findall("rel:Relationship", PPTX_NS):
        if rel.get("TargetMode") == "External":
            continue
        target = rel.get("Target", "")
        resolved = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        out[rel.get("Id")] = (rel.get("Type", "").rsplit("/", 1)[-1], resolved)
    return out


def check_package(archive):
    import posixpath
    from xml.etree import ElementTree

    names = set(archive.namelist())
    types = ElementTree.fromstring(archive.read("[Content_Types].xml"))
    defaults = {d.get("Extension", "").lower() for d in types.findall("ct:Default", PPTX_NS)}
    overrides = {o.get("PartName", "").lstrip("/") for o in types.findall("ct:Override", PPTX_NS)}
    problems = []
    for name in sorted(names):
        if name.endswith("/") or name == "[Content_Types].xml":
            continue
        # Not splitext: the extension of "_rels/.rels" is "rels".
        base = posixpath.basename(name)
        extension = base.rsplit(".", 1)[1].lower() if "." in base else ""
        if name not in overrides and extension not in defaults:
            problems.append(f"{name} has no content type")
    for missing in sorted(overrides - names):
        problems.append(f"the content type of {missing} names no part")
    for rels in sorted(n for n in names if n.endswith(".rels")):
        folder = posixpath.dirname(posixpath.dirname(rels))
        source = posixpath.join(folder, posixpath.basename(rels)[: -len(".rels")])
        for rel_id, (_, target) in part_relationships(archive, source).items():
            if target not in names:
                problems.append(f"{rels} {rel_id} points at {target}, which is missing")
    if problems:
        raise RuntimeError("; ".join(problems))


def paragraph_text(paragraph):
    return "".join(t.text or "" for t in paragraph.iter("{%s}t" % PPTX_NS["a"]))


def read_slide(archive, part):
    from xml.etree import ElementTree

    root = ElementTree.fromstring(archive.read(part))
    fill = root.find("p:cSld/p:bg/p:bgPr/a:solidFill/a:srgbClr", PPTX_NS)
    title, texts = "", []
    for shape in root.iter("{%s}sp" % PPTX_NS["p"]):
        placeholder = shape.find("p:nvSpPr/p:nvPr/p:ph", PPTX_NS)
        paragraphs = [paragraph_text(p) for p in shape.findall("p:txBody/a:p", PPTX_NS)]
        if placeholder is not None and placeholder.get("type") in ("title", "ctrTitle"):
            title = " ".join(p for p in paragraphs if p)
        else:
            texts.extend(p for p in paragraphs if p)
    return {"title": title, "texts": texts, "background": fill.get("val", "") if fill is not None else ""}


def read_pptx(path):
    import zipfile
    from xml.etree import ElementTree

    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            raise RuntimeError(f"{bad} fails its CRC check")
        check_package(archive)
        package = part_relationships(archive, "")
        main = next(target for kind, target in package.values() if kind == "officeDocument")
        relations = part_relationships(archive, main)
        presentation = ElementTree.fromstring(archive.read(main))
        slides = [
            read_slide(archive, relations[s.get(RELATIONSHIP_ID)][1])
            for s in presentation.findall("p:sldIdLst/p:sldId", PPTX_NS)
        ]
        masters = [relations[m.get(RELATIONSHIP_ID)][1] for m in presentation.findall("p:sldMasterIdLst/p:sldMasterId", PPTX_NS)]
        layouts = set()
        theme = ""
        for master in masters:
            for kind, target in part_relationships(archive, master).values():
                if kind == "slideLayout":
                    layouts.add(target)
                elif kind == "theme":
                    theme = ElementTree.fromstring(archive.read(target)).get("name", "")
        title = ""
        core = next((t for kind, t in package.values() if kind == "core-properties"), None)
        if core is not None:
            found = ElementTree.fromstring(archive.read(core)).find("dc:title", PPTX_NS)
            title = found.text or "" if found is not None else ""
    return {
        "kind": "pptx",
        "title": title,
        "theme": theme,
        "masters": len(masters),
        "layouts": len(layouts),
        "slides": slides,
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
            result = read_pptx(path) if is_pptx(path) else read_docx(path)
        else:
            raise RuntimeError(f"not a DOCX, PPTX or PDF file (starts with {head!r})")
    except Exception as error:  # every reader failure is the test's failure
        print(f"read_document.py: {path}: {error}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
