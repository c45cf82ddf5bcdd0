/*
 * Builds the parameter texts of web requests. The composite methods of TXCustomHTTPParamsWriter
 * gather values and pass them to the virtual Add, so the order of their calls is the order in the
 * request, and the concrete writers differ only in where Add puts a pair and how GetText returns
 * it. TXHTTPParamsService creates the writers and hands them out in counted references.
 */
#include "online/http_params.h"

#include <cmath>

#include "core/application.h"
#include "core/language_table.h"
#include "core/locale.h"
#include "platform/screen.h"

// The returned pointer serves chaining only and holds no reference: the TXHTTPParamsWriterRef must
// outlive the chain.
IXHTTPParamsWriter* TXCustomHTTPParamsWriter::AddStandardParams() {
  const auto& locale = XCore::Locale::CVLocale();
  Add("lg", XPulse::Lg::CurrentLgIDHex());
  Add("lgiso", XPulse::Lg::GetText(2));
  Add("loc", locale.LanguageIDText());
  Add("locp", locale.PrimaryLanguageIDText());
  Add("lociso", locale.UserLocaleName());
  return this;
}

IXHTTPParamsWriter* TXCustomHTTPParamsWriter::AddScreenParams() {
  // Read once, so both parameters describe the same size: 1920 by 1080 gives scr=1920x1080 and
  // scrr=7.
  const int w = plat::ScreenWidth();
  const int h = plat::ScreenHeight();
  Add("scr", std::to_string(w) + "x" + std::to_string(h));
  Add("scrr", std::to_string(XPulse::Online::ScreenRatioDigit(w, h)));
  return this;
}

IXHTTPParamsWriter* TXCustomHTTPParamsWriter::AddVersionParam() {
  Add("version", XPulse::App::GetAppVersionText());
  return this;
}

IXHTTPParamsWriter* TXCustomHTTPParamsWriter::AddStandardAndScreenParams() {
  AddStandardParams();
  return AddScreenParams();
}

// The three own parameters come first, then the five standard ones.
IXHTTPParamsWriter* TXCustomHTTPParamsWriter::AddAppParams(const std::string& app,
                                                           const std::string& release,
                                                           const std::string& cgi) {
  Add("app", app);
  Add("release", release);
  Add("cgi", cgi);
  return AddStandardParams();
}

IXHTTPParamsWriter* TXPostParamsStringsWriter::Add(const std::string& name,
                                                   const std::string& value) {
  lines_->Add(name + "=" + value);
  return this;
}

// CR LF stands only between lines, so the last one has none after it and an empty list gives an
// empty text.
std::string TXPostParamsStringsWriter::GetText() {
  std::string text;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_->Strings(i);
  }
  return text;
}

// Set in the body, when own_ has been constructed; the other constructor delegates here.
TXPostParamsWriter::TXPostParamsWriter() { lines_ = &own_; }

TXPostParamsWriter::TXPostParamsWriter(const std::string& first_line) : TXPostParamsWriter() {
  own_.Add(first_line);
}

TXPostParamsWriter::~TXPostParamsWriter() = default;

IXHTTPParamsWriter* TXGetParamsWriter::Add(const std::string& name, const std::string& value) {
  // A text given at construction counts as a first pair: "a=1" followed by b and 2 becomes
  // "a=1&b=2".
  if (!text_.empty()) text_ += "&";
  text_ += name + "=" + value;
  return this;
}

// The list is emptied at once, not at the first Add. It stays the caller's and must outlive the
// writer.
TXHTTPParamsWriterRef TXHTTPParamsService::NewPostWriterCleared(plat::TStrings* lines) {
  lines->Clear();
  return NewPostWriter(lines);
}

TXHTTPParamsWriterRef TXHTTPParamsService::NewPostWriter(plat::TStrings* lines) {
  return TXHTTPParamsWriterRef(plat::New<TXPostParamsStringsWriter>(lines));
}

TXHTTPParamsWriterRef TXHTTPParamsService::NewOwnPostWriterFrom(const std::string& text) {
  return TXHTTPParamsWriterRef(plat::New<TXPostParamsWriter>(text));
}

TXHTTPParamsWriterRef TXHTTPParamsService::NewOwnPostWriter() {
  return TXHTTPParamsWriterRef(plat::New<TXPostParamsWriter>());
}

TXHTTPParamsWriterRef TXHTTPParamsService::NewGetWriter() {
  return TXHTTPParamsWriterRef(plat::New<TXGetParamsWriter>());
}

TXHTTPParamsWriterRef TXHTTPParamsService::NewGetWriterFrom(const std::string& text) {
  return TXHTTPParamsWriterRef(plat::New<TXGetParamsWriter>(text));
}

namespace XPulse::Online {

int ScreenRatioDigit(int width, int height) {
  // A division by zero would give a value that cannot be converted to int.
  if (height == 0) return 0;
  // The cast keeps the fraction: 1280 / 1024 is 1.25, whose .25 times 10 is cut to 2, where
  // integer division would leave 0.
  const double ratio = static_cast<double>(width) / height;
  return static_cast<int>(std::trunc((ratio - std::trunc(ratio)) * 10));
}

}  // namespace XPulse::Online
