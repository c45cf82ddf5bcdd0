/*
 * Fills and searches the list of files a network job fetches. AddFile looks an item up through
 * FindByUrl before it makes a new one, and the size queries read what has been recorded in the
 * items. A Size of -1 stands for a size not yet known.
 */
#include "online/net_files.h"

TXNetFileItem::TXNetFileItem()
    : post_lines_(plat::New<plat::TStringList>()), response_(plat::New<plat::TMemoryStream>()) {}

TXNetFileItem::~TXNetFileItem() = default;

bool TXNetFileItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXNetFileItem>()) {
    auto* s = static_cast<TXNetFileItem*>(source);
    URL = s->URL;
    Target = s->Target;
    post_lines_->Assign(s->post_lines_.get());
    IsPost = s->IsPost;
    // The old reply is dropped first, so an empty source leaves an empty response rather than the
    // previous bytes.
    response_->Clear();
    if (s->response_->Size() > 0)
      response_->WriteBuffer(s->response_->Memory(), s->response_->Size());
    Size = s->Size;
    Done = s->Done;
  }
  return TXCollectionItem::AssignFrom(source);
}

TXNetFileItem* TXNetFileCollection::FindByUrl(const std::string& url) const {
  if (url.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->URL == url) return Items(i);
  return nullptr;
}

TXNetFileItem* TXNetFileCollection::AddFile(const std::string& url, const std::string& target,
                                            const std::string& post_text) {
  // The text goes through a list of its own, so both sides of the comparison below are split into
  // lines and joined in the same way.
  plat::TStringList post;
  post.SetText(post_text);
  if (TXNetFileItem* found = FindByUrl(url);
      found && found->Target == target && found->PostLines().Text() == post.Text())
    return found;
  TXNetFileItem* item = Add();
  item->URL = url;
  item->Target = target;
  item->PostLines().Assign(&post);
  item->IsPost = !post_text.empty();
  return item;
}

// An item without a URL does not count, and an empty list gives true.
bool TXNetFileCollection::AllSizesKnown() const {
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->URL.empty() && Items(i)->Size == -1) return false;
  return true;
}

int64_t TXNetFileCollection::FirstFileSize() const { return Count() == 0 ? 0 : Items(0)->Size; }

TXInternetDataFiler::TXInternetDataFiler()
    : servers_(plat::New<TXServers>()),
      builtin_(plat::New<TXServers>()),
      refresh_lines_(plat::New<plat::TStringList>()),
      request_lines_(plat::New<plat::TStringList>()),
      files_(plat::New<TXNetFileCollection>()),
      catalogue_(plat::New<TXTocCollection>()) {}

TXInternetDataFiler::~TXInternetDataFiler() = default;
