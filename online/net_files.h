// What a network job fetches and where to: the list of files (each into a
// target file or kept in memory), and the job's data bag with the service
// request, the servers to ask and the catalogue a service job fills.
#pragma once

#include <cstdint>
#include <string>

#include "core/collections.h"
#include "online/catalogue.h"
#include "online/servers.h"
#include "platform/strings.h"

class TXNetFileItem : public TXCollectionItem {
  PLAT_CLASS(TXNetFileItem, TXCollectionItem)

 public:
  TXNetFileItem();
  ~TXNetFileItem() override;

  std::string URL;
  // Empty: the reply is kept in Response.
  std::string Target;
  plat::TStringList& PostLines() { return *post_lines_; }
  bool IsPost = false;
  plat::TMemoryStream& Response() { return *response_; }
  int64_t Size = -1;
  bool Done = false;

  bool AssignFrom(plat::TPersistent* source) override;

 private:
  plat::Owned<plat::TStringList> post_lines_;
  plat::Owned<plat::TMemoryStream> response_;
};

class TXNetFileCollection : public TXCollection<TXNetFileItem> {
  PLAT_CLASS(TXNetFileCollection, TXCollection<TXNetFileItem>)

 public:
  // The first item of exactly that URL; none for an empty one.
  TXNetFileItem* FindByUrl(const std::string& url) const;
  // An item of the same URL, target and POST text is reused.
  TXNetFileItem* AddFile(const std::string& url, const std::string& target,
                         const std::string& post_text);
  bool AllSizesKnown() const;
  int64_t FirstFileSize() const;
};

// Options of a job's data bag.
enum : uint8_t { noKeepInMemory = 1, noAskServers = 2 };

class TXInternetDataFiler : public plat::TComponent {
  PLAT_CLASS(TXInternetDataFiler, plat::TComponent)

 public:
  TXInternetDataFiler();
  ~TXInternetDataFiler() override;

  TXServers& Servers() { return *servers_; }
  // The caller's list (not owned): copied when the job starts, and given
  // the refreshed list back when a refresh replaced it.
  TXServers* SourceServers = nullptr;
  // The built-in list, copied on the main thread when the job starts.
  TXServers& BuiltinServers() { return *builtin_; }
  plat::TStringList& RefreshLines() { return *refresh_lines_; }
  plat::TStringList& RequestLines() { return *request_lines_; }
  std::string RequestPath;
  std::string CurrentServer;
  TXNetFileCollection& Files() { return *files_; }
  TXTocCollection& Catalogue() { return *catalogue_; }
  uint8_t ProgressMode = 0;
  uint8_t Options = 0;

 private:
  plat::Owned<TXServers> servers_, builtin_;
  plat::Owned<plat::TStringList> refresh_lines_, request_lines_;
  plat::Owned<TXNetFileCollection> files_;
  plat::Owned<TXTocCollection> catalogue_;
};
