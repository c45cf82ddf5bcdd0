// The one XML document of the system: a small element tree that object
// documents, catalogue replies and settings files are read into and written
// from. Parsing goes through Qt's stream reader with no DTD, no external
// entity and no network; documents arrive from users and from the network,
// so anything outside plain elements, attributes and text is refused.
// Writing is byte-exact in two layouts: compact (no whitespace between
// elements) and indented (two blanks per level, CR LF line ends).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class TXmlElement {
 public:
  explicit TXmlElement(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // Attributes keep the order in which they were set or read.
  const std::vector<std::pair<std::string, std::string>>& Attributes() const { return attrs_; }
  // None when the element has no such attribute.
  const std::string* Attribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return Attribute(name) != nullptr; }
  void SetAttribute(std::string_view name, std::string value);

  // The character data directly inside the element, joined.
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  void AppendText(std::string_view text) { text_ += text; }

  const std::vector<std::unique_ptr<TXmlElement>>& Children() const { return children_; }
  TXmlElement& AddChild(std::string name);
  // The first child of that name; none when absent.
  TXmlElement* FirstChild(std::string_view name) const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attrs_;
  std::string text_;
  std::vector<std::unique_ptr<TXmlElement>> children_;
};

enum class TXmlLayout { xlCompact, xlIndented };

class TXmlDocument {
 public:
  // Deeper documents are refused on loading.
  static constexpr int kMaxDepth = 256;

  TXmlElement* Root() const { return root_.get(); }
  TXmlElement& CreateRoot(std::string name);

  // The declaration (version "1.0", encoding "UTF-8") and CR LF, the root
  // element, CR LF. Text is written as UTF-8: a CR is written as "&#13;" so
  // that it survives a parser's line-end normalisation; characters that XML
  // 1.0 cannot hold (controls other than tab, LF and CR; malformed UTF-8)
  // become U+FFFD.
  std::string SaveToText(TXmlLayout layout) const;

  // Replaces the document with the parsed text. False, with the reason in
  // `error` when given, for malformed XML, a DTD, an entity reference that
  // is not predefined, or nesting deeper than kMaxDepth.
  bool LoadFromText(std::string_view bytes, std::string* error = nullptr);

 private:
  std::unique_ptr<TXmlElement> root_;
};

}  // namespace plat
