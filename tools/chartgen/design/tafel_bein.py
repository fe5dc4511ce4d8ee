"""Leg and foot charts."""
from zeichnung import *
from tafel import Tafel

C = 27
KNEE = 573          # knee joint line / popliteal crease
MALL = 1000         # tip of the malleoli
PAT_TOP, PAT_BOT = 506, 566


def leg_front_pieces(side=1, toes=False):
    """Right leg from the front (lateral side on the viewer's left when side=1); with `toes` the foot is seen
    from the front, the dorsum widening to the five toes (the view from behind shows the heel only)."""
    X = lambda x: 400 + side * (x - 400)
    centre = [(400, -40), (400, 60), (402, 250), (402, 450), (400, KNEE), (402, 680), (404, 850), (404, MALL), (404, 1040)]
    widths = [(140, 120), (132, 112), (112, 100), (86, 84), (70, 66), (74, 62), (52, 46), (38, 34), (40, 36)]
    widths = [(w[0], w[1]) if side == 1 else (w[1], w[0]) for w in widths]
    leg = tube(centre, widths, cap=0)
    if not toes:
        foot = [(X(360), 1000), (X(450), 1000), (X(470), 1060), (X(470), 1110), (X(330), 1110), (X(340), 1050)]
        return [leg, foot]
    foot = [(X(358), 996), (X(452), 996), (X(478), 1030), (X(488), 1064), (X(356), 1064), (X(346), 1030)]
    toes_ = []
    # big toe on the medial side (the viewer's right), the little toe lateral; side by side as a foot's toes lie
    for x, length, w in FRONT_TOES:
        toes_.append(tube([(X(x), 1056), (X(x - (x - 410) * 0.04), 1058 + length)], [w, w * 0.94], cap=0.95))
    return [leg, foot] + toes_


# the toes of the foot seen from the front: centre, length below the dorsum, half width
FRONT_TOES = ((470, 30, 16), (440, 27, 12.5), (413, 25, 11.5), (389, 22, 10.5), (367, 19, 9.5))


def leg_side_pieces(anterior_right):
    """Right leg from the side; the front faces the viewer's right when anterior_right."""
    f = 1 if anterior_right else -1
    X = lambda x: 400 + f * (x - 400)
    front = [(520, -40), (526, 100), (520, 300), (500, 480), (488, 540), (496, 600), (480, 700), (462, 850), (448, 960), (452, 1000)]
    back = [(300, -40), (290, 100), (300, 300), (330, 480), (336, 560), (316, 640), (320, 720), (352, 850), (372, 960), (360, 1020)]
    foot = [(452, 1000), (520, 1040), (640, 1070), (700, 1090), (700, 1110), (350, 1110), (350, 1060), (360, 1020)]
    pts = [(X(x), y) for x, y in front + foot[1:-1] + back[::-1]]
    return [pts]


