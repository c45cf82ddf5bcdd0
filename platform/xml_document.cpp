/*
 * Holds a small tree of XML elements and converts it to and from text. Loading feeds the bytes
 * through QXmlStreamReader and keeps a stack of open elements, so that each start tag, attribute
 * and piece of text lands on the right one; saving walks the tree recursively and escapes as it
 * goes. Elements own their children and the document owns the root. A load that fails leaves the
 * document without a root.
 */
#include "platform/xml_document.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "platform/text.h"

namespace plat {

// The pointer leads into the element's own list, so it should not be held across a change to the
// attributes.
const std::string* TXmlElement::Attribute(std::string_view name) const {
  for (const auto& a : attrs_)
    if (a.first == name) return &a.second;
  return nullptr;
}

// An existing attribute keeps its place in the list, so replacing a value does not alter the order
// in which attributes are written.
void TXmlElement::SetAttribute(std::string_view name, std::string value) {
  for (auto& a : attrs_) {
    if (a.first == name) {
      a.second = std::move(value);
      return;
    }
  }
  attrs_.emplace_back(std::string(name), std::move(value));
}

// Each child is allocated on its own, so the returned reference stays good when more children are
// added. The stack in LoadFromText depends on this.
TXmlElement& TXmlElement::AddChild(std::string name) {
  children_.push_back(std::make_unique<TXmlElement>(std::move(name)));
  return *children_.back();
}

TXmlElement* TXmlElement::FirstChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

// Destroys any earlier tree, along with every element that references into it point to.
TXmlElement& TXmlDocument::CreateRoot(std::string name) {
  root_ = std::make_unique<TXmlElement>(std::move(name));
  return *root_;
}

namespace {

// The characters that XML 1.0 allows: below 0x20 only tab, line feed and carriage return, and no
// surrogates, 0xFFFE or 0xFFFF.
bool IsXmlChar(char32_t cp) {
  if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  return cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  size_t pos = 0;
  char32_t cp = 0;
  while (NextCodePoint(text, pos, cp)) {
    switch (cp) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      // A bare carriage return would be read back as a line feed, so it is written as a reference.
      case '\r': out += "&#13;"; continue;
      default: break;
    }
    if (attribute) {
      if (cp == '"') {
        out += "&quot;";
        continue;
      }
      // Inside an attribute value a parser turns plain line feeds and tabs into spaces; references
      // survive. In element text they can stand as they are.
      if (cp == '\n') {
        out += "&#10;";
        continue;
      }
      if (cp == '\t') {
        out += "&#9;";
        continue;
      }
    }
    // A character that XML forbids even as a reference is replaced, so it does not make the whole
    // document unreadable.
    AppendUtf8(out, IsXmlChar(cp) ? cp : kReplacementChar);
  }
}

// Indents itself by two spaces per level but writes no line break after its end tag; the parent
// puts the break before each child, and SaveToText adds the last one. A child at depth 2 starts
// after 4 spaces.
void WriteElement(std::string& out, const TXmlElement& e, TXmlLayout layout, int depth) {
  const bool indented = layout == TXmlLayout::xlIndented;
  if (indented) out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += e.Name();
  for (const auto& [name, value] : e.Attributes()) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  if (e.Children().empty() && e.Text().empty()) {
    out += "/>";
    return;
  }
  out += '>';
  if (e.Children().empty()) {
    AppendEscaped(out, e.Text(), false);
  } else {
    // An element with children keeps no text of its own in either layout.
    for (const auto& c : e.Children()) {
      if (indented) out += "\r\n";
      WriteElement(out, *c, layout, depth + 1);
    }
    if (indented) {
      out += "\r\n";
      out.append(static_cast<size_t>(depth) * 2, ' ');
    }
  }
  out += "</";
  out += e.Name();
  out += '>';
}

std::string ToUtf8(QStringView s) { return s.toString().toStdString(); }

}  // namespace

// Without a root only the declaration is written, which LoadFromText refuses. The line breaks
// around the root are there in both layouts.
std::string TXmlDocument::SaveToText(TXmlLayout layout) const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  if (root_) {
    WriteElement(out, *root_, layout, 0);
    out += "\r\n";
  }
  return out;
}

bool TXmlDocument::LoadFromText(std::string_view bytes, std::string* error) {
  root_.reset();
  // Wraps the caller's bytes without copying them, which holds because the reader does not outlive
  // this call.
  const QByteArray data =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QXmlStreamReader reader(data);
  // Prefixes stay part of the name, so "a:b" is kept as written and needs no namespace
  // declaration.
  reader.setNamespaceProcessing(false);
  std::unique_ptr<TXmlElement> root;
  // The path from the root to the current element; the pointers do not own anything.
  std::vector<TXmlElement*> open;
  std::string reason;
  while (!reader.atEnd() && reason.empty()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        // Bounds the depth of the tree, and with it the recursion in WriteElement.
        if (static_cast<int>(open.size()) >= kMaxDepth) {
          reason = "nesting too deep";
          break;
        }
        TXmlElement* e;
        if (open.empty()) {
          root = std::make_unique<TXmlElement>(ToUtf8(reader.qualifiedName()));
          e = root.get();
        } else {
          e = &open.back()->AddChild(ToUtf8(reader.qualifiedName()));
        }
        for (const auto& a : reader.attributes())
          e->SetAttribute(ToUtf8(a.qualifiedName()), ToUtf8(a.value()));
        open.push_back(e);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        // Text may arrive in several pieces, hence appending. White space between child elements
        // is collected too, though WriteElement leaves it out for an element with children.
        if (!open.empty()) open.back()->AppendText(ToUtf8(reader.text()));
        break;
      case QXmlStreamReader::DTD: reason = "a document type declaration is not accepted"; break;
      case QXmlStreamReader::EntityReference:
        reason = "an undeclared entity is not accepted";
        break;
      default: break;
    }
  }
  // A refusal of our own comes first; the reader's message is used only when there is none.
  if (reason.empty() && reader.hasError()) reason = reader.errorString().toStdString();
  if (reason.empty() && !root) reason = "no root element";
  if (!reason.empty()) {
    if (error) *error = reason;
    return false;
  }
  // The new tree is handed over only after the whole text was accepted.
  root_ = std::move(root);
  return true;
}

}  // namespace plat
