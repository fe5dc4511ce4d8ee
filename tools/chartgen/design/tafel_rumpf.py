"""Trunk charts: front, back and side."""
import math

from zeichnung import *
from tafel import Tafel
from tafel_arm import small_hand, hand_skeleton

CUN = 34
MID = 400
NOTCH = 180                      # jugular notch
ICS = {1: 2.0, 2: 3.6, 3: 5.2, 4: 6.8, 5: 8.6, 6: 9.9, 7: 11.2}   # cun below the notch at 2-4 cun lateral
NAVEL = NOTCH + (8.6 + 8) * CUN
PUBIS = NAVEL + 5 * CUN


def ics(n, lateral_cun=0):
    # the spaces sink a little towards the flank
    return NOTCH + ICS[n] * CUN + max(0.0, lateral_cun - 2) * 4


def front_half_trunk():
    return [(400, 150), (452, 148), (520, 160), (600, 168), (650, 182), (668, 210), (640, 300),
            (628, 390), (612, 480), (592, 590), (594, 680), (612, 780), (632, 870), (644, 960),
            (650, 1060), (652, 1120), (418, 1120), (404, 1000)]


def front_trunk_polygon():
    half = front_half_trunk()
    return half + mirror(half[::-1])[1:-1] if False else half + mirror(half)[::-1][1:-1]


WRIST = (707, 912)


def arm_right():
    # ends a little below the wrist, under the top of the palm
    centre = [(652, 195), (678, 290), (686, 420), (690, 580), (698, 760), (706, 900), (707, 930)]
    widths = [40, 40, 35, 29, 31, 21, 21]
    return tube(centre, widths, cap=0)


def hand_right():
    """The hand of the hanging arm, palm forward and thumb outwards: the hand of the arm charts, scaled to the
    wrist of this figure (the same hand seen from behind keeps its thumb outwards too)."""
    scale = 0.55   # the thin arms of this figure carry a hand a little wider than their wrist
    return [[(WRIST[0] + (x - 400) * scale, WRIST[1] + y * scale) for x, y in piece] for piece in small_hand(-1, 0)]


def add_hands(t, box):
    """Both hands over the ends of the arms, one outline each and the narrow shading of the arms (under the
    broad shading of the trunk these small shapes would turn dark)."""
    hands = hand_right() + [mirror(piece) for piece in hand_right()]
    t.body.extend(hands)
    t.haut.union('Haende', hands, SKIN, SKIN_STROKE, 1.6, box=box, shade=SKIN_SHADE_NARROW)
    for layer in (t.muskeln, t.knochen, t.organe):
        layer.union('Umriss.Haende', hands, FAINT_FILL, FAINT_STROKE, 1.2, box=box)


def hand_bones(k):
    """The bones of both hands of the hanging arms: the skeleton of the arm charts' hand, scaled to the wrists
    of this figure like the hands themselves (see hand_right)."""
    scale = 0.55
    right = lambda p: (WRIST[0] + (400 - p[0]) * scale, WRIST[1] + p[1] * scale)
    hand_skeleton(k, right, 0.7)
    hand_skeleton(k, lambda p: (800 - right(p)[0], right(p)[1]), 0.7)


def shoulder_joint(k, S, back):
    """Humerus head seated in the socket of the shoulder blade, the acromion over it and joined to the clavicle:
    the shaft first, then the round head over the socket's rim, the acromion last. From the front the socket's
    neck and the coracoid show beside the head; from behind the blade's lateral angle carries the socket."""
    if not back:
        k.piece('Schulterblatt.Hals', S([(612, 236), (618, 206), (642, 200), (648, 250), (626, 262)]), BONE_FILL, BONE_STROKE, 1.1, opacity=0.9)
        k.piece('Rabenschnabelfortsatz', S([(598, 210), (620, 198), (634, 208), (614, 220)]), BONE_FILL, BONE_STROKE, 1.0)
    k.piece('Oberarmknochen', S(bone((664, 240), (690, 580), 11, 1.5, 2.0)), BONE_FILL, BONE_STROKE, 1.2)
    centre = (652, 228) if not back else (652, 234)
    k.piece('Oberarmkopf', S([(centre[0] + 21 * math.cos(a * math.pi / 6), centre[1] + 20 * math.sin(a * math.pi / 6)) for a in range(12)]),
            BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Acromion', S([(626, 180), (652, 172), (674, 184), (668, 202), (640, 198)] if not back else
                          [(628, 202), (656, 190), (674, 200), (666, 216), (638, 216)]), '#F7F0DE', BONE_STROKE, 1.2)


def hip_joint(k, S, back):
    """Femur with its neck running up and in from the greater trochanter to the round head, which sits in the
    socket under the roof of the hip bone."""
    k.piece('Oberschenkelknochen', S(bone((566, 934), (548, 1160), 16, 1.5, 1.4)), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Schenkelhals', S([(520, 896), (534, 884), (580, 918), (570, 944), (552, 938)]), BONE_FILL, BONE_STROKE, 1.1)
    k.piece('Trochanter', S([(576, 904), (600, 900) if not back else (620, 904), (608 if not back else 626, 938), (584, 950)]), BONE_FILL,
            BONE_STROKE, 1.2)
    centre = (528, 898) if not back else (530, 904)
    k.piece('Oberschenkelkopf', S([(centre[0] + 18 * math.cos(a * math.pi / 6), centre[1] + 17 * math.sin(a * math.pi / 6)) for a in range(12)]),
            BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Pfannendach', S([(506, centre[1] - 10), (528, centre[1] - 22), (552, centre[1] - 14), (548, centre[1] - 6), (528, centre[1] - 12),
                              (510, centre[1] - 2)]), '#E2D6BC', BONE_STROKE, 1.0)


