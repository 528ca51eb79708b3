' A tour of Quarvelind, run by plughost against the emulated Xojo host:
'   build/default/tools/plughost run examples/tour.xs
' Everything below is Xojo code; plughost runs a subset of the language.

// Points and sizes, made by New, by a shared Make and by the global factories
Var origin As New CGPointVOK(3, 4)
Var corner As CGPointVOK = CGMakePointVOK(10, 20)
Var size As CGSizeVOK = CGSizeVOK.Make(7, 5)
Print("point", origin.X, origin.Y, "size", size.Width, size.Height)
Print("equal points", origin.Equal(CGPointVOK.Make(3, 4)), "Nil counts as zero", CGPointVOK.Zero.Equal(Nil))

// Rectangles: x, y, width, height
Var frame As CGRectVOK = CGMakeRectVOK(0, 0, 100, 50)
Print("frame", frame.Left, frame.Top, frame.Width, frame.Height, "centre", frame.MidX, frame.MidY)
Var box As New CGRectVOK(80, 40, 40, 40)
Var both As CGRectVOK = frame.Union(box)
Var overlap As CGRectVOK = frame.Intersection(box)
Print("union", both.Width, both.Height, "intersection", overlap.Left, overlap.Top, overlap.Width, overlap.Height)
Print("contains", frame.ContainsPoint(corner), frame.ContainsRect(overlap), frame.IntersectsRect(box))
Var inner As CGRectVOK = frame.Inset(10, 5).Offset(1, 1)
Print("inset and offset", inner.Left, inner.Top, inner.Width, inner.Height)

// Origin and Size are copies: changing one does not change the rectangle
Var o As CGPointVOK = frame.Origin
o.X = 99
frame.Size = size
Print("origin copy", o.X, frame.Left, "new size", frame.Width, frame.Height)

// Divide cuts a rectangle in two and hands back both pieces ByRef
Var page As CGRectVOK = CGMakeRectVOK(0, 0, 210, 297)
Var header, body As CGRectVOK
page.Divide(header, body, 30, 1)
Print("header", header.Top, header.Height, "body", body.Top, body.Height)

// Binary: the fields as a MemoryBlock, read back by "Constructor(p as Ptr)"
Var bytes As MemoryBlock = CGMakePointVOK(1, 2).Binary
Print(bytes)
Var again As New CGPointVOK(bytes)
Print("round trip", again.X, again.Y, again.Equal(CGMakePointVOK(1, 2)))
Var saved As MemoryBlock = page.Binary
Print("rectangle bytes", saved.Size, "height at offset 24", saved.DoubleValue(24))

// Transforms: x * y applies x first, then y
Var move As CGAffineTransformVOK = CGAffineTransformVOK.MakeTranslation(1, 0)
Var grow As CGAffineTransformVOK = CGAffineTransformVOK.MakeScale(2, 2)
Print("move * grow", move * grow)
Print("grow * move", grow * move)
Print("Concat is *", move.Concat(grow).EqualToTransform(move * grow))
Var p As CGPointVOK = CGMakePointVOK(5, 5).ApplyAffineTransform(move * grow)
Print("(5, 5) moved then grown", p.X, p.Y)
Var s As CGSizeVOK = size.ApplyAffineTransform(CGAffineTransformVOK.Make(0, 1, -1, 0))
Print("size turned a quarter", s.Width, s.Height)
Var mapped As CGRectVOK = box.ApplyAffineTransform(grow)
Print("box grown", mapped.Left, mapped.Top, mapped.Width, mapped.Height)
Var m As CGAffineTransformVOK = CGAffineTransformVOK.Make(1, 2, 3, 4, 5, 6)
Print("inverse", m.Invert, (m * m.Invert).IsIdentity)
Print("identity", New CGAffineTransformVOK, CGAffineTransformVOK.Identity.IsIdentity)

// A nil pointer raises a host exception, caught here
Var nothing As Ptr
Try
  Var broken As New CGRectVOK(nothing)
  Print("not reached")
Catch e As NilObjectException
  Print("caught", e.Message, e.ErrorNumber)
End Try

// The hidden Debugging switch of the global module
Print("Debugging", QuarvelindGlobalsVOK.Debugging)
QuarvelindGlobalsVOK.Debugging = True
Print("Debugging", QuarvelindGlobalsVOK.Debugging)
QuarvelindGlobalsVOK.Debugging = False

// Loops, conditions and Str
Var total As Double
For i As Integer = 1 To 4
  Var r As CGRectVOK = CGMakeRectVOK(0, 0, i, i)
  total = total + r.Width * r.Height
Next
If total = 30 Then Print("sum of squares " + Str(total))
