"""A chart under construction: its four layers, its body pieces and its points with label placement."""
import math

from zeichnung import (Layer, W, H, SKIN, SKIN_STROKE, FAINT_FILL, FAINT_STROKE, SKIN_SHADE, SKIN_SHADE_NARROW, inside, bbox, smooth)

LABEL_H = 14
CHAR_W = 7.4


def label_size(code):
    return (int(len(code) * CHAR_W + 4), LABEL_H)


class Tafel:
    def __init__(self, number, caption):
        self.number = number
        self.caption = caption
        self.haut = Layer()
        self.muskeln = Layer()
        self.knochen = Layer()
        self.organe = Layer()
        self.body = []      # closed polygons of the figure
        self.points = []    # (code, (x, y), preferred label direction in degrees, 0 = right, 90 = down)

    def layers(self):
        return {'haut': self.haut, 'muskeln': self.muskeln, 'knochen': self.knochen, 'organe': self.organe}

    def figure(self, pieces, box=None, front=(), shade=SKIN_SHADE):
        """Puts the figure into all four layers: full skin on the skin layer, a faint silhouette below the rest.
        `front` pieces (e.g. arms before the trunk) keep their own outline over the body."""
        self.body.extend(pieces)
        self.body.extend(front)
        box = box or bbox([p for piece in list(pieces) + list(front) for p in piece])
        self.haut.shadow(list(pieces) + list(front))
        self.haut.union('Haut', pieces, SKIN, SKIN_STROKE, 1.6, box=box, shade=shade)
        for i, piece in enumerate(front):
            self.haut.shape('Koerperschatten.%d' % (i + 1), smooth([(x + 4, y + 3) for x, y in piece]), '#7A4A30', None, 0.25, 6)
            self.haut.piece('Vorne.%d' % (i + 1), piece, SKIN, SKIN_STROKE, 1.6, box=box, shade=SKIN_SHADE_NARROW)
        for layer in (self.muskeln, self.knochen, self.organe):
            layer.union('Umriss', pieces, FAINT_FILL, FAINT_STROKE, 1.2, box=box)
            for i, piece in enumerate(front):
                layer.piece('Umriss.vorne%d' % (i + 1), piece, FAINT_FILL, FAINT_STROKE, 1.2)

    def muscle_base(self, pieces):
        """The deep muscle tissue under the named superficial muscles, so that gaps between them read as muscle."""
        self.muskeln.union('Tiefe_Muskulatur', pieces, ['linear', '0:#7A2A24', '0.5:#94382F', '1:#7A2A24'], '#5E1E1A', 0.8)

    def point(self, code, p, direction=0):
        assert all(c != code for c, _, _ in self.points), (self.number, code)
        self.points.append((code, (round(p[0]), round(p[1])), direction))

    def in_body(self, p):
        return any(inside(poly, p) for poly in self.body)

    # ------------------------------------------------------------ labels

    def place_labels(self):
        """Greedy placement: every label as close as possible to its point in about the preferred
        direction, never over another label or dot, off the body where a free place is near."""
        placed = []  # rectangles (x0, y0, x1, y1)
        dots = [p for _, p, _ in self.points]
        result = {}

        def free(rect):
            x0, y0, x1, y1 = rect
            if x0 < 2 or y0 < 2 or x1 > W - 2 or y1 > H - 2:
                return False
            for r in placed:
                if not (x1 + 2 <= r[0] or x0 - 2 >= r[2] or y1 + 1 <= r[1] or y0 - 1 >= r[3]):
                    return False
            for d in dots:
                if x0 - 5 <= d[0] <= x1 + 5 and y0 - 5 <= d[1] <= y1 + 5:
                    return False
            return True

        def crosses_dot(p, c):
            # the dotted line from the dot to the label must not run over another dot
            vx, vy = c[0] - p[0], c[1] - p[1]
            vv = vx * vx + vy * vy or 1.0
            for d in dots:
                if d == p:
                    continue
                t = max(0.0, min(1.0, ((d[0] - p[0]) * vx + (d[1] - p[1]) * vy) / vv))
                if math.hypot(p[0] + t * vx - d[0], p[1] + t * vy - d[1]) < 7:
                    return True
            return False

        order = sorted(range(len(self.points)), key=lambda i: self._crowding(i), reverse=True)
        for i in order:
            code, p, direction = self.points[i]
            w, h = label_size(code)
            best = None
            for dist in range(12, 260, 4):
                for k in range(0, 19):
                    da = (k + 1) // 2 * 10 * (1 if k % 2 else -1)
                    a = math.radians(direction + da)
                    # keep the label's near edge `dist` away from the dot
                    cx = p[0] + math.cos(a) * (dist + w / 2 * abs(math.cos(a)))
                    cy = p[1] + math.sin(a) * (dist + h / 2 * abs(math.sin(a)))
                    rect = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
                    if not free(rect) or crosses_dot(p, (cx, cy)):
                        continue
                    on_body = self.in_body((cx, cy)) or self.in_body((rect[0], cy)) or self.in_body((rect[2], cy))
                    cost = dist + abs(da) * 0.6 + (55 if on_body else 0)
                    if best is None or cost < best[0]:
                        best = (cost, rect, (cx, cy))
                if best is not None and best[0] <= dist:
                    break
            if best is None:
                raise RuntimeError('Kein Platz für %s auf Tafel %d' % (code, self.number))
            placed.append(best[1])
            result[code] = (round(best[2][0]), round(best[2][1]))
        return [(code, p, result[code]) for code, p, _ in self.points]

    def _crowding(self, i):
        p = self.points[i][1]
        return sum(1 for _, q, _ in self.points if abs(q[0] - p[0]) < 40 and abs(q[1] - p[1]) < 40)
