"""Chart 18: the right auricle seen from the side (face to the left), with the zones of ear acupuncture.

Layers: skin (the auricle with its relief), muscles (the zones of the auricle, each in its own colour),
bones (the auricular cartilage; the lobule has none), organs (the vessels and the four sensory nerves
of the auricle). The points follow the Chinese standard nomenclature of auricular points and are
checked against the zone they belong to, so that moving a landmark cannot put a point into the
wrong zone unnoticed.
"""
from zeichnung import *
from tafel import Tafel

# Outer border of the auricle, clockwise from the root of the helix (where it leaves the face).
OUTER = [(262, 372), (262, 300), (290, 220), (350, 160), (440, 128), (530, 135), (605, 175), (652, 245),
         (672, 340), (672, 450), (660, 560), (636, 660), (600, 745), (590, 820), (572, 900), (530, 965),
         (465, 990), (405, 975), (372, 925), (360, 860), (340, 800), (300, 740), (270, 660), (262, 560),
         (255, 470)]
HELIX_END = 12  # index of the helix tail in OUTER; the lobule follows
# Inner edge of the helix rim, from its root to its tail.
HELIX_INNER = [(300, 330), (318, 262), (365, 205), (440, 172), (525, 178), (590, 212), (628, 275),
               (636, 360), (634, 460), (622, 560), (600, 650), (568, 730)]

# Centre lines of the ridges and grooves with their half widths.
ANTIHELIX = [(505, 735), (530, 650), (540, 560), (545, 478)]
ANTIHELIX_W = [26, 28, 28, 26]
CRUS_SUPERIOR = [(545, 478), (542, 400), (528, 320), (505, 245), (482, 200)]
CRUS_SUPERIOR_W = [24, 24, 22, 20, 16]
CRUS_INFERIOR = [(540, 470), (490, 425), (430, 390), (370, 360), (322, 340)]
CRUS_INFERIOR_W = [18, 16, 15, 13, 10]
CRUS_HELICIS = [(272, 420), (340, 462), (400, 488), (455, 500)]
CRUS_HELICIS_W = [16, 13, 11, 8]
SCAPHA = [(540, 200), (585, 245), (600, 330), (600, 430), (594, 530), (580, 620), (556, 700)]
SCAPHA_W = [12, 16, 18, 18, 18, 16, 12]

FOSSA = [(330, 318), (365, 262), (420, 222), (470, 205), (505, 262), (520, 330), (530, 410), (490, 408),
         (430, 380), (370, 352)]
CONCHA = [(305, 372), (370, 375), (430, 405), (490, 440), (520, 470), (515, 540), (512, 620), (495, 700),
          (450, 718), (405, 735), (372, 752), (345, 705), (335, 610), (320, 520), (300, 440)]
TRAGUS = [(272, 530), (305, 515), (338, 540), (350, 610), (346, 680), (330, 730), (300, 742), (278, 700),
          (268, 620)]
ANTITRAGUS = [(420, 742), (470, 712), (530, 705), (572, 720), (578, 756), (540, 786), (480, 796), (430, 786)]
MEATUS = ((338, 585), 24, 36)
LOBULE_TOP = 800

ZONE_COLOURS = {
    'Helix': '#E8B4A0', 'Scapha': '#F2D49B', 'Fossa': '#C9B3E0', 'Anthelix': '#A9CFA4',
    'Cymba': '#9CC3E6', 'Cavum': '#86B0DA', 'Tragus': '#F0A8B8', 'Antitragus': '#E7C07E', 'Lobulus': '#F3C9D2',
}


def ridge(centre, widths):
    return tube(centre, widths, cap=0.8)


def helix_band():
    return OUTER[:HELIX_END + 1] + HELIX_INNER[::-1]


def lobule():
    """The lobule: the outline below the antitragus and the intertragic notch."""
    below = [p for p in OUTER[HELIX_END:] if p[1] >= LOBULE_TOP - 10]
    return [(p[0], max(p[1], LOBULE_TOP)) for p in below] + [(352, LOBULE_TOP - 4), (430, 792), (540, 790),
                                                             (594, LOBULE_TOP - 6)]


