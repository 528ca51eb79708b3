-- Objects of classes: made, their fields written and read, and a method
-- called through each object's own class (an override in the subclass).
local Shape = {}
Shape.__index = Shape
function Shape.new() return setmetatable({size = 0}, Shape) end
function Shape:area() return self.size end

local Square = setmetatable({}, {__index = Shape})
Square.__index = Square
function Square.new() return setmetatable({size = 0}, Square) end
function Square:area() return self.size * self.size end

local shapes = {}
for i = 0, 99 do
  if i % 2 == 0 then shapes[i] = Shape.new() else shapes[i] = Square.new() end
end
local total = 0
for i = 1, %N% do
  local s = shapes[i % 100]
  s.size = i % 7
  total = total + s:area()
  if i % 10 == 0 then
    local fresh = Square.new()
    fresh.size = 3
    total = total + fresh:area()
  end
end
print(total)
