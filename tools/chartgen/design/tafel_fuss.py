"""Foot charts: each page shows two views, one above the other."""
from zeichnung import *
from tafel import Tafel

PANEL_LINE = 560


def dorsum(top, flip, y0=40):
    """Right foot from above (flip=1: big toe on the viewer's left) or the sole (flip=-1). The toes lie close
    together with narrow clefts down to the webs; from above, the ankle with both malleoli closes the foot at
    the bottom, the sole ends in the rounded heel and narrows at the inner arch."""
    X = lambda x: 400 + flip * (x - 400)
    Y = lambda y: y0 + y
    if top:
        outline = [(282, 300), (278, 230), (300, 196), (352, 186), (405, 198), (450, 222), (494, 238), (532, 240), (550, 272),
                   (558, 330), (552, 400), (536, 452), (526, 488), (516, 518), (500, 536), (400, 540), (344, 536), (330, 516),
                   (318, 492), (320, 452), (306, 400), (290, 350)]
    else:
        outline = [(286, 300), (280, 230), (300, 196), (352, 186), (405, 198), (450, 222), (494, 238), (532, 240), (552, 272),
                   (562, 330), (556, 400), (540, 452), (514, 498), (470, 522), (410, 526), (356, 514), (336, 478), (340, 430),
                   (334, 380), (306, 340)]
    body = [(X(x), Y(y)) for x, y in outline]
    toes = []
    # centre, web level, tip level, half width: the big toe broadest, the second the longest of the small toes
    specs = [(318, 176, 18, 36), (381, 188, 22, 22.5), (428, 206, 48, 20.5), (472, 224, 78, 19), (511, 236, 118, 16.5)]
    for bx, base, tip, w in specs:
        toes.append(tube([(X(bx), Y(base + 10)), (X(bx + (bx - 400) * 0.02), Y((base + tip) / 2)), (X(bx + (bx - 400) * 0.04), Y(tip + w * 0.45))],
                         [w * 0.98, w, w * 0.9], cap=1.0))
    return [body] + toes, specs, X, Y


def side_outline(lateral):
    """The foot from its inner (medial) or outer (lateral) side, toes to the left of the design's coordinates:
    leg and Achilles tendon, the heel, the sole with the inner arch lifted (the outer border stands on the
    ground), the ball and the big toe; the back of the dorsum slopes from the ankle to the toes."""
    sole = [(300, 414), (380, 416), (450, 418)] if lateral else [(300, 404), (380, 396), (452, 402)]
    return ([(452, -20), (450, 100), (446, 170), (442, 196), (408, 216), (350, 246), (280, 282), (215, 312), (172, 326),
             (134, 336), (104, 342), (86, 354), (82, 372), (92, 388), (124, 396), (162, 404), (200, 410), (240, 414)] + sole +
            [(530, 422), (592, 426), (632, 414), (654, 388), (660, 350), (650, 310), (628, 262), (612, 210), (604, 150),
             (600, 60), (598, -20)])


def medial(y0, flip):
    """Right foot from the side; flip=1: toes to the viewer's left (inner side), -1: toes to the right (outer side)."""
    X = lambda x: 400 + flip * (x - 400)
    Y = lambda y: y0 + y
    foot = [(X(x), Y(y)) for x, y in side_outline(flip < 0)]
    return [foot], X, Y


def add_bones_dorsum(k, specs, X, Y, top=True):
    """Metatarsals from the tarsus to their heads at the webs, the phalanges joined end to end (two in the big
    toe, three in the others), the tarsal bones packed between the metatarsals and the ankle or heel."""
    for bx, base, tip, w in specs:
        mt_base = (X(400 + (bx - 400) * 0.55), Y(404 + (bx - 400) * 0.12))
        mt_head = (X(bx), Y(base + 18))
        k.piece('Mittelfussknochen', bone(mt_base, mt_head, w * 0.3, 1.8, 1.9), BONE_FILL, BONE_STROKE, 1.1)
        joints = [base + 14, tip + 12] if bx == 318 else [base + 14]
        count = 2 if bx == 318 else 3
        ends = [lerp((X(bx), Y(base + 14)), (X(bx + (bx - 400) * 0.04), Y(tip + w * 0.45)), f)
                for f in ([0.0, 0.55, 1.0] if count == 2 else [0.0, 0.45, 0.76, 1.0])]
        for i in range(count):
            k.piece('Zehenglied', bone(lerp(ends[i], ends[i + 1], 0.06), lerp(ends[i], ends[i + 1], 0.94), w * (0.3 - 0.04 * i), 1.45, 1.45),
                    BONE_FILL, BONE_STROKE, 0.9)
    tarsals = [(338, 440, 30, 24), (386, 438, 20, 22), (428, 442, 20, 22), (486, 446, 34, 26), (392, 484, 50, 22)]
    for cx, cy, rx, ry in tarsals:
        k.piece('Fusswurzel', [(X(cx - rx), Y(cy)), (X(cx - rx * 0.7), Y(cy - ry)), (X(cx + rx * 0.7), Y(cy - ry)), (X(cx + rx), Y(cy)),
                               (X(cx + rx * 0.7), Y(cy + ry)), (X(cx - rx * 0.7), Y(cy + ry))], BONE_FILL, BONE_STROKE, 1)
    if top:
        k.piece('Sprungbein', [(X(352), Y(508)), (X(380), Y(500)), (X(440), Y(500)), (X(470), Y(510)), (X(450), Y(536)), (X(370), Y(536))],
                BONE_FILL, BONE_STROKE, 1)
    else:
        k.piece('Fersenbein', [(X(364), Y(500)), (X(400), Y(488)), (X(450), Y(490)), (X(480), Y(504)), (X(460), Y(520)), (X(380), Y(520))],
                BONE_FILL, BONE_STROKE, 1.2)


