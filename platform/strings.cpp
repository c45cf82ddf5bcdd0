/*
 * Keeps an ordered list of strings, each with an optional object pointer, and converts it to and
 * from line text, delimited text, streams and files. The base class does this through virtual
 * accessors such as Get, Put, Insert and Delete, so a subclass decides how items are stored and
 * compared. The string list stores them in a vector and can keep them sorted, in which case Find
 * serves both the lookup and the choice of the insertion place. Its edits are bracketed by
 * Changing and Changed, which stay silent between BeginUpdate and EndUpdate; such pairs may nest,
 * and closing the outermost one reports the change.
 */
#include "platform/strings.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/stream.h"

namespace plat {

// TStrings

void TStrings::Error(const char* message, int data) {
  // The message is a format string known only at run time. One without {} ignores data, so callers
  // with nothing to report pass 0.
  throw EListError(fmt::format(fmt::runtime(message), data));
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

int TStrings::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStrings::AddObject(const std::string& s, TObject* obj) {
  const int index = Count();
  InsertObject(index, s, obj);
  return index;
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const std::string s = Get(index1);
  TObject* o = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, o);
  EndUpdate();
}

void TStrings::Move(int cur_index, int new_index) {
  if (cur_index == new_index) return;
  BeginUpdate();
  const std::string s = Get(cur_index);
  TObject* o = GetObject(cur_index);
  PutObject(cur_index, nullptr);
  Delete(cur_index);
  // new_index counts positions after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  InsertObject(new_index, s, o);
  EndUpdate();
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> out;
  out.reserve(Count());
  for (int i = 0; i < Count(); ++i) out.push_back(Get(i));
  return out;
}

std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    // The last item gets its break too, so a list with one empty string yields a lone break, while
    // an empty list yields no text.
    out += line_break_;
  }
  return out;
}

// Splits at CR, LF or CR LF, whatever line_break_ holds. A break ends a line instead of separating
// two, so "a\n" gives one item and "a\n\nb" gives three, the middle one empty.
void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    Add(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    // Takes the LF if it is the break itself or directly follows the CR at end. LF CR therefore
    // counts as two breaks.
    if (pos < text.size() && text[pos] == '\n' && (pos == end || text[end] == '\r')) ++pos;
  }
  EndUpdate();
}

std::string TStrings::DelimitedText() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string s = Get(i);
    // An empty item has to be quoted, or a list with one empty string would look the same as an
    // empty list.
    bool quote = s.empty();
    for (char c : s) {
      if (c == quote_char_ || c == delimiter_ ||
          (!strict_delimiter_ && static_cast<unsigned char>(c) <= ' '))
        quote = true;
    }
    if (i > 0) out += delimiter_;
    if (!quote) {
      out += s;
      continue;
    }
    out += quote_char_;
    for (char c : s) {
      // A quote character inside the item is doubled, which SetDelimitedText undoes: with " as the
      // quote, a"b becomes "a""b".
      if (c == quote_char_) out += c;
      out += c;
    }
    out += quote_char_;
  }
  return out;
}

