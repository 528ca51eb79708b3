// A vector in one pointer's room, for lists that most nodes of a tree leave
// empty: a statement's declarations. Its size and capacity sit in front of
// the items, in the one block it allocates.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace plughost {

template <typename T>
class ItemList {
 public:
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ItemList(ItemList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ItemList& operator=(ItemList&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  ~ItemList() { Release(); }

  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  T* begin() { return block_ ? Items(block_) : nullptr; }
  T* end() { return block_ ? Items(block_) + block_->size : nullptr; }
  const T* begin() const { return block_ ? Items(block_) : nullptr; }
  const T* end() const { return block_ ? Items(block_) + block_->size : nullptr; }
  T& operator[](size_t i) { return Items(block_)[i]; }
  const T& operator[](size_t i) const { return Items(block_)[i]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size() - 1]; }
  const T& back() const { return (*this)[size() - 1]; }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size() == Capacity()) Grow();
    T* item = new (Items(block_) + block_->size) T(std::forward<Args>(args)...);
    ++block_->size;
    return *item;
  }
  void push_back(T&& item) { emplace_back(std::move(item)); }

 private:
  struct alignas(alignof(std::max_align_t)) Header {
    size_t size;
    size_t capacity;
  };
  static_assert(alignof(T) <= alignof(Header));

  static T* Items(Header* block) { return reinterpret_cast<T*>(block + 1); }
  static const T* Items(const Header* block) { return reinterpret_cast<const T*>(block + 1); }
  size_t Capacity() const { return block_ ? block_->capacity : 0; }

  // Room for twice as many: a list of one, the usual one, takes one item's room.
  void Grow() {
    const size_t capacity = block_ ? 2 * block_->capacity : 1;
    auto* grown = static_cast<Header*>(::operator new(sizeof(Header) + capacity * sizeof(T)));
    grown->size = 0;
    grown->capacity = capacity;
    for (T& item : *this) {
      new (Items(grown) + grown->size) T(std::move(item));
      ++grown->size;
    }
    Release();
    block_ = grown;
  }

  void Release() {
    if (!block_) return;
    for (T& item : *this) item.~T();
    ::operator delete(block_);
    block_ = nullptr;
  }

  Header* block_ = nullptr;
};

}  // namespace plughost
