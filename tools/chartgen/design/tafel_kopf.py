"""Head charts: front, side, back and top."""
from zeichnung import *
from tafel import Tafel

HAIR = ['vlinear', '0:#A08A76', '1:#BCA690']
HAIR_STROKE = '#7A6452'
EYE_WHITE = '#FBF8F2'
IRIS = ['radial', '0:#6F8A9A', '1:#3E5462']
LIP = ['vlinear', '0:#C77C72', '1:#B0645C']
BROW = '#5A4030'


def face_outline():
    half = [(400, 60), (500, 74), (586, 140), (630, 250), (640, 370), (628, 470), (640, 500), (636, 560), (612, 590),
            (596, 660), (560, 740), (500, 800), (440, 826), (400, 830)]
    return half + mirror(half)[::-1][1:-1]


def eye(layer, c, side):
    x, y = c
    lid = [(x - 44, y), (x - 20, y - 17), (x + 10, y - 18), (x + 44, y - 2), (x + 18, y + 12), (x - 16, y + 12)]
    if side < 0:
        lid = [(2 * x - px, py) for px, py in lid]
    layer.piece('Auge', lid, EYE_WHITE, '#6A4A3A', 1.4)
    layer.piece('Iris', [(x + dx, y - 2 + dy) for dx, dy in ((-13, 0), (-9, -11), (0, -14), (9, -11), (13, 0), (9, 10), (0, 12), (-9, 10))],
                IRIS, '#2E3A40', 1)
    layer.piece('Pupille', [(x + dx, y - 2 + dy) for dx, dy in ((-5, 0), (0, -5), (5, 0), (0, 5))], '#151515')
    layer.line('Oberlid', [(x - 46 * side, y + 1), (x - 18 * side, y - 22), (x + 14 * side, y - 22), (x + 48 * side, y - 2)], '#5A3A2A', 2.2, 0.9)
    layer.line('Lidfalte', [(x - 40 * side, y - 12), (x, y - 32), (x + 42 * side, y - 16)], '#A0705A', 1.1, 0.6)


