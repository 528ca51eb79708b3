' CGPointVOK and CGSizeVOK: constructors, Binary and the round trip through
' "Constructor(p as Ptr)", equality with Nil and NaN, ApplyAffineTransform.

Var p As New CGPointVOK(1, 2)
Print("point", p.X, p.Y, p.Binary)
Var back As New CGPointVOK(p.Binary)
Print("from its Binary", back.X, back.Y, back.Equal(p), back Is p)
Var copy As New CGPointVOK(p)
Var none As CGPointVOK
Var fromNil As New CGPointVOK(none)
Var plain As New CGPointVOK
Print("copy", copy.X, copy.Y, "copy of Nil", fromNil.X, fromNil.Y, "default", plain.X, plain.Y)
Print("Make = CGMakePointVOK", CGPointVOK.Make(1.5, -2).Equal(CGMakePointVOK(1.5, -2)), CGMakePointVOK(1.5, -2).Y)
Print("Zero = Make(0, 0)", CGPointVOK.Zero.Equal(CGPointVOK.Make(0, 0)), CGPointVOK.Zero Is CGPointVOK.Zero)

// Nil counts as the point 0, 0
Print("Equal(Nil)", plain.Equal(Nil), CGMakePointVOK(-0.0, 0).Equal(Nil), CGMakePointVOK(0, 1).Equal(Nil))
Var nan As New CGPointVOK(0.0 / 0.0, 1)
Print("NaN", nan.Equal(nan), nan.Equal(New CGPointVOK(nan)))

// (2, 3) through a = 1, b = 2, c = 3, d = 4, tx = 5, ty = 6
Var t As CGAffineTransformVOK = CGAffineTransformVOK.Make(1, 2, 3, 4, 5, 6)
Var moved As CGPointVOK = CGMakePointVOK(2, 3).ApplyAffineTransform(t)
Print("mapped", moved.X, moved.Y)
Var q As CGPointVOK = CGMakePointVOK(2, 3)
Var same As CGPointVOK = q.ApplyAffineTransform(Nil)
Print("through Nil", same.X, same.Y, same Is q)
Var far As CGPointVOK = CGMakePointVOK(1 / 0, 0).ApplyAffineTransform(Nil)
Print("infinite x through Nil", far.X, far.Y)
Var shifted As CGPointVOK = q.ApplyAffineTransform(CGAffineTransformVOK.MakeTranslation(10, -1))
Print("translated", shifted.X, shifted.Y)

// Sizes ignore the translation
Var s As CGSizeVOK = CGMakeSizeVOK(4, 5)
Print("size", s.Width, s.Height, s.Binary, s.Equal(CGSizeVOK.Make(4, 5)))
Var mapped As CGSizeVOK = CGMakeSizeVOK(2, 3).ApplyAffineTransform(t)
Print("size mapped", mapped.Width, mapped.Height)
Var turned As CGSizeVOK = CGMakeSizeVOK(2, 3).ApplyAffineTransform(CGAffineTransformVOK.Make(0, 1, -1, 0))
Print("quarter turn", turned.Width, turned.Height)
Var tall As CGSizeVOK = CGMakeSizeVOK(2, 1 / 0).ApplyAffineTransform(Nil)
Print("infinite height through Nil", tall.Width, tall.Height)
Var negative As CGSizeVOK = CGSizeVOK.Make(-1, -2)
negative.Height = negative.Height * 10
Print("negative", negative.Width, negative.Height, New CGSizeVOK(negative.Binary).Height)
Print("size Equal(Nil)", New CGSizeVOK().Equal(Nil), CGMakeSizeVOK(-0.0, 0).Equal(Nil), CGMakeSizeVOK(0, 1).Equal(Nil))