// Unless strict_delimiter_ is set, blanks separate items as well. With a comma as delimiter, a b,c
// gives the three items a, b and c; in strict mode it gives two, "a b" and "c".
void TStrings::SetDelimitedText(const std::string& text) {
  auto blank = [&](size_t p) {
    return !strict_delimiter_ && p < text.size() && text[p] != '\0' &&
           static_cast<unsigned char>(text[p]) <= ' ';
  };
  BeginUpdate();
  Clear();
  size_t p = 0;
  while (blank(p)) ++p;
  while (p < text.size()) {
    std::string item;
    if (text[p] == quote_char_) {
      ++p;
      while (p < text.size()) {
        if (text[p] == quote_char_) {
          if (p + 1 < text.size() && text[p + 1] == quote_char_) {
            item += quote_char_;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      const size_t start = p;
      while (p < text.size() && text[p] != delimiter_ &&
             (strict_delimiter_ || static_cast<unsigned char>(text[p]) > ' '))
        ++p;
      item = text.substr(start, p - start);
    }
    Add(item);
    while (blank(p)) ++p;
    if (p < text.size() && text[p] == delimiter_) {
      // A delimiter that is the very last character announces one more, empty item, which the
      // outer loop would end without adding: "a," gives a and an empty string.
      if (p + 1 == text.size()) Add(std::string());
      ++p;
      while (blank(p)) ++p;
    }
  }
  EndUpdate();
}

std::string TStrings::CommaText() const {
  if (delimiter_ == ',' && quote_char_ == '"') return DelimitedText();
  // DelimitedText reads its settings from the object, so the comma and double quote are lent to
  // the fields for the call and the former values put back. strict_delimiter_ stays as it is and
  // still affects the quoting.
  auto* self = const_cast<TStrings*>(this);
  const char d = delimiter_, q = quote_char_;
  self->delimiter_ = ',';
  self->quote_char_ = '"';
  std::string out = DelimitedText();
  self->delimiter_ = d;
  self->quote_char_ = q;
  return out;
}

void TStrings::SetCommaText(const std::string& text) {
  const char d = delimiter_, q = quote_char_;
  delimiter_ = ',';
  quote_char_ = '"';
  // The former delimiter and quote must come back even if an Add inside raises, as it does on a
  // sorted list with dupError that meets a duplicate.
  try {
    SetDelimitedText(text);
  } catch (...) {
    delimiter_ = d;
    quote_char_ = q;
    throw;
  }
  delimiter_ = d;
  quote_char_ = q;
}

std::string TStrings::Names(int index) const {
  const std::string s = Get(index);
  const size_t p = s.find(name_value_separator_);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string s = Get(index);
  // Only the first separator splits, so with = the item k=a=b has the value a=b. An item without a
  // separator has an empty value.
  const size_t p = s.find(name_value_separator_);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStrings::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  // An empty value removes the entry, or does nothing if the name is absent.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = name + name_value_separator_ + value;
  if (i >= 0)
    Put(i, line);
  else
    Add(line);
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string s = Get(i);
    const size_t p = s.find(name_value_separator_);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

// Only the outermost pair reaches SetUpdateState, when the count leaves 0 and when it returns
// there.
void TStrings::BeginUpdate() {
  if (update_count_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (update_count_ > 0 && --update_count_ == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TStrings*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clear below would empty the source too.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    line_break_ = other->line_break_;
    delimiter_ = other->delimiter_;
    quote_char_ = other->quote_char_;
    name_value_separator_ = other->name_value_separator_;
    strict_delimiter_ = other->strict_delimiter_;
    AddStrings(*other);
  } catch (...) {
    // The count has to fall again before the exception leaves, or the list would stay in its
    // updating state.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Compares exact texts without CompareStrings, so case_sensitive_ has no say here, and the objects
// are not compared.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

void TStrings::LoadFromStream(TStream& stream) {
  // Takes what lies between the current position and the end, so bytes the caller has already read
  // are left out.
  const int64_t size = stream.Size() - stream.Position();
  std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  // A UTF-8 byte-order mark is not part of the text.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  const std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead | fmShareDenyNone);
  LoadFromStream(f);
}

void TStrings::SaveToFile(const std::string& path) const {
  TFileStream f(path, fmCreate);
  SaveToStream(f);
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const {
  return CompareText(a, b);
}

// TStringList

TStringList::~TStringList() {
  // The handlers go before the owned objects are freed, so nothing that runs in those destructors
  // can reach them through this list.
  OnChange = {};
  OnChanging = {};
  if (owns_objects_)
    for (auto& item : items_) FreeAndNil(item.Object);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds ({})", index);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[index].Text;
}

void TStringList::Put(int index, const std::string& s) {
  // A text replaced in place could break the order that the binary search in Find relies on.
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  CheckIndex(index);
  Changing();
  items_[index].Text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[index].Object;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  TObject* old = items_[index].Object;
  // The slot gets its new pointer before the old object is freed, so it does not point at a freed
  // object in between. Storing the same pointer again frees nothing.
  items_[index].Object = obj;
  if (owns_objects_ && old && old != obj) old->Free();
  Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  if (index < 0 || index > Count()) Error("List index out of bounds ({})", index);
  InsertItem(index, s, obj);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* obj = items_[index].Object;
  items_.erase(items_.begin() + index);
  if (owns_objects_ && obj) obj->Free();
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  std::vector<Item> old;
  // The list is already empty when the objects are freed, so code run by their destructors does
  // not meet half-freed items.
  old.swap(items_);
  if (owns_objects_)
    for (auto& item : old) FreeAndNil(item.Object);
  Changed();
}

int TStringList::AddObject(const std::string& s, TObject* obj) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      switch (duplicates_) {
        // obj is not stored in this case, so the list does not take it over and it stays with the
        // caller.
        case TDuplicates::dupIgnore: return index;
        case TDuplicates::dupError: Error("String list does not allow duplicates", 0);
        case TDuplicates::dupAccept: break;
      }
    }
  }
  // Calls InsertItem directly because InsertObject refuses sorted lists. The index is Count() for
  // an unsorted list, otherwise the place that Find gave.
  InsertItem(index, s, obj);
  return index;
}

int TStringList::IndexOf(const std::string& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  // Whole items are swapped, so each object moves with its text and the freeing in PutObject is
  // not involved.
  std::swap(items_[index1], items_[index2]);
  Changed();
}

// Binary search that needs the items in CompareStrings order. Without a match, index is the
// insertion place: d in a, c, e gives 2. With dupAccept a match does not stop the search, which
// goes on to the left: b in a, b, b, c matches at 1, then a at 0 sets lo back to 1, the first b.
// In the other modes lo = mid ends the loop at the match.
bool TStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(items_[mid].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // The first of equal texts, unless duplicates are accepted anyway.
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](const TStringList& list, int a, int b) {
    return list.CompareStrings(list.items_[a].Text, list.items_[b].Text);
  });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  if (Count() < 2) return;
  Changing();
  // Sort a permutation, so that the comparison sees the list as it was.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Items that compare equal keep their order. For c, a, b the permutation becomes 1, 2, 0, and
  // the items are then moved out in that order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(std::move(items_[i]));
  items_.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  // The items are put in order before the flag is set, because IndexOf and AddObject trust Find
  // once sorted_ is true. Switching it off leaves the order as it stands.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool cs) {
  if (case_sensitive_ == cs) return;
  case_sensitive_ = cs;
  // The flag changes what CompareStrings answers, so the old order may no longer suit Find.
  if (sorted_) Sort();
}

void TStringList::SetUpdateState(bool updating) {
  // Set before the calls below, so that at the end of a batch Changed gets through to OnChange,
  // once for all edits.
  updating_ = updating;
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  if (!case_sensitive_) return CompareText(a, b);
  // Orders by byte value, so B comes before a; the result is reduced to -1, 0 or 1.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TStringList::Changed() {
  if (!updating_ && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (!updating_ && OnChanging) OnChanging(this);
}

// Checks neither the index nor the sort order: InsertObject does both beforehand, and AddObject
// passes an index that already fits.
void TStringList::InsertItem(int index, const std::string& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

}  // namespace plat
