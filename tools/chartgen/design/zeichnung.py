"""Drawing helpers for the chart outlines: smooth closed outlines, limb tubes, muscles and bones.

Every figure is built from pieces (closed polygons smoothed into cubic Bezier curves). A layer
is a list of shapes; `write_layer` turns it into the outline text format of data/charts.
"""
import math

W, H = 800, 1100
BACKGROUND = '#F7F4EE'

# ---------------------------------------------------------------- geometry

def add(a, b): return (a[0] + b[0], a[1] + b[1])
def sub(a, b): return (a[0] - b[0], a[1] - b[1])
def mul(a, k): return (a[0] * k, a[1] * k)
def lerp(a, b, t): return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
def length(a): return math.hypot(a[0], a[1])
def unit(a):
    n = length(a) or 1.0
    return (a[0] / n, a[1] / n)
def normal(a):  # left normal of a direction
    u = unit(a)
    return (-u[1], u[0])

def mirror(points, axis=400):
    return [(2 * axis - x, y) for x, y in points]

def along(points, t):
    """Point at fraction t of the polyline's length."""
    seg = [length(sub(points[i + 1], points[i])) for i in range(len(points) - 1)]
    total = sum(seg)
    d = t * total
    for i, s in enumerate(seg):
        if d <= s or i == len(seg) - 1:
            return lerp(points[i], points[i + 1], min(1.0, d / s if s else 0))
        d -= s
    return points[-1]

def offset(a, b, t, side):
    """Point at fraction t from a to b, moved `side` pixels to the left normal."""
    p = lerp(a, b, t)
    return add(p, mul(normal(sub(b, a)), side))

def oriented(points):
    """The same outline running clockwise on screen, so that united pieces never cancel each other."""
    area = sum(points[i][0] * points[(i + 1) % len(points)][1] - points[(i + 1) % len(points)][0] * points[i][1]
               for i in range(len(points)))
    return points if area >= 0 else points[::-1]


def inside(poly, p):
    x, y = p
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / ((yj - yi) or 1e-9) + xi:
            result = not result
        j = i
    return result

# ---------------------------------------------------------------- paths

def fmt(v):
    return ('%.1f' % v).rstrip('0').rstrip('.')

def smooth(points, closed=True, tension=1.0):
    """Catmull-Rom through the points as cubic Bezier path commands."""
    n = len(points)
    cmds = ['M %s %s' % (fmt(points[0][0]), fmt(points[0][1]))]
    last = n if closed else n - 1
    for i in range(last):
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        c1 = add(p1, mul(sub(p2, p0), tension / 6))
        c2 = sub(p2, mul(sub(p3, p1), tension / 6))
        cmds.append('C %s %s %s %s %s %s' % tuple(fmt(v) for v in (c1 + c2 + p2)))
    if closed:
        cmds.append('Z')
    return cmds

def polyline(points):
    return ['M %s %s' % (fmt(points[0][0]), fmt(points[0][1]))] + \
           ['L %s %s' % (fmt(x), fmt(y)) for x, y in points[1:]]

def ellipse(c, rx, ry):
    return ['ellipse %s %s %s %s' % (fmt(c[0]), fmt(c[1]), fmt(rx), fmt(ry))]

# ---------------------------------------------------------------- pieces

def tube(centre, widths, cap=0.5):
    """Closed outline around a centre line; widths are half widths (or (left, right) pairs)."""
    left, right = [], []
    n = len(centre)
    for i, c in enumerate(centre):
        a = centre[max(0, i - 1)]
        b = centre[min(n - 1, i + 1)]
        nrm = normal(sub(b, a))
        w = widths[i]
        wl, wr = (w, w) if not isinstance(w, tuple) else w
        left.append(add(c, mul(nrm, wl)))
        right.append(sub(c, mul(nrm, wr)))
    d_end = unit(sub(centre[-1], centre[-2]))
    d_start = unit(sub(centre[0], centre[1]))
    we = widths[-1] if not isinstance(widths[-1], tuple) else sum(widths[-1]) / 2
    ws = widths[0] if not isinstance(widths[0], tuple) else sum(widths[0]) / 2
    pts = left + [add(centre[-1], mul(d_end, we * cap))] + right[::-1]
    if cap > 0:
        pts.append(add(centre[0], mul(d_start, ws * cap)))
    return pts

