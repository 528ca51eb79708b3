-- Mid at every position of a long String, then InStr from each match on.
local text = "abcdefghij"
while #text < %N% do text = text .. text end
local count = 0
for i = 1, #text do
  if text:sub(i, i) == "e" then count = count + 1 end
end
local found = 0
local at = string.find(text, "ghi", 1, true)
while at do
  found = found + 1
  at = string.find(text, "ghi", at + 1, true)
end
print(#text .. "\t" .. count .. "\t" .. found)
