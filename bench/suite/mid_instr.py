# Mid at every position of a long String, then InStr from each match on.
def main():
    text = "abcdefghij"
    while len(text) < %N%:
        text = text + text
    count = 0
    for i in range(1, len(text) + 1):
        if text[i - 1:i] == "e":
            count = count + 1
    found = 0
    at = text.find("ghi")
    while at >= 0:
        found = found + 1
        at = text.find("ghi", at + 1)
    print(len(text), count, found, sep="\t")

main()