def spindle(a, b, w, bulge=0.5, skew=0.0, wa=None, wb=None):
    """A muscle belly from a to b: tapered ends, widest at `bulge`."""
    d = sub(b, a)
    nrm = normal(d)
    wa = w * 0.18 if wa is None else wa
    wb = w * 0.18 if wb is None else wb
    ts = [0.0, 0.18, bulge, 0.82, 1.0]
    ws = [wa, w * 0.75, w, w * 0.7, wb]
    left = [add(lerp(a, b, t), mul(nrm, ww * (1 + skew))) for t, ww in zip(ts, ws)]
    right = [sub(lerp(a, b, t), mul(nrm, ww * (1 - skew))) for t, ww in zip(ts, ws)]
    return left + right[::-1]

def bone(a, b, w, head=1.9, foot=1.9):
    """A long bone: shaft of half width w with widened ends."""
    d = sub(b, a)
    nrm = normal(d)
    L = length(d)
    u = unit(d)
    def at(t, ww):
        return lerp(a, b, t), ww
    ts = [(0.0, head), (0.06, head * 0.95), (0.16, 1.15), (0.5, 1.0), (0.84, 1.15), (0.94, foot * 0.95), (1.0, foot)]
    left = [add(lerp(a, b, t), mul(nrm, w * k)) for t, k in ts]
    right = [sub(lerp(a, b, t), mul(nrm, w * k)) for t, k in ts]
    endcap = add(b, mul(u, w * foot * 0.55))
    startcap = sub(a, mul(u, w * head * 0.55))
    return left + [endcap] + right[::-1] + [startcap]

# ---------------------------------------------------------------- styles

SKIN = ['linear', '0:#E2B08F', '0.3:#F3D3BC', '0.55:#F6DAC6', '1:#DDA887']
SKIN_STROKE = '#94654A'
FAINT_FILL = '#F1E4DA'
FAINT_STROKE = '#CDB6A6'
MUSCLE_FILL = ['linear', '0:#A83A33', '0.5:#D0695A', '1:#9C332D']
MUSCLE_STROKE = '#6A221D'
TENDON_FILL = '#EDE4D3'
BONE_FILL = ['linear', '0:#DCCFB3', '0.5:#FBF6EA', '1:#D8CAAC']
BONE_STROKE = '#7F7259'

SKIN_SHADE = ('#78A0664A', 34)
SKIN_SHADE_NARROW = ('#58A0664A', 14)
# muscles and bones get a soft darker rim so that they read as round bodies
AUTO_SHADE = {MUSCLE_STROKE: ('#70501410', 12), BONE_STROKE: ('#607A6A4C', 9)}


def fill_spec(fill, box):
    """Gradient fills run across the piece's bounding box (or the given box)."""
    if isinstance(fill, str):
        return fill
    kind = fill[0]
    x0, y0, x1, y1 = box
    if kind == 'linear':
        return 'linear %s %s %s %s %s' % (fmt(x0), fmt((y0 + y1) / 2), fmt(x1), fmt((y0 + y1) / 2), ' '.join(fill[1:]))
    if kind == 'vlinear':
        return 'linear %s %s %s %s %s' % (fmt((x0 + x1) / 2), fmt(y0), fmt((x0 + x1) / 2), fmt(y1), ' '.join(fill[1:]))
    if kind == 'radial':
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        r = max(x1 - x0, y1 - y0) * 0.6
        return 'radial %s %s %s %s' % (fmt(cx), fmt(cy), fmt(r), ' '.join(fill[1:]))
    raise ValueError(kind)

def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))

