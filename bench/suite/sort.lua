-- Pseudo-random Integers sorted in place.
local values = {}
local seed = 12345
for i = 1, %N% do
  seed = (seed * 1103515245 + 12345) % 2147483648
  values[i] = seed
end
table.sort(values)
local ordered = true
for i = 2, #values do
  if values[i - 1] > values[i] then ordered = false end
end
local last = #values - 1
print((ordered and "True" or "False") .. "\t" .. values[1] .. "\t" .. values[last // 2 + 1] .. "\t" .. values[last + 1])
