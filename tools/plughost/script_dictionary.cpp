// Dictionary, the one framework class plughost makes itself: entries found
// by a key's identity, kept in the order they were added.
#include "interpreter.h"
#include "text.h"
#include "text_encodings.h"

namespace plughost {

template <>
void DictionaryRef::Release(DictionaryData* data) {
  if (--data->refs == 0) delete data;
}

// A key's identity is its kind's letter and then its text, put together by appending:
// GCC 12 at -O3 takes "n" + std::string for an overlapping copy (a -Wrestrict false positive).
static std::string Tagged(char kind, std::string_view text) {
  std::string identity(1, kind);
  identity += text;
  return identity;
}

std::string DictionaryData::Identity(const Value& key) {
  if (const Alias* alias = std::get_if<Alias>(&key)) return Identity(*alias->to);
  if (const int64_t* i = std::get_if<int64_t>(&key)) return Tagged('n', FormatDouble(static_cast<double>(*i)));
  if (const double* d = std::get_if<double>(&key)) return Tagged('n', FormatDouble(*d));
  if (const CurrencyValue* c = std::get_if<CurrencyValue>(&key))
    return Tagged('n', FormatDouble(static_cast<double>(c->scaled) / CurrencyValue::kScale));
  // A text key is its UTF-8 text, letter case ignored, as = compares it.
  if (const Str* s = std::get_if<Str>(&key)) {
    std::string scratch;
    return Tagged('s', Lower(Utf8View(*s, scratch)));
  }
  if (const bool* b = std::get_if<bool>(&key)) return *b ? "bT" : "bF";
  if (const ColorValue* c = std::get_if<ColorValue>(&key)) return Tagged('c', std::to_string(c->argb));
  const void* address = nullptr;
  if (const xhost::ObjectRef* o = std::get_if<xhost::ObjectRef>(&key)) address = o->get();
  if (const ScriptRef* o = std::get_if<ScriptRef>(&key)) address = o->get();
  if (const DictionaryRef* o = std::get_if<DictionaryRef>(&key)) address = o->get();
  if (const ArrayRef* o = std::get_if<ArrayRef>(&key)) address = o->get();
  if (const PtrValue* p = std::get_if<PtrValue>(&key)) address = p->address;
  return Tagged('o', std::to_string(reinterpret_cast<uintptr_t>(address)));
}

const Value* DictionaryData::Find(const Value& key) const {
  const auto found = index.find(Identity(key));
  return found == index.end() ? nullptr : &entries[found->second].second;
}

void DictionaryData::Set(Value key, Value value) {
  const auto [at, added] = index.try_emplace(Identity(key), entries.size());
  if (added) {
    entries.emplace_back(std::move(key), std::move(value));
  } else {
    entries[at->second].second = std::move(value);
  }
}

bool DictionaryData::Remove(const Value& key) {
  const auto found = index.find(Identity(key));
  if (found == index.end()) return false;
  const size_t place = found->second;
  index.erase(found);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(place));
  for (auto& [identity, where] : index)
    if (where > place) --where;
  return true;
}

}  // namespace plughost
