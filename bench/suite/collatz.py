# Collatz steps for 1..N, the step chosen by a match on the remainder.
def main():
    total = 0
    for start in range(1, %N% + 1):
        x = start
        while x != 1:
            match x % 2:
                case 0:
                    x = x // 2
                case _:
                    x = 3 * x + 1
            total = total + 1
    print(total)

main()
