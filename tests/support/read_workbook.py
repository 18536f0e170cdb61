#!/usr/bin/python3
"""Reads a workbook back for the export tests, independently of the writer.

Prints JSON: for each worksheet in order its name, every cell that has a value
or a border (type, value, number format, horizontal alignment, left border),
the column widths, the page setup and the pictures' anchors and sizes; and
for each part of the zip container its compression method and the speed its
general purpose flags record for deflate (0 normal, 1 maximum, 2 fast,
3 super fast).
"""
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.utils import get_column_letter

NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
}


def cell_value(cell):
    if cell.value is None:
        return None
    if cell.is_date:
        return cell.value.replace(microsecond=0).isoformat()
    return cell.value


def cells_of(sheet):
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            border = cell.border.left.style
            if cell.value is None and border is None:
                continue
            cells[cell.coordinate] = {
                "type": cell.data_type,
                "value": cell_value(cell),
                "format": cell.number_format,
                "align": cell.alignment.horizontal,
                "border": border,
            }
    return cells


def widths_of(sheet):
    widths = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.customWidth and dimension.min and dimension.max:
            for column in range(dimension.min, dimension.max + 1):
                widths[get_column_letter(column)] = dimension.width
    return widths


def print_layout_of(sheet):
    setup = sheet.page_setup
    return {
        "orientation": setup.orientation,
        "paper": int(setup.paperSize) if setup.paperSize is not None else None,
        "fitToPage": bool(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage),
        # Absent attributes take the file format's default of 1.
        "fitWidth": int(setup.fitToWidth) if setup.fitToWidth is not None else 1,
        "fitHeight": int(setup.fitToHeight) if setup.fitToHeight is not None else 1,
    }


def rels(archive, part):
    folder, name = posixpath.split(part)
    rels_path = posixpath.join(folder, "_rels", name + ".rels")
    if rels_path not in archive.namelist():
        return {}
    root = ET.fromstring(archive.read(rels_path))
    return {
        rel.get("Id"): posixpath.normpath(posixpath.join(folder, rel.get("Target")))
        for rel in root.findall("rel:Relationship", NS)
    }


def pictures_by_sheet(path):
    """Anchors straight from the drawing parts (openpyxl needs PIL for pictures)."""
    result = {}
    with zipfile.ZipFile(path) as archive:
        workbook = ET.fromstring(archive.read("xl/workbook.xml"))
        workbook_rels = rels(archive, "xl/workbook.xml")
        for sheet in workbook.findall("m:sheets/m:sheet", NS):
            sheet_part = workbook_rels[sheet.get("{%s}id" % NS["r"])]
            pictures = []
            sheet_rels = rels(archive, sheet_part)
            for drawing in ET.fromstring(archive.read(sheet_part)).findall("m:drawing", NS):
                drawing_part = sheet_rels[drawing.get("{%s}id" % NS["r"])]
                root = ET.fromstring(archive.read(drawing_part))
                for anchor in list(root):
                    start = anchor.find("xdr:from", NS)
                    extent = anchor.find(".//xdr:pic/xdr:spPr/a:xfrm/a:ext", NS)
                    pictures.append({
                        "row": int(start.find("xdr:row", NS).text),
                        "col": int(start.find("xdr:col", NS).text),
                        "cx": int(extent.get("cx")),
                        "cy": int(extent.get("cy")),
                    })
            result[sheet.get("name")] = pictures
    return result


def parts_of(path):
    with zipfile.ZipFile(path) as archive:
        return [{
            "name": info.filename,
            "method": info.compress_type,
            "speed": (info.flag_bits >> 1) & 3,
        } for info in archive.infolist()]


def main(path):
    book = openpyxl.load_workbook(path)
    pictures = pictures_by_sheet(path)
    sheets = [{
        "name": sheet.title,
        "cells": cells_of(sheet),
        "widths": widths_of(sheet),
        "print": print_layout_of(sheet),
        "pictures": pictures.get(sheet.title, []),
    } for sheet in book.worksheets]
    json.dump({"sheets": sheets, "parts": parts_of(path)}, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main(sys.argv[1])
