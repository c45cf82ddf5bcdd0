// Request parameters of the maker's web service: every request says which
// language, locale, screen and program version the user has, written by
// chainable writers into POST lines or a query text.
#pragma once

#include <string>

#include "core/object_model.h"
#include "platform/strings.h"

class IXHTTPParamsWriter : public virtual plat::IInterface {
 public:
  static constexpr plat::TGUID IID = plat::TGUID::Parse("{6E066971-2DB9-417E-8103-C34F3C16B65D}");
  virtual IXHTTPParamsWriter* Add(const std::string& name, const std::string& value) = 0;
  virtual IXHTTPParamsWriter* AddStandardParams() = 0;
  virtual IXHTTPParamsWriter* AddScreenParams() = 0;
  virtual IXHTTPParamsWriter* AddVersionParam() = 0;
  virtual IXHTTPParamsWriter* AddStandardAndScreenParams() = 0;
  virtual IXHTTPParamsWriter* AddAppParams(const std::string& app, const std::string& release,
                                           const std::string& cgi) = 0;
  virtual std::string GetText() = 0;
};
using TXHTTPParamsWriterRef = plat::IRef<IXHTTPParamsWriter>;

// The composite writers over the two virtual operations Add and GetText.
class TXCustomHTTPParamsWriter : public TXManagedObject, public virtual IXHTTPParamsWriter {
  PLAT_CLASS(TXCustomHTTPParamsWriter, TXManagedObject)

 public:
  TXCustomHTTPParamsWriter() : TXManagedObject(core::rcCounted) {}

  IXHTTPParamsWriter* AddStandardParams() override;
  IXHTTPParamsWriter* AddScreenParams() override;
  IXHTTPParamsWriter* AddVersionParam() override;
  IXHTTPParamsWriter* AddStandardAndScreenParams() override;
  IXHTTPParamsWriter* AddAppParams(const std::string& app, const std::string& release,
                                   const std::string& cgi) override;
};

// "N=V" lines into a list it does not own; the HTTP client form-encodes them.
class TXPostParamsStringsWriter : public TXCustomHTTPParamsWriter {
  PLAT_CLASS(TXPostParamsStringsWriter, TXCustomHTTPParamsWriter)

 public:
  TXPostParamsStringsWriter() = default;
  explicit TXPostParamsStringsWriter(plat::TStrings* lines) : lines_(lines) {}
  IXHTTPParamsWriter* Add(const std::string& name, const std::string& value) override;
  // The lines joined by CR LF.
  std::string GetText() override;

 protected:
  plat::TStrings* lines_ = nullptr;
};

// The same over a list of its own, optionally begun with a first line.
class TXPostParamsWriter : public TXPostParamsStringsWriter {
  PLAT_CLASS(TXPostParamsWriter, TXPostParamsStringsWriter)

 public:
  TXPostParamsWriter();
  explicit TXPostParamsWriter(const std::string& first_line);
  ~TXPostParamsWriter() override;

 private:
  plat::TStringList own_;
};

// A query text: "a=1&b=2".
class TXGetParamsWriter : public TXCustomHTTPParamsWriter {
  PLAT_CLASS(TXGetParamsWriter, TXCustomHTTPParamsWriter)

 public:
  TXGetParamsWriter() = default;
  explicit TXGetParamsWriter(const std::string& text) : text_(text) {}
  IXHTTPParamsWriter* Add(const std::string& name, const std::string& value) override;
  std::string GetText() override { return text_; }

 private:
  std::string text_;
};

class IXHTTPParamsService : public virtual plat::IInterface {
 public:
  static constexpr plat::TGUID IID = plat::TGUID::Parse("{541D22B2-C37E-4976-BCC4-70764FDB1801}");
  virtual TXHTTPParamsWriterRef NewPostWriterCleared(plat::TStrings* lines) = 0;
  virtual TXHTTPParamsWriterRef NewPostWriter(plat::TStrings* lines) = 0;
  virtual TXHTTPParamsWriterRef NewOwnPostWriterFrom(const std::string& text) = 0;
  virtual TXHTTPParamsWriterRef NewOwnPostWriter() = 0;
  virtual TXHTTPParamsWriterRef NewGetWriter() = 0;
  virtual TXHTTPParamsWriterRef NewGetWriterFrom(const std::string& text) = 0;
};

class TXHTTPParamsService : public TXManagedObject, public virtual IXHTTPParamsService {
  PLAT_CLASS(TXHTTPParamsService, TXManagedObject)

 public:
  TXHTTPParamsService() : TXManagedObject(core::rcInterlocked) {}

  TXHTTPParamsWriterRef NewPostWriterCleared(plat::TStrings* lines) override;
  TXHTTPParamsWriterRef NewPostWriter(plat::TStrings* lines) override;
  TXHTTPParamsWriterRef NewOwnPostWriterFrom(const std::string& text) override;
  TXHTTPParamsWriterRef NewOwnPostWriter() override;
  TXHTTPParamsWriterRef NewGetWriter() override;
  TXHTTPParamsWriterRef NewGetWriterFrom(const std::string& text) override;
};

namespace XPulse::Online {

// Trunc(Frac(width / height) * 10): 7 for 1920 x 1080, 3 for 1024 x 768.
int ScreenRatioDigit(int width, int height);

}  // namespace XPulse::Online
