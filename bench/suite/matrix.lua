-- A product of two square Double matrices held in 1-D arrays.
local n = %N%
local a, b, c = {}, {}, {}
for i = 0, n * n - 1 do
  a[i] = (i % 7) + 0.0
  b[i] = (i % 5) + 0.0
end
for i = 0, n - 1 do
  for j = 0, n - 1 do
    local sum = 0.0
    for k = 0, n - 1 do sum = sum + a[i * n + k] * b[k * n + j] end
    c[i * n + j] = sum
  end
end
local total = 0.0
for i = 0, n * n - 1 do total = total + c[i] end
print(string.format("%d", math.floor(total)))
