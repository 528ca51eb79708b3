# A String built by appending to it, one short piece at a time.
def main():
    s = ""
    for i in range(1, %N% + 1):
        s = s + "abc"
    print(len(s))

main()
