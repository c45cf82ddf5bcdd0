// String lists: texts with an optional object each, with the class library's
// text forms (Text, CommaText, name=value pairs), sorting and look-up that
// ignore ASCII case unless told otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/method.h"
#include "platform/persistent.h"

namespace plat {

class TStream;

class TStrings : public TPersistent {
  PLAT_CLASS(TStrings, TPersistent)

 public:
  virtual int Count() const = 0;
  // Range-checked: EListError "List index out of bounds (%d)".
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s) = 0;
  virtual TObject* GetObject(int index) const = 0;
  virtual void PutObject(int index, TObject* obj) = 0;
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void InsertObject(int index, const std::string& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, TObject* obj);
  virtual int IndexOf(const std::string& s) const;
  virtual void Exchange(int index1, int index2);
  void Move(int cur_index, int new_index);
  int IndexOfObject(const TObject* obj) const;
  void AddStrings(const TStrings& strings);
  void Append(const std::string& s) { Add(s); }

  std::string operator[](int index) const { return Get(index); }
  std::string Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  std::vector<std::string> ToVector() const;

  // The lines joined, each followed by LineBreak; setting splits at CR LF,
  // LF or CR.
  std::string Text() const;
  virtual void SetText(const std::string& text);
  const std::string& LineBreak() const { return line_break_; }
  void SetLineBreak(const std::string& lb) { line_break_ = lb; }

  // Items separated by Delimiter; an item that is empty or holds a blank, a
  // control character, the delimiter or the quote is quoted, quotes doubled.
  // Reading also splits at blanks outside quotes unless StrictDelimiter.
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  char QuoteChar() const { return quote_char_; }
  void SetQuoteChar(char c) { quote_char_ = c; }
  bool StrictDelimiter() const { return strict_delimiter_; }
  void SetStrictDelimiter(bool b) { strict_delimiter_ = b; }

  // "name=value" lines.
  char NameValueSeparator() const { return name_value_separator_; }
  void SetNameValueSeparator(char c) { name_value_separator_ = c; }
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  // An empty value removes the line.
  void SetValue(const std::string& name, const std::string& value);
  virtual int IndexOfName(const std::string& name) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

  void Assign(TPersistent* source) override;
  bool Equals(const TStrings& other) const;

  // UTF-8 text.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 protected:
  virtual void SetUpdateState(bool updating) { (void)updating; }
  virtual int CompareStrings(const std::string& a, const std::string& b) const;
  [[noreturn]] static void Error(const char* message, int data);

 private:
  std::string line_break_ = "\r\n";
  char delimiter_ = ',';
  char quote_char_ = '"';
  char name_value_separator_ = '=';
  bool strict_delimiter_ = false;
  int update_count_ = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
  PLAT_CLASS(TStringList, TStrings)

 public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  // Raises EListError "Operation not allowed on sorted list" when Sorted.
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* obj) override;
  void Delete(int index) override;
  void Clear() override;
  // Sorted: at its place; a duplicate is ignored, accepted or raises
  // EListError "String list does not allow duplicates" by Duplicates.
  int AddObject(const std::string& s, TObject* obj) override;
  int IndexOf(const std::string& s) const override;
  void Exchange(int index1, int index2) override;

  // Binary search of a sorted list: true when found; index is the place of
  // the text or where it would go.
  bool Find(const std::string& s, int& index) const;
  virtual void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool cs);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  // When set, the list frees the objects of the lines it deletes.
  bool OwnsObjects() const { return owns_objects_; }
  void SetOwnsObjects(bool owns) { owns_objects_ = owns; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& a, const std::string& b) const override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Item {
    std::string Text;
    TObject* Object = nullptr;  // owned only when OwnsObjects
  };
  void InsertItem(int index, const std::string& s, TObject* obj);
  void CheckIndex(int index) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  bool owns_objects_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  bool updating_ = false;
};

}  // namespace plat
