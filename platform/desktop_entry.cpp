/*
 * Writes the text of a launcher entry and reads single values back out of it. An Exec value gets
 * two layers: QuoteArgument quotes each argument, then EscapeString escapes the joined line.
 * Reading has to undo them in the opposite order, DesktopEntryValue the escapes and then
 * ParseDesktopExec the quotes.
 */
#include "platform/desktop_entry.h"

#include <sstream>

namespace plat {

namespace {

std::string EscapeString(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  // Only the first blank needs the escape, as blanks after the "=" may be taken for padding: two
  // blanks and an a are written as "\s", a blank and the a.
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

std::string UnescapeString(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash with nothing after it stays as it is, which also keeps v[++i] inside the string.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += v[i];
    }
  }
  return out;
}

// A "%" alone does not call for quotes, so 100% becomes 100%%, while an empty argument becomes ""
// and is not lost. Inside quotes a$b is written a\$b, and EscapeString then makes that a\\$b.
std::string QuoteArgument(const std::string& arg) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string body;
  for (char c : arg) body += c == '%' ? std::string("%%") : std::string(1, c);
  if (!arg.empty() && arg.find_first_of(reserved) == std::string::npos) return body;
  std::string q = "\"";
  for (char c : body) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

}  // namespace

std::string DesktopExecValue(const std::string& program, const std::vector<std::string>& args) {
  std::string exec = QuoteArgument(program);
  for (const auto& a : args) exec += " " + QuoteArgument(a);
  return EscapeString(exec);
}

bool ParseDesktopExec(const std::string& s, std::vector<std::string>& argv) {
  argv.clear();
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (s[i] == '"') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        // The escaped character is taken before the test for a closing quote, so \" does not end
        // the argument.
        if (s[i] == '\\' && i + 1 < s.size()) {
          arg += s[i + 1];
          i += 2;
        } else if (s[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          arg += s[i++];
        }
      }
      if (!closed) return false;
    } else {
      while (i < s.size() && s[i] != ' ') arg += s[i++];
    }
    std::string plain;
    for (size_t k = 0; k < arg.size(); ++k) {
      plain += arg[k];
      // Skipping the second "%" of a pair turns 50%%%% into 50%%, and a lone "%" stays.
      if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
    }
    argv.push_back(plain);
  }
  return !argv.empty();
}

std::string DesktopEntryText(const TDesktopEntry& e) {
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Version=1.0\n"
      << "Name=" << EscapeString(e.Name.empty() ? e.Program : e.Name) << "\n";
  if (!e.Comment.empty()) out << "Comment=" << EscapeString(e.Comment) << "\n";
  out << "Exec=" << DesktopExecValue(e.Program, e.Arguments) << "\n";
  if (!e.WorkingFolder.empty()) out << "Path=" << EscapeString(e.WorkingFolder) << "\n";
  if (!e.Icon.empty()) out << "Icon=" << EscapeString(e.Icon) << "\n";
  out << "Terminal=false\n";
  for (const auto& [key, value] : e.Extra) out << key << "=" << EscapeString(value) << "\n";
  return out.str();
}

std::string DesktopEntryValue(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  bool in_group = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    // Comparing the "=" as well keeps Name from matching a longer key such as NameX; the first
    // match wins.
    if (in_group && line.compare(0, key.size() + 1, key + "=") == 0)
      return UnescapeString(line.substr(key.size() + 1));
  }
  return {};
}

}  // namespace plat
