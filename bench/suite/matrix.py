# A product of two square Double matrices held in 1-D arrays.
def main():
    n = %N%
    a = [float(i % 7) for i in range(n * n)]
    b = [float(i % 5) for i in range(n * n)]
    c = [0.0] * (n * n)
    for i in range(n):
        for j in range(n):
            s = 0.0
            for k in range(n):
                s = s + a[i * n + k] * b[k * n + j]
            c[i * n + j] = s
    total = 0.0
    for i in range(n * n):
        total = total + c[i]
    print(int(total))

main()