def leg_muscles_front(m, X):
    m.piece('Tensor', [(X(300), 0), (X(330), -10), (X(320), 120), (X(296), 130)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Rectus_femoris', spindle((X(380), -20), (X(398), PAT_TOP), 46, 0.45), ['linear', '0:#A83A33', '0.5:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
    m.piece('Vastus_lateralis', [(X(300), 100), (X(340), 140), (X(372), 400), (X(370), PAT_TOP), (X(330), 470), (X(300), 300)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Vastus_medialis', [(X(470), 250), (X(500), 380), (X(478), 500), (X(430), PAT_TOP + 10), (X(440), 400)], ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
    m.piece('Sartorius', [(X(300), -10), (X(330), -30), (X(500), 300), (X(470), 540), (X(450), 540), (X(470), 320)], ['linear', '0:#C26052', '1:#A84238'], MUSCLE_STROKE, 1)
    m.piece('Adduktoren', [(X(440), -30), (X(540), -30), (X(520), 200), (X(490), 260), (X(450), 120)], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    tendon(m, 'Patellarband', [(X(400), PAT_BOT), (X(402), 610)], 14)
    m.piece('Kniescheibe', [(X(378), PAT_TOP), (X(422), PAT_TOP), (X(428), 540), (X(400), PAT_BOT + 4), (X(372), 540)], '#EDE4D3', '#A89878', 1)
    m.piece('Tibialis_anterior', spindle((X(378), 620), (X(410), MALL - 30), 26, 0.35), MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Extensor_digitorum', spindle((X(352), 640), (X(380), MALL - 20), 18, 0.4), ['linear', '0:#C8665A', '1:#A84238'], MUSCLE_STROKE, 1)
    m.piece('Peronaeus', spindle((X(338), 600), (X(370), 930), 16, 0.35), MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Gastrocnemius.medial', spindle((X(452), 600), (X(440), 840), 26, 0.35), ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    m.piece('Tibiaflaeche', [(X(412), 620), (X(432), 640), (X(424), 960), (X(408), 960)], '#E8DCC6', '#B8A888', 1, opacity=0.85)
    tendon(m, 'Sehne_TA', [(X(412), 940), (X(420), 1060)], 6)


def leg_bones_front(k, X):
    k.piece('Becken', [(X(290), -40), (X(520), -40), (X(540), 20), (X(480), 60), (X(380), 40), (X(300), 30)], BONE_FILL, BONE_STROKE, 1.2, opacity=0.8)
    # the neck joins the head in its socket to the shaft below the greater trochanter
    k.piece('Oberschenkelhals', [(X(366), 50), (X(432), 44), (X(446), 78), (X(384), 100)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Oberschenkelkopf', [(X(450), 30), (X(480), 40), (X(470), 80), (X(430), 90), (X(420), 60)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Oberschenkelknochen', bone((X(360), 60), (X(400), KNEE - 16), 20, 2.2, 3.2), BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Kniescheibe', [(X(380), PAT_TOP), (X(420), PAT_TOP), (X(426), 540), (X(400), PAT_BOT), (X(374), 540)], ['radial', '0:#FFFBF2', '1:#E2D6BC'], BONE_STROKE, 1.2)
    k.piece('Schienbein', bone((X(410), KNEE + 14), (X(410), MALL - 10), 16, 3.6, 2.4), BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Wadenbein', bone((X(344), KNEE + 30), (X(366), MALL + 4), 7, 2.2, 2.4), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Sprungbein', [(X(370), MALL + 10), (X(440), MALL + 10), (X(450), 1050), (X(360), 1050)], BONE_FILL, BONE_STROKE, 1.1)


def bein_vorne():
    t = Tafel(11, 'Bein von vorne')
    pieces = leg_front_pieces(toes=True)
    t.figure(pieces)
    t.muscle_base(pieces[:1])
    X = lambda x: x
    h = t.haut
    h.piece('Kniescheibe', [(380, PAT_TOP), (420, PAT_TOP), (428, 540), (400, PAT_BOT + 4), (372, 540)], ['radial', '0:#F8DCC8', '1:#E8BC9E'], '#C39274', 1.1, opacity=0.8)
    h.line('Leiste', [(300, 0), (380, 40), (470, 80)], '#A87458', 1.5, 0.65)
    h.line('Schienbeinkante', [(404, 620), (408, 800), (410, 960)], '#C39274', 1.3, 0.55)
    h.line('Oberschenkelmuskel', [(330, 120), (352, 300), (370, 470)], '#C39274', 1.1, 0.4)
    h.line('Vastus_medialis', [(470, 320), (478, 440), (440, 520)], '#C39274', 1.2, 0.45)
    h.line('Knoechel', [(360, 990), (366, 1000)], '#A87458', 2, 0.5)
    h.line('Sprunggelenk', [(370, 1004), (404, 1010), (440, 1004)], '#A87458', 1.4, 0.7)
    for x, length, w in FRONT_TOES:
        tx, ty = x - (x - 410) * 0.04, 1058 + length
        h.piece('Zehennagel', [(tx - w * 0.55, ty - w * 0.1), (tx, ty - w * 0.6), (tx + w * 0.55, ty - w * 0.1), (tx + w * 0.45, ty + w * 0.55),
                               (tx - w * 0.45, ty + w * 0.55)], ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 0.9)
    leg_muscles_front(t.muskeln, X)
    leg_bones_front(t.knochen, X)
    # the forefoot seen end-on: short metatarsals from the tarsus, the phalanges joined down each toe
    for x, length, w in FRONT_TOES:
        tip = (x - (x - 410) * 0.04, 1058 + length + w * 0.4)
        t.knochen.piece('Mittelfussknochen', bone((400 + (x - 400) * 0.6, 1030), (x, 1054), w * 0.34, 1.6, 1.8), BONE_FILL, BONE_STROKE, 0.9)
        joints = [lerp((x, 1060), tip, f) for f in ((0.0, 0.6, 1.0) if x == 470 else (0.0, 0.45, 0.75, 1.0))]
        for a, b in zip(joints, joints[1:]):
            t.knochen.piece('Zehenglied', bone(lerp(a, b, 0.08), lerp(a, b, 0.92), w * 0.28, 1.4, 1.3), BONE_FILL, BONE_STROKE, 0.8)
    o = t.organe
    o.line('A_femoralis', [(420, 40), (440, 200), (460, 400), (450, KNEE - 40)], '#C0392B', 5, 0.9)
    o.line('V_saphena_magna', [(440, 60), (480, 300), (470, KNEE), (440, 800), (420, 1000)], '#2E5FA8', 4, 0.8)
    o.line('N_femoralis', [(400, 30), (410, 200), (420, 300)], '#E8D44D', 4, 0.95)
    o.line('N_peronaeus', [(330, KNEE + 20), (350, 700), (380, 900), (400, 1040)], '#E8D44D', 3, 0.95)
    o.line('A_tibialis_anterior', [(380, 620), (392, 800), (404, 1040)], '#C0392B', 3.5, 0.9)
    L, R = 180, 0
    asis = (330, -6)
    pat = (378, PAT_TOP + 4)
    t.point('Ma 31', lerp(asis, pat, 0.18), L)
    t.point('Ma 32', add(pat, mul(unit(sub(asis, pat)), 6 * C)), L)
    t.point('Ma 33', add(pat, mul(unit(sub(asis, pat)), 3 * C)), L)
    t.point('Ma 34', add(pat, mul(unit(sub(asis, pat)), 2 * C)), L)
    t.point('EX-LE 1', (378 + 1.5 * C, PAT_TOP - 2 * C + 2), 300)
    t.point('EX-LE 2', (400, PAT_TOP - 4), 270)
    t.point('MP 10', (448, PAT_TOP - 2 * C), R)
    t.point('EX-LE 3', (450, PAT_TOP - 3 * C), R)
    t.point('Ma 35', (382, 588), L)
    t.point('EX-LE 4', (420, 588), R)
    ma35 = (382, 588)
    t.point('Ma 36', (378, 588 + 3 * C), L)
    t.point('EX-LE 7', (378, 588 + 5 * C), L)
    t.point('Ma 37', (376, 588 + 6 * C), L)
    t.point('Ma 38', (374, 588 + 8 * C), L)
    t.point('Ma 39', (374, 588 + 9 * C), L)
    t.point('Ma 40', (374 - C, 588 + 8 * C), L)
    t.point('Ma 41', (400, 1008), 160)
    t.point('Le 4', (424, 1004), 20)
    return t


def bein_hinten():
    t = Tafel(12, 'Bein von hinten')
    pieces = leg_front_pieces(side=-1)
    t.figure(pieces)
    t.muscle_base(pieces[:1])
    h = t.haut
    h.line('Gesaessfalte', [(280, 40), (360, 70), (470, 62), (520, 40)], '#A06A4E', 1.7, 0.75)
    h.line('Gesaess', [(290, -30), (300, 20)], '#B07A5C', 1.2, 0.4)
    h.line('Kniekehle', [(350, KNEE), (400, KNEE + 4), (452, KNEE)], '#A06A4E', 1.6, 0.75)
    h.line('Sehne.innen', [(366, 470), (360, KNEE - 10)], '#C39274', 1.2, 0.5)
    h.line('Sehne.aussen', [(438, 470), (446, KNEE - 10)], '#C39274', 1.2, 0.5)
    h.line('Wade.innen', [(356, 620), (346, 700), (380, 800)], '#C39274', 1.1, 0.45)
    h.line('Wade.aussen', [(446, 620), (452, 700), (420, 800)], '#C39274', 1.1, 0.45)
    h.line('Achillessehne', [(392, 850), (396, 990)], '#C39274', 1.2, 0.5)
    h.line('Achillessehne2', [(414, 850), (410, 990)], '#C39274', 1.2, 0.5)
    m = t.muskeln
    m.piece('Gluteus', [(260, -40), (540, -40), (540, 30), (460, 70), (300, 60), (270, 20)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Semitendinosus', spindle((370, 60), (362, KNEE - 10), 34, 0.4), ['linear', '0:#A83A33', '1:#D07060'], MUSCLE_STROKE, 1)
    m.piece('Biceps_femoris', spindle((420, 60), (446, KNEE - 10), 36, 0.45), ['linear', '0:#D07060', '1:#A83A33'], MUSCLE_STROKE, 1)
    m.piece('Adduktor', [(300, 60), (340, 60), (340, 300), (310, 200)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Tractus', [(480, 40), (510, 40), (490, 520), (470, 520)], ['linear', '0:#E4DAC6', '1:#F4EEE2'], '#A89878', 1)
    m.piece('Gastrocnemius.medial', spindle((372, 560), (392, 830), 40, 0.35), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
    m.piece('Gastrocnemius.lateral', spindle((430, 560), (412, 810), 36, 0.35), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
    m.piece('Soleus', [(350, 760), (450, 760), (430, 880), (370, 880)], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(402, 820), (402, 1010)], 16)
    k = t.knochen
    k.piece('Becken', [(250, -40), (520, -40), (500, 20), (440, 40), (380, 30), (300, 10)], BONE_FILL, BONE_STROKE, 1.2, opacity=0.8)
    k.piece('Sitzbein', [(330, 10), (370, 20), (370, 60), (330, 56)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Oberschenkelknochen', bone((440, 30), (400, KNEE - 16), 20, 2.2, 3.2), BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Schienbein', bone((390, KNEE + 14), (390, MALL - 10), 16, 3.6, 2.4), BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Wadenbein', bone((456, KNEE + 30), (434, MALL + 4), 7, 2.2, 2.4), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Fersenbein', [(370, MALL + 10), (440, MALL + 10), (446, 1090), (364, 1090)], BONE_FILL, BONE_STROKE, 1.1)
    o = t.organe
    o.line('N_ischiadicus', [(400, -40), (404, 200), (404, 460)], '#E8D44D', 7, 0.95)
    o.line('N_tibialis', [(404, 460), (400, KNEE), (398, 800), (380, 1000)], '#E8D44D', 4, 0.95)
    o.line('N_peronaeus', [(404, 460), (440, KNEE), (460, 620)], '#E8D44D', 3.5, 0.95)
    o.line('A_poplitea', [(390, 400), (396, KNEE), (400, 650)], '#C0392B', 5, 0.9)
    o.line('V_saphena_parva', [(420, 1000), (410, 800), (402, KNEE)], '#2E5FA8', 4, 0.8)
    L, R = 180, 0
    t.point('Bl 36', (400, 66), 200)
    t.point('Bl 37', (400, 66 + 6 * C), R)
    t.point('Bl 38', (438, KNEE - C), R)
    t.point('Bl 39', (440, KNEE), R)
    t.point('Bl 40', (400, KNEE + 2), 200)
    t.point('Bl 55', (400, KNEE + 2 * C), R)
    t.point('Bl 56', (400, KNEE + 5 * C), R)
    t.point('Bl 57', (400, KNEE + 8 * C), R)
    t.point('Bl 58', (426, KNEE + 9 * C), R)
    t.point('Bl 59', (424, MALL - 3 * C), R)
    t.point('Ni 10', (360, KNEE), L)
    t.point('Ni 9', (376, MALL - 5 * C), L)
    t.point('Ni 3', (378, MALL), L)
    return t


def leg_side_layers(t, inner):
    pieces = leg_side_pieces(anterior_right=not inner)
    t.figure(pieces)
    t.muscle_base(pieces)
    f = -1 if inner else 1
    X = lambda x: 400 + f * (x - 400)
    h = t.haut
    h.piece('Kniescheibe', [(X(486), 500), (X(506), 520), (X(504), 570), (X(486), 580), (X(474), 540)], ['radial', '0:#F8DCC8', '1:#E8BC9E'], '#C39274', 1.1, opacity=0.8)
    h.line('Kniekehle', [(X(336), KNEE - 10), (X(350), KNEE + 4)], '#A06A4E', 1.4, 0.6)
    h.line('Schienbeinkante', [(X(490), 620), (X(470), 800), (X(452), 960)], '#C39274', 1.2, 0.5)
    h.piece('Knoechel', [(X(412), MALL - 20), (X(432), MALL - 22), (X(440), MALL), (X(426), MALL + 14), (X(408), MALL + 4)], ['radial', '0:#E6B89C', '1:#F1CDB4'], '#C39274', 1, opacity=0.9)
    h.line('Achillessehne', [(X(360), 860), (X(372), 990)], '#C39274', 1.2, 0.5)
    h.line('Fusssohle', [(X(380), 1092), (X(520), 1086), (X(660), 1090)], '#C39274', 1.2, 0.4)
    m = t.muskeln
    if inner:
        m.piece('Adduktoren', [(X(310), -40), (X(500), -40), (X(440), 200), (X(360), 400), (X(320), 300)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Sartorius', [(X(500), -40), (X(530), -30), (X(420), 400), (X(380), 560), (X(360), 560), (X(400), 380)], ['linear', '0:#C26052', '1:#A84238'], MUSCLE_STROKE, 1)
        m.piece('Vastus_medialis', spindle((X(500), 200), (X(470), 520), 38, 0.6), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Gracilis', [(X(320), -40), (X(350), -40), (X(340), 500), (X(326), 500)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Gastrocnemius', spindle((X(350), 560), (X(380), 860), 44, 0.35), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Soleus', spindle((X(400), 640), (X(390), 900), 26, 0.5), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Tibiaflaeche', [(X(440), 620), (X(490), 620), (X(460), 960), (X(430), 960)], '#E8DCC6', '#B8A888', 1, opacity=0.9)
        m.piece('Abductor_hallucis', [(X(440), 1060), (X(620), 1070), (X(610), 1092), (X(440), 1092)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    else:
        m.piece('Vastus_lateralis', spindle((X(440), -20), (X(480), 520), 66, 0.45), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Biceps_femoris', spindle((X(330), 100), (X(380), 600), 40, 0.45), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Tractus', [(X(380), -40), (X(440), -40), (X(446), 300), (X(452), 590), (X(432), 590), (X(410), 300)], ['linear', '0:#E4DAC6', '1:#F4EEE2'], '#A89878', 1, opacity=0.85)
        m.piece('Tibialis_anterior', spindle((X(480), 600), (X(450), 980), 24, 0.35), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Peronaeus', spindle((X(430), 610), (X(420), 980), 24, 0.4), ['linear', '0:#C8665A', '1:#A84238'], MUSCLE_STROKE, 1)
        m.piece('Gastrocnemius', spindle((X(360), 560), (X(380), 860), 40, 0.35), ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Soleus', spindle((X(390), 680), (X(400), 920), 22, 0.5), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Extensor_brevis', [(X(480), 1040), (X(560), 1050), (X(600), 1080), (X(480), 1080)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    tendon(m, 'Achillessehne', [(X(380), 860), (X(372), 1060)], 12)
    k = t.knochen
    k.piece('Oberschenkelknochen', bone((X(420), -40), (X(440), KNEE - 20), 24, 2.0, 2.8), BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Kniescheibe', [(X(486), 500), (X(506), 520), (X(504), 570), (X(486), 580), (X(474), 540)], ['radial', '0:#FFFBF2', '1:#E2D6BC'], BONE_STROKE, 1.2)
    k.piece('Schienbein', bone((X(440), KNEE + 16), (X(430), MALL - 8), 20, 2.8, 1.8), BONE_FILL, BONE_STROKE, 1.4)
    if not inner:
        k.piece('Wadenbein', bone((X(410), KNEE + 30), (X(420), MALL + 8), 8, 2.4, 2.6), ['linear', '0:#E6DAC0', '1:#FFFBF0'], BONE_STROKE, 1.2)
    k.piece('Fersenbein', [(X(350), 1030), (X(420), 1010), (X(460), 1050), (X(430), 1092), (X(356), 1090)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Sprungbein', [(X(410), 1000), (X(470), 1004), (X(500), 1040), (X(440), 1046)], BONE_FILL, BONE_STROKE, 1.2)
    for i in range(4):
        k.piece('Mittelfuss%d' % i, bone((X(500 + i * 2), 1050 + i * 3), (X(650 - i * 10), 1076 + i * 2), 5, 1.8, 1.8), BONE_FILL, BONE_STROKE, 1)
    o = t.organe
    if inner:
        o.line('V_saphena_magna', [(X(470), -40), (X(440), 300), (X(380), KNEE), (X(440), 800), (X(470), 1000), (X(520), 1060)], '#2E5FA8', 5, 0.8)
        o.line('A_femoralis', [(X(470), -40), (X(430), 300), (X(360), 480)], '#C0392B', 5, 0.9)
        o.line('N_saphenus', [(X(450), 300), (X(390), KNEE), (X(450), 800), (X(470), 1000)], '#E8D44D', 3, 0.95)
        o.line('A_tibialis_posterior', [(X(380), 650), (X(400), 900), (X(400), 1020)], '#C0392B', 3.5, 0.9)
    else:
        o.line('N_peronaeus', [(X(350), 400), (X(390), KNEE), (X(430), 640), (X(450), 900), (X(470), 1040)], '#E8D44D', 4, 0.95)
        o.line('N_cutaneus', [(X(360), 100), (X(400), 300), (X(420), 500)], '#E8D44D', 2.5, 0.95)
        o.line('V_saphena_parva', [(X(360), KNEE), (X(370), 800), (X(400), 1020)], '#2E5FA8', 4, 0.8)


def bein_innen():
    t = Tafel(13, 'Bein Innenseite')
    leg_side_layers(t, True)
    X = lambda x: 800 - x     # the design coordinates have the front on the right; mirrored here
    L, R = 180, 0
    t.point('MP 12', (X(500), 20), R)
    t.point('Le 12', (X(480), 34), L)
    t.point('Le 11', (X(470), 20 + 2 * C + 14), L)
    t.point('Le 10', (X(464), 20 + 3 * C + 14), R)
    # on the line from the medial end of the patella base to MP 12, a third of the way down from MP 12
    t.point('MP 11', (X(489), 20 + (PAT_TOP - 20) / 3), L)
    t.point('Le 9', (X(410), KNEE - 110), R)
    t.point('MP 10', (X(470), PAT_TOP - 2 * C), L)
    t.point('EX-LE 3', (X(470), PAT_TOP - 3 * C), L)
    t.point('EX-LE 5', (X(484), 590), L)
    t.point('Le 8', (X(352), KNEE - 4), R)
    t.point('Ni 10', (X(336), KNEE + 4), R)
    t.point('MP 9', (X(440), 610), L)
    t.point('Le 7', (X(414), 614), R)
    t.point('MP 8', (X(440), 610 + 3 * C), L)
    t.point('Le 6', (X(452), MALL - 7 * C), L)
    t.point('MP 7', (X(424), MALL - 6 * C), R)
    t.point('Le 5', (X(456), MALL - 5 * C), L)
    t.point('Ni 9', (X(384), MALL - 5 * C), R)
    t.point('MP 6', (X(430), MALL - 3 * C), L)
    t.point('Ni 8', (X(418), MALL - 2 * C), R)
    t.point('Ni 7', (X(386), MALL - 2 * C), R)
    return t


def bein_aussen():
    t = Tafel(14, 'Bein Außenseite')
    leg_side_layers(t, False)
    L, R = 180, 0
    t.point('Gb 31', (410, KNEE - 7 * C), L)
    t.point('Gb 32', (412, KNEE - 5 * C), L)
    t.point('Gb 33', (430, KNEE - 30), L)
    t.point('Gb 34', (446, 630), L)
    t.point('EX-LE 6', (444, 630 + 1.5 * C), L)
    t.point('Ma 35', (494, 588), R)
    t.point('Ma 36', (482, 588 + 3 * C), R)
    t.point('EX-LE 7', (480, 588 + 5 * C), R)
    t.point('Ma 37', (478, 588 + 6 * C), R)
    t.point('Ma 38', (474, 588 + 8 * C), R)
    t.point('Ma 39', (470, 588 + 9 * C), R)
    t.point('Ma 40', (452, 588 + 8 * C + 4), 340)
    t.point('Gb 35', (418, MALL - 7 * C), L)
    t.point('Gb 36', (440, MALL - 7 * C), 200)
    t.point('Gb 37', (440, MALL - 5 * C), L)
    t.point('Gb 38', (438, MALL - 4 * C), L)
    t.point('Gb 39', (436, MALL - 3 * C), L)
    t.point('Bl 58', (382, KNEE + 9 * C), L)
    t.point('Bl 59', (392, MALL - 3 * C), L)
    return t