def add_bones_side(k, X, Y, lateral):
    """The skeleton of the foot from the side: tibia (inner ankle) or fibula (outer ankle) over the talus, the
    calcaneus with its tuber under the Achilles tendon, navicular and cuneiform (inner) or cuboid (outer), the
    metatarsal and the phalanges of the toe along the sole's arch."""
    k.piece('Schienbein', bone((X(520), Y(-60)), (X(516), Y(186)), 30, 1.0, 1.5), BONE_FILL, BONE_STROKE, 1.3)
    if lateral:
        k.piece('Wadenbein', bone((X(556), Y(-60)), (X(536), Y(226)), 11, 1.0, 2.4), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Sprungbein', [(X(462), Y(236)), (X(480), Y(206)), (X(530), Y(198)), (X(566), Y(214)), (X(566), Y(262)), (X(520), Y(282)),
                           (X(470), Y(270))], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Fersenbein', [(X(470), Y(322)), (X(520), Y(294)), (X(580), Y(288)), (X(628), Y(296)), (X(652), Y(330)), (X(648), Y(380)),
                           (X(622), Y(404)), (X(560), Y(408)), (X(500), Y(396))], BONE_FILL, BONE_STROKE, 1.2)
    if lateral:
        k.piece('Wuerfelbein', [(X(410), Y(320)), (X(460), Y(316)), (X(486), Y(350)), (X(470), Y(390)), (X(420), Y(392))], BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Mittelfuss5', bone((X(404), Y(372)), (X(206), Y(384)), 9, 2.4, 1.8), BONE_FILL, BONE_STROKE, 1.1)
        phal = [(X(194), Y(384)), (X(152), Y(382)), (X(144), Y(380)), (X(104), Y(370))]
    else:
        k.piece('Kahnbein', [(X(414), Y(272)), (X(452), Y(256)), (X(468), Y(290)), (X(460), Y(330)), (X(420), Y(336))], BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Keilbein', [(X(346), Y(296)), (X(406), Y(280)), (X(412), Y(340)), (X(352), Y(356))], BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Mittelfuss', bone((X(336), Y(336)), (X(212), Y(378)), 13, 1.8, 2.0), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Sesambein', [(X(200), Y(392)), (X(212), Y(386)), (X(222), Y(394)), (X(210), Y(400))], BONE_FILL, BONE_STROKE, 0.9)
        phal = [(X(196), Y(376)), (X(146), Y(368)), (X(140), Y(368)), (X(100), Y(362))]
    k.piece('Zehe', bone(phal[0], phal[1], 10, 1.5, 1.5), BONE_FILL, BONE_STROKE, 1.1)
    k.piece('Zehe', bone(phal[2], phal[3], 8.5, 1.5, 1.3), BONE_FILL, BONE_STROKE, 1.1)


def fuss_oben_innen():
    t = Tafel(15, 'Fußrücken und Fuß innen')
    top, specs, X, Y = dorsum(True, 1)
    side, XS, YS = medial(600, 1)
    t.figure(top + side, shade=SKIN_SHADE_NARROW)
    h = t.haut
    for bx, base, tip, w in specs:
        tx = bx + (bx - 400) * 0.04
        nail = [(X(tx - w * 0.56), Y(tip + w * 1.05)), (X(tx + w * 0.56), Y(tip + w * 1.05)), (X(tx + w * 0.62), Y(tip + w * 0.2)),
                (X(tx), Y(tip - w * 0.3)), (X(tx - w * 0.62), Y(tip + w * 0.2))]
        h.piece('Zehennagel', nail, ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
        h.line('Zehenfalte', [(X(bx - w * 0.5), Y(base - 6)), (X(bx), Y(base - 2)), (X(bx + w * 0.5), Y(base - 6))], '#B88466', 1.0, 0.5)
    for x in (318, 381, 428, 472):
        h.line('Strecksehne', [(X(400 + (x - 400) * 0.4), Y(500)), (X(x), Y(210))], '#C39274', 1.1, 0.35)
    h.line('Sprunggelenk', [(X(340), Y(516)), (X(420), Y(508)), (X(500), Y(516))], '#A87458', 1.3, 0.6)
    h.piece('Innenknoechel.oben', [(X(318), Y(480)), (X(330), Y(470)), (X(340), Y(490)), (X(332), Y(512)), (X(320), Y(506))],
            ['radial', '0:#E6B89C', '1:#F1CDB4'], None, opacity=0.8)
    h.piece('Aussenknoechel.oben', [(X(518), Y(470)), (X(530), Y(480)), (X(528), Y(508)), (X(514), Y(516)), (X(508), Y(492))],
            ['radial', '0:#E6B89C', '1:#F1CDB4'], None, opacity=0.8)
    h.line('Trennlinie', [(60, PANEL_LINE + 20), (740, PANEL_LINE + 20)], '#CDBFAE', 1.2, 0.8)
    h.piece('Innenknoechel', [(XS(498), YS(212)), (XS(508), YS(194)), (XS(530), YS(190)), (XS(546), YS(206)), (XS(544), YS(232)),
                              (XS(524), YS(244)), (XS(504), YS(234))], ['radial', '0:#E6B89C', '1:#F1CDB4'], '#C39274', 1)
    h.line('Fussgewoelbe', [(XS(560), YS(404)), (XS(470), YS(384)), (XS(380), YS(372)), (XS(290), YS(384)), (XS(220), YS(404))], '#C39274', 1.2, 0.55)
    h.line('Kahnbeinhoecker', [(XS(400), YS(330)), (XS(420), YS(322)), (XS(442), YS(330))], '#C39274', 1.0, 0.45)
    h.line('Grosszehengrundgelenk', [(XS(214), YS(360)), (XS(200), YS(380)), (XS(206), YS(400))], '#C39274', 1.0, 0.45)
    h.line('Achillessehne', [(XS(596), YS(60)), (XS(606), YS(200)), (XS(630), YS(300))], '#C39274', 1.1, 0.45)
    h.piece('Nagel.innen', [(XS(94), YS(348)), (XS(118), YS(338)), (XS(140), YS(340)), (XS(128), YS(350)), (XS(102), YS(356))],
            ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
    m = t.muskeln
    for bx, base, tip, w in specs:
        tendon(m, 'Strecksehne', [(X(400 + (bx - 400) * 0.3), Y(520)), (X(bx), Y(base)), (X(bx + (bx - 400) * 0.04), Y(tip + w * 0.6))], 6)
    m.piece('Extensor_brevis', [(X(440), Y(330)), (X(520), Y(300)), (X(540), Y(400)), (X(470), Y(440))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Interossei', [(X(330), Y(250)), (X(360), Y(240)), (X(360), Y(360)), (X(336), Y(360))], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    m.piece('Abductor_hallucis', [(XS(610), YS(404)), (XS(480), YS(380)), (XS(300), YS(384)), (XS(210), YS(404)), (XS(320), YS(410)), (XS(600), YS(420))],
            MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Tibialis_posterior', spindle((XS(480), YS(-20)), (XS(470), YS(240)), 18, 0.3), MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(XS(580), YS(-20)), (XS(600), YS(200)), (XS(624), YS(300))], 14)
    tendon(m, 'Tibialis_anterior', [(XS(462), YS(0)), (XS(440), YS(200)), (XS(390), YS(300))], 7)
    k = t.knochen
    add_bones_dorsum(k, specs, X, Y)
    add_bones_side(k, XS, YS, False)
    o = t.organe
    o.line('A_dorsalis_pedis', [(X(400), Y(520)), (X(380), Y(420)), (X(350), Y(300))], '#C0392B', 4, 0.9)
    o.line('V_dorsal', [(X(300), Y(300)), (X(400), Y(360)), (X(520), Y(300))], '#2E5FA8', 4, 0.8)
    o.line('N_peronaeus_prof', [(X(410), Y(520)), (X(380), Y(400)), (X(345), Y(240))], '#E8D44D', 3, 0.95)
    o.line('A_tibialis_posterior', [(XS(560), YS(-20)), (XS(570), YS(240)), (XS(480), YS(360)), (XS(300), YS(390))], '#C0392B', 4, 0.9)
    o.line('N_tibialis', [(XS(570), YS(-20)), (XS(582), YS(240)), (XS(500), YS(370))], '#E8D44D', 3, 0.95)
    o.line('V_saphena_magna', [(XS(466), YS(-20)), (XS(480), YS(180)), (XS(420), YS(280)), (XS(300), YS(300))], '#2E5FA8', 4, 0.8)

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
    h.piece('Aussenknoechel', [(XS(500), YS(222)), (XS(508), YS(200)), (XS(530), YS(194)), (XS(550), YS(210)), (XS(552), YS(240)),
                               (XS(530), YS(258)), (XS(506), YS(246))], ['radial', '0:#E6B89C', '1:#F1CDB4'], '#C39274', 1)
    h.line('Fussrand', [(XS(600), YS(414)), (XS(440), YS(408)), (XS(220), YS(406))], '#C39274', 1.2, 0.5)
    h.line('Tuberositas', [(XS(448), YS(392)), (XS(430), YS(402)), (XS(412), YS(404))], '#C39274', 1.0, 0.45)
    h.line('Achillessehne', [(XS(596), YS(60)), (XS(606), YS(200)), (XS(630), YS(300))], '#C39274', 1.1, 0.45)
    h.piece('Nagel.aussen', [(XS(94), YS(348)), (XS(118), YS(338)), (XS(140), YS(340)), (XS(128), YS(350)), (XS(102), YS(356))],
            ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1)
    h.line('Trennlinie', [(60, 540), (740, 540)], '#CDBFAE', 1.2, 0.8)
    h.piece('Ferse', [(X(360), Y(448)), (X(470), Y(446)), (X(500), Y(480)), (X(470), Y(516)), (X(410), Y(522)), (X(362), Y(500))],
            ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.8)
    h.piece('Ballen', [(X(292), Y(214)), (X(420), Y(206)), (X(540), Y(252)), (X(540), Y(300)), (X(420), Y(292)), (X(296), Y(286))],
            ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.7)
    h.piece('Aussenrand', [(X(520), Y(300)), (X(548), Y(330)), (X(540), Y(420)), (X(506), Y(440)), (X(500), Y(380))],
            ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.55)
    h.line('Laengsgewoelbe', [(X(306), Y(300)), (X(350), Y(360)), (X(348), Y(440))], '#C39274', 1.1, 0.45)
    for bx, base, tip, w in specs:
        tx = bx + (bx - 400) * 0.04
        h.piece('Zehenballen', [(X(tx - w * 0.62), Y(tip + w * 1.1)), (X(tx + w * 0.62), Y(tip + w * 1.1)), (X(tx + w * 0.55), Y(tip + w * 0.1)),
                                (X(tx - w * 0.55), Y(tip + w * 0.1))], ['radial', '0:#E8B8A0', '1:#F2D0BC'], None, opacity=0.8)
        h.line('Zehenbeugefalte', [(X(bx - w * 0.55), Y(base - 8)), (X(bx), Y(base - 4)), (X(bx + w * 0.55), Y(base - 8))], '#B88466', 1.0, 0.5)
    m = t.muskeln
    m.piece('Peronaeus', spindle((XS(540), YS(-40)), (XS(560), YS(180)), 20, 0.3), MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Peronaeussehne', [(XS(566), YS(150)), (XS(570), YS(250)), (XS(500), YS(320)), (XS(440), YS(380))], 7)
    m.piece('Extensor_brevis', [(XS(480), YS(280)), (XS(400), YS(300)), (XS(330), YS(340)), (XS(460), YS(340))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Abductor_digiti_minimi', [(XS(610), YS(410)), (XS(420), YS(398)), (XS(220), YS(404)), (XS(420), YS(420))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(XS(580), YS(-20)), (XS(600), YS(200)), (XS(624), YS(300))], 14)
    m.piece('Plantaraponeurose', [(X(370), Y(480)), (X(460), Y(480)), (X(530), Y(266)), (X(292), Y(246))], ['vlinear', '0:#F0E8DA', '1:#DCCFB8'], '#A89878', 1, opacity=0.9)
    m.piece('Flexor_brevis', [(X(330), Y(260)), (X(360), Y(420)), (X(320), Y(420)), (X(300), Y(300))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Abductor_dm', [(X(530), Y(266)), (X(550), Y(330)), (X(500), Y(480)), (X(480), Y(420))], MUSCLE_FILL, MUSCLE_STROKE, 1)
    k = t.knochen
    add_bones_side(k, XS, YS, True)
    add_bones_dorsum(k, specs, X, Y, top=False)
    o = t.organe
    o.line('N_suralis', [(XS(590), YS(-20)), (XS(600), YS(240)), (XS(500), YS(340)), (XS(260), YS(390))], '#E8D44D', 3, 0.95)
    o.line('V_saphena_parva', [(XS(580), YS(-20)), (XS(590), YS(250)), (XS(480), YS(320))], '#2E5FA8', 4, 0.8)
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
