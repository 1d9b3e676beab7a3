#!/usr/bin/python3
"""Dumps a saved .xls workbook as JSON for the spreadsheet integration tests:
sheet names in order, every non-empty cell with its type, merged ranges,
hyperlinks, the border line styles of every cell that has one, and each
cell's alignment (horizontal, vertical, indent level, shrink to fit)."""
import json
import sys

import xlrd

TYPES = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_EMPTY: "empty",
         xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_DATE: "date"}

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": []}
for sheet in book.sheets():
    cells = {}
    borders = {}
    aligns = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            key = f"{r + 1},{c + 1}"
            if cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                cells[key] = [TYPES[cell.ctype], cell.value]
            b = book.xf_list[cell.xf_index].border
            lines = [b.top_line_style, b.bottom_line_style, b.left_line_style, b.right_line_style]
            if any(lines):
                borders[key] = lines
            a = book.xf_list[cell.xf_index].alignment
            aligns[key] = [a.hor_align, a.vert_align, a.indent_level, a.shrink_to_fit]
    out["sheets"].append({
        "name": sheet.name,
        "cells": cells,
        "borders": borders,
        "alignments": aligns,
        "merged": [[r0 + 1, c0 + 1, r1, c1] for (r0, r1, c0, c1) in sheet.merged_cells],
        "links": [{"row": h.frowx + 1, "column": h.fcolx + 1, "type": h.type,
                   "textmark": h.textmark, "desc": h.desc, "url": h.url_or_path}
                  for h in sheet.hyperlink_list],
    })
json.dump(out, sys.stdout, ensure_ascii=False)
