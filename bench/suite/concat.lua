-- A String built by appending to it, one short piece at a time.
local s = ""
for i = 1, %N% do s = s .. "abc" end
print(#s)
