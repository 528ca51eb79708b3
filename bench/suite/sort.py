# Pseudo-random Integers sorted in place.
def main():
    values = []
    seed = 12345
    for i in range(1, %N% + 1):
        seed = (seed * 1103515245 + 12345) % 2147483648
        values.append(seed)
    values.sort()
    ordered = True
    for i in range(1, len(values)):
        if values[i - 1] > values[i]:
            ordered = False
    last = len(values) - 1
    print(ordered, values[0], values[last // 2], values[last], sep="\t")

main()