class Layer:
    def __init__(self):
        self.shapes = []

    def shape(self, name, cmds, fill='none', stroke=None, opacity=1.0, blur=0, extra=()):
        self.shapes.append((name, cmds, fill, stroke, opacity, blur, list(extra)))

    def piece(self, name, points, fill, stroke=None, width=1.5, opacity=1.0, blur=0, box=None, closed=True, tension=1.0, shade=None):
        cmds = smooth(points, closed=closed, tension=tension)
        f = fill_spec(fill, box or bbox(points)) if fill != 'none' else 'none'
        if shade is None and closed:
            shade = AUTO_SHADE.get(stroke)
        extra = ['shade %s %s' % shade] if shade else []
        self.shape(name, cmds, f, (stroke, width) if stroke else None, opacity, blur, extra)
        if stroke == MUSCLE_STROKE and closed and fill != 'none' and len(points) >= 4:
            self.fibres(name, points, opacity)

    def fibres(self, name, points, opacity=1.0):
        """Faint fibre lines along the muscle's long axis, clipped to the muscle."""
        cx = sum(p[0] for p in points) / len(points)
        cy = sum(p[1] for p in points) / len(points)
        sxx = sum((p[0] - cx) ** 2 for p in points)
        syy = sum((p[1] - cy) ** 2 for p in points)
        sxy = sum((p[0] - cx) * (p[1] - cy) for p in points)
        angle = 0.5 * math.atan2(2 * sxy, sxx - syy)
        u = (math.cos(angle), math.sin(angle))
        n = (-u[1], u[0])
        along_u = [(p[0] - cx) * u[0] + (p[1] - cy) * u[1] for p in points]
        across = [(p[0] - cx) * n[0] + (p[1] - cy) * n[1] for p in points]
        a = (cx + u[0] * min(along_u) * 1.1, cy + u[1] * min(along_u) * 1.1)
        b = (cx + u[0] * max(along_u) * 1.1, cy + u[1] * max(along_u) * 1.1)
        half = (max(across) - min(across)) / 2
        if half < 6:
            return
        count = max(3, min(9, int(half / 7)))
        for k in range(-count, count + 1):
            off = k / count * half * 1.3
            mid = (cx + n[0] * off, cy + n[1] * off)
            pts = [a, lerp(a, mid, 0.5), mid, lerp(mid, b, 0.5), b]
            self.shape(name + '.Faser', smooth(pts, closed=False), 'none', ('#7E2A24', 0.8), 0.35 * opacity, 0,
                       ['within %s' % name])

    def union(self, name, pieces, fill, stroke, width=2.0, box=None, opacity=1.0, shade=None):
        """Several overlapping pieces drawn as one body with one outline."""
        box = box or bbox([p for piece in pieces for p in piece])
        cmds = [c for pts in pieces for c in smooth(oriented(pts))]
        extra = ['union'] + (['shade %s %s' % shade] if shade else [])
        self.shape(name, cmds, fill_spec(fill, box), (stroke, width), opacity, 0, extra)

    def shadow(self, pieces, dx=7, dy=9, blur=10, opacity=0.22):
        cmds = [c for pts in pieces for c in smooth(oriented([(x + dx, y + dy) for x, y in pts]))]
        self.shape('Schatten', cmds, '#3A2A20', None, opacity, blur, ['union'])

    def line(self, name, points, colour, width=1.2, opacity=1.0, closed=False, smooth_it=True, dashed=False):
        cmds = smooth(points, closed=closed) if smooth_it and len(points) > 2 else polyline(points)
        self.shape(name, cmds, 'none', (colour, width, dashed), opacity)

    def text(self):
        out = ['size %d %d' % (W, H), 'background %s' % BACKGROUND, '']
        for name, cmds, fill, stroke, opacity, blur, extra in self.shapes:
            out.append('shape %s' % name)
            out.append('  fill %s' % fill)
            out.extend('  ' + e for e in extra)
            if stroke:
                colour, width = stroke[0], stroke[1]
                dashed = ' dashed' if len(stroke) > 2 and stroke[2] else ''
                out.append('  stroke %s %s%s' % (colour, fmt(width), dashed))
            if opacity != 1.0:
                out.append('  opacity %s' % fmt(opacity))
            if blur:
                out.append('  blur %s' % fmt(blur))
            out.extend('  ' + c for c in cmds)
            out.append('end')
        return '\n'.join(out) + '\n'


def tendon(layer, name, points, width):
    """A tendon: a pale band with a darker edge so it stands out on every background."""
    layer.line(name + '.Rand', points, '#A89878', width + 2)
    layer.line(name, points, TENDON_FILL, width)