def rumpf_vorne():
    t = Tafel(4, 'Rumpf von vorne')
    trunk = front_trunk_polygon()
    neck = tube([(400, -20), (400, 120), (400, 196)], [60, 56, 66], cap=0)
    chin = [(300, -10), (318, 40), (352, 82), (400, 96), (448, 82), (482, 40), (500, -10), (400, -30)]
    arm_r = arm_right()
    arm_l = mirror(arm_r)
    box = bbox([p for piece in (neck, trunk, chin, arm_r, arm_l) for p in piece])
    t.figure([neck, trunk, chin], box=box, front=[arm_r, arm_l])
    add_hands(t, box)
    t.muscle_base([neck, trunk, arm_r, arm_l])
    h = t.haut
    # skin relief
    for side in (1, -1):
        sx = lambda x: MID + side * (x - MID)
        h.line('Schluesselbein', [(sx(418), 186), (sx(470), 178), (sx(540), 182), (sx(620), 176)], '#B88466', 1.3, 0.7)
        h.line('Brustmuskelrand', [(sx(420), 470), (sx(480), 478), (sx(560), 462), (sx(625), 380)], '#B07A5C', 1.4, 0.6)
        h.piece('Warzenhof', [(sx(MID + 4 * CUN) + dx, ics(4, 4) + dy) for dx, dy in
                              ((-11, 0), (-8, -8), (0, -11), (8, -8), (11, 0), (8, 8), (0, 11), (-8, 8))],
                ['radial', '0:#B0705A', '1:#C98C74'], '#94604C', 0.8)
        h.line('Leiste', [(sx(420), 960), (sx(480), 920), (sx(560), 860), (sx(610), 800)], '#B07A5C', 1.4, 0.6)
        h.line('Rippenbogen', [(sx(412), 480), (sx(470), 540), (sx(540), 590), (sx(585), 620)], '#C09070', 1.1, 0.45)
        h.line('Kopfnicker', [(sx(452), 60), (sx(440), 120), (sx(414), 178)], '#B88466', 1.2, 0.5)
    h.piece('Nabel', [(394, NAVEL - 9), (400, NAVEL - 12), (406, NAVEL - 9), (405, NAVEL + 6), (400, NAVEL + 10), (395, NAVEL + 6)],
            ['radial', '0:#8E5A44', '1:#C48C70'], '#8A5A44', 0.8)
    h.line('Linea_alba', [(400, 500), (400, 620), (400, NAVEL - 16)], '#C39274', 1.0, 0.45)
    h.line('Drosselgrube', [(386, 176), (400, 184), (414, 176)], '#A87458', 1.2, 0.7)
    h.line('Kinn', [(372, 76), (400, 86), (428, 76)], '#B88466', 1.0, 0.5)

    # ---------------------------------------------------------- muscles
    m = t.muskeln
    for side in (1, -1):
        sx = lambda p: (MID + side * (p[0] - MID), p[1])
        S = lambda pts: [sx(p) for p in pts]
        m.piece('Trapezius', S([(440, 130), (520, 158), (630, 176), (600, 186), (470, 170), (432, 150)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Kopfnicker', S([(450, 30), (468, 52), (430, 150), (414, 184), (404, 178), (430, 110)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Deltoideus', S([(600, 178), (650, 180), (690, 225), (700, 300), (688, 372), (668, 330), (640, 250), (612, 205)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Pectoralis_major', S([(408, 196), (470, 186), (560, 186), (608, 200), (650, 270), (652, 300), (610, 330),
                                      (560, 440), (500, 476), (430, 476), (408, 430)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        for k in range(6):
            y = 206 + k * 45
            m.line('Pectoralisfaser', S([(420, y), (520, y + 20 - k * 6), (630, 290)]), '#8E322C', 0.8, 0.45)
        m.piece('Serratus', S([(600, 420), (630, 400), (626, 470), (606, 540), (580, 520)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Obliquus_externus', S([(586, 500), (612, 480), (596, 590), (596, 680), (620, 780), (560, 860), (456, 930),
                                       (470, 820), (478, 640), (500, 540)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Rectus_abdominis', S([(404, 480), (470, 470), (478, 560), (474, 700), (462, 860), (420, PUBIS), (404, PUBIS)]),
                ['linear', '0:#C25A4E', '1:#A7413A'], MUSCLE_STROKE, 1.2)
        for y in (560, 650, NAVEL):
            m.line('Zwischensehne', S([(404, y), (440, y - 6), (474, y + 4)]), TENDON_FILL, 3.0, 0.9)
        m.piece('Biceps', S([(660, 300), (690, 330), (706, 460), (700, 560), (686, 580), (672, 470)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Unterarmbeuger', S([(676, 590), (714, 610), (724, 760), (716, 900), (700, 900), (680, 760)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Quadriceps', S([(600, 930), (636, 960), (646, 1100), (560, 1100), (570, 1000)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Adduktoren', S([(430, 990), (520, 950), (560, 1000), (556, 1100), (420, 1100)]), ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Sartorius', S([(592, 880), (612, 900), (540, 1100), (512, 1100)]), ['linear', '0:#C26052', '1:#A84238'], MUSCLE_STROKE, 1)
    m.line('Linea_alba', [(400, 480), (400, PUBIS)], TENDON_FILL, 4)

    # ---------------------------------------------------------- bones
    k = t.knochen
    ribs_first = []
    for n in range(1, 11):
        y0 = NOTCH + (n - 1) * 30 + 8
        for side in (1, -1):
            sx = lambda p: (MID + side * (p[0] - MID), p[1])
            reach = 560 + min(n, 6) * 10 - max(0, n - 7) * 10
            arc = [(418, y0 + 14 + n * 4), (470, y0 + 6 + n * 2), (reach - 40, y0 + 10), (reach, y0 + 40 + n * 6),
                   (reach - 10, y0 + 80 + n * 9)]
            k.line('Rippe%d' % n, [sx(p) for p in arc], '#8C7F66', 9.5, 0.9)
            k.line('Rippe%d.Innen' % n, [sx(p) for p in arc], '#F5EEDC', 6.5)
    k.piece('Brustbein', [(386, 186), (414, 186), (418, 240), (412, 470), (400, 500), (388, 470), (382, 240)], BONE_FILL, BONE_STROKE, 1.4)
    for side in (1, -1):
        sx = lambda p: (MID + side * (p[0] - MID), p[1])
        S = lambda pts: [sx(p) for p in pts]
        k.piece('Rippenbogen', S([(412, 470), (470, 540), (560, 600), (596, 620), (590, 630), (552, 612), (466, 556), (404, 490)]), BONE_FILL, BONE_STROKE, 1)
        k.piece('Schluesselbein', S([(414, 182), (470, 170), (540, 178), (620, 168), (650, 180), (622, 184), (540, 192), (470, 186), (412, 194)]), BONE_FILL, BONE_STROKE, 1.2)
        shoulder_joint(k, S, False)
        k.piece('Speiche', S(bone((704, 600), (716, 920), 7, 1.6, 2.2)), BONE_FILL, BONE_STROKE, 1.0)
        k.piece('Elle', S(bone((684, 596), (698, 910), 6, 1.8, 1.4)), BONE_FILL, BONE_STROKE, 1.0)
        k.piece('Darmbein', S([(404, 800), (470, 790), (560, 740), (620, 760), (628, 830), (600, 880), (560, 900),
                               (520, 940), (470, 930), (430, 920)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Schambein', S([(404, 905), (470, 900), (520, 930), (512, 980), (470, 990), (404, 960)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Foramen_obturatum', S([(460, 940), (494, 942), (496, 968), (464, 972)]), '#F1E4DA', BONE_STROKE, 1)
        hip_joint(k, S, False)
    for i in range(5):
        y = 600 + i * 52
        k.piece('Lendenwirbel%d' % (i + 1), [(370, y), (430, y), (434, y + 40), (366, y + 40)], BONE_FILL, BONE_STROKE, 1, opacity=0.55)
    k.piece('Kreuzbein', [(372, 862), (428, 862), (420, 930), (400, 950), (380, 930)], BONE_FILL, BONE_STROKE, 1, opacity=0.7)
    k.piece('Unterkiefer', [(318, 10), (340, 62), (400, 90), (460, 62), (482, 10), (460, 30), (400, 70), (340, 30)], BONE_FILL, BONE_STROKE, 1.2)
    hand_bones(k)

    # ---------------------------------------------------------- organs
    o = t.organe
    o.piece('Luftroehre', [(390, 60), (410, 60), (412, 250), (388, 250)], ['linear', '0:#D9C5B5', '1:#F0E2D6'], '#9E8878', 1)
    o.piece('Schilddruese', [(366, 140), (392, 132), (408, 132), (434, 140), (430, 166), (400, 160), (370, 166)], '#B65B58', '#7C3430', 1)
    lung = [(420, 250), (452, 205), (500, 200), (560, 240), (602, 330), (618, 440), (612, 520), (560, 510), (500, 500),
            (450, 470), (430, 380)]
    o.piece('Lunge.links', lung, ['radial', '0:#E9A8B2', '1:#C9788A'], '#8E4858', 1.2)
    o.piece('Lunge.rechts', mirror([(x - 20 if x < 460 else x, y) for x, y in lung]), ['radial', '0:#E9A8B2', '1:#C9788A'], '#8E4858', 1.2)
    o.piece('Herz', [(372, 330), (430, 318), (480, 350), (500, 420), (470, 480), (420, 500), (372, 470), (356, 400)],
            ['radial', '0:#D2504E', '1:#962C2E'], '#641C1E', 1.2)
    o.piece('Aorta', [(394, 250), (420, 240), (440, 262), (430, 330), (412, 330), (414, 270)], '#C0392B', '#7A1E18', 1)
    o.piece('Leber', [(200 + 10, 520), (300, 490), (420, 500), (480, 530), (452, 580), (400, 610), (300, 640), (236, 620), (214, 570)],
            ['radial', '0:#A9513F', '1:#7C3324'], '#52201A', 1.2)
    o.piece('Gallenblase', [(300, 610), (322, 604), (330, 640), (312, 662), (298, 640)], '#6E8F3A', '#3F5A1E', 1)
    o.piece('Magen', [(470, 510), (540, 500), (590, 540), (598, 610), (560, 660), (480, 680), (430, 660), (444, 630), (500, 620),
                      (520, 580), (478, 560)], ['radial', '0:#F0B8A0', '1:#D48A74'], '#9A5A48', 1.2)
    o.piece('Milz', [(600, 520), (620, 540), (620, 600), (600, 612), (588, 570)], '#7C3454', '#4C1C34', 1)
    o.piece('Querkolon', [(240, 690), (320, 670), (400, 700), (480, 680), (580, 690), (580, 720), (480, 712), (400, 734), (320, 702), (240, 722)],
            ['vlinear', '0:#E6B894', '1:#C99472'], '#8C6248', 1)
    o.piece('Colon_ascendens', [(230, 700), (262, 700), (266, 880), (232, 890)], ['linear', '0:#D6A482', '1:#E9BC9A'], '#8C6248', 1)
    o.piece('Colon_descendens', [(552, 700), (588, 700), (586, 850), (540, 900), (524, 880), (552, 840)], ['linear', '0:#E9BC9A', '1:#D6A482'], '#8C6248', 1)
    for i in range(5):
        for j in range(4):
            cx = 300 + j * 55 + (i % 2) * 20
            cy = 745 + i * 34
            o.piece('Duenndarm%d_%d' % (i, j), [(cx - 30, cy), (cx - 10, cy - 16), (cx + 20, cy - 12), (cx + 30, cy + 4), (cx + 8, cy + 16), (cx - 22, cy + 12)],
                    ['radial', '0:#F2C6B0', '1:#DDA08A'], '#A06A56', 0.9)
    o.piece('Blase', [(360, 880), (440, 880), (452, 920), (430, 950), (370, 950), (348, 920)], ['radial', '0:#F0D0B0', '1:#D8AE88'], '#9A7A58', 1)
    o.piece('Zwerchfell', [(200, 500), (300, 440), (400, 470), (500, 440), (600, 500)], 'none', '#6A5040', 1.0, opacity=0.5, closed=False)

    # ---------------------------------------------------------- points
    L, R = 180, 0  # preferred label directions: to the viewer's left / right
    P = lambda lat, y: (MID + lat * CUN, y)
    navel = lambda c: NAVEL - c * CUN
    kg = {1: (400, 1004), 2: (400, PUBIS), 3: (400, navel(-4)), 4: (400, navel(-3)), 5: (400, navel(-2)), 6: (400, navel(-1.5)),
          7: (400, navel(-1)), 8: (400, NAVEL), 9: (400, navel(1)), 10: (400, navel(2)), 11: (400, navel(3)), 12: (400, navel(4)),
          13: (400, navel(5)), 14: (400, navel(6)), 15: (400, navel(7)), 16: (400, ics(5)), 17: (400, ics(4)), 18: (400, ics(3)),
          19: (400, ics(2)), 20: (400, ics(1)), 21: (400, NOTCH + CUN), 22: (400, NOTCH - 6), 23: (400, 104)}
    for n, p in kg.items():
        t.point('KG %d' % n, p, 0 if n not in (22, 23, 1) else 0)
    # Kidney channel and Spleen on the patient's right (viewer's left)
    for n, c in zip(range(11, 22), (-5, -4, -3, -2, -1, 0, 2, 3, 4, 5, 6)):
        t.point('Ni %d' % n, P(-0.5, navel(c)), L)
    for n, sp in zip(range(22, 27), (5, 4, 3, 2, 1)):
        t.point('Ni %d' % n, P(-2, ics(sp, 2)), L)
    t.point('Ni 27', P(-2, NOTCH + 16), L)
    t.point('MP 12', P(-3.5, PUBIS - 4), L)
    t.point('MP 13', P(-4, navel(-4.3)), L)
    t.point('MP 14', P(-4, navel(-1.3)), L)
    t.point('MP 15', P(-4, NAVEL), L)
    t.point('MP 16', P(-4, navel(3)), L)
    for n, sp in zip(range(17, 21), (5, 4, 3, 2)):
        t.point('MP %d' % n, P(-6, ics(sp, 6)), L)
    t.point('Lu 2', P(-6, 196), L)
    t.point('Lu 1', P(-6, 196 + CUN), L)
    # Stomach, Liver, Gallbladder, Pericardium on the patient's left (viewer's right)
    t.point('Ma 11', P(0.7, NOTCH - 8), R)
    t.point('Ma 12', P(4, 168), R)
    t.point('Ma 13', P(4, 198), R)
    for n, sp in zip(range(14, 19), (1, 2, 3, 4, 5)):
        t.point('Ma %d' % n, P(4, ics(sp, 4)), R)
    for n, c in zip(range(19, 31), (6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5)):
        t.point('Ma %d' % n, P(2, navel(c)), R)
    t.point('KS 1', P(5, ics(4, 5)), R)
    t.point('Le 14', P(4, ics(6, 4)), R)
    t.point('Gb 24', P(4, ics(7, 4)), R)
    t.point('Le 12', P(2.5, PUBIS), R)
    t.point('NP 7', P(4, navel(-3)), R)
    t.point('Le 13', P(5.7, navel(1.8)), R)
    t.point('EX-CA 1', P(3, navel(-4)), R)
    t.point('Ma 9', (448, 118), R)
    t.point('Ma 10', (444, 150), R)
    t.point('Di 18', (-48 + 400 - 12, 116), L)
    t.point('Di 17', (400 - 50, 148), L)
    return t


def gap_below(v):
    """y of the gap below a spinous process: 'C7', 'T1'..'T12', 'L1'..'L5'; sacral foramina 'S1'..'S4'."""
    kind, n = v[0], int(v[1:])
    if kind == 'C':
        return 185
    if kind == 'T':
        return 185 + 30 * n
    if kind == 'L':
        return 545 + 36 * n
    return 725 + 28 * n


def rumpf_hinten():
    t = Tafel(5, 'Rumpf von hinten')
    trunk = front_trunk_polygon()
    neck = tube([(400, -20), (400, 120), (400, 196)], [58, 56, 66], cap=0)
    arm_r = arm_right()
    arm_l = mirror(arm_r)
    box = bbox([p for piece in (neck, trunk, arm_r, arm_l) for p in piece])
    t.figure([neck, trunk], box=box, front=[arm_r, arm_l])
    add_hands(t, box)
    t.muscle_base([arm_r, arm_l])
    h = t.haut
    h.piece('Haar', [(300, -10), (310, 30), (340, 58), (400, 66), (460, 58), (490, 30), (500, -10)],
            ['vlinear', '0:#A08A76', '1:#BCA690'], '#7A6452', 1.2)
    h.line('Wirbelsaeulenrinne', [(400, 196), (400, 400), (400, 600), (400, 780)], '#B07A5C', 1.4, 0.55)
    for side in (1, -1):
        sx = lambda p: (MID + side * (p[0] - MID), p[1])
        S = lambda pts: [sx(p) for p in pts]
        h.line('Schulterblatt', S([(432, 232), (540, 214), (620, 226)]), '#B07A5C', 1.3, 0.5)
        h.line('Schulterblattrand', S([(506, 240), (500, 330), (520, 410), (590, 380), (630, 300)]), '#B88466', 1.2, 0.45)
        h.line('Gesaess', S([(404, 860), (470, 840), (560, 860), (620, 920)]), '#B07A5C', 1.2, 0.45)
        h.line('Gesaessfalte', S([(410, 1000), (470, 1016), (560, 1010), (630, 990)]), '#A06A4E', 1.6, 0.7)
        h.line('Michaelis', S([(400, 760), (440, 740), (452, 748)]), '#B07A5C', 1.0, 0.5)
    h.line('Analfalte', [(400, 880), (400, 1010)], '#A06A4E', 1.6, 0.7)

    m = t.muskeln
    deep = [(400, 190), (520, 196), (620, 210), (640, 300), (616, 460), (600, 640), (620, 800), (560, 860), (400, 840)]
    m.piece('Tiefe_Rueckenmuskulatur', deep + mirror(deep)[::-1][1:-1], ['linear', '0:#7E2C26', '0.5:#983A32', '1:#7E2C26'], None)
    for side in (1, -1):
        sx = lambda p: (MID + side * (p[0] - MID), p[1])
        S = lambda pts: [sx(p) for p in pts]
        m.piece('Rhomboideus', S([(420, 200), (500, 230), (510, 400), (430, 420)]), ['linear', '0:#A84238', '1:#B8524A'], MUSCLE_STROKE, 1)
        m.piece('Trapezius', S([(402, 20), (440, 110), (520, 156), (640, 178), (560, 230), (450, 260), (420, 440), (402, 560)]),
                MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Deltoideus', S([(580, 210), (650, 184), (692, 230), (700, 320), (688, 372), (660, 300), (620, 250)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Infraspinatus', S([(510, 250), (600, 250), (636, 300), (600, 360), (520, 380), (500, 320)]),
                ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
        m.piece('Teres_major', S([(528, 390), (600, 372), (646, 330), (650, 360), (600, 410), (540, 410)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Latissimus', S([(420, 440), (520, 410), (620, 380), (646, 370), (624, 470), (600, 600), (600, 700), (520, 760), (420, 780), (404, 600)]),
                MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Gluteus_medius', S([(500, 800), (590, 770), (630, 820), (640, 900), (600, 890), (520, 860)]), ['linear', '0:#C8665A', '1:#A84238'], MUSCLE_STROKE, 1)
        m.piece('Gluteus_maximus', S([(410, 830), (470, 820), (560, 860), (630, 930), (640, 1000), (580, 1030), (470, 1030), (410, 1000)]),
                MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Triceps', S([(654, 300), (690, 330), (706, 470), (700, 560), (680, 590), (668, 460)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Unterarmstrecker', S([(676, 590), (714, 610), (724, 760), (716, 900), (700, 900), (680, 760)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Ischiocrurale', S([(430, 1030), (600, 1040), (630, 1100), (420, 1100)]), MUSCLE_FILL, MUSCLE_STROKE, 1)
        m.piece('Erector_spinae', S([(404, 300), (440, 300), (450, 500), (460, 700), (440, 800), (404, 820)]), ['linear', '0:#B8524A', '1:#A03C34'], MUSCLE_STROKE, 1, opacity=0.85)
    m.line('Dornfortsaetze', [(400, 170), (400, 760)], TENDON_FILL, 4)

    k = t.knochen
    vertebrae = ['C7'] + ['T%d' % i for i in range(1, 13)] + ['L%d' % i for i in range(1, 6)]
    prev = 160
    for v in vertebrae:
        y1 = gap_below(v)
        big = 1.4 if v[0] == 'L' else 1.0
        k.piece('Wirbel_' + v, [(400 - 26 * big, prev + 3), (400 + 26 * big, prev + 3), (400 + 28 * big, y1 - 6), (400 - 28 * big, y1 - 6)],
                BONE_FILL, BONE_STROKE, 1, tension=0.5)
        k.piece('Dorn_' + v, [(394, prev + 6), (406, prev + 6), (404, y1 - 2), (396, y1 - 2)], '#EFE4CC', BONE_STROKE, 0.8)
        if v[0] == 'T':
            n = int(v[1:])
            for side in (1, -1):
                sx = lambda p: (MID + side * (p[0] - MID), p[1])
                reach = 590 + min(n, 7) * 5 - max(0, n - 7) * 22
                arc = [(430, prev + 12), (480, prev + 4), (reach, prev + 20 + n * 3), (reach + 10, prev + 60 + n * 5)]
                k.line('Rippe%d' % n, [sx(p) for p in arc], '#8C7F66', 8.5, 0.75)
                k.line('Rippe%d.Innen' % n, [sx(p) for p in arc], '#F5EEDC', 5.5, 0.9)
        prev = y1
    k.piece('Kreuzbein', [(352, 730), (448, 730), (436, 800), (414, 860), (400, 870), (386, 860), (364, 800)], BONE_FILL, BONE_STROKE, 1.2)
    for s in range(1, 5):
        for side in (1, -1):
            k.piece('Foramen_S%d' % s, ellipse((400 + side * 24, gap_below('S%d' % s)), 5, 4) and
                    [(400 + side * 24 + dx, gap_below('S%d' % s) + dy) for dx, dy in ((-5, 0), (0, -4), (5, 0), (0, 4))],
                    '#C9B89A', BONE_STROKE, 0.8)
    k.piece('Steissbein', [(392, 868), (408, 868), (404, 900), (396, 900)], BONE_FILL, BONE_STROKE, 1)
    for side in (1, -1):
        sx = lambda p: (MID + side * (p[0] - MID), p[1])
        S = lambda pts: [sx(p) for p in pts]
        k.piece('Schulterblatt', S([(498, 226), (590, 216), (628, 232), (640, 262), (600, 330), (530, 412), (504, 330)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Spina_scapulae', S([(500, 246), (580, 232), (654, 196), (660, 210), (586, 250), (506, 258)]), '#F7F0DE', BONE_STROKE, 1.2)
        k.piece('Schluesselbein', S([(450, 176), (540, 176), (640, 172), (652, 184), (540, 188), (452, 186)]), BONE_FILL, BONE_STROKE, 1, opacity=0.8)
        shoulder_joint(k, S, True)
        k.piece('Elle', S(bone((690, 596), (704, 910), 7, 1.8, 1.4)), BONE_FILL, BONE_STROKE, 1.0)
        k.piece('Speiche', S(bone((708, 612), (718, 920), 6, 1.4, 2.0)), BONE_FILL, BONE_STROKE, 1.0)
        k.piece('Darmbein', S([(430, 760), (500, 740), (600, 760), (626, 820), (600, 880), (540, 900), (470, 880), (440, 830)]), BONE_FILL, BONE_STROKE, 1.2)
        k.piece('Sitzbein', S([(420, 920), (470, 930), (510, 980), (480, 1010), (440, 990)]), BONE_FILL, BONE_STROKE, 1.2)
        hip_joint(k, S, True)
    hand_bones(k)

    o = t.organe
    lung = [(420, 200), (470, 190), (560, 230), (606, 330), (620, 470), (600, 530), (520, 520), (450, 500), (424, 400)]
    o.piece('Lunge.links', mirror(lung), ['radial', '0:#E9A8B2', '1:#C9788A'], '#8E4858', 1.2)
    o.piece('Lunge.rechts', lung, ['radial', '0:#E9A8B2', '1:#C9788A'], '#8E4858', 1.2)
    o.piece('Niere.links', [(300, 560), (330, 540), (356, 570), (350, 640), (330, 680), (300, 668), (290, 620)], ['radial', '0:#C06050', '1:#8E3A2E'], '#5A2018', 1.2)
    o.piece('Niere.rechts', [(500, 580), (470, 560), (444, 590), (450, 660), (470, 700), (500, 688), (510, 640)], ['radial', '0:#C06050', '1:#8E3A2E'], '#5A2018', 1.2)
    o.piece('Nebenniere.l', [(306, 548), (330, 526), (346, 548)], '#D9A040', '#8C6020', 1)
    o.piece('Nebenniere.r', [(494, 568), (470, 546), (454, 568)], '#D9A040', '#8C6020', 1)
    o.piece('Leber', [(420, 500), (560, 490), (620, 520), (600, 580), (500, 600), (440, 560)], ['radial', '0:#A9513F', '1:#7C3324'], '#52201A', 1, opacity=0.75)
    o.piece('Milz', [(210, 500), (250, 490), (270, 540), (244, 580), (214, 560)], '#7C3454', '#4C1C34', 1)
    o.line('Aorta', [(390, 300), (392, 500), (394, 700), (396, 760)], '#C0392B', 9, 0.8)
    o.line('Hohlvene', [(410, 300), (410, 500), (410, 760)], '#2E5FA8', 9, 0.75)
    for side in (1, -1):
        o.line('Harnleiter', [(400 + side * 56, 660), (400 + side * 50, 760), (400 + side * 30, 880)], '#E0B060', 3, 0.9)
        o.line('Ischiasnerv', [(400 + side * 80, 860), (400 + side * 130, 960), (400 + side * 140, 1100)], '#E8D44D', 6, 0.95)
    o.piece('Blase', [(368, 880), (432, 880), (440, 920), (400, 940), (360, 920)], ['radial', '0:#F0D0B0', '1:#D8AE88'], '#9A7A58', 1, opacity=0.8)

    L, R = 180, 0
    lg = {14: 'C7', 13: 'T1', 12: 'T3', 11: 'T5', 10: 'T6', 9: 'T7', 8: 'T9', 7: 'T10', 6: 'T11', 5: 'L1', 4: 'L2', 3: 'L4'}
    for n, v in lg.items():
        t.point('LG %d' % n, (400, gap_below(v)), R)
    t.point('LG 2', (400, 862), R)
    t.point('NP 4', (468, 887), R)
    t.point('LG 1', (400, 918), R)
    t.point('EX-B 5', (400, gap_below('L3')), R)
    t.point('EX-B 8', (400, gap_below('L5')), R)
    t.point('EX-B 9', (400, 840), R)
    inner = {11: 'T1', 12: 'T2', 13: 'T3', 14: 'T4', 15: 'T5', 16: 'T6', 17: 'T7', 18: 'T9', 19: 'T10', 20: 'T11', 21: 'T12',
             22: 'L1', 23: 'L2', 24: 'L3', 25: 'L4', 26: 'L5', 27: 'S1', 28: 'S2', 29: 'S3', 30: 'S4'}
    for n, v in inner.items():
        t.point('Bl %d' % n, (400 - 1.5 * CUN, gap_below(v)), L)
    for n, s in zip(range(31, 35), range(1, 5)):
        t.point('Bl %d' % n, (400 - 24, gap_below('S%d' % s)), L)
    t.point('Bl 35', (400 - 0.5 * CUN, 900), L)
    t.point('Bl 36', (400 - 3.3 * CUN, 1012), L)
    t.point('EX-B 1', (400 - 0.5 * CUN, gap_below('C7')), L)
    t.point('EX-B 2', (400 - 0.5 * CUN, gap_below('T8')), L)
    t.point('EX-B 3', (400 - 1.5 * CUN, gap_below('T8')), L)
    outer = {41: 'T2', 42: 'T3', 43: 'T4', 44: 'T5', 45: 'T6', 46: 'T7', 47: 'T9', 48: 'T10', 49: 'T11', 50: 'T12', 51: 'L1', 52: 'L2',
             53: 'S2', 54: 'S4'}
    for n, v in outer.items():
        t.point('Bl %d' % n, (400 + 3 * CUN, gap_below(v)), R)
    t.point('EX-B 4', (400 + 3.5 * CUN, gap_below('L1') + 4), R)
    t.point('EX-B 6', (400 + 3 * CUN, gap_below('L4')), R)
    t.point('EX-B 7', (400 + 3.5 * CUN + 4, gap_below('L4') + 14), R)
    t.point('Gb 25', (400 + 5.6 * CUN, 575), R)
    t.point('Gb 30', (536, 912), R)
    # shoulder girdle on the patient's left (viewer's left in this view)
    t.point('Gb 21', (270, 174), 250)
    t.point('Dü 15', (400 - 2 * CUN, gap_below('C7')), 250)
    t.point('Dü 14', (400 - 3 * CUN, gap_below('T1')), L)
    t.point('3E 15', (282, 208), L)
    t.point('Dü 13', (294, 234), L)
    t.point('Dü 12', (232, 214), L)
    t.point('Di 16', (400 - 7.0 * CUN, 190), L)
    t.point('3E 14', (400 - 8.0 * CUN, 222), L)
    t.point('Dü 11', (400 - 4.8 * CUN, 310), L)
    t.point('Dü 10', (400 - 7.0 * CUN, 262), L)
    t.point('Dü 9', (400 - 7.0 * CUN, 346), L)
    return t


def rumpf_seite():
    """Right flank, the patient facing the viewer's right, the right arm raised beside the head: the lower face
    and the neck in profile, the raised upper arm over the ear with the axilla below it, chest, waist, hip and
    the upper thigh. The arm keeps its own outline over head and trunk."""
    t = Tafel(6, 'Rumpf seitlich')
    head = [(326, -60), (322, 10), (336, 52), (356, 88), (354, 150), (372, 200), (566, 214), (554, 160), (552, 134), (566, 124),
            (580, 104), (584, 86), (592, 72), (598, 56), (624, 30), (612, 0), (604, -60)]
    trunk = [(354, 150), (346, 210), (318, 280), (302, 380), (310, 480), (334, 600), (322, 700), (290, 790), (270, 880), (280, 980),
             (298, 1120), (594, 1120), (592, 1000), (588, 900), (596, 845), (606, 790), (614, 720), (600, 630), (592, 545), (602, 470),
             (614, 400), (602, 310), (585, 240), (566, 204), (556, 170), (450, 140)]
    arm = [(394, -60), (388, 60), (378, 160), (372, 216), (392, 236), (420, 246), (446, 250), (474, 246), (506, 232), (524, 200),
           (522, 120), (514, 20), (512, -60)]
    # one outline from the back of the head down the back and up the front to the face, so that neck and nape
    # run without a seam; the trunk alone carries the muscles (the face stays a faint silhouette there)
    body = head[:4] + trunk[1:-3] + [(568, 204), (556, 168)] + head[8:]
    t.figure([body], front=[arm])
    t.muscle_base([trunk, arm])
    h = t.haut
    h.piece('Haar', [(326, -60), (322, 10), (336, 50), (358, 74), (392, 64), (396, -60)], ['vlinear', '0:#A08A76', '1:#BCA690'], '#7A6452', 1.2)
    h.piece('Achselhoehle', [(398, 248), (446, 260), (494, 248), (476, 278), (446, 290), (418, 280)], ['radial', '0:#D8A284', '1:#EFC8AE'], None,
            opacity=0.6)
    h.line('Achselfalte.vorn', [(520, 214), (540, 256), (566, 300)], '#A06A4E', 1.5, 0.65)
    h.line('Achselfalte.hinten', [(378, 226), (356, 270), (334, 320)], '#A06A4E', 1.5, 0.65)
    h.line('Ellenbogenrichtung', [(452, 60), (454, -40)], '#C39274', 1, 0.35)
    h.line('Auge', [(578, -14), (590, -20), (600, -12)], '#8A5A44', 1.4, 0.8)
    h.line('Augenbraue', [(572, -40), (590, -46), (604, -40)], '#8A6A54', 2.0, 0.6)
    h.line('Nasenfluegel', [(600, 36), (608, 44), (604, 52)], '#A87458', 1.2, 0.7)
    h.line('Mund', [(572, 72), (588, 74)], '#A06A4E', 1.3, 0.7)
    h.line('Kinnfalte', [(566, 100), (576, 104)], '#B88466', 1.1, 0.5)
    h.line('Unterkiefer', [(526, 104), (548, 120), (560, 126)], '#C39274', 1.1, 0.4)
    h.line('Kopfnicker', [(534, 120), (560, 180), (582, 236)], '#C39274', 1.2, 0.45)
    h.piece('Brustwarze', [(600, 402), (608, 398), (613, 408), (606, 416)], ['radial', '0:#B0705A', '1:#C98C74'], '#94604C', 0.8)
    for i in range(4):
        y = 420 + i * 40
        h.line('Rippenrelief', [(360, y - 20), (450, y + 10), (540, y + 50)], '#D0A080', 1, 0.25)
    h.line('Brustmuskelrand', [(566, 300), (590, 360), (604, 420)], '#C39274', 1.1, 0.4)
    h.line('Rippenbogen', [(590, 540), (520, 620), (440, 660)], '#C09070', 1.2, 0.5)
    h.line('Beckenkamm', [(300, 760), (380, 740), (470, 750), (550, 790), (568, 820)], '#B07A5C', 1.3, 0.55)
    h.line('Leiste', [(590, 860), (566, 920), (548, 980)], '#B07A5C', 1.3, 0.5)
    h.line('Gesaess', [(292, 850), (330, 950), (310, 1040)], '#B07A5C', 1.2, 0.45)
    h.line('Trochanter', [(410, 920), (430, 940), (420, 960)], '#C09070', 1.2, 0.4)
    h.piece('Nabel', [(604, 712), (609, 706), (612, 716), (606, 724)], '#9A6650', '#8A5A44', 0.8)
    m = t.muskeln
    m.piece('Kopfnicker', [(512, 100), (536, 104), (590, 236), (572, 242)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Trapezius', [(362, 140), (400, 170), (440, 200), (420, 236), (350, 250), (344, 200)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Pectoralis', [(490, 180), (560, 210), (604, 320), (610, 420), (566, 432), (512, 330), (482, 240)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Latissimus', [(330, 260), (386, 230), (420, 330), (420, 520), (400, 700), (330, 720), (320, 480)], ['linear', '0:#A83A33', '1:#C8665A'],
            MUSCLE_STROKE, 1)
    m.piece('Teres', [(372, 200), (404, 214), (416, 262), (382, 290)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    for i in range(6):
        y = 300 + i * 38
        m.piece('Serratus%d' % i, [(430, y), (470, y + 6), (540, y + 40), (540, y + 58), (470, y + 30), (428, y + 24)], ['linear', '0:#C8665A', '1:#A84238'],
                MUSCLE_STROKE, 0.8)
    m.piece('Obliquus_externus', [(420, 520), (560, 540), (600, 640), (606, 800), (560, 820), (470, 760), (410, 700)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    for i in range(5):
        m.line('Obliquusfaser', [(430 + i * 30, 560 + i * 10), (520 + i * 20, 700 + i * 20)], '#8E322C', 0.9, 0.45)
    m.piece('Gluteus_medius', [(300, 780), (470, 760), (500, 860), (420, 900), (300, 880)], ['linear', '0:#B04A42', '1:#C8665A'], MUSCLE_STROKE, 1)
    m.piece('Tensor_fasciae', [(510, 800), (560, 820), (540, 960), (506, 960)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Tractus', [(430, 900), (520, 960), (540, 1120), (450, 1120)], ['linear', '0:#E4DAC6', '1:#F4EEE2'], '#A89878', 1)
    m.piece('Gluteus_maximus', [(276, 850), (400, 900), (440, 990), (400, 1070), (290, 1060)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Quadriceps', [(540, 960), (586, 980), (590, 1120), (540, 1120)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    # the raised arm over the rest
    m.piece('Triceps', spindle((400, 200), (404, -70), 30, 0.5), ['linear', '0:#A83A33', '1:#D07060'], MUSCLE_STROKE, 1)
    m.piece('Biceps', spindle((492, 190), (486, -70), 28, 0.5), MUSCLE_FILL, MUSCLE_STROKE, 1)
    m.piece('Deltoideus', [(384, 190), (420, 120), (470, 110), (520, 150), (516, 214), (470, 244), (420, 240)], MUSCLE_FILL, MUSCLE_STROKE, 1)
    k = t.knochen
    k.piece('Schaedel', [(330, -60), (326, 0), (340, 44), (372, 66), (430, 74), (500, 80), (560, 60), (596, 10), (600, -60)], BONE_FILL, BONE_STROKE,
            1.2, opacity=0.85)
    k.piece('Unterkiefer', [(470, 84), (520, 90), (560, 104), (574, 120), (560, 128), (520, 112), (480, 112), (462, 96)], BONE_FILL, BONE_STROKE, 1.2)
    for i in range(7):
        y = 84 + i * 22
        k.piece('Halswirbel%d' % (i + 1), [(384, y), (416, y - 2), (420, y + 16), (386, y + 18)], BONE_FILL, BONE_STROKE, 1, tension=0.5)
    for n in range(2, 13):
        y = 250 + n * 34
        front = 600 - max(0, n - 7) * 22 - (40 if n > 10 else 0)
        arc = [(330, y - 40), (420, y - 6), (520, y + 30 + n * 2), (front, y + 40 + n * 4)]
        k.line('Rippe%d' % n, arc, '#8C7F66', 10, 0.85)
        k.line('Rippe%d.Innen' % n, arc, '#F5EEDC', 7)
    k.piece('Rippenknorpel', [(600, 560), (560, 610), (500, 640), (506, 626), (560, 596), (594, 548)], '#E8F0EC', BONE_STROKE, 1)
    k.piece('Brustbein', [(578, 244), (594, 250), (604, 330), (606, 470), (594, 500), (586, 470), (584, 330)], BONE_FILL, BONE_STROKE, 1.1)
    for i in range(5):
        y = 600 + i * 38
        k.piece('Lendenwirbel%d' % (i + 1), [(340, y), (390, y), (392, y + 30), (338, y + 30)], BONE_FILL, BONE_STROKE, 1, opacity=0.7)
    k.piece('Becken', [(300, 780), (380, 740), (480, 750), (560, 800), (566, 840), (520, 880), (440, 920), (360, 900), (310, 850)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Hueftpfanne', [(440, 900), (466, 890), (486, 906), (480, 934), (450, 940), (434, 922)], '#E2D6BC', BONE_STROKE, 1)
    k.piece('Oberschenkelknochen', bone((470, 960), (478, 1160), 20, 1.6, 1.2), BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Schenkelhals', [(448, 904), (472, 900), (482, 960), (462, 968)], BONE_FILL, BONE_STROKE, 1.1)
    k.piece('Oberschenkelkopf', [(442, 916), (450, 898), (468, 894), (482, 904), (484, 924), (470, 936), (450, 934)], BONE_FILL, BONE_STROKE, 1.1)
    k.piece('Trochanter', [(436, 936), (462, 930), (474, 966), (444, 978)], BONE_FILL, BONE_STROKE, 1.2)
    # shoulder girdle of the raised arm: the blade behind the ribs, its spine running up into the acromion,
    # the humerus head seated in the socket under the acromion, the clavicle from the acromion to the sternum
    k.piece('Schulterblatt', [(330, 236), (372, 222), (414, 234), (428, 258), (410, 330), (382, 420), (352, 446), (328, 420), (316, 330)],
            BONE_FILL, BONE_STROKE, 1.2, opacity=0.95)
    k.piece('Spina_scapulae', [(326, 310), (356, 272), (400, 226), (420, 204), (432, 212), (414, 238), (372, 288), (338, 322)], '#F7F0DE', BONE_STROKE, 1.1)
    k.piece('Gelenkpfanne', [(418, 238), (438, 226), (460, 236), (452, 262), (428, 264)], '#E2D6BC', BONE_STROKE, 1)
    k.piece('Oberarmknochen', bone((448, 216), (456, -70), 14, 1.6, 1.2), BONE_FILL, BONE_STROKE, 1.3)
    k.piece('Oberarmkopf', [(422, 232), (428, 212), (446, 202), (466, 208), (472, 228), (462, 246), (440, 250)], BONE_FILL, BONE_STROKE, 1.2)
    k.piece('Acromion', [(408, 212), (428, 192), (456, 184), (476, 190), (474, 204), (450, 204), (426, 214)], '#F7F0DE', BONE_STROKE, 1.2)
    k.piece('Schluesselbein', [(470, 192), (506, 200), (552, 220), (586, 238), (582, 248), (546, 232), (502, 212), (468, 204)], BONE_FILL, BONE_STROKE, 1.1)
    o = t.organe
    o.piece('Lunge', [(340, 300), (430, 260), (530, 290), (590, 400), (580, 500), (470, 540), (350, 520), (320, 420)], ['radial', '0:#E9A8B2', '1:#C9788A'],
            '#8E4858', 1.2)
    o.piece('Leber', [(330, 520), (460, 520), (590, 540), (596, 610), (520, 660), (400, 660), (340, 620)], ['radial', '0:#A9513F', '1:#7C3324'], '#52201A', 1.2)
    o.piece('Gallenblase', [(540, 620), (566, 614), (572, 656), (548, 664)], '#6E8F3A', '#3F5A1E', 1)
    o.piece('Niere', [(340, 620), (380, 610), (392, 680), (372, 720), (336, 700)], ['radial', '0:#C06050', '1:#8E3A2E'], '#5A2018', 1.2)
    o.piece('Colon', [(380, 680), (580, 670), (600, 720), (586, 850), (420, 870), (380, 780)], ['radial', '0:#F2C6B0', '1:#DDA08A'], '#A06A56', 1)
    for i in range(3):
        o.line('Interkostalnerv%d' % i, [(330, 400 + i * 60), (450, 430 + i * 60), (560, 480 + i * 60)], '#E8D44D', 2.5, 0.9)
    o.line('A_carotis', [(520, 40), (548, 140), (574, 236)], '#C0392B', 5, 0.9)
    o.line('V_jugularis', [(510, 60), (538, 150), (562, 238)], '#2E5FA8', 5, 0.8)
    o.line('A_axillaris', [(470, -60), (462, 150), (470, 280)], '#C0392B', 5, 0.9)
    o.line('A_femoralis', [(560, 880), (560, 960), (566, 1120)], '#C0392B', 6, 0.9)

    L, R = 180, 0
    t.point('He 1', (446, 268), 200)
    t.point('Gb 22', (446, 372), 200)
    t.point('Gb 23', (480, 378), 0)
    t.point('MP 21', (446, 474), 200)
    t.point('Le 13', (506, 648), 0)
    t.point('Gb 25', (420, 684), L)
    t.point('Gb 26', (506, 722), 0)
    t.point('Gb 27', (566, 822), 0)
    t.point('Gb 28', (574, 846), 0)
    t.point('Gb 29', (500, 880), 0)
    t.point('Gb 30', (372, 914), L)
    return t
