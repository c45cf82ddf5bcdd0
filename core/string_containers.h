// A text in several languages: one item per language, looked up with a
// fallback to the primary language, the collection's own language, the
// neutral language and English.
#pragma once

#include <cstdint>
#include <string>

#include "core/locale.h"

// One text of one language.
class TXStringItem : public TXLocalizedCollectionItem {
  PLAT_CLASS(TXStringItem, TXLocalizedCollectionItem)

 public:
  const std::string& s() const { return s_; }
  void SetS(const std::string& text) { s_ = text; }

  // From another string item the text is copied first.
  bool AssignFrom(plat::TPersistent* source) override;
  void DoClear() override;

  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string s_;
};

// At most one item per language by use: SetText keeps it so. The plain
// instance is TXStringCollection<>.
template <class T = TXStringItem>
class TXStringCollection : public TXLocalizedCollection<T> {
 public:
  using TXLocalizedCollection<T>::TXLocalizedCollection;

  static const plat::TClass& StaticClass() {
    static const plat::TClass& cls =
        core::generic_class("TXStringCollection<" + T::StaticClass().ClassName() + ">",
                            TXLocalizedCollection<T>::StaticClass(),
                            &plat::detail::AllocateInstance<TXStringCollection>);
    return cls;
  }
  const plat::TClass& ClassType() const override { return StaticClass(); }

  // The item of the language, else a new one, gets the language and the text.
  void SetText(uint32_t id, const std::string& text) {
    const int i = this->IndexOfLgID(id);
    T* item = i >= 0 ? this->Items(i) : this->Add();
    item->SetLgID(id);
    item->SetS(text);
  }
  // The text of the language, or of the first language of the fallback chain
  // (English allowed) when asked; empty when no item is found.
  std::string GetText(uint32_t id, bool with_fallback) const {
    const int i = with_fallback ? this->FindLgID(id, true) : this->IndexOfLgID(id);
    return i >= 0 ? this->Items(i)->s() : std::string();
  }
};
