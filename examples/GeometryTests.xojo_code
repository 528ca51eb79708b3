#tag Class
Protected Class GeometryTests
Inherits TestGroup
	#tag Note, Name = About
		A XojoUnit test group for Quarvelind's classes. Drag this file into a Xojo project that has
		XojoUnit and register it in your TestController's InitializeTestGroups:
		  Var geometry As New GeometryTests(Self, "Geometry")
		Without Xojo, run it with plughost, which has XojoUnit's framework built in:
		  plughost test --junit results.xml examples/GeometryTests.xojo_code
	#tag EndNote

	#tag Event
		Sub Setup()
		  Frame = CGMakeRectVOK(0, 0, 100, 50)
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub PointsAndSizesTest()
		  Var p As New CGPointVOK(3, 4)
		  Assert.AreEqual(3.0, p.X)
		  Assert.AreEqual(4.0, p.Y)
		  Assert.IsTrue(p.Equal(CGMakePointVOK(3, 4)))
		  Assert.IsTrue(CGPointVOK.Zero.Equal(Nil), "Nil counts as the zero point")
		  Var s As CGSizeVOK = CGMakeSizeVOK(7, 5)
		  Assert.AreEqual(7.0, s.Width)
		  Assert.AreEqual(5.0, s.Height)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub RectangleMeasuresTest()
		  Assert.AreEqual(50.0, Frame.MidX)
		  Assert.AreEqual(25.0, Frame.MidY)
		  Assert.AreEqual(50.0, Frame.MaxY)
		  Var inner As CGRectVOK = Frame.Inset(10, 5)
		  Assert.AreEqual(80.0, inner.Width)
		  Assert.AreEqual(40.0, inner.Height)
		  Assert.IsTrue(Frame.ContainsRect(inner))
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub UnionAndIntersectionTest()
		  Var box As New CGRectVOK(80, 40, 40, 40)
		  Var both As CGRectVOK = Frame.Union(box)
		  Assert.AreEqual(120.0, both.Width)
		  Assert.AreEqual(80.0, both.Height)
		  Var overlap As CGRectVOK = Frame.Intersection(box)
		  Assert.AreEqual(80.0, overlap.Left)
		  Assert.AreEqual(10.0, overlap.Height)
		  Assert.IsTrue(Frame.IntersectsRect(box))
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OriginIsACopyTest()
		  Var o As CGPointVOK = Frame.Origin
		  o.X = 99
		  Assert.AreEqual(0.0, Frame.Left, "changing the copy leaves the rectangle")
		  Assert.AreDifferent(o, Frame.Origin)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub ProductAppliesTheLeftOperandFirstTest()
		  Var move As CGAffineTransformVOK = CGAffineTransformVOK.MakeTranslation(1, 0)
		  Var grow As CGAffineTransformVOK = CGAffineTransformVOK.MakeScale(2, 2)
		  Var p As CGPointVOK = CGMakePointVOK(5, 5).ApplyAffineTransform(move * grow)
		  Assert.AreEqual(12.0, p.X, "moved, then grown")
		  Assert.AreEqual(10.0, p.Y)
		  Assert.IsTrue(move.Concat(grow).EqualToTransform(move * grow))
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub RotationTest()
		  Var quarter As CGAffineTransformVOK = CGAffineTransformVOK.MakeRotation(3.141592653589793 / 2)
		  Var p As CGPointVOK = CGMakePointVOK(1, 0).ApplyAffineTransform(quarter)
		  Assert.AreEqual(0.0, p.X, "within XojoUnit's tolerance of 1e-8")
		  Assert.AreEqual(1.0, p.Y)
		  Assert.AreEqual(1.0, p.Y, 0.000001, "or a tolerance of one's own")
		End Sub
	#tag EndMethod


	#tag Property, Flags = &h21
		Private Frame As CGRectVOK
	#tag EndProperty
End Class
#tag EndClass
