// Path macros and file routines of the framework. Settings, install scripts
// and the catalogue name folders with macros ("<tmp>", "<mydoc>", ...) that
// registered expanders replace; the file routines make unique names and
// folders for what the programs write, test folders for writing, retry
// deletes while another program still holds a file, and build open/save
// dialog filters. No routine here raises; failures answer false or an empty
// text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object_model.h"

namespace XCore::IO {

// ---- Path macros

using TXMacroExpander = TXConstMonadicFunction<std::string>;

// Adds the expander unless the same method (code and object) is registered.
void RegisterMacroExpander(const TXMacroExpander& expander);
// Removes it when registered.
void UnregisterMacroExpander(const TXMacroExpander& expander);

// Runs every registered expander over the text in registration order, then
// the text macros: "<now>" (day number "." time fraction x 10000), "<low>"
// and "<up>" (the macro removed, the whole text lower- or upper-cased), and
// line by line "<short>" (the path after it in its short form) and "<reg>"
// (the text after it made a safe identifier). Macros match in exact case.
std::string ExpandMacros(const std::string& text);

// The clock behind "<now>": the framework's date-time (days since
// 1899-12-30, local time). Tests set their own; none restores the system's.
using TXNowProc = double (*)();
void SetMacroClock(TXNowProc now);

// Unit start-up and shut-down: the expander list.
void InitializeUnit();
void FinalizeUnit();

// ---- File routines

bool IsSameFileName(const std::string& a, const std::string& b);
bool FileOrFolderExists(const std::string& name);
std::string AddPathDelimiter(const std::string& path);
// The folder with every missing parent; false instead of an exception.
bool ForceFolder(const std::string& folder);

// Creates folder/name, else folder/name1, folder/name2, ... (the first that
// exists neither as file nor as folder); the created path, empty on failure.
std::string CreateUniqueFolder(const std::string& folder, const std::string& name);

// Creates the file's folder when missing; the name itself when nothing of
// that name exists, else the name with 1, 2, ... before its extension
// ("a.txt", "a1.txt", "a2.txt"); empty when no number is free.
std::string UniqueFileName(const std::string& file_name);

// Creates the folder when needed and writes and deletes a probe file in it.
bool IsFolderWritable(const std::string& folder);

// True when the file does not exist; else makes it writable and deletes it.
bool DeleteFileIfExists(const std::string& file);

// True at once when nothing of that name exists; otherwise deletes the
// folder (with everything in it when recursive, errors ignored) and answers
// whether it is gone. Nothing is followed: a link inside goes as a link, and
// a link in the folder's place is removed, never entered. "/" is never
// deleted.
bool DeleteFolderChecked(const std::string& folder, bool recursive);

// Up to 101 attempts to delete the file, 100 ms apart, stopping as soon as it
// is gone; whether the last attempt succeeded. `sleep_ms` stands in for the
// wait (tests pass their own).
using TSleepProc = void (*)(int ms);
bool DeleteFileRetry(const std::string& file, TSleepProc sleep_ms = nullptr);
inline constexpr int kDeleteAttempts = 101;

// One filter entry of an open/save dialog: "name (mask)|mask".
std::string MakeFilterItem(const std::string& name, const std::string& mask);
std::string JoinFilterItems(const std::vector<std::string>& entries);

}  // namespace XCore::IO
