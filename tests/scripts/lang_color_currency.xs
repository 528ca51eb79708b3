' Color and Currency, the value types of test code, and the integer kinds'
' wrap-around. A Color is written &cRRGGBB (or &cRRGGBBAA with a
' transparency) and shown as Str shows it, &hRRGGBB; a Currency keeps four
' decimals, so sums of amounts compare as written.
Var blue As Color = &c0000ff
Print blue, blue = &c0000FF, blue = &c0000fe, blue <> &c0000fe, Str(blue)
Var orange As Color = RGB(255, 128, 0)
Print orange, orange.Red, orange.Green, orange.Blue, orange.Alpha, orange = &cFF8000
Print &cFF000080, RGB(255, 0, 0, 128) = &cFF000080
Var black As Color
Print black

Var price As Currency = 42.38
Var sum As Currency = 40.00 + 2.38
Var other As Currency = 40.00 + 2.30
Print price, sum, price = sum, price = other, price > other, price - other
Print price * 2, price / 4, price + 1, price = 42.38
Var asDouble As Double = price
Var asInteger As Integer = price
Print asDouble, asInteger, Str(price)
Var smallest As Currency = 0.0001
Print smallest, smallest * 10000

// Integers of every width wrap around, as Xojo's do.
Var small As UInt32 = 0
small = small - 1
Var wide As Int64 = small
Var byte As UInt8 = 250
byte = byte + 10
Var signed As Int8 = 127
signed = signed + 1
Var big As UInteger = 42
Print wide, byte, signed, big

// CType converts a Color to its Integer, &hAARRGGBB with the transparency
// in the top byte, and an Integer back; a number to a Currency and back.
Var warm As Color = &cFF8000
Var warmValue As Integer = CType(warm, Integer)
Print warmValue, Hex(warmValue), CType(&c00FF0080, Integer) = &h8000FF00
Var fromInteger As Color = CType(&h0000FF, Color)
Print fromInteger, fromInteger = &c0000FF, CType(warm, Color) = warm
Var cost As Currency = CType(42.38, Currency)
Print cost, CType(cost, Double), CType(cost, Integer), CType(CType(7, Currency) / 4, Currency)
