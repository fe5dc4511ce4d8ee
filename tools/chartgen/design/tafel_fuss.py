"""Foot charts: each page shows two views, one above the other."""
from zeichnung import *
from tafel import Tafel

PANEL_LINE = 560


def dorsum(top, flip, y0=40):
    """Right foot from above (flip=1: big toe on the viewer's left) or the sole (flip=-1)."""
    X = lambda x: 400 + flip * (x - 400)
    Y = lambda y: y0 + y
    body = [(X(300), Y(160)), (X(360), Y(150)), (X(420), Y(160)), (X(480), Y(190)), (X(540), Y(230)), (X(560), Y(300)),
            (X(540), Y(420)), (X(500), Y(500)), (X(470), Y(520)), (X(350), Y(520)), (X(330), Y(440)), (X(290), Y(320)), (X(280), Y(220))]
    toes = []
    specs = [(318, 160, 40, 34), (380, 150, 32, 22), (428, 170, 60, 20), (472, 200, 92, 18), (512, 232, 128, 16)]
    for bx, base, tip, w in specs:
        toes.append(tube([(X(bx), Y(base + 30)), (X(bx + (bx - 400) * 0.05), Y(tip))], [w, w * 0.92], cap=1.0))
    return [body] + toes, specs, X, Y


def medial(y0, flip):
    """Right foot from the side; flip=1: toes to the viewer's left (inner side), -1: toes to the right (outer side)."""
    X = lambda x: 400 + flip * (x - 400)
    Y = lambda y: y0 + y
    leg = tube([(X(520), Y(-20)), (X(520), Y(220))], [70, 64], cap=0)
    foot = [(X(600), Y(150)), (X(640), Y(260)), (X(650), Y(360)), (X(620), Y(420)), (X(520), Y(430)), (X(300), Y(420)), (X(150), Y(410)),
            (X(96), Y(396)), (X(90), Y(370)), (X(140), Y(340)), (X(260), Y(300)), (X(380), Y(240)), (X(450), Y(180)), (X(460), Y(150))]
    return [leg, foot], X, Y


def add_bones_dorsum(k, specs, X, Y):
    for bx, base, tip, w in specs:
        k.piece('Mittelfussknochen', bone((X(400 + (bx - 400) * 0.5), Y(420)), (X(bx), Y(base + 40)), w * 0.34, 1.7, 1.8), BONE_FILL, BONE_STROKE, 1.1)
        for i, (a, b) in enumerate(((0.05, 0.45), (0.5, 0.78), (0.8, 0.97))):
            if bx == 318 and i == 2:
                break
            p0 = lerp((X(bx), Y(base + 30)), (X(bx), Y(tip)), a)
            p1 = lerp((X(bx), Y(base + 30)), (X(bx), Y(tip)), b)
            k.piece('Zehenglied', bone(p0, p1, w * 0.26, 1.5, 1.5), BONE_FILL, BONE_STROKE, 0.9)
    for i, (cx, cy) in enumerate(((340, 450), (390, 445), (440, 450), (500, 440), (420, 490), (380, 500))):
        k.piece('Fusswurzel', [(X(cx - 28), Y(cy)), (X(cx), Y(cy - 22)), (X(cx + 28), Y(cy)), (X(cx), Y(cy + 22))], BONE_FILL, BONE_STROKE, 1)