def cymba():
    """The upper part of the concha, above the crus of the helix."""
    return [(305, 372), (370, 375), (430, 405), (490, 440), (520, 470), (512, 500), (455, 494), (400, 480),
            (340, 452), (290, 414)]


def cavum():
    return [(290, 430), (340, 470), (400, 496), (455, 508), (514, 505), (512, 620), (495, 700), (450, 718),
            (405, 735), (372, 752), (345, 705), (335, 610), (320, 520)]


def zones():
    return {
        'Helix': helix_band(),
        'Scapha': ridge(SCAPHA, SCAPHA_W),
        'Fossa': FOSSA,
        'Anthelix': ridge(ANTIHELIX, ANTIHELIX_W),
        'Crus superius': ridge(CRUS_SUPERIOR, CRUS_SUPERIOR_W),
        'Crus inferius': ridge(CRUS_INFERIOR, CRUS_INFERIOR_W),
        'Crus helicis': ridge(CRUS_HELICIS, CRUS_HELICIS_W),
        'Cymba': cymba(),
        'Cavum': cavum(),
        'Tragus': TRAGUS,
        'Antitragus': ANTITRAGUS,
        'Lobulus': lobule(),
    }


# (code, zone, position, preferred label direction)
POINTS = [
    # helix
    ('HX1', 'Crus helicis', (318, 449), 180),
    ('HX2', 'Helix', (280, 352), 180),
    ('HX6,7i', 'Helix', (520, 155), 270),
    ('HX8', 'Helix', (652, 305), 0),
    # scapha, from the top
    ('SF1', 'Scapha', (560, 220), 300),
    ('SF1,2i', 'Scapha', (594, 285), 0),
    ('SF2', 'Scapha', (601, 352), 0),
    ('SF3', 'Scapha', (600, 440), 0),
    ('SF4,5', 'Scapha', (592, 545), 0),
    ('SF6', 'Scapha', (576, 640), 0),
    # superior crus, inferior crus, body of the antihelix
    ('AH1', 'Crus superius', (476, 214), 250),
    ('AH2', 'Crus superius', (506, 228), 300),
    ('AH4', 'Crus superius', (528, 318), 20),
    ('AH5', 'Crus superius', (541, 400), 20),
    ('AH6', 'Crus inferius', (420, 386), 200),
    ('AH6a', 'Crus inferius', (330, 344), 200),
    ('AH8', 'Anthelix', (528, 525), 20),
    ('AH9', 'Anthelix', (556, 520), 20),
    ('AH11', 'Anthelix', (546, 622), 20),
    ('AH13', 'Anthelix', (530, 700), 20),
    # triangular fossa: front third below, back third above and below
    ('TF2', 'Fossa', (378, 330), 200),
    ('TF4', 'Fossa', (492, 322), 250),
    ('TF5', 'Fossa', (502, 394), 200),
    # tragus
    ('TG1u', 'Tragus', (284, 540), 180),
    ('TG1p', 'Tragus', (308, 588), 180),
    ('TG2p', 'Tragus', (304, 690), 180),
    # antitragus
    ('AT1', 'Antitragus', (445, 770), 120),
    ('AT2', 'Antitragus', (492, 774), 90),
    ('AT3', 'Antitragus', (540, 760), 60),
    ('AT4', 'Antitragus', (452, 740), 160),
    ('AT1,2,4i', 'Antitragus', (505, 728), 60),
    # concha: below the crus of the helix from the front, then the cymba, then the cavum
    ('CO1', 'Cavum', (345, 500), 180),
    ('CO2', 'Cavum', (380, 510), 160),
    ('CO3', 'Cavum', (416, 522), 140),
    ('CO4', 'Cavum', (456, 526), 120),
    ('CO6', 'Cymba', (420, 452), 200),
    ('CO7', 'Cymba', (365, 425), 200),
    ('CO9', 'Cymba', (418, 414), 200),
    ('CO10', 'Cymba', (462, 442), 200),
    ('CO11', 'Cymba', (498, 466), 200),
    ('CO12', 'Cymba', (488, 492), 20),
    ('CO13', 'Cavum', (490, 560), 20),
    ('CO15', 'Cavum', (425, 600), 180),
    ('CO14', 'Cavum', (430, 648), 180),
    ('CO16', 'Cavum', (378, 585), 180),
    ('CO17', 'Cavum', (455, 690), 180),
    ('CO18', 'Cavum', (388, 716), 180),
    # lobule: three rows of three sections
    ('LO1', 'Lobulus', (405, 832), 180),
    ('LO2', 'Lobulus', (470, 830), 90),
    ('LO3', 'Lobulus', (540, 830), 0),
    ('LO5', 'Lobulus', (462, 890), 180),
    ('LO6', 'Lobulus', (540, 888), 0),
    ('LO5,6i', 'Lobulus', (500, 916), 0),
    ('LO7,8,9', 'Lobulus', (470, 950), 90),
]


