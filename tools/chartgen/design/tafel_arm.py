"""Arm and hand charts."""
import math

from zeichnung import *
from tafel import Tafel

C = 34          # cun on the arm charts
AX = 100        # anterior axillary fold
ELB = AX + 9 * C
WR = ELB + 12 * C


def arm_pieces():
    """Right arm, hanging, seen from the front (radial side on the viewer's left)."""
    centre = [(400, -30), (400, 100), (400, 250), (400, ELB), (400, 560), (400, WR), (400, WR + 30)]
    widths = [92, 86, 78, 66, 72, 50, 54]
    arm = tube(centre, widths, cap=0)
    chest = [(470, -30), (800, -30), (800, 260), (640, 240), (520, 150), (470, 80)]
    return arm, chest


def small_hand(flip, top):
    """A hand below the wrist, fingers down; flip=1 thumb on the viewer's left."""
    def X(x): return 400 + flip * (x - 400)
    palm = [(X(350), top), (X(452), top), (X(462), top + 90), (X(456), top + 150), (X(346), top + 156), (X(340), top + 80)]
    fingers = []
    for bx, length, w in ((360, 95, 12), (388, 112, 12.5), (416, 104, 12), (442, 84, 11)):
        fingers.append(tube([(X(bx), top + 140), (X(bx + (bx - 400) * 0.05), top + 140 + length)], [w, w * 0.9], cap=0.9))
    thumb = tube([(X(350), top + 30), (X(322), top + 90), (X(316), top + 140)], [20, 14, 12], cap=0.9)
    return [palm, thumb] + fingers


def hand_skeleton(k, at, width=0.9):
    """The bones of a hand drawn by small_hand, in the hand's own coordinates carried to the picture by `at`
    (flip, scale and position): two rows of carpals under the wrist, the metacarpals fanning out from them to
    the knuckles and the phalanges joined end to end (three in each finger, two in the thumb, whose metacarpal
    starts at the carpus too)."""
    def piece(name, points, w=width):
        k.piece(name, [at(p) for p in points], BONE_FILL, BONE_STROKE, w)

    for cx, cy in ((368, 4), (394, 0), (420, 2), (446, 8), (380, 26), (408, 24), (434, 28)):
        piece('Handwurzel', [(cx - 13, cy), (cx - 8, cy - 10), (cx + 8, cy - 10), (cx + 13, cy), (cx + 8, cy + 10), (cx - 8, cy + 10)], width * 0.8)
    for bx, length, w in ((360, 95, 12), (388, 112, 12.5), (416, 104, 12), (442, 84, 11)):
        tip = (bx + (bx - 400) * 0.05, 140 + length - 4)
        piece('Mittelhandknochen', bone((400 + (bx - 400) * 0.45, 40), (bx, 134), 4.4, 1.7, 1.9))
        knuckle = (bx, 142)
        ends = [lerp(knuckle, tip, f) for f in (0.0, 0.45, 0.76, 1.0)]
        for i in range(3):
            piece('Fingerglied', bone(lerp(ends[i], ends[i + 1], 0.07), lerp(ends[i], ends[i + 1], 0.93), 4.0 - 0.5 * i, 1.5, 1.4), width * 0.8)
    piece('Daumenmittelhand', bone((358, 30), (334, 86), 4.8, 1.7, 1.8))
    piece('Daumenglied', bone((331, 94), (322, 116), 4.2, 1.5, 1.4), width * 0.8)
    piece('Daumenglied', bone((320, 122), (316, 142), 3.6, 1.4, 1.3), width * 0.8)


