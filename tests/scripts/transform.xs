' CGAffineTransformVOK: the order of the products, the text form, defaults.

Var x As CGAffineTransformVOK = CGAffineTransformVOK.MakeTranslation(1, 0)
Var y As CGAffineTransformVOK = CGAffineTransformVOK.MakeScale(2, 2)
Var xy As CGAffineTransformVOK = x * y
Var yx As CGAffineTransformVOK = y * x
Print("x * y", xy.A, xy.B, xy.C, xy.D, xy.TX, xy.TY)
Print("y * x", yx.A, yx.B, yx.C, yx.D, yx.TX, yx.TY)
Print("x * y as text", xy)
Print("StringValue  ", xy.StringValue)

// Concat and both operator methods give the product x * y
Print("x.Concat(y)", x.Concat(y).EqualToTransform(xy))
Print("x.Operator_Multiply(y)", x.Operator_Multiply(y).EqualToTransform(xy))
Print("y.Operator_MultiplyRight(x)", y.Operator_MultiplyRight(x).EqualToTransform(xy))
Print("y.Concat(x)", y.Concat(x).EqualToTransform(yx), y.Concat(x).EqualToTransform(xy))
Var p As CGPointVOK = CGMakePointVOK(1, 1).ApplyAffineTransform(x * y * CGAffineTransformVOK.MakeRotation(0))
Print("x first, then y", p.X, p.Y)

// The identity
Var plain As New CGAffineTransformVOK
Print(plain, plain.IsIdentity, plain.EqualToTransform(Nil), CGAffineTransformVOK.Identity.EqualToTransform(plain))
Var product As CGAffineTransformVOK = x.Concat(Nil)
Print("Concat(Nil)", product.EqualToTransform(x), product Is x)

// Defaults are filled in from the declaration
Var short As New CGAffineTransformVOK(1, 2, 3, 4)
Print("tx, ty left out", short.TX, short.TY, CGAffineTransformVOK.Make(1, 2, 3, 4, 5).TY)
Var m As CGAffineTransformVOK = CGAffineTransformVOK.Make(1, 2, 3, 4, 5, 6)
Print(m.Binary)
Print("back from Binary", New CGAffineTransformVOK(m.Binary).EqualToTransform(m))

// Fixed notation, six digits
Print(CGAffineTransformVOK.Make(1 / 3, 2 / 3, -0.5, 0, 0.0000004, -1e7))
Var big As New CGAffineTransformVOK
big.A = 1e300
Print("1e300 is cut at 199 characters:", big)

// Properties
Var stretch As New CGAffineTransformVOK
stretch.A = 2
Var mapped As CGPointVOK = CGMakePointVOK(3, 4).ApplyAffineTransform(stretch)
Print("A = 2 maps (3, 4) to", mapped.X, mapped.Y)
stretch.TX = 5
stretch.TY = -5
Print("TX, TY", stretch.TX, stretch.TY, stretch)

// Inverse, translation, rotation
Var inverse As CGAffineTransformVOK = m.Invert
Print("m * m.Invert is the identity", (m * inverse).IsIdentity, inverse)
Print("singular", CGAffineTransformVOK.Make(1, 2, 2, 4).Invert)
Print("translate then scale", CGAffineTransformVOK.Identity.Translate(3, 4).Scale(2, 3))
Var quarter As CGAffineTransformVOK = CGAffineTransformVOK.MakeRotation(1.5707963267948966)
Var turned As CGPointVOK = CGMakePointVOK(1, 0).ApplyAffineTransform(quarter)
Print("quarter turn", Round(turned.X * 1e12) / 1e12, turned.Y, quarter.Rotate(-1.5707963267948966).IsIdentity)
