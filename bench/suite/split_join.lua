-- Numbers joined into one String, split apart again and read back.
local parts = {}
for i = 1, %N% do parts[#parts + 1] = tostring(i) end
local joined = table.concat(parts, ",")
local back = {}
for part in string.gmatch(joined, "[^,]+") do back[#back + 1] = part end
local total = 0
for _, part in ipairs(back) do total = total + tonumber(part) end
print(#back .. "\t" .. total .. "\t" .. #joined)
