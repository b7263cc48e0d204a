#!/usr/bin/env python3
"""Writes two presentation folders of N records per form for quelvara-cli
comparar: the earlier one, and the current one with about 1 % of the records
withdrawn, 1 % added and 1 % with another amount, in another order.
    comparar_generar.py ANTERIOR ACTUAL N"""
import os
import random
import sys

anterior, actual, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
sello = "00123" "20260101" "20261231"
version = "2.00".ljust(10)


def persona(formula, ref, imp, cuit):
    cabeza = sello + formula + "%06d" % (ref % 1000000) + "PP"[0] + "1" + ("G" if formula == "2929" else "H")
    cabeza += cuit + ("DEUDOR %d" % ref).ljust(50) + "CALLE".ljust(50) + "00123" + "LOCALIDAD".ljust(25) + "01"
    cabeza += "1000".ljust(8)
    if formula == "2929":
        l = cabeza + "20301231" + "%011d" % imp + "00500" + "FIJA".ljust(10) + "012" + "003" + " " * 20
        l += " " * 12 + "%011d" % (imp * 2 // 3) + version
        assert len(l) == 278
    else:
        l = cabeza + "0000000001" + "0000000002" + "0000000003" + "LOCALIDAD".ljust(25) + "0000000004"
        l += "20200101" + "MENSUAL".ljust(10) + "20301231" + "%011d" % imp + "00500" + "FIJA".ljust(10)
        l += "012" + "003" + " " * 20 + "00000000000" + " " + "%011d" % (imp * 4 // 5) + version
        assert len(l) == 361
    return l


def bien(ref, sec, imp):
    l = sello + "9999" + "%06d" % (ref % 1000000) + "A" + "P" + "%011d" % imp + "%02d" % sec
    l += ("BIEN %d PARTE %d" % (ref, sec)).ljust(250) + version
    assert len(l) == 306
    return l


def escribir(carpeta, nombre, lineas):
    os.makedirs(carpeta, exist_ok=True)
    with open(os.path.join(carpeta, nombre), "w", newline="") as f:
        f.write("\r\n".join(lineas))
        if lineas:
            f.write("\r\n")


azar = random.Random(31)
for formula in ("2929", "3055"):
    # References 1..n; refer has 6 digits, so situation and instrument keep keys apart past a million.
    refs = list(range(1, n + 1))
    antes = [persona(formula, r, 1000 + r, "20%09d" % r) for r in refs]
    ahora = []
    for r in refs:
        if r % 100 == 1:
            continue  # withdrawn
        imp = 1000 + r + (7 if r % 100 == 2 else 0)
        ahora.append(persona(formula, r, imp, "20%09d" % r))
    for r in range(n + 1, n + 1 + n // 100):
        ahora.append(persona(formula, r % 1000000 + 1, 5, "27%09d" % r))  # added
    azar.shuffle(ahora)
    escribir(anterior, "p%s.txt" % formula, antes)
    escribir(actual, "p%s.txt" % formula, ahora)

items = n // 2
antes = [bien(r, s, 500 + r) for r in range(1, items + 1) for s in (1, 2)]
ahora = [bien(r, s, 500 + r + (3 if r % 100 == 2 else 0)) for r in range(1, items + 1) if r % 100 != 1 for s in (1, 2)]
azar.shuffle(ahora)
escribir(anterior, "p9999.txt", antes)
escribir(actual, "p9999.txt", ahora)