def ohr():
    t = Tafel(18, 'Ohr (Aurikulotherapie)')
    t.figure([OUTER])
    h = t.haut
    depth = ['radial', '0:#B97E62', '1:#D9A487']
    h.piece('Innenfeld', HELIX_INNER + [(560, 760), (500, 790), (430, 792), (372, 772), (335, 720), (322, 620),
                                        (300, 500), (290, 420)], ['linear', '0:#E0AC8C', '1:#EDC2A6'], None)
    h.piece('Fossa_triangularis', FOSSA, depth, '#A8765C', 0.8)
    h.piece('Scapha', ridge(SCAPHA, SCAPHA_W), ['linear', '0:#CF9A7C', '1:#DCA98B'], None)
    h.piece('Concha', CONCHA, ['radial', '0:#9E644C', '0.6:#BD8467', '1:#D39E80'], '#8E5E46', 1)
    (mx, my), _, mry = MEATUS
    h.shape('Gehoergang', ellipse(*MEATUS), 'radial %s %s %s 0:#2E1A12 1:#7A4A36' % (fmt(mx), fmt(my), fmt(mry)), None)
    light = ['linear', '0:#EEC6AC', '0.5:#F8DCC9', '1:#E6B798']
    h.piece('Anthelix', ridge(ANTIHELIX, ANTIHELIX_W), light, '#B98468', 0.8)
    h.piece('Crus_superius', ridge(CRUS_SUPERIOR, CRUS_SUPERIOR_W), light, '#B98468', 0.8)
    h.piece('Crus_inferius', ridge(CRUS_INFERIOR, CRUS_INFERIOR_W), light, '#B98468', 0.8)
    h.piece('Crus_helicis', ridge(CRUS_HELICIS, CRUS_HELICIS_W), light, '#B98468', 0.8)
    h.piece('Tragus', TRAGUS, ['linear', '0:#E8B394', '1:#F6D6C1'], SKIN_STROKE, 1)
    h.piece('Antitragus', ANTITRAGUS, light, SKIN_STROKE, 1)
    h.line('Helixrand', HELIX_INNER, '#A8765C', 1.6, 0.8)
    h.line('Helixlicht', [(a[0] * 0.5 + b[0] * 0.5, a[1] * 0.5 + b[1] * 0.5)
                          for a, b in zip(OUTER[1:HELIX_END], HELIX_INNER[1:])], '#FBE6D8', 3, 0.7)
    h.line('Ohrlaeppchen', [(360, 808), (430, 800), (540, 798), (592, 792)], '#C08A6E', 1, 0.5)

    zone_shapes = zones()
    m = t.muskeln
    # drawn from the outside in, so that every ridge lies over the groove beside it
    for key, colour in (('Helix', 'Helix'), ('Lobulus', 'Lobulus'), ('Scapha', 'Scapha'), ('Fossa', 'Fossa'),
                        ('Cymba', 'Cymba'), ('Cavum', 'Cavum'), ('Anthelix', 'Anthelix'),
                        ('Crus superius', 'Anthelix'), ('Crus inferius', 'Anthelix'), ('Crus helicis', 'Helix'),
                        ('Tragus', 'Tragus'), ('Antitragus', 'Antitragus')):
        m.piece('Zone_' + key.replace(' ', '_'), zone_shapes[key], ZONE_COLOURS[colour], '#6F5B4E', 1.2, opacity=0.9)
    m.shape('Gehoergang', ellipse(*MEATUS), '#4A3A32', None)

    k = t.knochen
    cartilage = OUTER[:HELIX_END + 1] + [(590, 790), (540, 800), (430, 798), (352, 790), (310, 745)] + OUTER[HELIX_END + 11:]
    k.piece('Ohrknorpel', cartilage, BONE_FILL, BONE_STROKE, 1.4)
    k.piece('Fossa', FOSSA, '#E4D8BE', BONE_STROKE, 0.8)
    k.piece('Concha', CONCHA, '#DDD0B4', BONE_STROKE, 0.8)
    for name, centre, widths in (('Anthelix', ANTIHELIX, ANTIHELIX_W), ('Crus_superius', CRUS_SUPERIOR, CRUS_SUPERIOR_W),
                                 ('Crus_inferius', CRUS_INFERIOR, CRUS_INFERIOR_W),
                                 ('Crus_helicis', CRUS_HELICIS, CRUS_HELICIS_W)):
        k.piece(name, ridge(centre, widths), ['linear', '0:#EFE6D2', '1:#FBF6EA'], BONE_STROKE, 0.8)
    k.piece('Tragus', TRAGUS, BONE_FILL, BONE_STROKE, 1)
    k.piece('Antitragus', ANTITRAGUS, BONE_FILL, BONE_STROKE, 1)
    k.shape('Gehoergang', ellipse(*MEATUS), '#8C7E66', None)
    k.line('Helixrand', HELIX_INNER, '#9C8C70', 1.4)

    o = t.organe
    artery, vein, nerve = '#C0392B', '#2E5FA8', '#E8D44D'
    o.line('A_temporalis_superficialis', [(230, 800), (240, 640), (246, 480), (240, 330), (250, 150)], artery, 5, 0.9)
    o.line('Rami_auriculares_anteriores', [(246, 470), (300, 430), (345, 360)], artery, 2.5, 0.9)
    o.line('Ramus_auricularis_helicis', [(242, 330), (320, 240), (440, 176), (560, 190)], artery, 2.5, 0.9)
    o.line('A_auricularis_posterior', [(620, 760), (628, 620), (632, 460), (612, 300), (560, 210)], artery, 2.5, 0.85)
    o.line('V_temporalis_superficialis', [(222, 800), (228, 640), (232, 480), (226, 330), (236, 150)], vein, 5, 0.8)
    o.line('N_auriculotemporalis', [(256, 820), (262, 650), (286, 520), (300, 400), (340, 260), (430, 190)], nerve, 3, 0.95)
    o.line('R_auricularis_n_vagi', [(332, 640), (380, 600), (430, 560), (480, 520)], nerve, 3, 0.95)
    o.line('R_auricularis_n_vagi_cymba', [(380, 600), (400, 520), (440, 450)], nerve, 2, 0.95)
    o.line('N_auricularis_magnus', [(500, 1050), (480, 960), (520, 860), (590, 760), (640, 600), (650, 420)], nerve, 3, 0.95)
    o.line('N_occipitalis_minor', [(720, 560), (670, 420), (640, 260), (580, 170)], nerve, 2.5, 0.95)

    for code, zone, p, direction in POINTS:
        assert inside(zone_shapes[zone], p), (code, zone, p)
        t.point(code, p, direction)
    return t
