/*
 * Extracts a PDF's title and page text by searching for markers, without using the cross-reference
 * table. ReadPdfText cuts the file into objects with inflated streams, then goes from the page
 * tree to each page's fonts and content stream. A font's ToUnicode map turns character codes into
 * UTF-8, and PageText follows the few content operators that place and show text. Unreadable input
 * is reported as a test failure and returns false.
 */
#include "platform/testing/pdf_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/text.h"

namespace plat::testing {

namespace {

struct TObject {
  std::string Dict;
  std::string Stream;  // inflated
};

using TObjects = std::map<int, TObject>;

bool Inflate(const std::string& in, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // zlib's input pointer is not const, but inflate does not write through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::array<char, 16384> buffer;
  int rc = Z_OK;
  // Each turn empties one buffer. Input that is cut short makes no more progress and returns
  // Z_BUF_ERROR, so the loop ends and the result is false.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Every "N 0 obj ... endobj", its stream inflated when compressed.
bool ReadObjects(const std::string& file, TObjects& objects) {
  size_t at = 0;
  while ((at = file.find(" 0 obj", at)) != std::string::npos) {
    // Walks back over the digits before the match: for "12 0 obj" it ends on the 1, giving id 12.
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(file[start - 1]))) --start;
    const int id = std::atoi(file.c_str() + start);
    const size_t body = at + 6;
    const size_t end = file.find("endobj", body);
    if (end == std::string::npos) return false;
    TObject object;
    const size_t stream = file.find("stream", body);
    // A "stream" found beyond endobj belongs to a later object; this one is then only a
    // dictionary.
    if (stream != std::string::npos && stream < end) {
      object.Dict = file.substr(body, stream - body);
      // Steps over the keyword and its line end, which may be CR LF or LF.
      size_t data = stream + 6;
      if (file[data] == '\r') ++data;
      if (file[data] == '\n') ++data;
      // Searched backwards from endobj; the line break in front of endstream is not part of the
      // data and is trimmed.
      size_t data_end = file.rfind("endstream", end);
      while (data_end > data && (file[data_end - 1] == '\n' || file[data_end - 1] == '\r'))
        --data_end;
      const std::string raw = file.substr(data, data_end - data);
      if (object.Dict.find("/FlateDecode") != std::string::npos) {
        if (!Inflate(raw, object.Stream)) return false;
      } else {
        object.Stream = raw;
      }
    } else {
      object.Dict = file.substr(body, end - body);
    }
    // When an id occurs twice, the later object replaces the earlier one.
    objects[id] = std::move(object);
    at = end;
  }
  return !objects.empty();
}

// The object a dictionary's key refers to ("/Key N 0 R"); -1 when none.
int RefOf(const std::string& dict, const std::string& key) {
  // The blank or line break after the key keeps "/Font" from matching "/FontDescriptor".
  size_t at = dict.find(key + " ");
  if (at == std::string::npos) at = dict.find(key + "\n");
  if (at == std::string::npos) return -1;
  std::istringstream in(dict.substr(at + key.size()));
  int id = -1, generation = -1;
  std::string r;
  in >> id >> generation >> r;
  // A direct value such as "/Length 1234 /Filter" fails here and gives -1. Only the first letter
  // is compared, because the R may touch what follows, as in "R>>".
  return !r.empty() && r[0] == 'R' ? id : -1;
}

std::vector<int> RefList(const std::string& dict, const std::string& key) {
  std::vector<int> ids;
  const size_t at = dict.find(key);
  if (at == std::string::npos) return ids;
  const size_t open = dict.find('[', at), close = dict.find(']', at);
  if (open == std::string::npos || close == std::string::npos) return ids;
  // "[3 0 R 5 0 R]" gives 3 and 5; reading stops at the first thing that is no reference.
  std::istringstream in(dict.substr(open + 1, close - open - 1));
  int id = 0, generation = 0;
  std::string r;
  while (in >> id >> generation >> r) ids.push_back(id);
  return ids;
}

// "/Name N 0 R" pairs of a dictionary inside the key's "<< >>".
std::map<std::string, int> NamedRefs(const std::string& dict, const std::string& key) {
  std::map<std::string, int> refs;
  const size_t at = dict.find(key);
  if (at == std::string::npos) return refs;
  const size_t open = dict.find("<<", at), close = dict.find(">>", at);
  if (open == std::string::npos || close == std::string::npos) return refs;
  // "<< /F1 7 0 R >>" gives F1 and 7; the slash is dropped, and PageText looks fonts up without
  // it.
  std::istringstream in(dict.substr(open + 2, close - open - 2));
  std::string name, r;
  int id = 0, generation = 0;
  while (in >> name >> id >> generation >> r)
    if (!name.empty() && name[0] == '/') refs[name.substr(1)] = id;
  return refs;
}

std::vector<uint16_t> HexUnits(const std::string& hex) {
  std::vector<uint16_t> units;
  std::string digits;
  for (char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  // Brackets and spaces were skipped, so four digits make a unit and an incomplete last group is
  // dropped: "<00410>" gives only 0x0041.
  for (size_t i = 0; i + 4 <= digits.size(); i += 4)
    units.push_back(static_cast<uint16_t>(std::stoul(digits.substr(i, 4), nullptr, 16)));
  return units;
}

std::string Utf16BeToUtf8(const std::vector<uint16_t>& units) {
  // Going through UTF-16 joins a surrogate pair into one character.
  std::u16string s(units.begin(), units.end());
  return Utf16ToUtf8(s);
}

// A font's ToUnicode map: character code to text.
using TCMap = std::map<uint16_t, std::string>;

TCMap ReadCMap(const std::string& cmap) {
  TCMap map;
  std::vector<std::string> tokens;
  // Hex strings and brackets as tokens of their own.
  for (size_t i = 0; i < cmap.size();) {
    const char c = cmap[i];
    if (c == '<' && i + 1 < cmap.size() && cmap[i + 1] != '<') {
      const size_t end = cmap.find('>', i);
      tokens.push_back(cmap.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '[' || c == ']') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      size_t end = i;
      while (end < cmap.size() && !std::isspace(static_cast<unsigned char>(cmap[end])) &&
             cmap[end] != '<' && cmap[end] != '[' && cmap[end] != ']')
        ++end;
      // A character that ends a word at once, such as the first of "<<", becomes a token of its
      // own; otherwise the loop would not move on.
      if (end == i) ++end;
      tokens.push_back(cmap.substr(i, end - i));
      i = end;
    }
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "beginbfchar") {
      // Pairs of code and text: "<0003> <0020>" maps 3 to a space. The text may have several
      // units, as for a ligature.
      for (++i; i + 1 < tokens.size() && tokens[i] != "endbfchar"; i += 2) {
        const auto code = HexUnits(tokens[i]);
        if (!code.empty()) map[code[0]] = Utf16BeToUtf8(HexUnits(tokens[i + 1]));
      }
    } else if (tokens[i] == "beginbfrange") {
      for (++i; i + 2 < tokens.size() && tokens[i] != "endbfrange";) {
        const auto lo = HexUnits(tokens[i]), hi = HexUnits(tokens[i + 1]);
        i += 2;
        if (lo.empty() || hi.empty()) break;
        if (tokens[i] == "[") {
          // With a list, each code from the low end upwards takes the next text.
          uint16_t code = lo[0];
          for (++i; i < tokens.size() && tokens[i] != "]"; ++i)
            map[code++] = Utf16BeToUtf8(HexUnits(tokens[i]));
          ++i;
        } else {
          auto first = HexUnits(tokens[i]);
          ++i;
          // With one start text, its last unit goes up with the code: "<0010> <0012> <0041>" maps
          // 0x10 to 0x12 to A, B and C. The wider counter lets a range end at 0xFFFF without
          // wrapping round.
          for (uint32_t code = lo[0]; code <= hi[0] && !first.empty(); ++code) {
            map[static_cast<uint16_t>(code)] = Utf16BeToUtf8(first);
            ++first.back();
          }
        }
      }
    }
  }
  return map;
}

// A PDF literal string's bytes, its escapes undone.
std::string Literal(const std::string& s, size_t open) {
  std::string out;
  // Parentheses may nest: the outer pair is dropped and inner ones are kept, so "(a(b)c)" gives
  // a(b)c.
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(') {
      if (depth++ > 0) out.push_back(c);
    } else if (c == ')') {
      if (--depth == 0) break;
      out.push_back(c);
    } else if (c == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      if (n >= '0' && n <= '7') {
        int value = 0, digits = 0;
        // Up to three octal digits form one byte: \101 is 65, the letter A.
        while (digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7')
          value = value * 8 + (s[i++] - '0'), ++digits;
        // The digit loop stands one past the last digit, and the outer loop advances again;
        // without this step back a character would be lost.
        --i;
        out.push_back(static_cast<char>(value));
      } else {
        // Any other escaped character stands for itself, as in an escaped parenthesis.
        out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string TextString(const std::string& bytes) {
  // The bytes FE FF announce big-endian UTF-16, so FE FF 00 41 is "A"; other strings are converted
  // as ANSI.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                            static_cast<unsigned char>(bytes[i + 1])));
    return Utf16ToUtf8(units);
  }
  return AnsiToUtf8(bytes);
}

// An affine matrix [a b c d e f] as PDF writes them.
struct TMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The order matters: moving by 10 and then doubling the scale gives an offset of 20, the other
  // way round 10.
  TMatrix Times(const TMatrix& m) const {  // this, then m
    return {a * m.a + b * m.c, a * m.b + b * m.d,       c * m.a + d * m.c,
            c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
  }
};

// The content stream's shown text, a line break where the baseline moves.
std::string PageText(const std::string& content, const std::map<std::string, TCMap>& fonts) {
  std::string text;
  // PDF writes operands before their operator, so they gather here until one comes.
  std::vector<std::string> operands;
  std::vector<TMatrix> saved;
  TMatrix ctm, line;
  const TCMap* font = nullptr;
  bool have_y = false;
  double last_y = 0;
  auto show = [&](const std::string& hex) {
    // The height on the page comes from the line's matrix followed by the page's; a difference of
    // up to 0.5 counts as the same baseline.
    const double y = line.Times(ctm).f;
    if (have_y && std::abs(y - last_y) > 0.5) text += '\n';
    have_y = true;
    last_y = y;
    for (const uint16_t code : HexUnits(hex)) {
      // Codes without a font or without a map entry are left out of the text.
      if (!font) continue;
      const auto it = font->find(code);
      if (it == font->end()) continue;
      // Fonts draw a tab and a space with one glyph, which may map back to either.
      text += it->second == "\t" ? " " : it->second;
    }
  };
  auto number = [&](size_t from_end) {
    // Counted from the end, 1 being the last operand. Callers check the count first, as a larger
    // number would reach outside the list.
    return std::atof(operands[operands.size() - from_end].c_str());
  };
  for (size_t i = 0; i < content.size();) {
    const char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '<' && i + 1 < content.size() && content[i + 1] != '<') {
      const size_t end = content.find('>', i);
      operands.push_back(content.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '(') {
      size_t end = i;
      // A literal string is taken whole, so words inside it are not read as operators. An escaped
      // parenthesis does not change the depth.
      for (int depth = 0; end < content.size(); ++end) {
        if (content[end] == '\\') {
          ++end;
          continue;
        }
        if (content[end] == '(') ++depth;
        if (content[end] == ')' && --depth == 0) break;
      }
      operands.push_back(content.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '[' || c == ']') {
      operands.emplace_back(1, c);
      ++i;
    } else {
      // Starting one further keeps a name's own slash in the token, while the next slash or
      // bracket ends it.
      size_t end = i + 1;
      while (end < content.size() && !std::isspace(static_cast<unsigned char>(content[end])) &&
             std::string("<([]/").find(content[end]) == std::string::npos)
        ++end;
      const std::string token = content.substr(i, end - i);
      i = end;
      // Numbers and names do not start with a letter, so they are kept as operands.
      const bool op = !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) ||
                                         token == "'" || token == "\"" || token == "T*");
      if (!op) {
        operands.push_back(token);
        continue;
      }
      // For six operands, number(6) to number(1) are a to f. cm and Td put their matrix before the
      // current one, so Td moves in the line's own scale: after a Tm with scale 2, "0 -10 Td"
      // lowers the baseline by 20.
      if (token == "q")
        saved.push_back(ctm);
      else if (token == "Q" && !saved.empty())
        ctm = saved.back(), saved.pop_back();
      else if (token == "cm" && operands.size() >= 6)
        ctm = TMatrix{number(6), number(5), number(4), number(3), number(2), number(1)}.Times(ctm);
      else if (token == "BT")
        line = TMatrix{};
      else if (token == "Tm" && operands.size() >= 6)
        line = TMatrix{number(6), number(5), number(4), number(3), number(2), number(1)};
      else if ((token == "Td" || token == "TD") && operands.size() >= 2)
        line = TMatrix{1, 0, 0, 1, number(2), number(1)}.Times(line);
      else if (token == "Tf" && operands.size() >= 2) {
        const auto it = fonts.find(operands[operands.size() - 2].substr(1));
        font = it == fonts.end() ? nullptr : &it->second;
      } else if (token == "Tj" && !operands.empty() && operands.back()[0] == '<') {
        show(operands.back());
      } else if (token == "TJ") {
        // The array mixes strings with spacing numbers and brackets; only the hex strings are
        // shown.
        for (const auto& o : operands)
          if (o[0] == '<') show(o);
      }
      // Cleared after unknown operators too, so their operands do not reach the next one.
      operands.clear();
    }
  }
  if (!text.empty()) text += '\n';
  return text;
}

}  // namespace

bool ReadPdfText(const std::string& path, TPdfText& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no file " << path;
    return false;
  }
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.rfind("%PDF-", 0) != 0) {
    ADD_FAILURE() << path << " is no PDF";
    return false;
  }
  TObjects objects;
  if (!ReadObjects(file, objects)) {
    ADD_FAILURE() << path << ": objects not readable";
    return false;
  }
  // Old contents are dropped only now; the failures above leave the caller's text as it was.
  text = TPdfText{};
  int pages_id = -1;
  for (const auto& [id, object] : objects) {
    // The offset 7 is the opening parenthesis, where Literal has to start.
    if (const size_t at = object.Dict.find("/Title ("); at != std::string::npos)
      text.Title = TextString(Literal(object.Dict, at + 7));
    if (object.Dict.find("/Type /Pages") != std::string::npos) pages_id = id;
  }
  if (pages_id < 0) {
    ADD_FAILURE() << path << ": no page tree";
    return false;
  }
  for (const int page_id : RefList(objects[pages_id].Dict, "/Kids")) {
    // operator[] adds an empty object for an unknown id; references into a std::map stay valid
    // when that happens.
    const std::string& page = objects[page_id].Dict;
    const int resources_id = RefOf(page, "/Resources");
    // Resources may be an object of their own or stand inside the page's dictionary.
    const std::string& resources = resources_id >= 0 ? objects[resources_id].Dict : page;
    std::map<std::string, TCMap> fonts;
    for (const auto& [name, font_id] : NamedRefs(resources, "/Font")) {
      const int cmap_id = RefOf(objects[font_id].Dict, "/ToUnicode");
      // A font without a ToUnicode map is not entered, and text shown in it is skipped.
      if (cmap_id >= 0) fonts[name] = ReadCMap(objects[cmap_id].Stream);
    }
    std::string content;
    const int content_id = RefOf(page, "/Contents");
    // A page without a single referenced content stream still adds an empty text, so page
    // positions stay right.
    if (content_id >= 0) content = objects[content_id].Stream;
    text.Pages.push_back(PageText(content, fonts));
  }
  return true;
}

}  // namespace plat::testing
