# Numbers joined into one String, split apart again and read back.
def main():
    parts = []
    for i in range(1, %N% + 1):
        parts.append(str(i))
    joined = ",".join(parts)
    back = joined.split(",")
    total = 0
    for part in back:
        total = total + int(part)
    print(len(back), total, len(joined), sep="\t")

main()
