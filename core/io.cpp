/*
 * Expands macros in text and wraps the platform's file calls with unique naming, checked deletion
 * and retries. Macro expanders live in one global list guarded by a mutex; ExpandMacros copies
 * that list, chains the text through the copies and then applies the built-in text macros. The
 * file routines keep no state and build on each other: IsFolderWritable makes the folder with
 * ForceFolder and gets its probe name from UniqueFileName. DeleteFolderChecked judges success by
 * looking afterwards, not by the results of the single deletes.
 */
#include "core/io.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/collections.h"
#include "core/core_app.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "platform/install_files.h"
#include "platform/text.h"

namespace XCore::IO {

namespace {

// Guards both the list pointer and the list's contents.
std::mutex g_expanders_mutex;
TXLiteList<TXMacroExpander>* g_expanders = nullptr;

// Call with g_expanders_mutex held. Creating the list on demand lets an expander register before
// InitializeUnit has run.
TXLiteList<TXMacroExpander>& Expanders() {
  if (!g_expanders) g_expanders = plat::New<TXLiteList<TXMacroExpander>>();
  return *g_expanders;
}

TXNowProc g_now = nullptr;

// A final line break adds no empty line: "a\r\n\nb\n" gives "a", "" and "b". Empty text gives no
// lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // The test end > start keeps an empty line from looking at the character before its own start.
    size_t cut = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// In each line holding the macro: the part before its first occurrence,
// then `form` of the rest of the line.
template <class F>
void ExpandLineWise(std::vector<std::string>& lines, const std::string& macro, F form) {
  // Only the first occurrence splits the line; a second one is handed to `form` as part of the
  // rest.
  for (auto& line : lines) {
    size_t pos = line.find(macro);
    if (pos != std::string::npos)
      line = line.substr(0, pos) + form(line.substr(pos + macro.size()));
  }
}

}  // namespace

void RegisterMacroExpander(const TXMacroExpander& expander) {
  std::lock_guard<std::mutex> g(g_expanders_mutex);
  auto& list = Expanders();
  if (list.IndexOf(expander) < 0) list.Add(expander);
}

void UnregisterMacroExpander(const TXMacroExpander& expander) {
  std::lock_guard<std::mutex> g(g_expanders_mutex);
  // Returns without creating a list just to find it empty.
  if (!g_expanders) return;
  int i = g_expanders->IndexOf(expander);
  if (i >= 0) g_expanders->Delete(i);
}

void SetMacroClock(TXNowProc now) { g_now = now; }

void InitializeUnit() {
  std::lock_guard<std::mutex> g(g_expanders_mutex);
  Expanders();
}

void FinalizeUnit() {
  std::lock_guard<std::mutex> g(g_expanders_mutex);
  // The pointer becomes null as well, so a later ExpandMacros runs no expanders and a later
  // registration starts a new list.
  plat::FreeAndNil(g_expanders);
}

std::string ExpandMacros(const std::string& text) {
  std::vector<TXMacroExpander> expanders;
  {
    std::lock_guard<std::mutex> g(g_expanders_mutex);
    // A call in progress keeps the expanders it copied here; registering or removing one takes
    // effect from the next call.
    if (g_expanders)
      for (int i = 0; i < g_expanders->Count(); ++i) expanders.push_back(g_expanders->Items(i));
  }
  // Run outside the lock: an expander may register or expand in turn.
  std::string result = text;
  // Each expander receives the output of the one before, so a replacement may itself contain a
  // macro for a later expander.
  for (const auto& expand : expanders) result = expand(result);
  // Text without any "<" leaves here with its line breaks and outer spaces untouched.
  if (result.find('<') == std::string::npos) return result;

  if (result.find("<now>") != std::string::npos) {
    double now = (g_now ? g_now : XCore::App::AppNow)();
    double day = std::floor(now);
    // For 45000.5 the day is 45000 and the fraction 0.5 * 10000 = 5000, giving "45000.5000".
    auto fraction = static_cast<int64_t>((now - day) * 10000);
    result = XCore::Strings::ReplaceAll(
        "<now>", std::to_string(static_cast<int64_t>(day)) + "." + std::to_string(fraction),
        result);
  }
  // The case macros come after the expanders and "<now>", so inserted folder names change case
  // too. With both macros present, "<up>" runs last and wins.
  if (result.find("<low>") != std::string::npos) {
    result = XCore::Strings::ReplaceAll("<low>", "", result);
    result = plat::LowerCase(result);
  }
  if (result.find("<up>") != std::string::npos) {
    result = XCore::Strings::ReplaceAll("<up>", "", result);
    result = plat::UpperCase(result);
  }
  const bool has_short = result.find("<short>") != std::string::npos;
  const bool has_reg = result.find("<reg>") != std::string::npos;
  if (has_short || has_reg) {
    auto lines = SplitLines(result);
    if (has_short)
      ExpandLineWise(lines, "<short>", [](const std::string& p) { return plat::ShortPathName(p); });
    if (has_reg)
      ExpandLineWise(lines, "<reg>",
                     [](const std::string& t) { return XCore::Strings::SafeIdentifier(t); });
    result.clear();
    // Every line gets a CRLF, whatever break it had before; the trim then removes the last one
    // together with spaces around the whole text. This happens only when a line macro was present.
    for (const auto& line : lines) result += line + "\r\n";
    result = plat::Trim(result);
  }
  return result;
}

bool IsSameFileName(const std::string& a, const std::string& b) { return plat::SameFileName(a, b); }

bool FileOrFolderExists(const std::string& name) { return plat::FileOrDirectoryExists(name); }

std::string AddPathDelimiter(const std::string& path) {
  return plat::IncludeTrailingPathDelimiter(path);
}

bool ForceFolder(const std::string& folder) {
  try {
    return plat::ForceDirectories(folder);
  } catch (...) {
    return false;
  }
}

std::string CreateUniqueFolder(const std::string& folder, const std::string& name) {
  const std::string base = AddPathDelimiter(folder) + name;
  // The counter is 64 bits wide because a 32-bit one would wrap to 0 after UINT32_MAX and the loop
  // would never end.
  for (uint64_t n = 0; n <= UINT32_MAX; ++n) {
    std::string path = n ? base + std::to_string(n) : base;
    if (FileOrFolderExists(path)) continue;
    // The creation itself decides who owns the name; the check before it merely skips names
    // already in use.
    if (plat::CreateDir(path)) return path;
    // Taken in the meantime: try the next number; any other failure ends.
    if (!FileOrFolderExists(path)) return {};
  }
  return {};
}

// The name is looked up but not reserved: no file is created here. Just the last extension is
// split off, so "x.tar.gz" becomes "x.tar1.gz".
std::string UniqueFileName(const std::string& file_name) {
  const std::string folder = plat::ExtractFilePath(file_name);
  if (!folder.empty() && !plat::DirectoryExists(folder)) ForceFolder(folder);
  if (!FileOrFolderExists(file_name)) return file_name;
  const std::string ext = plat::ExtractFileExt(file_name);
  const std::string stem = file_name.substr(0, file_name.size() - ext.size());
  for (uint64_t n = 1; n <= UINT32_MAX; ++n) {
    std::string candidate = stem + std::to_string(n) + ext;
    if (!FileOrFolderExists(candidate)) return candidate;
  }
  return {};
}

bool IsFolderWritable(const std::string& folder) {
  if (!ForceFolder(folder)) return false;
  // A unique name keeps the probe from touching a "tmp.tmp" that is already there; it becomes
  // "tmp1.tmp" instead.
  std::string probe = UniqueFileName(AddPathDelimiter(folder) + "tmp.tmp");
  if (probe.empty() || !plat::CreateNewFile(probe)) return false;
  plat::DeleteFile(probe);
  return true;
}

bool DeleteFileIfExists(const std::string& file) {
  if (!FileOrFolderExists(file)) return true;
  plat::ClearFileAttributes(file);
  return plat::DeleteFile(file);
}

namespace {

// Works depth first, because a folder can be removed only once it is empty. Failures are not
// reported from here; the caller checks what is left.
void DeleteTreeNoFollow(const std::string& folder) {
  for (const plat::TFolderEntry& e : plat::ListFolderEntries(folder)) {
    const std::string path = AddPathDelimiter(folder) + e.Name;
    // Entering a link would delete the contents of its target, so a link to a folder is deleted as
    // an entry.
    if (e.IsFolder && !e.IsLink)
      DeleteTreeNoFollow(path);
    else
      plat::DeleteEntryNoFollow(path);
  }
  plat::RemoveDir(folder);
}

bool Gone(const std::string& name) {
  // The second test catches a link whose target is missing, which an existence check that follows
  // links would report as absent.
  return !plat::FileOrDirectoryExists(name) && !plat::IsLinkEntry(name);
}

}  // namespace

bool DeleteFolderChecked(const std::string& folder, bool recursive) {
  // With a trailing delimiter the path would name a link's target rather than the link itself.
  const std::string name = plat::ExcludeTrailingPathDelimiter(folder);
  if (name.empty() || Gone(name)) return true;
  if (name == "/") return false;
  if (plat::IsLinkEntry(name))
    plat::DeleteEntryNoFollow(name);
  else if (recursive)
    DeleteTreeNoFollow(name);
  else
    plat::RemoveDir(name);
  // Deleting is done when the calls return here: no pause is needed before
  // looking.
  return Gone(name);
}

// The file's existence is checked again before each attempt, so a file removed by someone else in
// the meantime counts as success.
bool DeleteFileRetry(const std::string& file, TSleepProc sleep_ms) {
  bool done = false;
  for (int attempt = 1; attempt <= kDeleteAttempts; ++attempt) {
    if (!FileOrFolderExists(file)) return true;
    plat::ClearFileAttributes(file);
    done = plat::DeleteFile(file);
    if (done) break;
    // No wait follows the last attempt, so 101 attempts wait 100 times, about 10 seconds in all.
    if (attempt == kDeleteAttempts) break;
    if (sleep_ms)
      sleep_ms(100);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done;
}

std::string MakeFilterItem(const std::string& name, const std::string& mask) {
  return name + " (" + mask + ")|" + mask;
}

// Each item already holds one bar between name and mask, so the joined text alternates names and
// masks.
std::string JoinFilterItems(const std::vector<std::string>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += '|';
    out += entries[i];
  }
  return out;
}

}  // namespace XCore::IO