def arm_layers(t, front):
    arm, chest = arm_pieces()
    if not front:
        chest = mirror(chest)   # seen from behind, the trunk lies on the ulnar side, the viewer's left
    hand = small_hand(1 if front else -1, WR + 10)
    t.figure([chest, arm] + hand, shade=SKIN_SHADE_NARROW)
    t.muscle_base([chest, arm])
    h = t.haut
    h.line('Ellenbeuge' if front else 'Ellenbogen', [(350, ELB - 4), (400, ELB + 6), (452, ELB - 2)], '#A87458', 1.5, 0.7)
    if front:
        h.line('Handgelenksfalte', [(362, WR), (400, WR + 4), (440, WR)], '#A87458', 1.5, 0.8)
        h.line('Handgelenksfalte2', [(366, WR - 14), (400, WR - 10), (436, WR - 14)], '#B88466', 1.0, 0.6)
        h.line('Bizepsrand', [(366, 150), (362, 260), (374, ELB - 20)], '#C39274', 1.2, 0.5)
        h.line('Bizepsrand2', [(432, 150), (440, 260), (422, ELB - 20)], '#C39274', 1.2, 0.5)
        h.line('Achselfalte', [(470, 80), (520, 150)], '#A87458', 1.5, 0.6)
        h.line('Sehne_FCR', [(392, WR - 150), (388, WR - 10)], '#C39274', 1.1, 0.5)
        h.line('Sehne_PL', [(404, WR - 150), (404, WR - 10)], '#C39274', 1.1, 0.45)
    else:
        h.piece('Olecranon', [(390, ELB - 4), (412, ELB - 6), (416, ELB + 14), (392, ELB + 14)], ['radial', '0:#E6B89C', '1:#D6A284'], '#B88466', 1, opacity=0.8)
        h.line('Handgelenk', [(362, WR), (400, WR + 3), (440, WR)], '#A87458', 1.3, 0.6)
        h.line('Deltoideusrand', [(440, 60), (436, 150), (410, 200)], '#C39274', 1.2, 0.5)
        h.line('Ellenkamm', [(380, ELB + 30), (368, 600), (362, WR - 10)], '#C39274', 1.1, 0.45)
    m = t.muskeln
    if front:
        m.piece('Pectoralis', [(480, -30), (800, -30), (800, 250), (640, 230), (520, 140)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Deltoideus', [(320, -30), (420, -30), (440, 60), (400, 170), (340, 140), (318, 60)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Biceps', [(372, 60), (430, 60), (446, 200), (430, 340), (408, ELB), (380, 340), (360, 200)], ['linear', '0:#A83A33', '0.5:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Brachialis', [(440, 240), (462, 260), (456, ELB), (426, ELB - 10)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Triceps.medial', [(448, 90), (478, 110), (466, 260), (450, 240)], ['linear', '0:#B04A42', '1:#9C332D'], MUSCLE_STROKE, 1)
        m.piece('Brachioradialis', [(338, 320), (370, 340), (378, 560), (360, WR - 40), (344, WR - 60), (336, 520)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Pronator_teres', [(440, ELB - 10), (452, ELB + 10), (384, 540), (372, 520)], ['linear', '0:#C8665A', '1:#B04A42'], MUSCLE_STROKE, 1)
        m.piece('Flexor_carpi_radialis', [(430, ELB + 10), (440, ELB + 40), (394, WR - 60), (384, WR - 70)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Flexor_superficialis', [(400, 520), (440, 520), (430, WR - 40), (402, WR - 40)], ['linear', '0:#B24E44', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Flexor_carpi_ulnaris', [(446, ELB + 10), (466, ELB + 40), (452, WR - 40), (438, WR - 40)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        for x in (388, 404, 420, 440):
            tendon(m, 'Sehne', [(x, WR - 80), (x, WR + 10)], 3.5)
    else:
        m.piece('Infraspinatus', [(30, -30), (300, -30), (322, 30), (270, 80), (120, 100), (20, 60)], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Teres_major', [(40, 120), (240, 100), (290, 110), (250, 150), (80, 180)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Latissimus', [(0, 190), (120, 190), (230, 170), (180, 215), (60, 245), (0, 240)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Deltoideus', [(330, -30), (470, -30), (480, 60), (440, 190), (380, 160), (330, 60)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Triceps.lang', [(350, 110), (400, 110), (404, 340), (380, ELB - 20), (350, 300)], ['linear', '0:#A83A33', '1:#D07060'], MUSCLE_STROKE, 1)
        m.piece('Triceps.lateral', [(404, 160), (460, 140), (460, 300), (410, ELB - 30)], ['linear', '0:#D07060', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Tricepssehne', [(380, ELB - 60), (420, ELB - 60), (412, ELB), (390, ELB)], TENDON_FILL, '#A89878', 1)
        m.piece('Anconeus', [(410, ELB), (440, ELB + 10), (420, ELB + 60), (404, ELB + 40)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Extensor_carpi_radialis', [(448, ELB - 40), (466, ELB), (452, WR - 80), (436, WR - 60), (440, 520)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Extensor_digitorum', [(420, ELB + 20), (440, ELB + 40), (420, WR - 60), (400, WR - 60), (404, 520)], ['linear', '0:#B24E44', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Extensor_carpi_ulnaris', [(376, ELB + 30), (396, ELB + 40), (380, WR - 40), (364, WR - 40)], MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Abductor_pollicis', [(440, 640), (456, 650), (452, WR - 20), (436, WR - 30)], ['linear', '0:#C8665A', '1:#A84238'], MUSCLE_STROKE, 1)
        for x in (392, 406, 420, 436):
            tendon(m, 'Strecksehne', [(x, WR - 70), (x - (400 - x) * 0.2, WR + 140)], 3)
    k = t.knochen
    # the shoulder blade first, then the humerus with its round head seated against the socket and, from
    # behind, the acromion over the head
    if front:
        for i in range(4):
            y = -20 + i * 60
            k.line('Rippe', [(520, y + 40), (640, y + 20), (800, y + 60)], '#8C7F66', 10, 0.7)
            k.line('Rippe.i', [(520, y + 40), (640, y + 20), (800, y + 60)], '#F5EEDC', 7, 0.8)
        k.piece('Schulterblatt.Processus', [(436, -30), (520, -30), (500, 20), (450, 34)], BONE_FILL, BONE_STROKE, 1.2, opacity=0.8)
        k.piece('Gelenkpfanne', [(428, -24), (448, -30), (456, 18), (436, 36)], '#E2D6BC', BONE_STROKE, 1.1)
    else:
        k.piece('Schulterblatt', [(300, -30), (440, -30), (430, 40), (380, 140), (320, 160)], BONE_FILL, BONE_STROKE, 1.2, opacity=0.85)
    k.piece('Oberarmknochen', bone((400, 24), (400, ELB - 14), 15, 1.9, 3.0), BONE_FILL, BONE_STROKE, 1.3)
    k.piece('Oberarmkopf', [(400 + 32 * math.cos(a * math.pi / 8), 4 + 30 * math.sin(a * math.pi / 8)) for a in range(16)], BONE_FILL, BONE_STROKE, 1.3)
    if front:
        k.piece('Speiche', bone((378, ELB + 14), (368, WR - 6), 9, 1.6, 2.4), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Elle', bone((424, ELB + 6), (432, WR - 10), 9, 2.0, 1.5), BONE_FILL, BONE_STROKE, 1.2)
    else:
        k.piece('Elle', bone((380, ELB + 2), (368, WR - 8), 9, 2.2, 1.5), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Speiche', bone((424, ELB + 16), (432, WR - 6), 9, 1.6, 2.4), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Acromion', [(370, -40), (470, -44), (484, -20), (440, -16), (390, -18)], '#F7F0DE', BONE_STROKE, 1.2)
    flip = 1 if front else -1
    hand_skeleton(k, lambda p: (400 + flip * (p[0] - 400), WR + 10 + p[1]))
    o = t.organe
    if front:
        o.line('A_brachialis', [(440, 40), (430, 250), (412, ELB)], '#C0392B', 5, 0.9)
        o.line('A_radialis', [(410, ELB + 10), (380, 600), (366, WR)], '#C0392B', 4, 0.9)
        o.line('A_ulnaris', [(412, ELB + 10), (436, 600), (440, WR)], '#C0392B', 4, 0.9)
        o.line('N_medianus', [(452, 40), (444, 250), (420, ELB), (402, 600), (400, WR + 20)], '#E8D44D', 3.5, 0.95)
        o.line('N_ulnaris', [(462, 40), (460, 300), (456, ELB), (446, 600), (444, WR + 20)], '#E8D44D', 3, 0.95)
        o.line('V_cephalica', [(344, 40), (350, 300), (360, 600), (358, WR)], '#2E5FA8', 4, 0.8)
        o.line('V_basilica', [(464, 200), (456, ELB), (446, 600), (432, WR)], '#2E5FA8', 4, 0.8)
    else:
        o.line('N_radialis', [(360, 80), (400, 220), (450, 330), (452, ELB), (440, 560), (430, WR)], '#E8D44D', 3.5, 0.95)
        o.line('A_profunda', [(364, 100), (404, 230), (446, 340)], '#C0392B', 3.5, 0.9)
        o.line('V_dorsal', [(380, WR + 60), (390, WR), (400, 600), (410, ELB + 40)], '#2E5FA8', 4, 0.8)


def arm_innen():
    t = Tafel(7, 'Arm Innenseite')
    arm_layers(t, True)
    L, R = 180, 0
    wr = lambda c: WR - c * C
    t.point('Lu 1', (540, 60), 0)
    t.point('Lu 2', (520, 22), 0)
    t.point('NP 3', (512, 80), 0)
    t.point('Lu 3', (364, AX + 3 * C), L)
    t.point('Lu 4', (366, AX + 4 * C), L)
    t.point('Lu 5', (380, ELB), L)
    t.point('Lu 6', (370, wr(7)), L)
    t.point('Lu 7', (356, wr(1.5)), L)
    t.point('Lu 8', (362, wr(1)), L)
    t.point('Lu 9', (364, WR), L)
    t.point('Lu 10', (346, WR + 70), L)
    t.point('Lu 11', (306, WR + 150), L)
    t.point('KS 2', (402, AX + 2 * C), 330)
    t.point('KS 3', (416, ELB), R)
    t.point('KS 4', (400, wr(5)), R)
    t.point('KS 5', (400, wr(3)), R)
    t.point('KS 6', (400, wr(2)), R)
    t.point('KS 7', (400, WR + 2), 30)
    t.point('KS 8', (396, WR + 104), 60)
    t.point('KS 9', (380, WR + 262), 90)
    t.point('He 1', (484, 104), 0)
    t.point('He 2', (442, ELB - 3 * C), R)
    t.point('He 3', (456, ELB + 4), R)
    t.point('He 4', (432, wr(1.5)), R)
    t.point('He 5', (432, wr(1)), R)
    t.point('He 6', (432, wr(0.5)), R)
    t.point('He 7', (434, WR), R)
    t.point('He 8', (428, WR + 104), R)
    t.point('He 9', (432, WR + 210), R)
    t.point('EX-UE 2', (384, wr(4)), L)
    return t


def arm_aussen():
    t = Tafel(8, 'Arm Außenseite')
    arm_layers(t, False)
    L, R = 180, 0
    wr = lambda c: WR - c * C
    di11 = (452, ELB)
    di5 = (446, WR)
    line = lambda c: lerp(di5, di11, c / 12)
    t.point('Di 5', di5, R)
    t.point('Di 6', line(3), R)
    t.point('Di 7', line(5), R)
    t.point('Di 8', line(8), R)
    t.point('Di 9', line(9), R)
    t.point('Di 10', line(10), R)
    t.point('Di 11', di11, R)
    t.point('Di 12', (466, ELB - C), R)
    t.point('Di 13', (462, ELB - 3 * C), R)
    t.point('Di 14', (450, ELB - 7 * C), R)
    t.point('Di 15', (470, 52), R)
    t.point('Di 16', (430, 4), 0)
    t.point('3E 4', (404, WR), 340)
    t.point('3E 5', (404, wr(2)), R)
    t.point('3E 6', (404, wr(3)), R)
    t.point('3E 7', (388, wr(3) + 2), L)
    t.point('3E 8', (404, wr(4)), R)
    t.point('3E 9', (404, ELB + 5 * C), R)
    t.point('3E 10', (402, ELB - C), 330)
    t.point('3E 11', (402, ELB - 2 * C), 330)
    t.point('3E 12', (406, (ELB - 2 * C + 180) / 2), 330)
    t.point('3E 13', (414, 180), R)
    t.point('3E 14', (432, 62), 330)
    t.point('EX-UE 1', (402, ELB + 8), 20)
    t.point('Dü 5', (362, WR), L)
    t.point('Dü 6', (372, wr(1)), L)
    t.point('Dü 7', (366, wr(5)), L)
    t.point('Dü 8', (378, ELB - 2), L)
    t.point('Dü 9', (326, 124), L)
    t.point('Dü 10', (338, 44), L)
    t.point('EX-UE 3', (424, WR), 30)
    return t


# --------------------------------------------------------------------------- hands

HC = 90             # cun on the hand charts
WRIST = 880


def big_hand(palm_view):
    """Right hand, fingers up. Palm view: thumb on the viewer's left; back view: on the right."""
    f = 1 if palm_view else -1
    X = lambda x: 400 + f * (x - 400)
    palm = [(X(250), WRIST), (X(548), WRIST), (X(566), 760), (X(572), 640), (X(560), 560), (X(400), 530), (X(250), 560),
            (X(236), 680), (X(232), 800)]
    forearm = tube([(400, WRIST - 60), (400, WRIST + 60), (400, 1120)], [150, 132, 146], cap=0)
    fingers = []
    specs = [(290, 560, 238, 36), (370, 540, 180, 37), (450, 552, 216, 35), (525, 580, 320, 31)]
    for bx, by, ty, w in specs:
        tipx = bx + (bx - 400) * 0.12
        fingers.append(tube([(X(bx), by + 40), (X((bx + tipx) / 2), (by + ty) / 2), (X(tipx), ty)], [w, w * 0.92, w * 0.86], cap=0.95))
    thumb = tube([(X(300), 820), (X(236), 700), (X(180), 600), (X(140), 520)], [62, 46, 38, 34], cap=0.95)
    return forearm, palm, fingers, thumb, specs, X


def hand_layers(t, palm_view):
    forearm, palm, fingers, thumb, specs, X = big_hand(palm_view)
    t.figure([forearm, palm, thumb] + fingers, shade=SKIN_SHADE_NARROW)
    h = t.haut
    if palm_view:
        h.line('Lebenslinie', [(X(380), 600), (X(300), 680), (X(290), 800), (X(330), 870)], '#B07A5C', 1.5, 0.7)
        h.line('Kopflinie', [(X(300), 640), (X(420), 680), (X(520), 700)], '#B07A5C', 1.4, 0.65)
        h.line('Herzlinie', [(X(560), 640), (X(470), 620), (X(380), 600)], '#B07A5C', 1.4, 0.65)
        h.line('Handgelenksfalte', [(X(280), WRIST), (X(400), WRIST + 8), (X(520), WRIST)], '#A87458', 1.6, 0.8)
        h.line('Daumenballen', [(X(240), 830), (X(270), 760), (X(330), 720)], '#C39274', 1.1, 0.4)
        for bx, by, ty, w in specs:
            tipx = bx + (bx - 400) * 0.12
            for frac in (0.0, 0.42, 0.7):
                y = by + 40 + (ty - by - 40) * frac
                x = bx + (tipx - bx) * frac
                h.line('Fingerfalte', [(X(x - w * 0.8), y), (X(x), y + 3), (X(x + w * 0.8), y)], '#B07A5C', 1.2, 0.7)
        h.line('Daumenfalte', [(X(160), 600), (X(186), 616), (X(212), 612)], '#B07A5C', 1.2, 0.7)
    else:
        for bx, by, ty, w in specs:
            tipx = bx + (bx - 400) * 0.12
            nail = [(X(tipx - w * 0.55), ty + 75), (X(tipx + w * 0.55), ty + 75), (X(tipx + w * 0.6), ty + 20), (X(tipx), ty + 6), (X(tipx - w * 0.6), ty + 20)]
            h.piece('Nagel', nail, ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1.1)
            for frac in (0.42, 0.7):
                y = by + 40 + (ty - by - 40) * frac
                x = bx + (tipx - bx) * frac
                h.line('Knoechelfalte', [(X(x - w * 0.4), y - 4), (X(x), y + 4), (X(x + w * 0.4), y - 4)], '#B88466', 1.1, 0.55)
            h.piece('Knoechel', [(X(bx) - 14, by + 34), (X(bx) + 14, by + 34), (X(bx) + 10, by + 56), (X(bx) - 10, by + 56)],
                    ['radial', '0:#E6B89C', '1:#F1CDB4'], None, opacity=0.7)
        h.piece('Daumennagel', [(X(118), 560), (X(150), 544), (X(166), 500), (X(140), 486), (X(116), 510)], ['vlinear', '0:#F6E0D6', '1:#E8C0B0'], '#B08070', 1.1)
        for x in (300, 370, 450, 525):
            h.line('Strecksehne', [(X(400 + (x - 400) * 0.2), WRIST - 10), (X(x), 580)], '#C39274', 1.2, 0.35)
        h.line('Venen', [(X(340), 700), (X(380), 760), (X(360), 840), (X(380), 1000)], '#9AA8C8', 2.5, 0.45)
        h.line('Handgelenk', [(X(270), WRIST), (X(400), WRIST + 6), (X(540), WRIST)], '#B88466', 1.3, 0.6)
    m = t.muskeln
    if palm_view:
        m.piece('Daumenballen', [(X(250), 860), (X(232), 760), (X(250), 660), (X(330), 680), (X(360), 800), (X(330), 870)], ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Kleinfingerballen', [(X(560), 860), (X(572), 700), (X(560), 600), (X(500), 640), (X(490), 800)], ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        m.piece('Palmaraponeurose', [(X(360), 860), (X(440), 860), (X(540), 600), (X(300), 600)], ['vlinear', '0:#F0E8DA', '1:#DCCFB8'], '#A89878', 1, opacity=0.9)
        for bx, by, ty, w in specs:
            tipx = bx + (bx - 400) * 0.12
            tendon(m, 'Beugesehne', [(X(400 + (bx - 400) * 0.3), WRIST), (X(bx), by + 40), (X(tipx), ty + 30)], 9)
        tendon(m, 'Daumensehne', [(X(320), WRIST), (X(220), 680), (X(150), 540)], 9)
        for i, x in enumerate((300, 370, 440, 505)):
            m.piece('Unterarmbeuger%d' % i, spindle((X(x), 1180), (X(x + (x - 400) * 0.1), WRIST - 10), 34, 0.2), MUSCLE_FILL, MUSCLE_STROKE, 1)
    else:
        m.piece('Interosseus1', [(X(300), 800), (X(236), 720), (X(270), 640), (X(330), 620), (X(340), 760)], ['radial', '0:#D87868', '1:#A83A33'], MUSCLE_STROKE, 1)
        for bx, by, ty, w in specs:
            tipx = bx + (bx - 400) * 0.12
            tendon(m, 'Strecksehne', [(X(400 + (bx - 400) * 0.25), WRIST - 20), (X(bx), by + 40), (X(tipx), ty + 40)], 10)
        tendon(m, 'Daumenstrecker', [(X(330), WRIST), (X(250), 720), (X(160), 560)], 9)
        m.piece('Retinaculum', [(X(250), WRIST - 30), (X(550), WRIST - 30), (X(550), WRIST + 10), (X(250), WRIST + 10)], ['vlinear', '0:#F0E8DA', '1:#DCCFB8'], '#A89878', 1, tension=0.4)
        for i, x in enumerate((300, 370, 440, 505)):
            m.piece('Unterarmstrecker%d' % i, spindle((X(x), 1180), (X(x + (x - 400) * 0.1), WRIST + 20), 34, 0.2), MUSCLE_FILL, MUSCLE_STROKE, 1)
    k = t.knochen
    for bx, by, ty, w in specs:
        tipx = bx + (bx - 400) * 0.12
        base = (X(400 + (bx - 400) * 0.55), 800)
        mcp = (X(bx), by + 30)
        k.piece('Mittelhandknochen', bone(base, mcp, 11, 1.7, 1.9), BONE_FILL, BONE_STROKE, 1.1)
        seg = [lerp((X(bx), by + 30), (X(tipx), ty + 10), f) for f in (0.04, 0.46, 0.74, 0.98)]
        for i in range(3):
            k.piece('Fingerglied', bone(seg[i], lerp(seg[i], seg[i + 1], 0.9), 8 - i, 1.5, 1.6), BONE_FILL, BONE_STROKE, 1)
    tseg = [(X(300), 800), (X(236), 700), (X(190), 614), (X(150), 530)]
    for i in range(3):
        k.piece('Daumenknochen', bone(tseg[i], lerp(tseg[i], tseg[i + 1], 0.92), 12 - i * 2, 1.5, 1.6), BONE_FILL, BONE_STROKE, 1)
    for i, (cx, cy) in enumerate(((320, 840), (380, 830), (440, 834), (500, 846), (340, 890), (420, 886), (490, 894), (540, 870))):
        k.piece('Handwurzel', [(X(cx - 26), cy), (X(cx), cy - 20), (X(cx + 26), cy), (X(cx), cy + 20)], BONE_FILL, BONE_STROKE, 1)
    k.piece('Speiche', bone((X(330), 1160), (X(318), 900), 30, 1.0, 2.0), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Elle', bone((X(480), 1160), (X(494), 910), 22, 1.0, 1.5), BONE_FILL, BONE_STROKE, 1.2)
    o = t.organe
    if palm_view:
        o.line('A_radialis', [(X(270), 1110), (X(280), WRIST), (X(240), 760)], '#C0392B', 5, 0.9)
        o.line('A_ulnaris', [(X(520), 1110), (X(520), WRIST), (X(500), 720)], '#C0392B', 5, 0.9)
        o.line('Hohlhandbogen', [(X(500), 720), (X(420), 690), (X(340), 700), (X(260), 740)], '#C0392B', 4, 0.9)
        o.line('N_medianus', [(X(400), 1110), (X(400), WRIST), (X(380), 760), (X(330), 640)], '#E8D44D', 5, 0.95)
        o.line('N_ulnaris', [(X(500), 1110), (X(504), WRIST), (X(520), 700)], '#E8D44D', 4, 0.95)
    else:
        o.line('N_radialis.superficialis', [(X(280), 1110), (X(270), WRIST), (X(280), 720), (X(300), 620)], '#E8D44D', 3.5, 0.95)
        o.line('Venennetz', [(X(330), 640), (X(380), 760), (X(460), 780), (X(520), 660)], '#2E5FA8', 4, 0.8)
        o.line('V_cephalica', [(X(270), 760), (X(300), WRIST), (X(300), 1110)], '#2E5FA8', 5, 0.8)
        o.line('V_basilica', [(X(520), 720), (X(500), WRIST), (X(500), 1110)], '#2E5FA8', 5, 0.8)


def hand_innen():
    t = Tafel(9, 'Handinnenfläche')
    hand_layers(t, True)
    L, R = 180, 0
    t.point('Lu 9', (290, WRIST - 2), L)
    t.point('Lu 8', (284, WRIST + HC), L)
    t.point('Lu 7', (278, WRIST + 1.5 * HC), L)
    t.point('Lu 10', (262, 740), L)
    t.point('Lu 11', (122, 540), L)
    t.point('KS 7', (400, WRIST + 6), 60)
    t.point('KS 6', (400, WRIST + 2 * HC), 30)
    t.point('KS 8', (352, 690), 250)
    t.point('KS 9', (374, 150), 270)
    t.point('He 7', (520, WRIST - 2), R)
    t.point('He 6', (514, WRIST + 0.5 * HC), R)
    t.point('He 5', (514, WRIST + HC), R)
    t.point('He 4', (514, WRIST + 1.5 * HC), R)
    t.point('He 8', (480, 680), 20)
    t.point('He 9', (516, 300), R)
    t.point('EX-UE 10', (376, 380), 0)
    t.point('EX-UE 11', (284, 214), 240)
    return t


def hand_ruecken():
    t = Tafel(10, 'Handrücken')
    hand_layers(t, False)
    L, R = 180, 0
    X = lambda x: 800 - x
    t.point('Di 1', (X(266), 256), R)
    t.point('Di 2', (X(252), 560), R)
    t.point('Di 3', (X(248), 620), R)
    t.point('Di 4', (X(262), 700), R)
    t.point('Di 5', (X(262), WRIST), R)
    t.point('EX-UE 3', (X(320), WRIST - 4), 60)
    t.point('3E 4', (X(410), WRIST + 2), 90)
    t.point('3E 3', (X(496), 650), L)
    t.point('3E 2', (X(492), 586), L)
    t.point('3E 1', (X(474), 238), L)
    t.point('Dü 1', (X(562), 338), L)
    t.point('Dü 2', (X(562), 590), L)
    t.point('Dü 3', (X(570), 660), L)
    t.point('Dü 4', (X(562), 810), L)
    t.point('Dü 5', (X(548), WRIST), L)
    t.point('Dü 6', (X(530), WRIST + HC), L)
    t.point('EX-UE 4', (X(374), 372), 0)
    t.point('EX-UE 5', (X(192), 612), 300)
    t.point('EX-UE 6', (X(540), 470), L)
    t.point('EX-UE 7', (X(330), 760), 300)
    t.point('EX-UE 8', (X(336), 620), 270)
    t.point('EX-UE 9', (X(410), 575), 270)
    return t