def add_bones_side(k, X, Y):
    k.piece('Schienbein', bone((X(510), Y(-60)), (X(520), Y(200)), 30, 1.0, 1.6), BONE_FILL, BONE_STROKE, 1.3)
    k.piece('Fersenbein', [(X(520), Y(300)), (X(600), Y(280)), (X(640), Y(340)), (X(620), Y(410)), (X(520), Y(400))], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Sprungbein', [(X(460), Y(240)), (X(540), Y(226)), (X(560), Y(280)), (X(470), Y(300))], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Kahnbein', [(X(400), Y(270)), (X(450), Y(260)), (X(460), Y(310)), (X(410), Y(320))], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Keilbein', [(X(340), Y(300)), (X(400), Y(290)), (X(404), Y(340)), (X(344), Y(350))], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Mittelfuss', bone((X(330), Y(340)), (X(190), Y(380)), 12, 1.8, 2.0), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Zehe', bone((X(176), Y(382)), (X(110), Y(382)), 10, 1.5, 1.5), BONE_FILL, BONE_STROKE, 1.1)


def fuss_oben_innen():
    t = Tafel(15, 'Fußrücken und Fuß innen')
    top, specs, X, Y = dorsum(True, 1)
    side, XS, YS = medial(600, 1)
    t.figure(top + side, shade=SKIN_SHADE_NARROW)
    h = t.haut
    for bx, base, tip, w in specs:
        nail = [(X(bx - w * 0.55), Y(tip + 34)), (X(bx + w * 0.55), Y(tip + 34)), (X(bx + w * 0.6), Y(tip + 10)), (X(bx), Y(tip + 2)), (X(bx - w * 0.6), Y(tip + 10))]
        h.piece('Zehennagel', nail, ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
    for x in (318, 380, 428, 472):
        h.line('Strecksehne', [(X(400 + (x - 400) * 0.4), Y(500)), (X(x), Y(200))], '#C39274', 1.1, 0.35)
    h.line('Sprunggelenk', [(X(340), Y(520)), (X(420), Y(510)), (X(490), Y(520))], '#A87458', 1.3, 0.6)
    h.line('Trennlinie', [(60, PANEL_LINE + 20), (740, PANEL_LINE + 20)], '#CDBFAE', 1.2, 0.8)
    h.piece('Innenknoechel', [(XS(505), YS(200)), (XS(530), YS(196)), (XS(540), YS(222)), (XS(520), YS(240)), (XS(500), YS(226))], ['radial', '0:#E6B89C', '1:#F1CDB4'], '#C39274', 1)
    h.line('Fussgewoelbe', [(XS(600), YS(410)), (XS(440), YS(360)), (XS(300), YS(380)), (XS(180), YS(400))], '#C39274', 1.2, 0.5)
    h.piece('Nagel.innen', [(XS(92), YS(372)), (XS(120), YS(356)), (XS(140), YS(360)), (XS(120), YS(376))], ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
    m = t.muskeln
    for x in (318, 380, 428, 472, 512):
        tendon(m, 'Strecksehne', [(X(400 + (x - 400) * 0.3), Y(520)), (X(x), Y(170))], 6)
    m.piece('Extensor_brevis', [(X(440), Y(330)), (X(520), Y(300)), (X(540), Y(400)), (X(470), Y(440))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Interossei', [(X(330), Y(250)), (X(360), Y(240)), (X(360), Y(360)), (X(336), Y(360))], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    m.piece('Abductor_hallucis', [(XS(600), YS(400)), (XS(480), YS(360)), (XS(300), YS(370)), (XS(200), YS(400)), (XS(320), YS(416)), (XS(600), YS(420))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Tibialis_posterior', spindle((XS(480), YS(-20)), (XS(470), YS(240)), 18, 0.3), MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(XS(570), YS(-20)), (XS(600), YS(300))], 14)
    tendon(m, 'Tibialis_anterior', [(XS(470), YS(0)), (XS(430), YS(200)), (XS(380), YS(300))], 7)
    k = t.knochen
    add_bones_dorsum(k, specs, X, Y)
    add_bones_side(k, XS, YS)
    o = t.organe
    o.line('A_dorsalis_pedis', [(X(400), Y(520)), (X(380), Y(420)), (X(350), Y(300))], '#C0392B', 4, 0.9)
    o.line('V_dorsal', [(X(300), Y(300)), (X(400), Y(360)), (X(520), Y(300))], '#2E5FA8', 4, 0.8)
    o.line('N_peronaeus_prof', [(X(410), Y(520)), (X(380), Y(400)), (X(345), Y(240))], '#E8D44D', 3, 0.95)
    o.line('A_tibialis_posterior', [(XS(540), YS(-20)), (XS(560), YS(240)), (XS(480), YS(360)), (XS(300), YS(390))], '#C0392B', 4, 0.9)
    o.line('N_tibialis', [(XS(550), YS(-20)), (XS(570), YS(240)), (XS(500), YS(370))], '#E8D44D', 3, 0.95)
    o.line('V_saphena_magna', [(XS(460), YS(-20)), (XS(470), YS(200)), (XS(420), YS(280)), (XS(300), YS(300))], '#2E5FA8', 4, 0.8)

    L, R = 180, 0
    # from above
    t.point('Ma 41', (X(410), Y(514)), 90)
    t.point('Le 4', (X(356), Y(506)), 180)
    t.point('Gb 40', (X(500), Y(496)), 0)
    t.point('Ma 42', (X(408), Y(410)), 0)
    t.point('Ma 43', (X(404), Y(290)), 0)
    t.point('Le 3', (X(350), Y(300)), 180)
    t.point('Gb 41', (X(480), Y(330)), 0)
    t.point('Gb 42', (X(486), Y(272)), 0)
    t.point('Ma 44', (X(404), Y(208)), 0)
    t.point('Le 2', (X(350), Y(196)), 180)
    t.point('EX-LE 10', (X(450), Y(232)), 0)
    t.point('Gb 43', (X(494), Y(248)), 0)
    t.point('Le 1', (X(338), Y(60)), 180)
    t.point('Ma 45', (X(392), Y(52)), 0)
    t.point('Gb 44', (X(486), Y(110)), 0)
    # inner side
    t.point('MP 1', (XS(106), YS(364)), 270)
    t.point('MP 2', (XS(170), YS(388)), 270)
    t.point('MP 3', (XS(226), YS(392)), 90)
    t.point('MP 4', (XS(320), YS(370)), 90)
    t.point('MP 5', (XS(470), YS(262)), 200)
    t.point('Ni 2', (XS(420), YS(350)), 90)
    t.point('Ni 6', (XS(522), YS(268)), 60)
    t.point('Ni 3', (XS(566), YS(222)), 0)
    t.point('EX-LE 8', (XS(526), YS(228)), 90)
    t.point('Ni 4', (XS(580), YS(262)), 0)
    t.point('Ni 5', (XS(574), YS(300)), 0)
    return t


def fuss_aussen_sohle():
    t = Tafel(16, 'Fuß außen und Fußsohle')
    side, XS, YS = medial(-20, -1)
    sole, specs, X, Y = dorsum(False, -1, y0=560)
    t.figure(side + sole, shade=SKIN_SHADE_NARROW)
    h = t.haut
    h.piece('Aussenknoechel', [(XS(500), YS(210)), (XS(530), YS(204)), (XS(546), YS(232)), (XS(524), YS(252)), (XS(500), YS(236))], ['radial', '0:#E6B89C', '1:#F1CDB4'], '#C39274', 1)
    h.line('Fussrand', [(XS(600), YS(410)), (XS(440), YS(400)), (XS(200), YS(405))], '#C39274', 1.2, 0.5)
    h.piece('Nagel.aussen', [(XS(92), YS(372)), (XS(120), YS(356)), (XS(140), YS(360)), (XS(120), YS(376))], ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
    h.line('Trennlinie', [(60, 540), (740, 540)], '#CDBFAE', 1.2, 0.8)
    h.piece('Ferse', [(X(350), Y(440)), (X(460), Y(440)), (X(480), Y(500)), (X(410), Y(520)), (X(340), Y(500))], ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.8)
    h.piece('Ballen', [(X(300), Y(200)), (X(420), Y(190)), (X(540), Y(250)), (X(520), Y(300)), (X(300), Y(290))], ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.7)
    for bx, base, tip, w in specs:
        h.piece('Zehenballen', [(X(bx - w * 0.6), Y(tip + 26)), (X(bx + w * 0.6), Y(tip + 26)), (X(bx + w * 0.5), Y(tip + 6)), (X(bx - w * 0.5), Y(tip + 6))],
                ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.8)
    m = t.muskeln
    m.piece('Peronaeus', spindle((XS(520), YS(-40)), (XS(540), YS(180)), 20, 0.3), MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Peronaeussehne', [(XS(556), YS(150)), (XS(560), YS(250)), (XS(500), YS(320)), (XS(440), YS(370))], 7)
    m.piece('Extensor_brevis', [(XS(480), YS(280)), (XS(400), YS(300)), (XS(330), YS(340)), (XS(460), YS(340))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Abductor_digiti_minimi', [(XS(600), YS(400)), (XS(420), YS(390)), (XS(220), YS(400)), (XS(420), YS(420))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(XS(570), YS(-20)), (XS(600), YS(300))], 14)
    m.piece('Plantaraponeurose', [(X(360), Y(470)), (X(460), Y(470)), (X(530), Y(260)), (X(290), Y(240))], ['vlinear', '0:#F0E8DA', '1:#DCCFB8'], '#A89878', 1, opacity=0.9)
    m.piece('Flexor_brevis', [(X(330), Y(260)), (X(360), Y(420)), (X(300), Y(420)), (X(290), Y(300))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Abductor_dm', [(X(520), Y(260)), (X(540), Y(320)), (X(490), Y(480)), (X(470), Y(420))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    k = t.knochen
    add_bones_side(k, XS, YS)
    k.piece('Wadenbein', bone((XS(540), YS(-60)), (XS(530), YS(220)), 12, 1.0, 2.0), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Mittelfuss5', bone((XS(460), YS(360)), (XS(200), YS(390)), 9, 1.9, 1.7), BONE_FILL, BONE_STROKE, 1.1)
    add_bones_dorsum(k, specs, X, Y)
    k.piece('Fersenbein', [(X(340), Y(460)), (X(470), Y(460)), (X(480), Y(520)), (X(340), Y(520))], BONE_FILL, BONE_STROKE, 1.2)
    o = t.organe
    o.line('N_suralis', [(XS(580), YS(-20)), (XS(590), YS(240)), (XS(500), YS(340)), (XS(260), YS(390))], '#E8D44D', 3, 0.95)
    o.line('V_saphena_parva', [(XS(570), YS(-20)), (XS(580), YS(250)), (XS(480), YS(320))], '#2E5FA8', 4, 0.8)
    o.line('A_plantaris', [(X(420), Y(480)), (X(400), Y(340)), (X(330), Y(260)), (X(460), Y(260))], '#C0392B', 4, 0.9)
    o.line('N_plantaris', [(X(430), Y(480)), (X(460), Y(340)), (X(500), Y(260))], '#E8D44D', 3, 0.95)

    L, R = 180, 0
    t.point('Bl 60', (XS(566), YS(232)), 180)
    t.point('EX-LE 9', (XS(526), YS(230)), 270)
    t.point('Bl 61', (XS(580), YS(330)), 180)
    t.point('Bl 62', (XS(522), YS(280)), 200)
    t.point('Bl 63', (XS(466), YS(330)), 90)
    t.point('Bl 64', (XS(420), YS(372)), 90)
    t.point('Bl 65', (XS(230), YS(392)), 90)
    t.point('Bl 66', (XS(170), YS(394)), 90)
    t.point('Bl 67', (XS(108), YS(364)), 270)
    t.point('Gb 40', (XS(478), YS(250)), 270)
    t.point('Ni 1', (X(400), Y(276)), 0)
    t.point('EX-LE 11', (X(380), Y(66)), 0)
    t.point('EX-LE 12', (X(318), Y(46)), 270)
    return t
