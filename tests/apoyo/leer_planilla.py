#!/usr/bin/env python3
"""Prints the cells of a spreadsheet file (.xlsx) as the tests read them:
a line "#hoja NAME" per sheet, then one line per row, its cells separated by
TAB, each as KIND:VALUE[:NUMBER FORMAT], KIND being n (number), d (date),
s (text) or empty for an empty cell, with a leading * when bold."""
import datetime
import sys

import openpyxl


def celda(c):
    if c.value is None:
        return ""
    negrita = "*" if c.font is not None and c.font.b else ""
    if isinstance(c.value, datetime.datetime):
        return f"{negrita}d:{c.value.date().isoformat()}:{c.number_format}"
    if isinstance(c.value, (int, float)):
        return f"{negrita}n:{c.value!r}:{c.number_format}"
    return f"{negrita}s:{c.value}"


def main():
    libro = openpyxl.load_workbook(sys.argv[1])
    salida = []
    for hoja in libro.worksheets:
        salida.append(f"#hoja {hoja.title}")
        for fila in hoja.iter_rows():
            salida.append("\t".join(celda(c) for c in fila).rstrip("\t"))
    sys.stdout.buffer.write(("\n".join(salida) + "\n").encode("utf-8"))


main()
