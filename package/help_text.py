"""The words of the Quarvelind help page: what each class is, one sentence
for each member the library registers, the operators, notes and examples.

help_page.py joins these to what the library registers (plughost describe
--json). Members are keyed by their declaration exactly as registered
(properties by name); a registered member without a sentence here, or a
sentence for a member the library does not register, stops the build, so the
page and the library cannot part ways. Text is HTML.
"""

TITLE = "Quarvelind"

INTRODUCTION = """Quarvelind adds CoreGraphics geometry to Xojo: a point, a size, a rectangle and an
affine transform, each a small class that holds one value and offers the CoreGraphics operations on
it, and three global functions that make points, sizes and rectangles."""

# The supported host versions, in the words the README uses for them (a
# test holds the two together). Plain text.
SUPPORTED_HOSTS = """Xojo 2013.0 and later get everything; older hosts get every class, and the
three global functions one by one. The tests load the plug-in at host versions from 2009.0 to
2024.0."""

# How the plug-in adapts to host versions, for the Compatibility section.
HOST_VERSIONS = """The plug-in adapts what it registers to the version of the host that loads it.
Hosts from 2013.0 on get the three global functions in one module; older hosts get them one by
one. The definition records carry version 13 from host 2013.04 on, 12 from 2013.03, 11 from 2013.0,
10 from 2012.0, and 9 below 2012.0 or when the host reports no version. The console-safety flags
are adapted for hosts below 2020.02, and again below 2010.029."""

PLATFORM_NEEDS = """On Linux the library needs glibc 2.14 (x86-64) or 2.17 (arm64) and the
system's <code>libgcc_s.so.1</code> (symbol versions up to GCC_4.2.0), which every Linux that runs C++
programs has; it carries its own C++ standard library. On Windows it needs only
<code>KERNEL32.dll</code> and <code>msvcrt.dll</code>. On a Mac it needs macOS 11 or later (Intel or
Apple silicon) and only the system's libSystem, libc++, CoreGraphics, Foundation and
CoreFoundation; it has been built and checked on Linux, not yet run on a Mac."""

# Conventions that hold for every class; the help page test looks for the
# points it names.
CONVENTIONS = [
    """<strong>Values, not shared state.</strong> Every operation that gives a point, size,
rectangle or transform gives a new object; only constructors and property setters change an
existing one. A rectangle's <code>Origin</code> and <code>Size</code> give copies: changing the copy
leaves the rectangle as it was.""",
    """<strong><code>=</code> compares references.</strong> On two of these objects,
<code>=</code> is True only when both names refer to the same object. To compare values, use
<code>Equal</code> (points, sizes, rectangles) or <code>EqualToTransform</code> (transforms).""",
    """<strong>The order of <code>*</code>.</strong> <code>x * y</code> applies <code>x</code>
first and <code>y</code> second: a point transformed by <code>x * y</code> is transformed by
<code>x</code>, then by <code>y</code>, and <code>x * y * z</code> applies its factors from left to
right. <code>x.Concat(y)</code> is the same transform as <code>x * y</code>. This is the order of
CoreGraphics's <code>CGAffineTransformConcat</code>, the reverse of the matrix notation in many
textbooks.""",
    """<strong>The y axis is not flipped.</strong> Everything is computed as CoreGraphics computes
it, with no conversion between coordinate systems: <code>MinY</code> is the smallest y,
<code>MaxY</code> the largest, and a rectangle's <code>Top</code> is simply its origin's y. In
CoreGraphics's own space y grows upwards, so there <code>MinY</code> is the bottom edge; in a Xojo
<code>Graphics</code>, where y grows downwards, it is the top edge.""",
    """<strong>Nil counts as the neutral value.</strong> A Nil argument of one of these classes
stands for the point (0, 0), the size (0, 0), the rectangle (0, 0, 0, 0) or the identity transform,
and never raises an exception. Two methods answer differently: <code>ContainsRect(Nil)</code> and
<code>IntersectsRect(Nil)</code> are False, and setting <code>Origin</code> or <code>Size</code> to
Nil changes nothing. The one exception raised is a <code>NilObjectException</code> from
<code>Constructor(p As Ptr)</code> given a Nil pointer.""",
    """<strong>The text form.</strong> A transform's <code>StringValue</code>, and the transform
converted to a String, is its six fields in brackets, each with six digits after the decimal point:
<code>[1.000000 0.000000 0.000000 1.000000 0.000000 0.000000]</code> for the identity. Infinities
are spelt <code>inf</code> and <code>-inf</code>, and NaN <code>nan</code> (or
<code>-nan</code>).""",
    """<strong>No value is checked.</strong> NaN, infinities and negative widths and heights are
stored and passed to CoreGraphics as they are. Angles are in radians.""",
    """<strong>Binary form.</strong> <code>Binary</code> gives a MemoryBlock of the fields in
order, each a little-endian double with no header: 16 bytes for a point or size, 32 for a
rectangle, 48 for a transform. <code>Constructor(p As Ptr)</code> reads the same layout, so a
MemoryBlock from <code>Binary</code> can be passed straight to it.""",
]

