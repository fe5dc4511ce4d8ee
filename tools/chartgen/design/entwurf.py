#!/usr/bin/env python3
"""Writes the chart outlines and the two chart tables into data/charts.

    python3 tools/chartgen/design/entwurf.py [data/charts]

The outlines and tables it writes are the sources that kelo-chartgen renders and checks.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))

import tafel_arm
import tafel_bein
import tafel_fuss
import tafel_kopf
import tafel_ohr
import tafel_rumpf

CHARTS = [tafel_fuss.fuss_oben_innen, tafel_fuss.fuss_aussen_sohle, tafel_bein.bein_vorne, tafel_bein.bein_hinten, tafel_bein.bein_innen, tafel_bein.bein_aussen, tafel_arm.arm_innen, tafel_arm.arm_aussen, tafel_arm.hand_innen, tafel_arm.hand_ruecken, tafel_kopf.kopf_vorne, tafel_kopf.kopf_seite, tafel_kopf.kopf_hinten, tafel_kopf.kopf_oben, tafel_rumpf.rumpf_vorne, tafel_rumpf.rumpf_hinten, tafel_rumpf.rumpf_seite, tafel_ohr.ohr]


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '../../../data/charts')
    os.makedirs(target, exist_ok=True)
    charts = sorted((make() for make in CHARTS), key=lambda t: t.number)
    rows = []
    for t in charts:
        for name, layer in t.layers().items():
            path = os.path.join(target, 'chart-%02d-%s.txt' % (t.number, name))
            with open(path, 'w', encoding='utf-8') as f:
                f.write('# %s, Ebene %s\n' % (t.caption, name))
                f.write(layer.text())
        for code, p, label in t.place_labels():
            rows.append((t.number, code, p[0], p[1], label[0], label[1]))
    with open(os.path.join(target, 'Akupunkturtafeln.tsv'), 'w', encoding='utf-8') as f:
        f.write('AkupunkturtafelID\tText\n')
        for t in charts:
            f.write('%d\t%s\n' % (t.number, t.caption))
    with open(os.path.join(target, 'Akupunkturtafelpunkte.tsv'), 'w', encoding='utf-8') as f:
        f.write('AkupunkturtafelID\tKodierung\tPunktX\tPunktY\tTextX\tTextY\n')
        for r in rows:
            f.write('%d\t%s\t%d\t%d\t%d\t%d\n' % r)


if __name__ == '__main__':
    main()