def kopf_vorne():
    t = Tafel(1, 'Kopf von vorne')
    neck = tube([(400, 700), (400, 930), (400, 1120)], [120, 118, 150], cap=0)
    shoulders = [(120, 1110), (160, 1020), (280, 975), (400, 990), (520, 975), (640, 1020), (680, 1110)]
    ears = [[(634, 380), (664, 360), (680, 400), (672, 470), (650, 540), (630, 540)]]
    ears.append(mirror(ears[0]))
    face = face_outline()
    t.figure([shoulders, neck] + ears + [face])
    h = t.haut
    hair = [(400, 40), (520, 56), (610, 130), (652, 260), (648, 380), (630, 330), (608, 250), (560, 220), (480, 236), (400, 240),
            (320, 236), (240, 220), (192, 250), (170, 330), (152, 380), (148, 260), (190, 130), (280, 56)]
    h.piece('Haar', hair, HAIR, HAIR_STROKE, 1.2)
    h.line('Haar.Strähnen', [(260, 150), (340, 110), (450, 100), (560, 150)], '#6E5442', 1.2, 0.6)
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        h.piece('Augenbraue', S([(436, 398), (480, 384), (540, 382), (572, 396), (540, 392), (480, 396)]), BROW, BROW, 1.5)
        eye(h, sx((495, 452)), side)
        h.line('Ohr.Innen', S([(644, 400), (664, 396), (664, 460), (648, 510)]), '#A0705A', 1.4, 0.7)
        h.line('Nasolabialfalte', S([(446, 560), (470, 610), (478, 660)]), '#B98468', 1.3, 0.6)
        h.line('Wange', S([(560, 540), (590, 600)]), '#D09C80', 1, 0.3)
        h.line('Schluesselbein', S([(420, 1000), (520, 990), (640, 1010)]), '#B88466', 1.3, 0.6)
        h.line('Kopfnicker', S([(490, 760), (470, 880), (420, 990)]), '#B88466', 1.2, 0.5)
    h.piece('Nase', [(400, 450), (420, 540), (446, 580), (432, 602), (400, 608), (368, 602), (354, 580), (380, 540)],
            ['linear', '0:#E9BB9C', '0.5:#F6D8C4', '1:#E0AE90'], None, opacity=0.8)
    h.line('Nasenruecken', [(388, 456), (384, 540), (376, 570)], '#C69274', 1.2, 0.6)
    h.line('Nasenfluegel.r', [(372, 572), (352, 590), (370, 604), (386, 600)], '#9C6A50', 1.4, 0.9)
    h.line('Nasenfluegel.l', [(428, 572), (448, 590), (430, 604), (414, 600)], '#9C6A50', 1.4, 0.9)
    h.line('Philtrum', [(392, 612), (390, 640)], '#C69274', 1.1, 0.6)
    h.line('Philtrum2', [(408, 612), (410, 640)], '#C69274', 1.1, 0.6)
    h.piece('Oberlippe', [(332, 664), (370, 646), (400, 652), (430, 646), (468, 664), (400, 668)], LIP, '#8E4A44', 1.2)
    h.piece('Unterlippe', [(336, 666), (400, 670), (464, 666), (430, 694), (400, 698), (370, 694)], LIP, '#8E4A44', 1.2)
    h.line('Mund', [(334, 665), (400, 669), (466, 665)], '#6A3430', 1.6)
    h.line('Kinnfurche', [(372, 728), (400, 732), (428, 728)], '#B98468', 1.3, 0.6)
    h.line('Adamsapfel', [(388, 900), (400, 912), (412, 900)], '#B88466', 1.3, 0.5)
    # inset: the floor of the mouth with the tongue lifted
    inset = (150, 860)
    h.piece('Einsatz.Rahmen', [(inset[0] + 110 * math.cos(a / 12 * math.tau), inset[1] + 90 * math.sin(a / 12 * math.tau)) for a in range(12)],
            '#FBF8F2', '#9C8C7C', 1.2)
    h.piece('Einsatz.Mund', [(70, 860), (110, 800), (150, 790), (190, 800), (230, 860), (190, 920), (150, 930), (110, 920)], '#7A2E2E', '#5A2020', 1.2)
    h.piece('Einsatz.Zunge', [(88, 850), (110, 806), (150, 800), (190, 806), (212, 850), (150, 858)], ['vlinear', '0:#E08A8A', '1:#C86A6A'], '#8E4444', 1.2)
    h.piece('Einsatz.Mundboden', [(96, 866), (150, 862), (204, 866), (186, 906), (150, 916), (114, 906)], ['vlinear', '0:#D47A7A', '1:#B85C5C'], '#8E4444', 1)
    h.line('Zungenbaendchen', [(150, 858), (150, 896)], '#F0C0C0', 2)
    h.line('Zungenvene.l', [(172, 830), (166, 856), (164, 872)], '#3E4E9A', 3, 0.9)
    h.line('Zungenvene.r', [(128, 830), (134, 856), (136, 872)], '#3E4E9A', 3, 0.9)

    m = t.muskeln
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        m.piece('Frontalis', S([(404, 120), (520, 110), (600, 200), (610, 330), (560, 380), (440, 390), (404, 360)]), MUSCLE_FILL, MUSCLE_STROKE, 1, opacity=0.9)
        m.piece('Temporalis', S([(600, 220), (640, 280), (640, 450), (610, 470), (590, 360)]), ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Orbicularis_oculi', S([(420, 450), (440, 400), (500, 380), (570, 400), (590, 460), (560, 520), (500, 530), (440, 510)]),
                ['radial', '0:#E0887A', '1:#B24E44'], MUSCLE_STROKE, 1)
        m.piece('Auge', S([(452, 452), (490, 434), (540, 440), (540, 462), (490, 468)]), EYE_WHITE, '#6A4A3A', 1)
        m.piece('Zygomaticus', S([(580, 520), (596, 540), (480, 660), (464, 650)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Masseter', S([(560, 540), (612, 540), (614, 660), (590, 740), (556, 700), (550, 600)]), ['linear', '0:#C8665A', '1:#9C332D'], MUSCLE_STROKE, 1)
        m.piece('Nasalis', S([(402, 520), (430, 540), (444, 580), (420, 586), (404, 560)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Kopfnicker', spindle(sx((596, 700)), sx((424, 992)), 24, 0.45), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Trapezius', S([(540, 880), (600, 960), (690, 1040), (700, 1110), (560, 1110), (530, 990)]), ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Scalenus', spindle(sx((520, 800)), sx((560, 1000)), 16, 0.5), ['linear', '0:#C8665A', '1:#A84238'], MUSCLE_STROKE, 1)
        m.piece('Depressor', S([(420, 700), (480, 690), (520, 760), (470, 800), (420, 800)]), ['linear', '0:#C25A4E', '1:#A7413A'], MUSCLE_STROKE, 1)
    m.piece('Orbicularis_oris', [(320, 664), (350, 630), (400, 624), (450, 630), (480, 664), (450, 704), (400, 712), (350, 704)],
            ['radial', '0:#E0887A', '1:#B24E44'], MUSCLE_STROKE, 1)
    m.line('Mund', [(340, 665), (400, 669), (460, 665)], '#5A2020', 2)
    m.piece('Zungenbeinmuskeln', [(350, 830), (450, 830), (460, 990), (340, 990)], ['linear', '0:#C8665A', '1:#B04A42'], MUSCLE_STROKE, 1, opacity=0.85)

    k = t.knochen
    skull = [(400, 70), (500, 84), (584, 150), (622, 260), (630, 380), (612, 470), (590, 540), (560, 560), (520, 620),
             (470, 640), (400, 646), (330, 640), (280, 620), (240, 560), (210, 540), (188, 470), (170, 380), (178, 260), (216, 150), (300, 84)]
    k.piece('Schaedel', skull, ['radial', '0:#FBF6EA', '0.7:#EDE2CA', '1:#D8CAAC'], BONE_STROKE, 1.4)
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        k.piece('Augenhoehle', S([(424, 440), (450, 396), (520, 384), (578, 410), (586, 470), (560, 512), (490, 518), (438, 494)]),
                ['radial', '0:#4A3E32', '1:#7A6A56'], BONE_STROKE, 1.4)
        k.piece('Foramen_infraorbitale', S([(488, 540), (500, 536), (504, 548), (490, 550)]), '#5A4C3C', BONE_STROKE, 0.8)
        k.piece('Jochbein', S([(560, 510), (620, 500), (640, 520), (610, 560), (566, 560)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Unterkieferast', S([(590, 560), (612, 560), (610, 700), (586, 740), (570, 700)]), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Nasenoeffnung', [(400, 500), (426, 540), (440, 590), (420, 604), (400, 598), (380, 604), (360, 590), (374, 540)], ['radial', '0:#3E3228', '1:#6A5A48'], BONE_STROKE, 1.2)
    k.piece('Unterkiefer', [(218, 560), (240, 700), (300, 780), (360, 816), (400, 822), (440, 816), (500, 780), (560, 700), (582, 560),
                            (560, 640), (520, 700), (460, 718), (400, 722), (340, 718), (280, 700), (240, 640)], BONE_FILL, BONE_STROKE, 1.4)
    for i in range(-5, 6):
        x = 400 + i * 14
        k.piece('Zahn.o%d' % i, [(x - 6, 640), (x + 6, 640), (x + 6, 662), (x - 6, 662)], '#FFFDF6', '#A89C84', 0.8, tension=0.3)
        k.piece('Zahn.u%d' % i, [(x - 6, 668), (x + 6, 668), (x + 6, 690), (x - 6, 690)], '#FFFDF6', '#A89C84', 0.8, tension=0.3)
    k.line('Kranznaht', [(240, 200), (320, 150), (400, 140), (480, 150), (560, 200)], '#9C8C70', 1.2, 0.8)
    for i in range(7):
        y = 850 + i * 36
        k.piece('Halswirbel%d' % i, [(370, y), (430, y), (434, y + 28), (366, y + 28)], BONE_FILL, BONE_STROKE, 1, opacity=0.5)
    for side in (1, -1):
        k.piece('Schluesselbein', [(400 + side * 20, 1000), (400 + side * 120, 985), (400 + side * 260, 1010), (400 + side * 266, 1026),
                                   (400 + side * 120, 1004), (400 + side * 20, 1016)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Kehlkopf', [(376, 880), (424, 880), (420, 930), (380, 930)], '#E6E0D2', '#9C9484', 1, opacity=0.8)

    o = t.organe
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        o.line('A_facialis', S([(560, 760), (520, 700), (480, 650), (450, 560), (430, 470)]), '#C0392B', 4, 0.9)
        o.line('A_temporalis', S([(622, 520), (630, 400), (600, 300), (540, 200)]), '#C0392B', 4, 0.9)
        o.line('V_jugularis', S([(480, 760), (470, 880), (460, 1000)]), '#2E5FA8', 8, 0.8)
        o.line('A_carotis', S([(450, 1000), (452, 880), (470, 780), (520, 720)]), '#C0392B', 7, 0.9)
        o.line('N_supraorbitalis', S([(470, 400), (480, 300), (500, 200)]), '#E8D44D', 3, 0.95)
        o.line('N_infraorbitalis', S([(494, 545), (470, 590), (440, 620)]), '#E8D44D', 3, 0.95)
        o.line('N_mentalis', S([(460, 730), (430, 740)]), '#E8D44D', 3, 0.95)
        o.piece('Parotis', S([(612, 520), (640, 560), (630, 650), (600, 640)]), '#E6C07A', '#A88040', 1)
        eye(o, sx((495, 452)), side)
    o.piece('Schilddruese', [(340, 930), (380, 920), (420, 920), (460, 930), (456, 970), (400, 962), (344, 970)], '#B65B58', '#7C3430', 1)
    o.piece('Luftroehre', [(384, 900), (416, 900), (416, 1110), (384, 1110)], ['linear', '0:#D9C5B5', '1:#F0E2D6'], '#9E8878', 1)

    L, R = 180, 0
    CUN = 50
    t.point('LG 22', (400, 150), 300)
    t.point('LG 23', (400, 200), 300)
    t.point('LG 24', (400, 225), 60)
    t.point('EX-HN 3', (400, 405), 270)
    t.point('LG 25', (400, 578), 270)
    t.point('LG 26', (400, 622), 20)
    t.point('LG 27', (400, 648), 340)
    t.point('LG 28', (400, 659), 30)
    t.point('KG 24', (400, 730), 90)
    t.point('Bl 1', (400 - 42, 450), 250)
    t.point('Bl 2', (400 - 40, 398), 225)
    t.point('Ma 1', (400 - 95, 480), L)
    t.point('Ma 2', (400 - 95, 514), L)
    t.point('Ma 3', (400 - 95, 590), L)
    t.point('Ma 4', (400 - 84, 667), L)
    t.point('Ma 8', (400 - 205, 248), L)
    t.point('Di 20', (400 - 50, 588), 200)
    t.point('Di 19', (400 - 24, 624), 200)
    t.point('Gb 15', (400 - 95, 225), 250)
    t.point('Dü 18', (400 - 142, 560), L)
    t.point('EX-HN 4', (400 - 95, 390), 240)
    t.point('Gb 1', (400 + 160, 452), R)
    t.point('Gb 13', (400 + 150, 230), 300)
    t.point('Gb 14', (400 + 95, 345), R)
    t.point('EX-HN 2', (400 + 95, 200), 300)
    t.point('EX-HN 5', (400 + 205, 430), R)
    t.point('EX-HN 7', (400 + 128, 494), R)
    t.point('EX-HN 8', (400 + 30, 520), R)
    t.point('3E 23', (400 + 168, 394), R)
    t.point('Bl 3', (400 + 40, 225), 300)
    t.point('Bl 4', (400 + 75, 225), 330)
    t.point('EX-HN 12', (164, 866), 60)
    t.point('EX-HN 13', (136, 866), 120)
    t.point('EX-HN 9', (400 + 20, 600), R)
    t.point('EX-HN 10', (150, 818), 270)
    t.point('EX-HN 11', (150, 880), 90)
    t.point('NP 5', (400, 805), R)
    t.point('NP 6', (400 - CUN, 730), L)
    return t


def side_head():
    half = [(300, 70), (420, 60), (540, 90), (620, 160), (660, 260), (672, 380), (662, 480), (640, 560), (610, 620)]
    face = [(600, 640), (530, 670), (460, 700), (380, 742), (300, 774), (250, 774), (230, 748), (224, 714), (212, 700),
            (214, 684), (206, 668), (208, 652), (202, 630), (196, 618), (162, 598), (154, 584), (176, 530), (188, 470), (190, 440),
            (182, 400), (190, 300), (210, 200), (240, 130)]
    return half + face


def kopf_seite():
    t = Tafel(2, 'Kopf seitlich')
    neck = tube([(486, 640), (476, 900), (470, 1120)], [122, 124, 176], cap=0)
    shoulder = [(200, 1110), (260, 1030), (380, 1000), (560, 990), (680, 1040), (720, 1110)]
    head = side_head()
    t.figure([shoulder, neck, head])
    h = t.haut
    hair = [(240, 130), (300, 70), (420, 60), (540, 90), (620, 160), (660, 260), (672, 380), (662, 480), (640, 560), (610, 600),
            (560, 590), (530, 520), (520, 420), (480, 360), (420, 340), (380, 380), (360, 300), (310, 230), (250, 230), (214, 220), (212, 180)]
    h.piece('Haar', hair, HAIR, HAIR_STROKE, 1.2)
    ear = [(456, 372), (486, 362), (510, 390), (512, 450), (498, 500), (480, 530), (462, 528), (452, 500), (440, 470), (438, 420)]
    h.piece('Ohr', ear, ['radial', '0:#F2CDB4', '1:#DDA587'], '#94654A', 1.5)
    h.line('Ohr.Helix', [(450, 394), (476, 380), (498, 400), (500, 450), (486, 494)], '#A0705A', 1.4, 0.8)
    h.line('Ohr.Tragus', [(436, 448), (444, 462), (440, 478)], '#A0705A', 1.6, 0.8)
    h.piece('Augenbraue', [(196, 392), (230, 380), (280, 384), (296, 396), (260, 392)], BROW, BROW, 1.5)
    h.piece('Auge', [(206, 452), (224, 438), (250, 440), (260, 452), (240, 462), (214, 462)], EYE_WHITE, '#6A4A3A', 1.4)
    h.piece('Iris', [(210, 452), (218, 442), (228, 450), (218, 460)], IRIS, '#2E3A40', 1)
    h.line('Oberlid', [(202, 450), (224, 434), (254, 440), (264, 452)], '#5A3A2A', 2.2, 0.9)
    h.line('Nasenfluegel', [(180, 596), (200, 584), (216, 600), (204, 612)], '#9C6A50', 1.4, 0.9)
    h.line('Nasolabial', [(222, 604), (242, 640), (248, 680)], '#B98468', 1.3, 0.6)
    h.piece('Lippen', [(208, 652), (228, 648), (238, 666), (224, 686), (212, 684), (214, 668)], LIP, '#8E4A44', 1)
    h.line('Kieferwinkel', [(460, 620), (462, 690), (420, 716)], '#B88466', 1.2, 0.45)
    h.line('Jochbogen', [(280, 480), (360, 470), (430, 462)], '#C09070', 1.1, 0.4)
    h.line('Kopfnicker', [(510, 560), (430, 800), (370, 1000)], '#B88466', 1.3, 0.55)
    h.line('Trapezrand', [(596, 680), (606, 820), (680, 1010)], '#B88466', 1.2, 0.45)
    h.line('Adamsapfel', [(356, 810), (348, 832), (356, 856)], '#B88466', 1.2, 0.5)
    m = t.muskeln
    m.piece('Temporalis', [(230, 260), (330, 200), (460, 200), (560, 260), (580, 360), (540, 430), (430, 440), (340, 450), (260, 420)],
            ['radial', '0:#D0695A', '1:#A83A33'], MUSCLE_STROKE, 1)
    for i in range(6):
        m.line('Temporalisfaser', [(260 + i * 50, 230 + abs(i - 2.5) * 12), (360 + i * 14, 360), (380 + i * 6, 450)], '#8E322C', 0.9, 0.45)
    m.piece('Masseter', [(300, 500), (420, 490), (452, 560), (452, 680), (400, 730), (330, 740), (300, 620)], ['linear', '0:#C8665A', '1:#9C332D'], MUSCLE_STROKE, 1)
    m.piece('Orbicularis_oculi', [(170, 440), (190, 390), (250, 380), (290, 420), (280, 490), (220, 510), (180, 490)], ['radial', '0:#E0887A', '1:#B24E44'], MUSCLE_STROKE, 1)
    m.piece('Zygomaticus', [(300, 500), (312, 512), (226, 640), (212, 630)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Kopfnicker', [(510, 530), (556, 560), (470, 800), (400, 1000), (350, 1000), (420, 780)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Trapezius', [(640, 560), (680, 600), (690, 800), (720, 1000), (620, 1000), (600, 800)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Splenius', [(560, 580), (640, 580), (610, 820), (540, 880), (500, 800)], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    m.piece('Occipitalis', [(600, 440), (670, 400), (660, 520), (610, 540)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Ohr', ear, ['radial', '0:#F2CDB4', '1:#DDA587'], '#94654A', 1.2, opacity=0.9)
    k = t.knochen
    skull = [(240, 130), (300, 80), (420, 70), (540, 96), (620, 166), (656, 260), (664, 380), (650, 470), (620, 540), (560, 560),
             (520, 520), (470, 500), (420, 520), (330, 540), (270, 580), (230, 610), (200, 580), (180, 520), (176, 460), (196, 400), (190, 300), (206, 200)]
    k.piece('Schaedel', skull, ['radial', '0:#FBF6EA', '0.7:#EDE2CA', '1:#D8CAAC'], BONE_STROKE, 1.4)
    k.piece('Augenhoehle', [(188, 420), (230, 396), (282, 410), (290, 470), (256, 510), (206, 500)], ['radial', '0:#4A3E32', '1:#7A6A56'], BONE_STROKE, 1.2)
    k.piece('Jochbogen', [(280, 470), (440, 456), (450, 476), (300, 500)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Mastoid', [(500, 500), (540, 500), (530, 550), (510, 556)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Gehoergang', [(458, 470), (474, 464), (480, 482), (462, 488)], '#4A3E32', BONE_STROKE, 1)
    k.piece('Unterkiefer', [(470, 490), (484, 500), (470, 690), (430, 720), (330, 760), (250, 764), (236, 720), (250, 690), (330, 700), (420, 680), (448, 600), (446, 520)],
            BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Oberkiefer', [(200, 560), (300, 540), (380, 560), (420, 620), (330, 650), (230, 660)], BONE_FILL, BONE_STROKE, 1.2)
    k.line('Kranznaht', [(380, 76), (360, 240), (390, 420)], '#9C8C70', 1.2, 0.8)
    k.line('Schuppennaht', [(300, 420), (400, 330), (520, 350), (560, 480)], '#9C8C70', 1.2, 0.8)
    for i in range(7):
        y = 600 + i * 58
        k.piece('Halswirbel%d' % i, [(520, y), (590, y - 6), (630 + i * 4, y + 10), (600, y + 40), (520, y + 44)], BONE_FILL, BONE_STROKE, 1)
    k.piece('Zungenbein', [(340, 770), (380, 764), (384, 780), (344, 786)], BONE_FILL, BONE_STROKE, 1)
    k.piece('Schluesselbein', [(240, 1010), (420, 1000), (620, 1030), (616, 1046), (420, 1018), (244, 1026)], BONE_FILL, BONE_STROKE, 1.2)
    o = t.organe
    o.line('A_temporalis', [(440, 500), (430, 400), (400, 300), (360, 220)], '#C0392B', 4, 0.9)
    o.line('A_facialis', [(420, 800), (380, 740), (300, 700), (250, 620), (220, 520)], '#C0392B', 4, 0.9)
    o.line('A_carotis', [(380, 1100), (400, 900), (430, 780), (450, 700)], '#C0392B', 8, 0.9)
    o.line('V_jugularis', [(430, 1100), (450, 900), (470, 760)], '#2E5FA8', 9, 0.8)
    o.line('A_occipitalis', [(520, 620), (580, 560), (640, 460), (640, 360)], '#C0392B', 3.5, 0.9)
    o.piece('Parotis', [(420, 500), (470, 510), (480, 620), (440, 680), (400, 640), (410, 560)], '#E6C07A', '#A88040', 1)
    for (a, b) in (((410, 560), (260, 420)), ((410, 580), (250, 520)), ((420, 600), (260, 640)), ((430, 620), (280, 720)), ((440, 640), (380, 790))):
        o.line('N_facialis', [a, lerp(a, b, 0.5), b], '#E8D44D', 2.5, 0.95)
    o.line('N_occipitalis', [(600, 640), (620, 520), (630, 360)], '#E8D44D', 2.5, 0.95)
    o.piece('Ohr', ear, '#F0E0D4', '#C8B0A0', 1.2)

    L, R = 180, 0
    t.point('Gb 1', (272, 452), 200)
    t.point('3E 23', (292, 394), 240)
    t.point('EX-HN 5', (300, 432), 200)
    t.point('Ma 8', (318, 236), 240)
    t.point('Gb 4', (336, 272), 220)
    t.point('Gb 5', (350, 308), 200)
    t.point('Gb 6', (362, 344), 200)
    t.point('Gb 7', (392, 384), 250)
    t.point('3E 22', (412, 410), 200)
    t.point('Gb 3', (376, 440), 200)
    t.point('3E 21', (428, 428), 270)
    t.point('Dü 19', (428, 458), 200)
    t.point('Gb 2', (428, 488), 200)
    t.point('Ma 7', (380, 480), 200)
    t.point('Ma 6', (432, 662), 160)
    t.point('Ma 5', (372, 736), 150)
    t.point('Dü 17', (482, 694), 0)
    t.point('EX-HN 6', (478, 366), 270)
    t.point('3E 20', (480, 348), 300)
    t.point('Gb 8', (478, 292), 270)
    t.point('Gb 9', (524, 300), 300)
    t.point('Gb 10', (536, 370), 0)
    t.point('Gb 11', (540, 450), 0)
    t.point('3E 19', (516, 418), 0)
    t.point('3E 18', (512, 486), 0)
    t.point('3E 17', (488, 530), 60)
    t.point('EX-HN 14', (524, 540), 0)
    t.point('Gb 12', (552, 562), 0)
    t.point('Gb 20', (620, 590), 0)
    t.point('NP 1', (580, 572), 0)
    t.point('NP 2', (440, 535), 180)
    t.point('Dü 16', (470, 836), 0)
    t.point('Di 18', (432, 830), 90)
    t.point('Di 17', (458, 876), 60)
    t.point('Ma 9', (396, 830), 200)
    t.point('Ma 10', (392, 880), 180)
    t.point('3E 16', (548, 702), 0)
    return t


def kopf_hinten():
    t = Tafel(3, 'Kopf von hinten')
    head = [(400, 90), (520, 106), (610, 180), (650, 300), (650, 440), (630, 540), (590, 620), (540, 660), (400, 680), (260, 660), (210, 620),
            (170, 540), (150, 440), (150, 300), (190, 180), (280, 106)]
    ears = [[(642, 390), (676, 380), (690, 440), (676, 520), (640, 560)]]
    ears.append(mirror(ears[0]))
    neck = tube([(400, 560), (400, 760), (400, 880)], [150, 138, 170], cap=0)
    shoulders = [(40, 1110), (60, 990), (180, 900), (330, 860), (400, 856), (470, 860), (620, 900), (740, 990), (760, 1110)]
    t.figure([shoulders, neck] + ears + [head])
    h = t.haut
    hair = [(400, 84), (524, 100), (616, 176), (656, 300), (656, 440), (640, 540), (600, 596), (520, 612), (460, 600), (400, 612), (340, 600),
            (280, 612), (200, 596), (160, 540), (144, 440), (144, 300), (184, 176), (276, 100)]
    h.piece('Haar', hair, HAIR, HAIR_STROKE, 1.2)
    h.line('Haarwirbel', [(380, 300), (400, 284), (420, 300), (404, 316)], '#6E5442', 1.4, 0.8)
    h.line('Nackenrinne', [(400, 620), (400, 760)], '#B07A5C', 1.4, 0.55)
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        h.line('Nackenmuskel', S([(440, 620), (450, 700), (470, 860)]), '#B88466', 1.2, 0.45)
        h.line('Trapezrand', S([(540, 660), (560, 780), (660, 900)]), '#B88466', 1.2, 0.45)
        h.line('Schulterblatt', S([(480, 1000), (600, 990), (700, 1010)]), '#B88466', 1.2, 0.4)
    m = t.muskeln
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        m.piece('Occipitalis', S([(410, 480), (520, 440), (620, 460), (600, 560), (410, 560)]), ['radial', '0:#D0695A', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Galea', S([(404, 100), (520, 110), (620, 200), (640, 420), (520, 430), (404, 460)]), ['radial', '0:#F0E6D6', '1:#DCCDB4'], '#A89878', 1, opacity=0.9)
        m.piece('Semispinalis', S([(404, 570), (470, 570), (480, 760), (404, 800)]), ['linear', '0:#A03C34', '1:#C25A4E'], MUSCLE_STROKE, 1)
        m.piece('Splenius', S([(480, 560), (580, 560), (560, 700), (480, 820)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Kopfnicker', S([(600, 560), (640, 560), (620, 720), (590, 700)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Trapezius', S([(404, 560), (440, 600), (480, 760), (600, 880), (760, 1000), (760, 1110), (404, 1110)]), MUSCLE_FILL, MUSCLE_STROKE, 1, opacity=0.92)
        m.piece('Deltoideus', S([(700, 980), (760, 1000), (760, 1110), (690, 1110)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
    k = t.knochen
    k.piece('Schaedel', [(400, 96), (516, 110), (604, 184), (642, 300), (640, 440), (618, 530), (560, 580), (480, 600), (400, 604), (320, 600),
                          (240, 580), (182, 530), (160, 440), (158, 300), (196, 184), (284, 110)], ['radial', '0:#FBF6EA', '0.7:#EDE2CA', '1:#D8CAAC'], BONE_STROKE, 1.4)
    k.line('Lambdanaht', [(220, 380), (310, 330), (400, 290), (490, 330), (580, 380)], '#9C8C70', 1.3, 0.8)
    k.line('Pfeilnaht', [(400, 100), (400, 290)], '#9C8C70', 1.3, 0.8)
    k.line('Linea_nuchae', [(260, 540), (340, 520), (400, 512), (460, 520), (540, 540)], '#9C8C70', 1.6, 0.8)
    k.piece('Protuberantia', [(388, 500), (412, 500), (414, 520), (386, 520)], '#F6EEDA', BONE_STROKE, 1)
    for side in (1, -1):
        k.piece('Mastoid', [(400 + side * 200, 540), (400 + side * 232, 540), (400 + side * 220, 600), (400 + side * 204, 604)], BONE_FILL, BONE_STROKE, 1.2)
    ys = [612, 650, 690, 730, 770, 810, 852]
    for i, y in enumerate(ys):
        w = 40 + i * 3
        k.piece('Halswirbel%d' % (i + 1), [(400 - w, y), (400 + w, y), (400 + w - 6, y + 30), (400 - w + 6, y + 30)], BONE_FILL, BONE_STROKE, 1)
        k.piece('Dorn%d' % (i + 1), [(394, y + 4), (406, y + 4), (404, y + 34), (396, y + 34)], '#EFE4CC', BONE_STROKE, 0.8)
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        k.piece('Schulterblatt', S([(500, 940), (640, 930), (700, 960), (680, 1110), (540, 1110)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Spina', S([(510, 980), (640, 960), (740, 950), (744, 970), (640, 984), (520, 1000)]), '#F7F0DE', BONE_STROKE, 1.2)
        k.piece('Schluesselbein', S([(440, 880), (600, 900), (730, 930), (730, 946), (600, 916), (440, 896)]), BONE_FILL, BONE_STROKE, 1, opacity=0.7)
        k.line('Rippe1', S([(440, 900), (520, 910), (560, 960)]), '#8C7F66', 8, 0.8)
        k.line('Rippe1i', S([(440, 900), (520, 910), (560, 960)]), '#F5EEDC', 5, 0.9)
    o = t.organe
    for side in (1, -1):
        sx = lambda p: (400 + side * (p[0] - 400), p[1])
        S = lambda pts: [sx(p) for p in pts]
        o.line('A_occipitalis', S([(560, 640), (520, 540), (500, 420), (470, 300)]), '#C0392B', 4, 0.9)
        o.line('N_occipitalis_major', S([(450, 640), (470, 540), (460, 420), (440, 300)]), '#E8D44D', 3, 0.95)
        o.line('N_occipitalis_minor', S([(600, 660), (620, 560), (620, 440)]), '#E8D44D', 2.5, 0.95)
        o.line('A_vertebralis', S([(440, 880), (446, 760), (440, 640), (420, 600)]), '#C0392B', 4, 0.8)
    o.line('Rueckenmark', [(400, 600), (400, 900)], '#E8D44D', 6, 0.7)

    CUN = 45
    HL = 612  # posterior hairline
    L, R = 180, 0
    t.point('LG 15', (400, HL - 0.5 * CUN), R)
    t.point('LG 16', (400, HL - 1.0 * CUN - 6), R)
    t.point('LG 17', (400, HL - 2.5 * CUN - 6), R)
    t.point('LG 18', (400, HL - 4.0 * CUN - 6), R)
    t.point('LG 19', (400, HL - 5.5 * CUN - 6), R)
    t.point('LG 20', (400, HL - 7.0 * CUN - 6), R)
    t.point('LG 14', (400, 860), R)
    t.point('Bl 10', (400 - 1.3 * CUN, HL - 0.5 * CUN), L)
    t.point('Bl 9', (400 - 1.3 * CUN, HL - 2.5 * CUN - 6), L)
    t.point('Bl 8', (400 - 1.5 * CUN, HL - 4.4 * CUN - 6), L)
    t.point('Gb 20', (400 + 2.3 * CUN, HL - 1.0 * CUN), R)
    t.point('Gb 19', (400 + 2.25 * CUN, HL - 2.5 * CUN - 6), R)
    t.point('Gb 18', (400 + 2.25 * CUN, HL - 4.5 * CUN - 6), R)
    t.point('Gb 12', (400 + 4.3 * CUN, HL - 0.3 * CUN), R)
    t.point('EX-HN 14', (400 - 4.1 * CUN, HL - 0.9 * CUN), L)
    t.point('3E 16', (400 - 3.6 * CUN, HL + 1.6 * CUN), L)
    t.point('EX-HN 15', (400 + CUN, 860 - 2 * CUN), R)
    t.point('EX-B 1', (400 - 0.5 * CUN, 866), L)
    t.point('Dü 15', (400 - 2 * CUN, 872), 230)
    t.point('Gb 21', (400 + 5.5 * CUN, 905), 300)
    return t


def kopf_oben():
    t = Tafel(17, 'Kopf von oben')
    head = [(400 + 250 * math.sin(a / 24 * math.tau) * (1 - 0.08 * math.cos(a / 24 * math.tau)),
             540 - 360 * math.cos(a / 24 * math.tau)) for a in range(24)]
    nose = [(370, 880), (400, 930), (430, 880)]
    ears = [[(640, 560), (680, 540), (690, 600), (660, 660), (640, 640)]]
    ears.append(mirror(ears[0]))
    t.figure(ears + [nose, head])
    h = t.haut
    hair = [(400 + 240 * math.sin(a / 24 * math.tau) * (1 - 0.08 * math.cos(a / 24 * math.tau)),
             530 - 350 * math.cos(a / 24 * math.tau)) for a in range(24)]
    hair = [p for p in hair if p[1] < 820] + [(250, 830), (320, 790), (400, 776), (480, 790), (550, 830)]
    hair.sort(key=lambda p: math.atan2(p[0] - 400, -(p[1] - 530)))
    h.piece('Haar', hair, ['radial', '0:#C4AE98', '1:#A08A76'], HAIR_STROKE, 1.2)
    h.line('Scheitel', [(400, 190), (400, 776)], '#2A1A10', 1.2, 0.5)
    h.line('Haarwirbel', [(380, 480), (400, 466), (420, 480), (404, 494)], '#8E7462', 1.4, 0.8)
    h.line('Stirn', [(260, 860), (400, 900), (540, 860)], '#B98468', 1.2, 0.5)
    m = t.muskeln
    m.piece('Galea', head, ['radial', '0:#F4ECDE', '1:#DCCDB4'], '#A89878', 1, opacity=0.95)
    m.piece('Frontalis', [(260, 820), (330, 760), (470, 760), (540, 820), (500, 890), (300, 890)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Occipitalis', [(290, 240), (360, 200), (440, 200), (510, 240), (480, 270), (320, 270)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    for side in (1, -1):
        m.piece('Temporalis', [(400 + side * 230, 420), (400 + side * 256, 540), (400 + side * 230, 700), (400 + side * 200, 560)],
                ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    k = t.knochen
    k.piece('Schaedeldach', head, ['radial', '0:#FBF6EA', '0.7:#EDE2CA', '1:#D8CAAC'], BONE_STROKE, 1.4)
    k.line('Pfeilnaht', [(400, 300), (398, 380), (402, 460), (398, 540), (400, 660)], '#9C8C70', 1.6)
    k.line('Kranznaht', [(176, 700), (260, 672), (400, 660), (540, 672), (624, 700)], '#9C8C70', 1.6)
    k.line('Lambdanaht', [(220, 220), (300, 270), (400, 300), (500, 270), (580, 220)], '#9C8C70', 1.6)
    o = t.organe
    for side in (1, -1):
        o.line('A_temporalis', [(400 + side * 240, 620), (400 + side * 200, 520), (400 + side * 120, 420)], '#C0392B', 4, 0.9)
        o.line('N_supraorbitalis', [(400 + side * 90, 880), (400 + side * 100, 720), (400 + side * 80, 560)], '#E8D44D', 3, 0.95)
        o.line('N_occipitalis', [(400 + side * 80, 200), (400 + side * 90, 320), (400 + side * 70, 440)], '#E8D44D', 3, 0.95)
    o.line('Sinus_sagittalis', [(400, 200), (400, 880)], '#2E5FA8', 6, 0.6)

    C = 56
    FH = 790  # front hairline
    L, R = 180, 0
    y = lambda c: FH - c * C
    t.point('LG 24', (400, y(0.5)), 20)
    t.point('LG 23', (400, y(1)), 20)
    t.point('LG 22', (400, y(2)), 20)
    t.point('LG 21', (400, y(3.5)), 20)
    t.point('LG 20', (400, y(5)), 40)
    t.point('LG 19', (400, y(6.5)), 20)
    t.point('LG 18', (400, y(8)), 20)
    t.point('EX-HN 1', (400 + C, y(5) - 2), 0)
    t.point('Bl 3', (400 - 0.8 * C, y(0.5)), 200)
    t.point('Bl 4', (400 - 1.5 * C, y(0.5) + 6), 210)
    t.point('Bl 5', (400 - 1.5 * C, y(1)), L)
    t.point('Bl 6', (400 - 1.5 * C, y(2.5)), L)
    t.point('Bl 7', (400 - 1.5 * C, y(4)), L)
    t.point('Bl 8', (400 - 1.5 * C, y(5.5)), L)
    t.point('Gb 13', (400 + 3 * C, y(0.5) - 10), R)
    t.point('Gb 15', (400 + 2.25 * C, y(0.5)), 300)
    t.point('Gb 16', (400 + 2.25 * C, y(2)), R)
    t.point('Gb 17', (400 + 2.25 * C, y(3.5)), R)
    t.point('Gb 18', (400 + 2.25 * C, y(5)), R)
    t.point('Ma 8', (216, 742), L)
    return t
