// What the download dialog does with a finished download. A document opens
// with the desktop's handler. A program never reaches that handler: only a
// native program (ELF or "#!") may run, and only after its detached
// signature, fetched from the download's address followed by ".sig", has
// verified against the built-in key; it then runs from a private copy.
// Anything else that is a program gets the warning and starts nothing.
#pragma once

#include <string>

#include "online/net_engine.h"

namespace XPulse::Online {

// The address a download's detached signature is fetched from.
std::string SignatureUrl(const std::string& url);

// Whether the dialog offers Run (a program of any kind) rather than Open.
bool IsProgramDownload(const std::string& file);

// Opens `file`, or for a program starts the signature check on `engine`
// (the program then starts, or the warning shows, once the signature has
// arrived). Answers false when nothing was or will be started.
bool RunOrOpenDownload(TXNetEngine* engine, const std::string& url, const std::string& file);

// The warning of a program that was not started.
void WarnProgramNotSigned();

}  // namespace XPulse::Online
