' CGAffineTransformVOK: the order of the products, the text form, defaults.
' Run by "plughost test": each Sub ending in Test runs in a fresh host.

Var x As CGAffineTransformVOK
Var y As CGAffineTransformVOK

Sub Setup()
  x = CGAffineTransformVOK.MakeTranslation(1, 0)
  y = CGAffineTransformVOK.MakeScale(2, 2)
End Sub

Sub AssertTransform(t As CGAffineTransformVOK, a As Double, b As Double, c As Double, d As Double, tx As Double, ty As Double)
  Assert.AreEqual(a, t.A, "A")
  Assert.AreEqual(b, t.B, "B")
  Assert.AreEqual(c, t.C, "C")
  Assert.AreEqual(d, t.D, "D")
  Assert.AreEqual(tx, t.TX, "TX")
  Assert.AreEqual(ty, t.TY, "TY")
End Sub

Sub ProductAppliesTheLeftOperandFirstTest()
  AssertTransform(x * y, 2, 0, 0, 2, 2, 0)
  AssertTransform(y * x, 2, 0, 0, 2, 1, 0)
  Var p As CGPointVOK = CGMakePointVOK(1, 1).ApplyAffineTransform(x * y * CGAffineTransformVOK.MakeRotation(0))
  Assert.AreEqual(4.0, p.X)
  Assert.AreEqual(2.0, p.Y)
End Sub

Sub ConcatAndOperatorMethodsAgreeTest()
  Var xy As CGAffineTransformVOK = x * y
  Assert.IsTrue(x.Concat(y).EqualToTransform(xy))
  Assert.IsTrue(x.Operator_Multiply(y).EqualToTransform(xy))
  Assert.IsTrue(y.Operator_MultiplyRight(x).EqualToTransform(xy))
  Assert.IsFalse(y.Concat(x).EqualToTransform(xy))
End Sub

Sub TextFormTest()
  Var xy As CGAffineTransformVOK = x * y
  Var text As String = xy
  Assert.AreEqual("[2.000000 0.000000 0.000000 2.000000 2.000000 0.000000]", text)
  Assert.AreEqual(text, xy.StringValue)
  text = CGAffineTransformVOK.Make(1 / 3, 2 / 3, -0.5, 0, 0.0000004, -1e7)
  Assert.AreEqual("[0.333333 0.666667 -0.500000 0.000000 0.000000 -10000000.000000]", text)
  Var big As New CGAffineTransformVOK
  big.A = 1e300
  text = big
  Assert.AreEqual(199, text.Length, "1e300 is cut at 199 characters")
  Assert.IsTrue(text.BeginsWith("[100000000000000005250476025520442024870446858110815915491585411551180245"))
End Sub

Sub IdentityAndNilTest()
  Var plain As New CGAffineTransformVOK
  Var text As String = plain
  Assert.AreEqual("[1.000000 0.000000 0.000000 1.000000 0.000000 0.000000]", text)
  Assert.IsTrue(plain.IsIdentity)
  Assert.IsTrue(plain.EqualToTransform(Nil), "Nil counts as the identity")
  Assert.IsTrue(CGAffineTransformVOK.Identity.EqualToTransform(plain))
  Var product As CGAffineTransformVOK = x.Concat(Nil)
  Assert.IsTrue(product.EqualToTransform(x))
  Assert.AreDifferent(product, x, "Concat makes a new transform")
End Sub

Sub DefaultsAndBinaryTest()
  Var short As New CGAffineTransformVOK(1, 2, 3, 4)
  Assert.AreEqual(0.0, short.TX, "tx left out")
  Assert.AreEqual(0.0, short.TY, "ty left out")
  Assert.AreEqual(0.0, CGAffineTransformVOK.Make(1, 2, 3, 4, 5).TY)
  Var m As CGAffineTransformVOK = CGAffineTransformVOK.Make(1, 2, 3, 4, 5, 6)
  Var bytes As MemoryBlock = m.Binary
  Assert.AreEqual(48, bytes.Size)
  Assert.AreEqual(1.0, bytes.DoubleValue(0))
  Assert.AreEqual(6.0, bytes.DoubleValue(40))
  Assert.IsTrue(New CGAffineTransformVOK(bytes).EqualToTransform(m), "back from Binary")
End Sub

Sub PropertiesTest()
  Var stretch As New CGAffineTransformVOK
  stretch.A = 2
  Var mapped As CGPointVOK = CGMakePointVOK(3, 4).ApplyAffineTransform(stretch)
  Assert.AreEqual(6.0, mapped.X)
  Assert.AreEqual(4.0, mapped.Y)
  stretch.TX = 5
  stretch.TY = -5
  AssertTransform(stretch, 2, 0, 0, 1, 5, -5)
End Sub

Sub InverseTranslationRotationTest()
  Var m As CGAffineTransformVOK = CGAffineTransformVOK.Make(1, 2, 3, 4, 5, 6)
  Var inverse As CGAffineTransformVOK = m.Invert
  Assert.IsTrue((m * inverse).IsIdentity)
  AssertTransform(inverse, -2, 1, 1.5, -0.5, 1, -2)
  AssertTransform(CGAffineTransformVOK.Make(1, 2, 2, 4).Invert, 1, 2, 2, 4, 0, 0)
  AssertTransform(CGAffineTransformVOK.Identity.Translate(3, 4).Scale(2, 3), 2, 0, 0, 3, 3, 4)
  Var quarter As CGAffineTransformVOK = CGAffineTransformVOK.MakeRotation(1.5707963267948966)
  Var turned As CGPointVOK = CGMakePointVOK(1, 0).ApplyAffineTransform(quarter)
  Assert.AreEqual(0.0, Round(turned.X * 1e12) / 1e12)
  Assert.AreEqual(1.0, turned.Y)
  Assert.IsTrue(quarter.Rotate(-1.5707963267948966).IsIdentity)
End Sub