_PTR = "Reads {n} bytes at <code>p</code> ({fields}, little-endian doubles), as <code>Binary</code> writes them; a Nil pointer raises a NilObjectException."
_BINARY = "Returns a new {n}-byte MemoryBlock holding {fields} as little-endian doubles."

CLASSES = {
    "CGPointVOK": {
        "description": """A point: <code>X</code> and <code>Y</code>.
<code>ApplyAffineTransform</code> maps it through a transform, translation included.""",
        "example": """Var p As New CGPointVOK(2, 3)
Var shift As CGAffineTransformVOK = CGAffineTransformVOK.MakeTranslation(10, 5)
Var q As CGPointVOK = p.ApplyAffineTransform(shift) // (12, 8); p is still (2, 3)
Var moved As Boolean = q.Equal(CGMakePointVOK(12, 8)) // True
q.X = 0 // q is now (0, 8)""",
        "members": {
            "Constructor": "Makes the point (0, 0).",
            "Constructor(x as double, y as double)": "Makes the point (x, y).",
            "Constructor(source as CGPointVOK)": "Makes a copy of <code>source</code>; Nil gives (0, 0).",
            "Constructor(p as Ptr)": _PTR.format(n=16, fields="x, then y"),
            "Binary as MemoryBlock": _BINARY.format(n=16, fields="x and y"),
            "Equal(p as CGPointVOK) as boolean": "Returns True when both coordinates equal those of <code>p</code> (Nil: the point (0, 0)).",
            "ApplyAffineTransform(p as CGAffineTransformVOK) as CGPointVOK": "Returns a new point: this one mapped through the transform, translation included; Nil is the identity.",
            "Zero as CGPointVOK": "Returns a new point (0, 0).",
            "Make(x as double, y as double) as CGPointVOK": "Returns a new point (x, y), as <code>CGMakePointVOK</code> does.",
            "X": "The x coordinate.",
            "Y": "The y coordinate.",
        },
        "notes": [
            "A point read from a rectangle's <code>Origin</code> is a copy: changing it leaves the rectangle alone.",
        ],
    },
    "CGSizeVOK": {
        "description": """A size: <code>Width</code> and <code>Height</code>. A size has no
position, so <code>ApplyAffineTransform</code> uses only the transform's scaling, rotation and
shear, never its translation.""",
        "example": """Var s As CGSizeVOK = CGMakeSizeVOK(2, 3)
Var doubled As CGSizeVOK = s.ApplyAffineTransform(CGAffineTransformVOK.MakeScale(2, 2)) // (4, 6)
Var same As CGSizeVOK = s.ApplyAffineTransform(CGAffineTransformVOK.MakeTranslation(5, 5)) // (2, 3)
Var bytes As MemoryBlock = s.Binary // 16 bytes: width, then height
Var restored As New CGSizeVOK(bytes) // Equal to s""",
        "members": {
            "Constructor": "Makes the size (0, 0).",
            "Constructor(width as double, height as double)": "Makes the size (width, height); negative values are kept.",
            "Constructor(source as CGSizeVOK)": "Makes a copy of <code>source</code>; Nil gives (0, 0).",
            "Constructor(p as Ptr)": _PTR.format(n=16, fields="width, then height"),
            "Binary as MemoryBlock": _BINARY.format(n=16, fields="width and height"),
            "Equal(p as CGSizeVOK) as boolean": "Returns True when width and height equal those of <code>p</code> (Nil: the size (0, 0)).",
            "ApplyAffineTransform(p as CGAffineTransformVOK) as CGSizeVOK": "Returns a new size: this one through the transform's scaling, rotation and shear, without its translation; Nil is the identity.",
            "Zero as CGSizeVOK": "Returns a new size (0, 0).",
            "Make(width as double, height as double) as CGSizeVOK": "Returns a new size (width, height), as <code>CGMakeSizeVOK</code> does.",
            "Width": "The width; may be negative.",
            "Height": "The height; may be negative.",
        },
        "notes": [
            "A transformed size can come out negative: a rotation by half a turn gives about (-width, -height).",
        ],
    },
    "CGRectVOK": {
        "description": """A rectangle: an origin (<code>Left</code>, <code>Top</code>) and a size
(<code>Width</code>, <code>Height</code>), with the CoreGraphics rectangle functions as methods.""",
        "example": """Var r As CGRectVOK = CGMakeRectVOK(0, 0, 100, 50)
Var inner As CGRectVOK = r.Inset(10, 10) // (10, 10, 80, 30)
Var inside As Boolean = r.ContainsPoint(CGMakePointVOK(20, 40)) // True
Var both As CGRectVOK = inner.Union(CGMakeRectVOK(90, 0, 20, 20)) // (10, 0, 100, 40)
Var slice, rest As CGRectVOK
r.Divide(slice, rest, 30, 0) // slice (0, 0, 30, 50), rest (30, 0, 70, 50)
r.Origin = CGMakePointVOK(5, 5) // r is now (5, 5, 100, 50)""",
        "members": {
            "Constructor": "Makes the rectangle (0, 0, 0, 0).",
            "Constructor(x as double, y as double, width as double, height as double)": "Makes the rectangle with origin (x, y) and size (width, height).",
            "Constructor(source as CGRectVOK)": "Makes a copy of <code>source</code>; Nil gives (0, 0, 0, 0).",
            "Constructor(p as Ptr)": _PTR.format(n=32, fields="x, y, width, height"),
            "Binary as MemoryBlock": _BINARY.format(n=32, fields="x, y, width and height"),
            "Equal(r as CGRectVOK) as boolean": "Returns True when origin and size equal those of <code>r</code> (Nil: (0, 0, 0, 0)).",
            "MinX as double": "Returns the smallest x of the rectangle.",
            "MinY as double": "Returns the smallest y of the rectangle.",
            "MidX as double": "Returns the x of the rectangle's centre.",
            "MidY as double": "Returns the y of the rectangle's centre.",
            "MaxX as double": "Returns the largest x of the rectangle.",
            "MaxY as double": "Returns the largest y of the rectangle.",
            "IsEmpty as boolean": "Returns True when the width or the height is 0, or the rectangle is null.",
            "IsInfinite as boolean": "Returns True for the infinite rectangle.",
            "IsNull as boolean": "Returns True for the null rectangle, which stands for no rectangle at all.",
            "Standardize as CGRectVOK": "Returns a new rectangle covering the same area with a width and height that are not negative.",
            "Inset(dx as double, dy as double) as CGRectVOK": "Returns a new rectangle moved in by <code>dx</code> on the left and right and <code>dy</code> at top and bottom (negative values grow it).",
            "Integral as CGRectVOK": "Returns the smallest new rectangle with whole-number edges that contains this one.",
            "Union(r as CGRectVOK) as CGRectVOK": "Returns the smallest new rectangle that contains both; Nil counts as (0, 0, 0, 0).",
            "Intersection(r as CGRectVOK) as CGRectVOK": "Returns the new rectangle both cover, or the null rectangle when they do not meet; Nil counts as (0, 0, 0, 0).",
            "Offset(dx as double, dy as double) as CGRectVOK": "Returns a new rectangle moved by (dx, dy).",
            "Divide(byref slice as CGRectVOK, byref remainder as CGRectVOK, amount as double, edge as integer)": "Cuts the rectangle in two: <code>slice</code> gets the part <code>amount</code> wide from <code>edge</code> (0 minimum x, 1 minimum y, 2 maximum x, 3 maximum y), <code>remainder</code> the rest; returns nothing.",
            "ContainsPoint(r as CGPointVOK) as boolean": "Returns True when the point lies inside the rectangle; Nil is the point (0, 0).",
            "ContainsRect(r as CGRectVOK) as boolean": "Returns True when <code>r</code> lies wholly inside the rectangle; False for Nil.",
            "IntersectsRect(r as CGRectVOK) as boolean": "Returns True when the two rectangles overlap; False for Nil.",
            "ApplyAffineTransform(a as CGAffineTransformVOK) as CGRectVOK": "Returns the smallest new rectangle that contains this one mapped through the transform; Nil is the identity.",
            "Infinite as CGRectVOK": "Returns a new infinite rectangle, which contains every point.",
            "Zero as CGRectVOK": "Returns a new rectangle (0, 0, 0, 0).",
            "Null as CGRectVOK": "Returns a new null rectangle, what the intersection of two rectangles that do not meet is.",
            "Make(x as double, y as double, width as double, height as double) as CGRectVOK": "Returns a new rectangle, as <code>CGMakeRectVOK</code> does.",
            "Left": "The x of the origin.",
            "Top": "The y of the origin; not flipped, so the top edge only where y grows downwards.",
            "Width": "The width; may be negative (see <code>Standardize</code>).",
            "Height": "The height; may be negative (see <code>Standardize</code>).",
            "Origin": "The origin as a new point; setting it changes <code>Left</code> and <code>Top</code>, and setting Nil changes nothing.",
            "Size": "The size as a new size; setting it changes <code>Width</code> and <code>Height</code>, and setting Nil changes nothing.",
        },
        "notes": [
            """<strong>Null and Infinite.</strong> <code>CGRectVOK.Null</code> reads <code>Left</code>
and <code>Top</code> as infinity and <code>Width</code> and <code>Height</code> as 0; its
<code>IsNull</code> and <code>IsEmpty</code> are True, and its union with another rectangle is that
rectangle. <code>CGRectVOK.Infinite</code> reads <code>Left</code> and <code>Top</code> as about
-8.99e307 and <code>Width</code> and <code>Height</code> as the largest Double, so
<code>MinX</code> and <code>MaxX</code> are about -8.99e307 and 8.99e307 and <code>MidX</code> is 0;
its <code>IsInfinite</code> is True and <code>IsEmpty</code> False.""",
            """<strong>Negative sizes.</strong> A rectangle may have a negative width or height:
<code>MinX</code>, <code>MaxX</code> and the other edges still answer the smallest and largest x
and y, while <code>Left</code> and <code>Top</code> read the origin as stored.
<code>Standardize</code> gives the same area with the origin at the smallest corner:
<code>CGMakeRectVOK(10, 10, -4, -6).Standardize</code> is (6, 4, 4, 6).""",
            """<strong>Integral</strong> rounds the edges outwards: <code>CGMakeRectVOK(0.5, 0.5,
1.2, 1.2).Integral</code> is (0, 0, 2, 2).""",
            """<strong>Nil arguments.</strong> <code>Union(Nil)</code> is the union with (0, 0, 0, 0),
not with the null rectangle; <code>ContainsRect(Nil)</code> and <code>IntersectsRect(Nil)</code>
are False even for the infinite rectangle.""",
            """<strong>Divide</strong> puts new rectangles into both variables, even when they held
Nil; objects they held before are released. An edge value other than 0 to 3 goes to CoreGraphics
unchanged.""",
        ],
    },
    "CGAffineTransformVOK": {
        "description": """An affine transform: <code>A</code>, <code>B</code>, <code>C</code>,
<code>D</code>, <code>TX</code> and <code>TY</code>, which map a point (x, y) to (a&middot;x +
c&middot;y + tx, b&middot;x + d&middot;y + ty). A new transform is the identity.""",
        "example": """Var shift As CGAffineTransformVOK = CGAffineTransformVOK.MakeTranslation(1, 0)
Var grow As CGAffineTransformVOK = CGAffineTransformVOK.MakeScale(2, 2)
Var t As CGAffineTransformVOK = shift * grow // shift first, then grow
Var p As CGPointVOK = CGMakePointVOK(1, 1).ApplyAffineTransform(t) // (4, 2)
Var shown As String = t // [2.000000 0.000000 0.000000 2.000000 2.000000 0.000000]
Var undone As Boolean = t.Concat(t.Invert).IsIdentity // True""",
        "members": {
            "Constructor": "Makes the identity transform.",
            "Constructor(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0)": "Makes the transform with these six fields; <code>tx</code> and <code>ty</code> may be left out (0).",
            "Constructor(transform as CGAffineTransformVOK)": "Makes a copy of <code>transform</code>; Nil gives the identity.",
            "Constructor(p as Ptr)": _PTR.format(n=48, fields="a, b, c, d, tx, ty"),
            "Binary as MemoryBlock": _BINARY.format(n=48, fields="a, b, c, d, tx and ty"),
            "IsIdentity as boolean": "Returns True when the transform is the identity.",
            "EqualToTransform(t as CGAffineTransformVOK) as boolean": "Returns True when all six fields equal those of <code>t</code> (Nil: the identity).",
            "Scale(sx as double, sy as double) as CGAffineTransformVOK": "Returns a new transform that scales by (sx, sy) first, then applies this one.",
            "Translate(tx as double, ty as double) as CGAffineTransformVOK": "Returns a new transform that moves by (tx, ty) first, then applies this one.",
            "Rotate(angle as double) as CGAffineTransformVOK": "Returns a new transform that rotates by <code>angle</code> radians first, then applies this one.",
            "Invert as CGAffineTransformVOK": "Returns the new inverse transform; a transform that cannot be inverted comes back unchanged.",
            "Concat(t as CGAffineTransformVOK) as CGAffineTransformVOK": "Returns the new transform that applies this one first, then <code>t</code>: the same as <code>Me * t</code>.",
            "Identity as CGAffineTransformVOK": "Returns a new identity transform.",
            "Make(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0) as CGAffineTransformVOK": "Returns a new transform with these six fields.",
            "MakeTranslation(tx as double, ty as double) as CGAffineTransformVOK": "Returns a new transform that moves by (tx, ty).",
            "MakeScale(sx as double, sy as double) as CGAffineTransformVOK": "Returns a new transform that scales by (sx, sy).",
            "MakeRotation(angle as double) as CGAffineTransformVOK": "Returns a new transform that rotates by <code>angle</code> radians.",
            "A": "The field a: x's share of the new x.",
            "B": "The field b: x's share of the new y.",
            "C": "The field c: y's share of the new x.",
            "D": "The field d: y's share of the new y.",
            "TX": "The field tx: the move along x.",
            "TY": "The field ty: the move along y.",
            "StringValue": "The text form: the six fields in brackets, six digits after the point.",
        },
        "operators_note": """The order of a product: <code>t1 * t2</code> applies
<code>t1</code> first, then <code>t2</code>, and <code>t1 * t2 * t3</code> applies its factors from
left to right, as <code>t1.Concat(t2).Concat(t3)</code> does.""",
        "operators": {
            "Operator_Multiply(other as CGAffineTransformVOK) as CGAffineTransformVOK": (
                "t1 * t2", "A new transform that applies <code>t1</code> first, then <code>t2</code>; Nil counts as the identity."),
            "Operator_MultiplyRight(other as CGAffineTransformVOK) as CGAffineTransformVOK": (
                "t1 * t2", "The same product, worked out by <code>t2</code> when <code>t1</code> has no <code>Operator_Multiply</code> for it."),
            "Operator_Convert as String": (
                "Var s As String = t", "The text form, the same as <code>StringValue</code>."),
        },
        "notes": [
            """<strong>The order of a product.</strong> <code>t1 * t2</code>,
<code>t1.Concat(t2)</code> and CoreGraphics's <code>CGAffineTransformConcat(t1, t2)</code> are the
same transform: <code>t1</code> first, then <code>t2</code>. <code>Scale</code>,
<code>Translate</code> and <code>Rotate</code> put their step before the transform:
<code>t.Translate(1, 0)</code> is <code>CGAffineTransformVOK.MakeTranslation(1, 0) * t</code>.""",
            """<strong>Invert of a singular transform.</strong> A transform whose determinant
a&middot;d &minus; b&middot;c is 0 has no inverse; <code>Invert</code> then returns a new copy of it,
unchanged: <code>CGAffineTransformVOK.MakeScale(0, 2).Invert</code> is still the scale (0, 2).""",
            """<strong>Nil.</strong> <code>Concat(Nil)</code>, <code>t * Nil</code> and
<code>EqualToTransform(Nil)</code> treat Nil as the identity.""",
        ],
    },
}

# The global functions (a module from host 2013.0 on, one by one below).
GLOBALS = {
    "CGMakeRectVOK(left as double, top as double, width as double, height as double) as CGRectVOK":
        "Returns a new rectangle with origin (left, top), the same as <code>CGRectVOK.Make</code>.",
    "CGMakePointVOK(x as double, y as double) as CGPointVOK":
        "Returns a new point (x, y), the same as <code>CGPointVOK.Make</code>.",
    "CGMakeSizeVOK(width as double, height as double) as CGSizeVOK":
        "Returns a new size (width, height), the same as <code>CGSizeVOK.Make</code>.",
}

GLOBALS_DESCRIPTION = """<code>CGMakePointVOK</code>, <code>CGMakeSizeVOK</code> and
<code>CGMakeRectVOK</code> do what the shared <code>Make</code> of <code>CGPointVOK</code>,
<code>CGSizeVOK</code> and <code>CGRectVOK</code> does: a new object holding the given values."""

LICENSE = """Quarvelind is free software under the MIT licence: you may use, copy, change and
ship it, inside your own apps too, sold or not, provided its copyright notice and the licence text
go with it (in the app's credits or documentation, say). Copyright (c) The Quarvelind authors.
The software comes without warranty of any kind."""
