# Objects of classes: made, their fields written and read, and a method
# called through each object's own class (an override in the subclass).
class Shape:
    def __init__(self):
        self.size = 0

    def area(self):
        return self.size


class Square(Shape):
    def area(self):
        return self.size * self.size


shapes = [Shape() if i % 2 == 0 else Square() for i in range(100)]
total = 0
for i in range(1, %N% + 1):
    s = shapes[i % 100]
    s.size = i % 7
    total = total + s.area()
    if i % 10 == 0:
        fresh = Square()
        fresh.size = 3
        total = total + fresh.area()
print(total)
