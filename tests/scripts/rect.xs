' CGRectVOK: the CoreGraphics rectangle functions, Origin and Size, Divide.

Var r As CGRectVOK = CGMakeRectVOK(1, 2, 3, 4)
Print("fields", r.Left, r.Top, r.Width, r.Height, r.Equal(CGRectVOK.Make(1, 2, 3, 4)))
Print(r.Binary)
Print("min mid max", r.MinX, r.MidX, r.MaxX, r.MinY, r.MidY, r.MaxY)

Var flipped As CGRectVOK = CGMakeRectVOK(10, 10, -4, -6)
Var standard As CGRectVOK = flipped.Standardize
Print("standardized", standard.Left, standard.Top, standard.Width, standard.Height)
Print("flipped edges", flipped.MinX, flipped.MaxX, flipped.MinY, flipped.MaxY)

Var inset As CGRectVOK = r.Inset(0.5, 1)
Print("inset", inset.Left, inset.Top, inset.Width, inset.Height)
Var rough As CGRectVOK = CGMakeRectVOK(0.5, 1.25, 2.5, 2.5).Integral
Print("integral", rough.Left, rough.Top, rough.Width, rough.Height)
Var offset As CGRectVOK = r.Offset(-1, 10)
Print("offset", offset.Left, offset.Top, offset.Width, offset.Height)

// Union and intersection; Nil counts as the rectangle 0, 0, 0, 0
Var other As CGRectVOK = CGMakeRectVOK(2, 3, 10, 1)
Var u As CGRectVOK = r.Union(other)
Var i As CGRectVOK = r.Intersection(other)
Print("union", u.Left, u.Top, u.Width, u.Height, u.ContainsRect(r), u.ContainsRect(other))
Print("intersection", i.Left, i.Top, i.Width, i.Height, r.ContainsRect(i), other.ContainsRect(i))
Var withNil As CGRectVOK = CGMakeRectVOK(5, 5, 1, 1).Union(Nil)
Print("union with Nil", withNil.Left, withNil.Top, withNil.Width, withNil.Height)
Var apart As CGRectVOK = r.Intersection(CGMakeRectVOK(100, 100, 1, 1))
Print("disjoint", apart.IsNull, r.IntersectsRect(CGMakeRectVOK(100, 100, 1, 1)), r.IntersectsRect(other))

// The shared constants, and Nil in the containment tests
Var everything As CGRectVOK = CGRectVOK.Infinite
Print("infinite", everything.IsInfinite, everything.IsEmpty, everything.ContainsRect(Nil), everything.IntersectsRect(Nil))
Print("null", CGRectVOK.Null.IsNull, CGRectVOK.Null.IsEmpty, "zero", CGRectVOK.Zero.IsEmpty, CGRectVOK.Zero.IsNull)
Print("contains points", r.ContainsPoint(CGMakePointVOK(1, 2)), r.ContainsPoint(CGMakePointVOK(4, 2)), r.ContainsPoint(Nil), CGMakeRectVOK(-1, -1, 2, 2).ContainsPoint(Nil))

// Origin and Size make new objects; setting them copies the fields
Var o As CGPointVOK = r.Origin
o.X = 100
Print("origin", o.X, r.Left, r.Origin Is r.Origin, r.Origin.Equal(r.Origin))
r.Origin = CGMakePointVOK(7, 8)
r.Size = CGMakeSizeVOK(9, 10)
Print("moved", r.Left, r.Top, r.Width, r.Height)
Var noPoint As CGPointVOK
Var noSize As CGSizeVOK
r.Origin = noPoint
r.Size = noSize
Print("Nil changes nothing", r.Left, r.Top, r.Width, r.Height)
r.Width = -3
Print("negative width kept", r.Width, r.Size.Width)

// Divide puts two new rectangles into its ByRef variables
Var slice, remainder As CGRectVOK
Var whole As CGRectVOK = CGMakeRectVOK(0, 0, 10, 20)
whole.Divide(slice, remainder, 4, 0)
Print("min x edge", slice.Left, slice.Width, remainder.Left, remainder.Width)
Var before As CGRectVOK = slice
whole.Divide(slice, remainder, 5, 3)
Print("max y edge", slice.Top, slice.Height, remainder.Top, remainder.Height, slice Is before)
whole.Divide(slice, remainder, 3, 4294967296)
Print("edge 2^32 acts as 0", slice.Left, slice.Width, remainder.Left, remainder.Width)
whole.Divide(whole, remainder, 2, 1)
Print("dividing into its own variable", whole.Top, whole.Height, remainder.Top, remainder.Height)

// Through a transform
Var scaled As CGRectVOK = CGMakeRectVOK(1, 1, 2, 3).ApplyAffineTransform(CGAffineTransformVOK.MakeScale(2, -1))
Print("scaled", scaled.Left, scaled.Top, scaled.Width, scaled.Height)
Var same As CGRectVOK = CGMakeRectVOK(1, 1, 2, 3).ApplyAffineTransform(Nil)
Print("through Nil", same.Left, same.Top, same.Width, same.Height)
